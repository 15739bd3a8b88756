#include "app/ComponentesAtivador.h"

#include "app/PastaCompartilhada.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmCnsGeral.h"
#include "datamodules/uDmGeral.h"
#include "datamodules/uDmSelGeral.h"
#include "framework/LibApl.h"
#include "login/Figuras.h"
#include "login/JanelaProgresso.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/Cursor.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/SinaisTermino.h"
#include "platform/qt/AplicacaoQt.h"
#include "security/uDmSeguranca.h"
#include "update/Lib_ATV.h"

ComponentesAtivador::ComponentesAtivador(TApplicationQt& aplicacao,
                                         std::function<void(TfrmAtvPrincipal&)> aoFicarPronta)
    : m_aplicacao(aplicacao), m_aoFicarPronta(std::move(aoFicarPronta)), m_framework(std::make_unique<QObject>())
{
    m_aplicacao.AoPrepararInterface([this] { IniciarFramework(m_framework.get()); });
}

ComponentesAtivador::~ComponentesAtivador()
{
    m_aplicacao.AoPrepararInterface(nullptr);
    m_globais.Liberar();
    DescartarConexaoGuardada();
}

PassosAtivador ComponentesAtivador::Passos()
{
    PassosAtivador passos;
    passos.AtualizarDLLs = [] { AtualizarDLLs(); };
    passos.CriarConexao = [this] {
        // The database client loads and the server is reached on a thread of its own while the toolkit is made;
        // a connection that is still not open after a moment puts up the notice and the wait cursor. The module
        // then takes the outcome, and shows a failure as it always does.
        // The attachment the component update kept is taken over as it is: no second attach.
        std::unique_ptr<TConexaoAntecipada> antecipada;
        if (!ConexaoGuardada())
            antecipada = std::make_unique<TConexaoAntecipada>();
        m_aplicacao.PrepararInterface();
        std::optional<AvisoEspera> aviso;
        std::optional<CursorEspera> cursor;
        // A connection still being made leaves the window thread free: it draws the login window's figures
        // meanwhile.
        if (antecipada && !antecipada->Esperar(std::chrono::milliseconds(0)))
            DesenharFigurasAntes();
        if (antecipada && !antecipada->Esperar(ESPERA_SEM_AVISO_CONEXAO)) {
            aviso.emplace(TEXTO_ESPERA_CONEXAO);
            cursor.emplace();
        }
        m_globais.Criar(DmConexao, &m_aplicacao, std::move(antecipada));
        return DmConexao->SqlCon.Connected();
    };
    passos.CriarModulosDados = [this] {
        m_globais.Criar(DmSeguranca, *DmConexao);
        // The login window reads the entity list as soon as it shows: the list is read on the connection's own
        // thread while the window is built, and the window's first read of it takes those rows.
        DmConexao->SqlCon.LerAoFundo({DmSeguranca->Cadeias["Entidade"].qry.SQL.Text()});
        m_globais.Criar(DmSelGeral, DmConexao->SqlCon);
        m_globais.Criar(DmCadGeral, *DmConexao, *DmSeguranca, *DmSelGeral);
        m_globais.Criar(DmCnsGeral, DmConexao->SqlCon);
        m_globais.Criar(DmGeral, DmConexao->SqlCon);
    };
    passos.CriarJanelaPrincipal = [this] {
        m_aplicacao.PrepararInterface();
        TfrmAtvPrincipal& janela = m_globais.Criar(frmAtvPrincipal);
        if (m_aoFicarPronta)
            janela.AoFicarPronta = [this, &janela] { m_aoFicarPronta(janela); };
        m_aplicacao.DefinirJanelaPrincipal(&janela);
    };
    return passos;
}

namespace {

// The update's progress window, made (with the toolkit's application object) when a fetch or a wait first needs
// it: a start that fetches nothing makes neither.
class ProgressoAtualizacaoQt : public TProgressoBusca {
  public:
    void Iniciar(const TArquivoEmBusca& arquivo) override { Janela().Iniciar(arquivo); }
    bool Atualizar(std::int64_t recebidos, std::int64_t total) override { return Janela().Atualizar(recebidos, total); }
    void Terminar() override
    {
        if (m_janela)
            m_janela->Terminar();
    }
    bool Esperar(const std::string& motivo) override { return Janela().Esperar(motivo); }

  private:
    TJanelaProgresso& Janela()
    {
        if (!m_janela) {
            PrepararInterfaceQt();
            m_janela = std::make_unique<TJanelaProgresso>(nullptr);
        }
        return *m_janela;
    }
    std::unique_ptr<TJanelaProgresso> m_janela;
};

} // namespace

bool MedirInicio()
{
    return std::getenv("ATIVADOR_MEDIR_INICIO") != nullptr;
}

void RelatarInicioPronto(TfrmAtvPrincipal& janela)
{
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    std::printf("[pronta em] %lld%09ld\n[janela pronta]\n", static_cast<long long>(agora.tv_sec), agora.tv_nsec);
    std::fflush(stdout);
    janela.close();
}

int ExecutarProgramaAtivador(int argc, char** argv)
{
    // Before any thread exists (the toolkit's, the database client's): the termination signals are ours.
    PrepararSinaisTermino();
    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;

    MensagensQt mensagensQt;
    if (!DialogosEmTexto())
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);
    AvisoEsperaQt avisoEspera;
    InstalarAvisoEspera(&avisoEspera);
    // The update runs before the login window exists: its progress has a small window of its own.
    ProgressoAtualizacaoQt progressoAtualizacao;
    InstalarProgressoAtualizacao(&progressoAtualizacao);
    // A program folder shared by a group: what this user writes there stays writable by the other members, and a
    // user who is not a member is told which group to join before anything is written.
    PrepararPastaCompartilhada(PastaPrograma());
    if (const std::string foraDoGrupo = MensagemForaDoGrupo(PastaPrograma()); !foraDoGrupo.empty()) {
        MostrarMensagem("Ativador", foraDoGrupo, TipoIcone::Erro);
        InstalarProgressoAtualizacao(nullptr);
        InstalarAvisoEspera(nullptr);
        InstalarCursor(nullptr);
        InstalarMensagens(nullptr);
        Application = nullptr;
        return static_cast<int>(FimAtivador::ErroInicial);
    }
    FimAtivador fim;
    {
        ComponentesAtivador componentes(aplicacao, MedirInicio() ? RelatarInicioPronto : nullptr);
        fim = ExecutarAtivador(aplicacao, componentes.Passos());
    }

    InstalarProgressoAtualizacao(nullptr);
    InstalarAvisoEspera(nullptr);
    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    // A termination signal ends the program as closing the window does (the shutdown steps run), and the exit
    // status says which signal it was, as the shell counts it.
    int codigo = static_cast<int>(fim);
    if (const int sinal = SinalTerminoRecebido();
        sinal != 0 && fim != FimAtivador::SegundaCopia && fim != FimAtivador::Manutencao)
        codigo = 128 + sinal;
    // An attach given up is still waiting for its server: the database client's clean-up at exit would wait
    // for it. Everything of the program's own is done (the log is closed after each line).
    if (AnexacoesAbandonadas()) {
        std::fflush(nullptr);
        std::_Exit(codigo);
    }
    return codigo;
}
