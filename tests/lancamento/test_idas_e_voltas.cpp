// The database work of the OK action counted on the wire: the login window on a Firebird server of its own on
// 127.0.0.1, reached through the counting proxy of the network benchmark (bench/rede/proxy_atraso.py). The server
// runs without wire encryption, so that the proxy names the first operation of each request. A statement added to
// the launch, or one that stops sharing the launch's transaction, changes the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ApoioLancamento.h"
#include "comum/Processo.h"
#include "configuracao/Lib_Variaveis.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/Aplicacao.h"
#include "platform/MensagensGravadas.h"
#include "platform/qt/Cp1252.h"
#include "support/ModulosDados.h"
#include "support/ServidorFirebird.h"

namespace {

long long AgoraNs()
{
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    return static_cast<long long>(agora.tv_sec) * 1000000000LL + agora.tv_nsec;
}

// The proxy in front of the server: its port, and the operations of the requests that reached it in a period.
class ProxyContador {
  public:
    explicit ProxyContador(int portaServidor)
    {
        m_pid = IniciarProcesso({"/usr/bin/python3", PROXY_ATRASO, "--registro", m_pasta.Caminho() + "idas.txt",
                                 "--alvo", "banco=127.0.0.1:" + std::to_string(portaServidor), "--ate-sinal"},
                                {}, m_pasta.Caminho() + "saida.txt");
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limite) {
            std::istringstream saida(LerArquivo(m_pasta.Caminho() + "saida.txt"));
            std::string palavra, nome;
            int porta = 0;
            bool pronto = false;
            while (saida >> palavra) {
                if (palavra == "porta" && saida >> nome >> porta)
                    m_porta = porta;
                pronto = pronto || palavra == "pronto";
            }
            if (pronto)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("o proxy não ficou pronto: " + LerArquivo(m_pasta.Caminho() + "saida.txt"));
    }
    ~ProxyContador() { EncerrarProcesso(m_pid, 1000); }
    ProxyContador(const ProxyContador&) = delete;
    ProxyContador& operator=(const ProxyContador&) = delete;

    int Porta() const { return m_porta; }
    // The first operation of each request that reached the proxy from `inicio` to `fim`, in order.
    std::vector<std::string> Operacoes(long long inicio, long long fim) const
    {
        std::vector<std::string> operacoes;
        std::istringstream registro(LerArquivo(m_pasta.Caminho() + "idas.txt"));
        std::string linha;
        while (std::getline(registro, linha)) {
            std::istringstream campos(linha);
            std::string tipo, conexao, operacao;
            long long pedido = 0, resposta = 0;
            if (campos >> tipo >> pedido >> resposta >> conexao >> operacao && tipo == "ida" && pedido >= inicio &&
                pedido <= fim)
                operacoes.push_back(operacao);
        }
        return operacoes;
    }

  private:
    PastaTemporaria m_pasta{"ativador-proxy"};
    pid_t m_pid = -1;
    int m_porta = 0;
};

// A server whose wire is in the clear: its configuration gets the setting and it starts again.
std::unique_ptr<ServidorFirebird> ServidorSemCifra(std::string& banco)
{
    auto servidor = std::make_unique<ServidorFirebird>();
    banco = servidor->NovoBanco("idas", true);
    // The server keeps its configuration in the folder of its databases ("raiz/firebird.conf").
    const std::filesystem::path arquivo = banco.substr(banco.find(':') + 1);
    const std::filesystem::path conf = arquivo.parent_path() / "raiz" / "firebird.conf";
    if (!std::filesystem::exists(conf))
        throw std::runtime_error("configuração do servidor não encontrada: " + conf.string());
    std::ofstream(conf, std::ios::app) << "WireCrypt = Disabled\n";
    servidor->Parar();
    servidor->Iniciar();
    servidor->CriarUsuario("SYSDBA", "masterkey");
    return servidor;
}

std::string Modulo(const std::string& versao)
{
    return LerArquivo(std::string(PASTA_MODULOS) + "/modulo-" + versao + ".exe");
}

} // namespace

TEST(IdasEVoltas, OkComOModuloNoDiscoSoFazAsOperacoesContadas)
{
    LimparVariaveis();
    std::string banco;
    const auto servidor = ServidorSemCifra(banco);
    ProxyContador proxy(servidor->Porta());
    const std::string peloProxy =
        "localhost/" + std::to_string(proxy.Porta()) + ":" + banco.substr(banco.find(':') + 1);

    PastaProgramaTeste pasta;
    pasta.ConfigurarExecutor(pasta.Executor());
    // The version the demo registers for Protocolo: nothing is fetched.
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.2.0.15"));
    MensagensGravadas caixas;
    TApplication aplicacao;
    Application = &aplicacao;
    {
        ModulosDados modulos(peloProxy);
        TfrmAtvPrincipal janela;
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QCoreApplication::processEvents();
        QTest::keyClicks(janela.edtOperador, "admin");
        QTest::keyClick(janela.edtOperador, Qt::Key_Return);
        QTest::keyClicks(janela.edtSenha, "admin");
        QTest::keyClick(janela.edtSenha, Qt::Key_Return);
        const int indice = janela.DBLookup_Dominio->findText("Protocolo");
        ASSERT_GE(indice, 0);
        janela.DBLookup_Dominio->setCurrentIndex(indice);
        Q_EMIT janela.DBLookup_Dominio->activated(indice);
        QTest::qWait(300); // the password step's commit, in the background, ends before the count begins

        const long long inicio = AgoraNs();
        QTest::keyClick(janela.DBLookup_Dominio, Qt::Key_Return);
        const long long fim = AgoraNs();

        // The launch went to its end: the module started, no box.
        const std::vector<std::string> recebido = pasta.Recebido("Protocolo.exe");
        ASSERT_FALSE(recebido.empty());
        EXPECT_EQ(recebido[0], pasta.Raiz() + "Executaveis/Protocolo.exe");
        EXPECT_TRUE(caixas.caixas.empty()) << caixas.caixas.front().texto;
        // Each request by its first operation: a statement's cursor is closed by a request that waits for the
        // next one (its operation comes first in that one).
        EXPECT_EQ(proxy.Operacoes(inicio, fim),
                  (std::vector<std::string>{
                      "op_transaction",        // the launch's one transaction
                      "op_exec_immediate2",    // the user, with the active status
                      "op_exec_immediate2",    // the password
                      "op_exec_immediate2",    // the expiry day, with the server's clock
                      "op_exec_immediate2",    // the key suffix and the update workstation's address
                      "op_exec_immediate2",    // the module's file on the desktop platform
                      "op_allocate_statement", // the module's registered version: prepared,
                      "op_execute",            //   run and fetched
                      "op_free_statement",     // Ativador's own registered version, on the same statement
                      "op_free_statement",     // the access record, in one exchange
                      "op_commit",             // committed before the module starts
                  }));
    }
    Application = nullptr;
    LimparVariaveis();
}
