// The update through the real program, unattended: killed (SIGKILL) at many points of an update of 20 files and
// started again, and started many times at once on one program folder.
//
// ATIVADOR_QUEDA_PASSO=n (default 16) kills at every n-th file event of the update; 1 tries them all (a long run),
// from event ATIVADOR_QUEDA_INICIO (default 1) on. The kill points are dealt to FATIAS shards (the first point to
// the first shard, the second to the second, ...), each a test of its own that runs beside the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comum/Fatias.h"
#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "support/ServidorFirebird.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

std::string Fixture(const std::string& versao)
{
    return PastaTemporaria::LerArquivo(std::string(PASTA_VERSOES) + "/v" + versao + ".dll");
}

// A library image with bytes of its own after it (the version stays readable), so no two files compare equal.
std::string Conteudo(const std::string& versao, int arquivo, std::size_t tamanho)
{
    std::string dados = Fixture(versao);
    const std::string marca = versao + "/" + std::to_string(arquivo) + ";";
    while (dados.size() < tamanho)
        dados += marca;
    dados.resize(tamanho);
    return dados;
}

constexpr int ARQUIVOS = 20;

std::string Nome(int i)
{
    // The last two come from the trickling server side ("lento-"): the kills find them mid-download.
    return (i > ARQUIVOS - 2 ? "lento-" : "Arq") + std::to_string(100 + i).substr(1) + ".dll";
}
std::size_t Tamanho(int i)
{
    return i > ARQUIVOS - 2 ? 256 * 1024 : 40 * 1024 + 997 * static_cast<std::size_t>(i);
}

// The rows that register one shared file of a module of its own (id `id`) at 1.7.0.123 with `digesto`.
std::string LinhasDoArquivo(int id, const std::string& nome, const std::string& digesto)
{
    const std::string m = std::to_string(id);
    return "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (" + m +
           ", 2, 1);\nINSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, "
           "ID_SYS_PLATAFORMA) VALUES (" +
           m + ", " + m +
           ", 1);\nINSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
           "NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES (" +
           m + ", " + m + ", '" + nome + "', '" + digesto +
           "');\nINSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
           "VALUES (" +
           m + ", " + m +
           ", 1.00007);\nINSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, "
           "BUILD_VERSAO) VALUES (" +
           m + ", " + m + ", 0.00123);\n";
}

// The database rows: 20 files of 20 modules at 1.7.0.123 with their digests, and the FTP entry.
std::string Semente(const TServidorFTP& servidor, int porta)
{
    std::string sql = "INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (1, 'A');\n"
                      "INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (2);\n"
                      "INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (1, 'DEL');\n"
                      "INSERT INTO SYS_CONFIGURACAO (ID_SYS_CONFIGURACAO, ID_STATUS_DEBUG) VALUES (1, 1);\n"
                      "INSERT INTO COD_TIPO_FTP (ID_COD_TIPO_FTP, SIGLA_TIPO_FTP) VALUES (2, 'I');\n"
                      "INSERT INTO SYS_FTP (ID_SYS_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP) "
                      "VALUES (1, '127.0.0.1', " +
                      std::to_string(porta) + ", '" + TServidorFTP::kUsuario + "', '" + TServidorFTP::kSenha +
                      "', 2);\n";
    for (int i = 1; i <= ARQUIVOS; ++i)
        sql += LinhasDoArquivo(i, Nome(i), DigestoSHA256Arquivo(servidor.Pasta() + "/" + Nome(i)));
    return sql + "COMMIT;\n";
}

// A port on 127.0.0.1 where nothing listens.
int PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(s);
    return ntohs(endereco.sin_port);
}

// A program folder with the program, its INI files and the 20 files at 1.6.0.123 in both folders.
class PastaPrograma {
  public:
    PastaPrograma(const std::string& banco, const std::string& usuario, const std::string& senha)
    {
        std::error_code erro;
        fs::create_hard_link(ATIVADOR_EXE, pasta / "Ativador", erro);
        if (erro)
            fs::copy_file(ATIVADOR_EXE, pasta / "Ativador");
        fs::create_directory(pasta / "Executaveis");
        fs::create_directory(pasta / "run");
        fs::permissions(pasta / "run", fs::perms::owner_all);
        pasta.Escrever("Arquivo_Local.ini", "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" + pasta / "conexao.ini" +
                                                "\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n");
        pasta.Escrever("conexao.ini",
                       "[CONEXAO]\r\nDATABASE=" + banco + "\r\nUSERNAME=" + usuario + "\r\nPASSWORD=" + senha + "\r\n");
        for (int i = 1; i <= ARQUIVOS; ++i) {
            pasta.Escrever(Nome(i), Conteudo("1.6.0.123", i, Tamanho(i)));
            pasta.Escrever("Executaveis/" + Nome(i), Conteudo("1.6.0.123", i, Tamanho(i)));
        }
    }
    pid_t Iniciar(const std::string& sessao, const std::string& saida) const
    {
        return IniciarProcesso({pasta / "Ativador"},
                               {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen", "ATIVADOR_MEDIR_INICIO=1",
                                "XDG_RUNTIME_DIR=" + pasta / "run", "ATIVADOR_SESSAO=" + sessao},
                               saida);
    }
    // Runs to the end; the exit status (-1: killed) and what it wrote.
    int Executar(std::string& saida) const
    {
        const std::string arquivo = pasta / "run/saida.txt";
        const pid_t pid = Iniciar("atualizacao-" + std::to_string(::getpid()), arquivo);
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        saida = PastaTemporaria::LerArquivo(arquivo);
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

    // What is wrong with the files of both folders, empty when nothing: every file present and readable with
    // its version, and whole (the old or the new bytes); with `novos`, at the new version. No leftovers then.
    std::string Problemas(bool novos) const
    {
        std::string problemas;
        for (int i = 1; i <= ARQUIVOS; ++i)
            for (const std::string& local : {Nome(i), "Executaveis/" + Nome(i)}) {
                if (!pasta.Existe(local)) {
                    problemas += local + " ausente; ";
                    continue;
                }
                const std::string dados = pasta.Ler(local);
                const bool novo = dados == Conteudo("1.7.0.123", i, Tamanho(i));
                if (!novo && (novos || dados != Conteudo("1.6.0.123", i, Tamanho(i))))
                    problemas += local + " com " + std::to_string(dados.size()) + " bytes que não são o esperado; ";
                try {
                    VersaoArquivoTexto(pasta / local, false, 4);
                }
                catch (const std::exception& erro) {
                    problemas += local + " sem versão: " + erro.what() + "; ";
                }
            }
        if (novos)
            for (const std::string sub : {"", "Executaveis"})
                for (const auto& e : fs::directory_iterator(pasta / sub)) {
                    const std::string nome = e.path().filename().string();
                    if (nome.rfind("Old_", 0) == 0 || nome.rfind("New_", 0) == 0)
                        problemas += "sobrou " + nome + "; ";
                }
        return problemas;
    }

    PastaTemporaria pasta{"ativador-queda"};
};

// Watches both folders; counts the file events of the update (the log's lines left out).
class Vigia {
  public:
    explicit Vigia(const PastaTemporaria& pasta) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        const uint32_t eventos = IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE;
        ::inotify_add_watch(m_fd, pasta.Raiz().c_str(), eventos);
        ::inotify_add_watch(m_fd, (pasta / "Executaveis").c_str(), eventos);
    }
    ~Vigia() { ::close(m_fd); }
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;

    // Events read within `ms` milliseconds.
    int Ler(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return 0;
        alignas(inotify_event) char buffer[64 * 1024];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        int contados = 0;
        for (ssize_t i = 0; i < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
            const std::string nome = e->len ? e->name : "";
            if (nome != "Ativador.log" && nome != "run" && !(e->mask & IN_ISDIR))
                ++contados;
            i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        return contados;
    }

  private:
    int m_fd;
};

// The parameter: the shard, from 0.
class Queda : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        for (int i = 1; i <= ARQUIVOS; ++i)
            servidor.CriarArquivo(Nome(i), Conteudo("1.7.0.123", i, Tamanho(i)));
        semente = Semente(servidor, servidor.Porta());
        fechada = PortaFechada();
        banco.Script(semente);
    }
    void ApontarFTP(int porta)
    {
        banco.Script("UPDATE SYS_FTP SET PORTA_FTP = " + std::to_string(porta) + ";\nCOMMIT;\n");
    }

    // Starts an update and kills it at the k-th file event (k = 0: never) or after `atraso`; the events seen.
    int Matar(PastaPrograma& programa, int k, std::chrono::milliseconds atraso = {})
    {
        Vigia vigia(programa.pasta);
        const pid_t pid = programa.Iniciar("queda-" + std::to_string(::getpid()), programa.pasta / "run/saida.txt");
        const auto inicio = Relogio::now();
        int eventos = 0;
        for (;;) {
            eventos += vigia.Ler(5);
            const bool hora = atraso.count() > 0 && Relogio::now() - inicio >= atraso;
            if ((k > 0 && eventos >= k) || hora) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return eventos;
            }
            int estado = 0;
            if (::waitpid(pid, &estado, WNOHANG) == pid) {
                eventos += vigia.Ler(50);
                return eventos;
            }
        }
    }

    // One kill point: the update killed, then a start with the server unreachable, then one with it back.
    void Ponto(const std::string& descricao, int k, std::chrono::milliseconds atraso = {})
    {
        SCOPED_TRACE(descricao);
        PastaPrograma programa(banco.Caminho(), "SYSDBA", "masterkey");
        ApontarFTP(servidor.Porta());
        Matar(programa, k, atraso);
        ++pontos;

        ApontarFTP(fechada);
        std::string saida;
        programa.Executar(saida);
        const std::string semServidor = programa.Problemas(false);
        EXPECT_EQ(semServidor, "") << saida;

        ApontarFTP(servidor.Porta());
        const int codigo = programa.Executar(saida);
        const std::string comServidor = programa.Problemas(true);
        EXPECT_EQ(comServidor, "") << saida;
        EXPECT_EQ(codigo, 0) << saida;
        EXPECT_NE(saida.find("[janela pronta]"), std::string::npos) << saida;
        if (!semServidor.empty() || !comServidor.empty())
            ++perdas;
    }

    TServidorFTP servidor;
    BancoTeste banco;
    std::string semente;
    int fechada = 0;
    int pontos = 0, perdas = 0;
};

TEST_P(Queda, AtualizacaoMortaEmQualquerPontoSeRecupera)
{
    // A whole update, to know how many events it makes.
    int total = 0;
    Relogio::duration duracao{};
    {
        PastaPrograma programa(banco.Caminho(), "SYSDBA", "masterkey");
        const auto inicio = Relogio::now();
        total = Matar(programa, 0);
        duracao = Relogio::now() - inicio;
        ASSERT_EQ(programa.Problemas(true), "") << "a whole update brings every file";
        std::string saida;
        EXPECT_EQ(programa.Executar(saida), 0) << saida;
    }
    ASSERT_GT(total, 10 * ARQUIVOS);
    struct PontoDeMorte {
        std::string descricao;
        int evento;
        std::chrono::milliseconds atraso;
    };
    std::vector<PontoDeMorte> todos;
    const char* passoTexto = std::getenv("ATIVADOR_QUEDA_PASSO");
    const int passo = std::max(1, passoTexto ? std::atoi(passoTexto) : 16);
    const char* inicioTexto = std::getenv("ATIVADOR_QUEDA_INICIO");
    for (int k = std::max(1, inicioTexto ? std::atoi(inicioTexto) : 1); k <= total; k += passo)
        todos.push_back({"evento " + std::to_string(k) + " de " + std::to_string(total), k, {}});
    // Moments of the last fifth of the run: mostly the two trickled files, which come last, mid-download.
    for (int i = 0; i < 6; ++i) {
        const auto atraso = std::chrono::duration_cast<std::chrono::milliseconds>(duracao * (80 + 3 * i) / 100);
        todos.push_back({"depois de " + std::to_string(atraso.count()) + " ms", 0, atraso});
    }
    const int fatia = GetParam();
    for (std::size_t i = static_cast<std::size_t>(fatia); i < todos.size(); i += FATIAS)
        Ponto(todos[i].descricao, todos[i].evento, todos[i].atraso);
    std::printf("[queda] fatia %d de %d: %d eventos por atualizacao em %lld ms; %d de %zu pontos de morte, %d com "
                "arquivo perdido\n",
                fatia + 1, FATIAS, total,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count()), pontos,
                todos.size(), perdas);
    EXPECT_EQ(perdas, 0);
}

INSTANTIATE_TEST_SUITE_P(Fatias, Queda, ::testing::Range(0, FATIAS), NomeFatia{FATIAS});

// Copies started at once on one program folder (each in a session of its own, so that the single-copy check
// lets them all run): every file is fetched once, every copy reaches the login window.
TEST(Concorrencia, CopiasAoMesmoTempoBuscamCadaArquivoUmaVez)
{
    ServidorFirebird firebird;
    for (const int copias : {2, 10}) {
        SCOPED_TRACE(std::to_string(copias) + " cópias");
        TServidorFTP servidor;
        for (int i = 1; i <= ARQUIVOS; ++i)
            servidor.CriarArquivo(Nome(i), Conteudo("1.7.0.123", i, Tamanho(i)));
        const std::string banco = firebird.NovoBanco("concorrencia" + std::to_string(copias));
        RodarScript(banco, Semente(servidor, servidor.Porta()), "SYSDBA", firebird.SenhaSysdba());
        PastaPrograma programa(banco, "SYSDBA", firebird.SenhaSysdba());

        std::vector<pid_t> pids;
        for (int c = 0; c < copias; ++c)
            pids.push_back(programa.Iniciar("concorrencia-" + std::to_string(::getpid()) + "-" + std::to_string(c),
                                            programa.pasta / ("run/saida" + std::to_string(c) + ".txt")));
        for (int c = 0; c < copias; ++c) {
            int estado = 0;
            ::waitpid(pids[static_cast<std::size_t>(c)], &estado, 0);
            const std::string saida = programa.pasta.Ler("run/saida" + std::to_string(c) + ".txt");
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << saida;
            EXPECT_NE(saida.find("[janela pronta]"), std::string::npos) << saida;
        }
        EXPECT_EQ(programa.Problemas(true), "");
        const std::vector<std::string> log = servidor.Log();
        for (int i = 1; i <= ARQUIVOS; ++i)
            EXPECT_EQ(std::count(log.begin(), log.end(), "RETR " + Nome(i)), 1) << Nome(i);
    }
}

// At level "1" a file that is on neither the disk nor the server ends the start-up with the abort's text, after
// the box that says so; the files before it were brought up to date.
TEST(InicioAbortado, ArquivoEmLugarNenhumNoNivel1)
{
    TServidorFTP servidor;
    for (int i = 1; i <= ARQUIVOS; ++i)
        servidor.CriarArquivo(Nome(i), Conteudo("1.7.0.123", i, Tamanho(i)));
    BancoTeste banco;
    std::string sql = Semente(servidor, servidor.Porta());
    sql.resize(sql.size() - std::string("COMMIT;\n").size());
    sql += "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (99, 2, 1);\n"
           "INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA) "
           "VALUES (99, 99, 1);\n"
           "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
           "HASH_SHA256) VALUES (99, 99, 'Falta.dll', '" +
           std::string(64, 'f') +
           "');\n"
           "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
           "VALUES (99, 99, 1.00007);\n"
           "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) "
           "VALUES (99, 99, 0.00123);\nCOMMIT;\n";
    banco.Script(sql);
    PastaPrograma programa(banco.Caminho(), "SYSDBA", "masterkey");
    std::string saida;
    EXPECT_EQ(programa.Executar(saida), 1);
    const std::string fim = "[caixa] Erro \nOperation aborted\n[fim da caixa]\n";
    ASSERT_GE(saida.size(), fim.size()) << saida;
    EXPECT_EQ(saida.substr(saida.size() - fim.size()), fim) << saida;
    EXPECT_NE(saida.find("[caixa] Ativador\nNão encontrou a \"DLL\" :  \"Falta.dll\", no \"Servidor\"."),
              std::string::npos)
        << saida;
    EXPECT_EQ(saida.find("[janela pronta]"), std::string::npos);
    EXPECT_EQ(programa.Problemas(true), "");
    const std::string log = programa.pasta.Ler("Ativador.log");
    EXPECT_NE(log.find("- E4 - A \"DLL\" não existe no disco. O Processo será abortado!\r\n- E4 - ...\r\n"),
              std::string::npos);
}

// An installation as administrators make them, at level "1": a new file in a folder that exists nowhere yet, a name
// registered in capitals while the disk and the server spell it otherwise (and it is current), and a damaged copy
// whose version cannot be read. The start repairs what it can and reaches the login window without a box.
TEST(InicioReparado, InstalacaoComoAdministradoresFazem)
{
    TServidorFTP servidor;
    for (int i = 1; i <= ARQUIVOS; ++i)
        servidor.CriarArquivo(Nome(i), Conteudo("1.7.0.123", i, Tamanho(i)));
    const std::string novo = Conteudo("1.7.0.123", 21, 30000);
    const std::string comum = Conteudo("1.7.0.123", 22, 20000);
    servidor.CriarArquivo("novo/X.dll", novo);
    servidor.CriarArquivo("Comum.dll", comum);
    BancoTeste banco;
    std::string sql = Semente(servidor, servidor.Porta());
    sql.resize(sql.size() - std::string("COMMIT;\n").size());
    const std::pair<int, std::string> extras[] = {{98, "novo\\X.dll"}, {99, "COMUM.DLL"}};
    for (const auto& [id, nome] : extras) {
        const std::string remoto = nome == "COMUM.DLL" ? "Comum.dll" : "novo/X.dll";
        sql += LinhasDoArquivo(id, nome, DigestoSHA256Arquivo(servidor.Pasta() + "/" + remoto));
    }
    banco.Script(sql + "COMMIT;\n");
    PastaPrograma programa(banco.Caminho(), "SYSDBA", "masterkey");
    programa.pasta.Escrever(Nome(1), "MZ" + std::string(4094, '\0')); // damaged
    programa.pasta.Escrever("Comum.dll", comum);
    programa.pasta.Escrever("Executaveis/Comum.dll", comum);
    std::string saida;
    EXPECT_EQ(programa.Executar(saida), 0) << saida;
    EXPECT_NE(saida.find("[janela pronta]"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("[caixa]"), std::string::npos) << saida;
    EXPECT_EQ(programa.Problemas(true), "");
    EXPECT_EQ(programa.pasta.Ler("novo/X.dll"), novo);
    EXPECT_EQ(programa.pasta.Ler("Executaveis/novo/X.dll"), novo);
    EXPECT_EQ(programa.pasta.Ler("Comum.dll"), comum);
    EXPECT_FALSE(programa.pasta.Existe("COMUM.DLL"));
    const std::vector<std::string> pedidos = servidor.Log();
    EXPECT_EQ(std::count(pedidos.begin(), pedidos.end(), "RETR Comum.dll"), 0);
    EXPECT_EQ(std::count(pedidos.begin(), pedidos.end(), "RETR " + Nome(1)), 1);
    const std::string log = programa.pasta.Ler("Ativador.log");
    EXPECT_NE(log.find("- A versão do arquivo \"" + Nome(1) + "\" não pôde ser lida ("), std::string::npos) << log;
}

} // namespace
