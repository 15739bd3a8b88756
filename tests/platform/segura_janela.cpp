// Test helper: registers a window class, says "pronto", and holds it until killed or until stdin closes.
#include <cstdio>
#include <unistd.h>

#include "platform/JanelaUnica.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    RegistroClasseJanela registro(argv[1]);
    std::printf(registro.Registrada() ? "pronto\n" : "ocupado\n");
    std::fflush(stdout);
    pause();
    return 0;
}
