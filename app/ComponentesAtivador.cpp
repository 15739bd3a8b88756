#include "app/ComponentesAtivador.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

#include "database/SQLConnection.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "framework/LibApl.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/AplicacaoQt.h"
#include "security/uDmSeguranca.h"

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
    passos.CriarConexao = [this] {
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
    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;

    MensagensQt mensagensQt;
    const char* dialogos = std::getenv("ATIVADOR_DIALOGOS");
    if (!(dialogos && std::strcmp(dialogos, "texto") == 0))
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);
    // A termination signal, which the database client takes for itself, ends the program as closing the window
    // does: the message loop returns and the shutdown steps run.
    DefinirAoSinalDeTermino([] {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                if (Application)
                    Application->Terminate();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    });

    FimAtivador fim;
    {
        ComponentesAtivador componentes(aplicacao);
        fim = ExecutarAtivador(aplicacao, componentes.Passos());
    }

    DefinirAoSinalDeTermino({});
    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    return static_cast<int>(fim);
}
