// The FTP client against a real pyftpdlib server on 127.0.0.1, normal and faulty.
#include "comum/MensagemDe.h"
#include "comum/ServidorMudo.h"
#include "update/ClienteFTP.h"

#include "platform/Excecoes.h"
#include "support/ServidorFTP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string Ler(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(arquivo), {}};
}

void Gravar(const fs::path& caminho, const std::string& conteudo)
{
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

std::vector<std::string> Arquivos(const fs::path& pasta)
{
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta))
        nomes.push_back(entrada.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

long Contar(const std::vector<std::string>& log, const std::string& linha)
{
    return std::count(log.begin(), log.end(), linha);
}

// The server's log once the session has ended ("FIM"): the client does not wait for the server's farewell, so
// the server may still be writing it when the client is done.
std::vector<std::string> LogAteOFim(const TServidorFTP& servidor)
{
    for (int i = 0; i < 500; ++i) {
        const std::vector<std::string> log = servidor.Log();
        if (Contar(log, "FIM") > 0)
            return log;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return servidor.Log();
}

// The workstation's folder that receives the downloads.
class TPastaLocal {
  public:
    TPastaLocal()
    {
        std::string modelo = (fs::temp_directory_path() / "ativador-local-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp falhou");
        m_caminho = modelo;
    }
    ~TPastaLocal()
    {
        std::error_code ignorado;
        fs::remove_all(m_caminho, ignorado);
    }
    fs::path operator/(const std::string& nome) const { return m_caminho / nome; }
    const fs::path& Caminho() const { return m_caminho; }

  private:
    fs::path m_caminho;
};

void Configurar(TClienteFTP& ftp, const TServidorFTP& servidor)
{
    ftp.Host = "127.0.0.1";
    ftp.Port = servidor.Porta();
    ftp.Username = TServidorFTP::kUsuario;
    ftp.Password = TServidorFTP::kSenha;
}

class ClienteFTPModo : public ::testing::TestWithParam<bool> {};

TEST_P(ClienteFTPModo, UmaSoConexaoELoginServemATodosOsComandos)
{
    const bool passivo = GetParam();
    TServidorFTP servidor;
    const std::string modulo = ConteudoDeTeste(300 * 1024, 1);
    const std::string biblioteca = ConteudoDeTeste(70 * 1024, 2);
    servidor.CriarArquivo("Modulo.exe", modulo);
    servidor.CriarArquivo("Executaveis/Lib Comum.dll", biblioteca);

    // Already on disk: a longer older copy, and a beginning of the new one that must not be resumed.
    TPastaLocal local;
    Gravar(local / "Modulo.exe", ConteudoDeTeste(400 * 1024, 3));
    Gravar(local / "Lib Comum.dll", biblioteca.substr(0, 1000));

    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Passive = passivo;
    int concluidos = 0;
    ftp.OnAfterGet = [&] { ++concluidos; };

    EXPECT_FALSE(ftp.Connected());
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(ftp.Size("Modulo.exe"), 300 * 1024);
    EXPECT_EQ(ftp.Size("Executaveis/Lib Comum.dll"), 70 * 1024);
    ftp.Get("Modulo.exe", (local / "Modulo.exe").string());
    EXPECT_EQ(concluidos, 1);
    ftp.Get("Executaveis/Lib Comum.dll", (local / "Lib Comum.dll").string());
    EXPECT_EQ(concluidos, 2);
    EXPECT_TRUE(ftp.Connected());
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());

    EXPECT_TRUE(Ler(local / "Modulo.exe") == modulo);
    EXPECT_TRUE(Ler(local / "Lib Comum.dll") == biblioteca);
    EXPECT_EQ(Arquivos(local.Caminho()), (std::vector<std::string>{"Lib Comum.dll", "Modulo.exe"}));

    auto log = LogAteOFim(servidor);
    EXPECT_EQ(Contar(log, "CONEXAO"), 1);
    EXPECT_EQ(Contar(log, "LOGIN ativador"), 1);
    EXPECT_EQ(Contar(log, "RETR Executaveis/Lib Comum.dll"), 1);
    // Each size asked once: the download takes it and neither asks it again nor probes with REST.
    EXPECT_EQ(Contar(log, "SIZE Modulo.exe"), 1);
    EXPECT_EQ(Contar(log, "SIZE Executaveis/Lib Comum.dll"), 1);
    EXPECT_EQ(Contar(log, "QUIT"), 1);
    long dadosPassivos =
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l == "EPSV" || l == "PASV"; });
    long dadosAtivos = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("EPRT", 0) == 0 || l.rfind("PORT", 0) == 0;
    });
    EXPECT_EQ(dadosPassivos > 0, passivo);
    EXPECT_EQ(dadosAtivos > 0, !passivo);
    for (const auto& linha : log)
        EXPECT_NE(linha.rfind("REST", 0), 0u) << linha;
}

INSTANTIATE_TEST_SUITE_P(PassivoEAtivo, ClienteFTPModo, ::testing::Bool());

TEST(ClienteFTP, SizeSemRespostaDoServidorDaMenosUm)
{
    const std::string modulo = ConteudoDeTeste(50 * 1024);
    struct Caso {
        bool semSize;
        const char* nome;
    } casos[] = {
        {false, "nada.exe"},  // file the server does not have: 550
        {true, "Modulo.exe"}, // server that refuses SIZE: 502
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TServidorFTP servidor({.semSize = caso.semSize});
        servidor.CriarArquivo("Modulo.exe", modulo);
        TClienteFTP ftp;
        Configurar(ftp, servidor);
        ftp.Connect();
        EXPECT_EQ(ftp.Size(caso.nome), -1);
        // Without a size to compare with, whatever the server sends is the file.
        TPastaLocal local;
        ftp.Get("Modulo.exe", (local / "Modulo.exe").string());
        EXPECT_TRUE(Ler(local / "Modulo.exe") == modulo);
    }
}

struct FalhaDeTransferencia {
    const char* arquivo;
    const char* motivo; // the transport's reason, as curl words it
    int readTimeout;
    int limiteInatividade;
};

void PrintTo(const FalhaDeTransferencia& caso, std::ostream* saida)
{
    *saida << caso.arquivo << " (ReadTimeout " << caso.readTimeout << ")";
}

class ClienteFTPFalha : public ::testing::TestWithParam<FalhaDeTransferencia> {};

// A broken transfer fails with the transport's reason, keeps the file that was on disk, leaves no
// temporary file, and the same client goes on working.
TEST_P(ClienteFTPFalha, TransferenciaInterrompidaPreservaOArquivoLocal)
{
    const auto& caso = GetParam();
    TServidorFTP servidor;
    const std::string novo = ConteudoDeTeste(3 * 1024 * 1024, 4);
    servidor.CriarArquivo(caso.arquivo, novo);
    servidor.CriarArquivo("Modulo.exe", novo);
    TPastaLocal local;
    const std::string antigo = ConteudoDeTeste(10 * 1024, 5);
    Gravar(local / "Modulo.exe", antigo);

    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.ReadTimeout = caso.readTimeout;
    ftp.LimiteInatividade = caso.limiteInatividade;
    int concluidos = 0;
    ftp.OnAfterGet = [&] { ++concluidos; };
    ftp.Connect();
    EXPECT_EQ(ftp.Size(caso.arquivo), static_cast<std::int64_t>(novo.size()));

    std::string mensagem = MensagemDe([&] { ftp.Get(caso.arquivo, (local / "Modulo.exe").string()); });
    EXPECT_THAT(mensagem, StartsWith("Falha na comunicação com o \"FTP\": "));
    EXPECT_THAT(mensagem, HasSubstr(caso.motivo));
    EXPECT_EQ(concluidos, 0);
    EXPECT_TRUE(Ler(local / "Modulo.exe") == antigo);
    EXPECT_EQ(Arquivos(local.Caminho()), std::vector<std::string>{"Modulo.exe"});

    ftp.Get("Modulo.exe", (local / "Modulo.exe").string());
    EXPECT_EQ(concluidos, 1);
    EXPECT_TRUE(Ler(local / "Modulo.exe") == novo);
}

INSTANTIATE_TEST_SUITE_P(
    ServidorFalho, ClienteFTPFalha,
    ::testing::Values(
        // Half the file, then "226 Transfer complete.": shorter than the size the server gave.
        FalhaDeTransferencia{"curto-Modulo.exe", "chegaram 1572864 de 3145728 bytes de \"curto-Modulo.exe\"", 0, 60},
        // Both connections reset in mid-transfer.
        FalhaDeTransferencia{"queda-Modulo.exe", "Connection reset", 0, 60},
        // The server stops sending and answering, closing nothing: the silence limit ends the wait...
        FalhaDeTransferencia{"mudo-Modulo.exe", "Operation too slow", 0, 2},
        // ...or the read time-out, when one is set.
        FalhaDeTransferencia{"mudo-Modulo.exe", "Operation too slow", 1500, 600},
        // A server that trickles 2 bytes a second is never silent: below the minimum rate for the whole limit,
        // the transfer fails all the same.
        FalhaDeTransferencia{"gotas-Modulo.exe", "Operation too slow", 0, 3}),
    [](const auto& caso) {
        std::string nome(caso.param.arquivo);
        return nome.substr(0, nome.find('-')) + std::to_string(caso.index);
    });

TEST(ClienteFTP, LoginRecusadoTrazOTextoDoServidor)
{
    TServidorFTP servidor({.recusarLogin = true});
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    EXPECT_EQ(MensagemDe([&] { ftp.Connect(); }), "O servidor \"FTP\" respondeu: 530 Login recusado: conta bloqueada.");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(MensagemDe([&] { ftp.Size("Modulo.exe"); }),
              "Falha na comunicação com o \"FTP\": não há conexão aberta.");
}

TEST(ClienteFTP, ArquivoQueOServidorNaoTemNaoDerrubaASessao)
{
    TServidorFTP servidor;
    servidor.CriarArquivo("Modulo.exe", "MZ novo");
    TPastaLocal local;
    Gravar(local / "Modulo.exe", "MZ antigo");
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();

    EXPECT_EQ(MensagemDe([&] { ftp.Get("nada.exe", (local / "Modulo.exe").string()); }),
              "O servidor \"FTP\" respondeu: 550 /nada.exe is not retrievable.");
    EXPECT_EQ(Ler(local / "Modulo.exe"), "MZ antigo");
    EXPECT_TRUE(ftp.Connected());
    ftp.Get("Modulo.exe", (local / "Modulo.exe").string());
    EXPECT_EQ(Ler(local / "Modulo.exe"), "MZ novo");
    ftp.Disconnect();
    EXPECT_EQ(Contar(servidor.Log(), "LOGIN ativador"), 1);
}

TEST(ClienteFTP, DestinoQueNaoPodeSerGravado)
{
    TServidorFTP servidor;
    servidor.CriarArquivo("Modulo.exe", "MZ");
    TPastaLocal local;
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();
    const std::string destino = (local / "Executaveis" / "Modulo.exe").string();
    try {
        ftp.Get("Modulo.exe", destino);
        FAIL() << "gravou numa pasta que não existe";
    }
    catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Não foi possível gravar o arquivo \"" + destino + "\": No such file or directory");
    }
}

TEST(ClienteFTP, ServidorQueSumiuOuNuncaEsteve)
{
    TServidorFTP servidor;
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();
    ASSERT_TRUE(ftp.Connected());

    servidor.Parar();
    EXPECT_FALSE(ftp.Connected());
    // Nothing listens on that port any more.
    std::string mensagem = MensagemDe([&] { ftp.Connect(); });
    EXPECT_THAT(mensagem, StartsWith("Falha na comunicação com o \"FTP\": "));
    EXPECT_THAT(mensagem, HasSubstr("127.0.0.1 port " + std::to_string(servidor.Porta())));
    EXPECT_FALSE(ftp.Connected());
}

// A peer that takes the connection (the system's backlog does) and never greets: the caller's wait hook is
// called while Connect waits, and its "no" gives the wait up long before the connection limit.
TEST(ClienteFTP, EsperaPelaConexaoChamaOGanchoEOCancelamentoADesiste)
{
    ServidorMudo escuta;

    TClienteFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = escuta.Porta();
    ftp.ConnectTimeout = 120000;
    ftp.LimiteInatividade = 120;
    int chamadas = 0;
    ftp.AoEsperarConexao = [&](std::int64_t recebidos, std::int64_t total) {
        EXPECT_EQ(recebidos, 0);
        EXPECT_EQ(total, -1);
        return ++chamadas < 3;
    };
    EXPECT_EQ(MensagemDe([&] { ftp.Connect(); }), "A conexão com o \"FTP\" foi cancelada.");
    EXPECT_EQ(chamadas, 3);
    EXPECT_FALSE(ftp.Connected());
    escuta.Fechar();
}

// A server that logs the client in and never answers its farewell (QUIT). It says whether the client closed the
// connection while the answer was still owed, or waited until the server gave up and answered.
class ServidorSemDespedida {
  public:
    ServidorSemDespedida()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
            ::listen(m_escuta, 1) != 0 ||
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            throw std::runtime_error("o servidor de teste não abriu");
        m_porta = ntohs(endereco.sin_port);
        m_tarefa = std::thread([this] { Atender(); });
    }
    ~ServidorSemDespedida()
    {
        if (m_tarefa.joinable())
            m_tarefa.join();
        ::close(m_escuta);
    }
    int Porta() const { return m_porta; }
    // What happened after the farewell; waits for the session to end.
    std::string Desfecho()
    {
        m_tarefa.join();
        return m_desfecho;
    }

  private:
    void Atender()
    {
        // A client that never comes does not hold the test.
        pollfd espera{m_escuta, POLLIN, 0};
        if (::poll(&espera, 1, 30000) != 1)
            return;
        const int c = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        auto enviar = [c](const std::string& texto) { ::send(c, texto.data(), texto.size(), MSG_NOSIGNAL); };
        enviar("220 pronto\r\n");
        std::string recebido;
        char bloco[256];
        for (;;) {
            const std::size_t fim = recebido.find("\r\n");
            if (fim == std::string::npos) {
                const ssize_t n = ::recv(c, bloco, sizeof bloco, 0);
                if (n <= 0)
                    break;
                recebido.append(bloco, static_cast<std::size_t>(n));
                continue;
            }
            const std::string comando = recebido.substr(0, fim);
            recebido.erase(0, fim + 2);
            if (comando.rfind("USER", 0) == 0)
                enviar("331 senha\r\n");
            else if (comando.rfind("PASS", 0) == 0)
                enviar("230 entrou\r\n");
            else if (comando == "PWD")
                enviar("257 \"/\"\r\n");
            else if (comando == "QUIT") {
                // The answer is owed for up to 20 seconds: a client that waits for it gets it then.
                pollfd p{c, POLLIN, 0};
                char resto = 0;
                if (::poll(&p, 1, 20000) == 1 && ::recv(c, &resto, 1, 0) == 0) {
                    m_desfecho = "fechada sem esperar a resposta";
                }
                else {
                    enviar("221 adeus\r\n");
                    m_desfecho = "esperou a resposta";
                }
                break;
            }
            else
                enviar("502 não\r\n");
        }
        ::close(c);
    }

    int m_escuta = -1;
    int m_porta = 0;
    std::thread m_tarefa;
    std::string m_desfecho = "sem despedida";
};

// The farewell goes, and the connection is closed without waiting for the server's answer: a slow or silent
// server does not hold whatever comes next.
TEST(ClienteFTP, DespedidaNaoEsperaAResposta)
{
    ServidorSemDespedida servidor;
    TClienteFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = servidor.Porta();
    ftp.Username = "ativador";
    ftp.Password = "segredo";
    ftp.Connect();
    ASSERT_TRUE(ftp.Connected());
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(servidor.Desfecho(), "fechada sem esperar a resposta");
}

} // namespace
