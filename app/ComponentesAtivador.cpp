#include "app/ComponentesAtivador.h"

#include <cstdlib>
#include <cstring>

#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "framework/LibApl.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/SinaisTermino.h"
#include "platform/qt/AplicacaoQt.h"
#include "security/uDmSeguranca.h"
#include "update/Lib_ATV.h"

ComponentesAtivador::ComponentesAtivador(TApplicationQt& aplicacao)
    : m_aplicacao(aplicacao), m_framework(std::make_unique<QObject>())
{
    IniciarFramework(m_framework.get());
}

ComponentesAtivador::~ComponentesAtivador()
{
    frmAtvPrincipal = nullptr;
    m_janela.reset();
    DmSelGeral = nullptr;
    m_dmSelGeral.reset();
    DmSeguranca = nullptr;
    m_dmSeguranca.reset();
    DmConexao = nullptr;
    m_dmConexao.reset();
}

PassosAtivador ComponentesAtivador::Passos()
{
    PassosAtivador passos;
    passos.AtualizarDLLs = [] { AtualizarDLLs(); };
    passos.CriarConexao = [this] {
        const AvisoEspera aviso(TEXTO_ESPERA_CONEXAO);
        m_dmConexao = std::make_unique<TDmConexao>(&m_aplicacao);
        DmConexao = m_dmConexao.get();
        return DmConexao->SqlCon.Connected();
    };
    passos.CriarModulosDados = [this] {
        m_dmSeguranca = std::make_unique<TDmSeguranca>(*DmConexao);
        DmSeguranca = m_dmSeguranca.get();
        m_dmSelGeral = std::make_unique<TDmSelGeral>(DmConexao->SqlCon);
        DmSelGeral = m_dmSelGeral.get();
    };
    passos.CriarJanelaPrincipal = [this] {
        m_janela = std::make_unique<TfrmAtvPrincipal>();
        frmAtvPrincipal = m_janela.get();
        m_aplicacao.DefinirJanelaPrincipal(m_janela.get());
    };
    return passos;
}

int ExecutarProgramaAtivador(int argc, char** argv)
{
    // Before any thread exists (the toolkit's, the database client's): the termination signals are ours.
    PrepararSinaisTermino();
    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;

    MensagensQt mensagensQt;
    const char* dialogos = std::getenv("ATIVADOR_DIALOGOS");
    if (!(dialogos && std::strcmp(dialogos, "texto") == 0))
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);
    AvisoEsperaQt avisoEspera;
    InstalarAvisoEspera(&avisoEspera);
    FimAtivador fim;
    {
        ComponentesAtivador componentes(aplicacao);
        fim = ExecutarAtivador(aplicacao, componentes.Passos());
    }

    InstalarAvisoEspera(nullptr);
    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    // A termination signal ends the program as closing the window does (the shutdown steps run), and the exit
    // status says which signal it was, as the shell counts it.
    if (const int sinal = SinalTerminoRecebido();
        sinal != 0 && fim != FimAtivador::SegundaCopia && fim != FimAtivador::Manutencao)
        return 128 + sinal;
    return static_cast<int>(fim);
}
