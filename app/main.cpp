// Ativador: wires the subsystems and runs the start-up sequence.
#include <cstdlib>
#include <cstring>

#include "platform/AplicacaoQt.h"
#include "startup/Ativador.h"

int main(int argc, char** argv)
{
    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;

    MensagensQt mensagensQt;
    const char* dialogos = std::getenv("ATIVADOR_DIALOGOS");
    const bool modoTexto = dialogos && std::strcmp(dialogos, "texto") == 0;
    if (!modoTexto)
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);

    PassosAtivador passos;
    const FimAtivador fim = ExecutarAtivador(aplicacao, passos);

    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    return static_cast<int>(fim);
}
