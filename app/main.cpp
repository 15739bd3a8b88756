// Ativador: wires the subsystems and runs the start-up sequence.
#include "app/ComponentesAtivador.h"

int main(int argc, char** argv)
{
    return ExecutarProgramaAtivador(argc, argv);
}
