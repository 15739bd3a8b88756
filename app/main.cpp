// Ativador: wires the subsystems and runs the start-up sequence.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/AplicacaoQt.h"
#include "security/uDmSeguranca.h"
#include "startup/Ativador.h"

int main(int argc, char** argv)
{
    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;

    MensagensQt mensagensQt;
    const char* dialogos = std::getenv("ATIVADOR_DIALOGOS");
    if (!(dialogos && std::strcmp(dialogos, "texto") == 0))
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);

    // The application object owns the data modules and the window: they live until the program ends and go
    // in the reverse order of their creation.
    std::unique_ptr<TDmConexao> dmConexao;
    std::unique_ptr<TDmSeguranca> dmSeguranca;
    std::unique_ptr<TDmSelGeral> dmSelGeral;
    std::unique_ptr<TfrmAtvPrincipal> janela;

    PassosAtivador passos;
    passos.CriarConexao = [&] {
        dmConexao = std::make_unique<TDmConexao>(&aplicacao);
        DmConexao = dmConexao.get();
        return DmConexao->SqlCon.Connected();
    };
    passos.CriarModulosDados = [&] {
        dmSeguranca = std::make_unique<TDmSeguranca>(&aplicacao);
        DmSeguranca = dmSeguranca.get();
        dmSelGeral = std::make_unique<TDmSelGeral>(DmConexao->SqlCon);
        DmSelGeral = dmSelGeral.get();
    };
    passos.CriarJanelaPrincipal = [&] {
        janela = std::make_unique<TfrmAtvPrincipal>();
        frmAtvPrincipal = janela.get();
        aplicacao.DefinirJanelaPrincipal(janela.get());
    };
    const FimAtivador fim = ExecutarAtivador(aplicacao, passos);

    frmAtvPrincipal = nullptr;
    janela.reset();
    DmSelGeral = nullptr;
    dmSelGeral.reset();
    DmSeguranca = nullptr;
    dmSeguranca.reset();
    DmConexao = nullptr;
    dmConexao.reset();

    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    return static_cast<int>(fim);
}
