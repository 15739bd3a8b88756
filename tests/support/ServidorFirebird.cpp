/*
 * Runs a private Firebird server for tests on a free loopback port. Its root folder is built from
 * links and copies of the installed server. It gets its own configuration and a security database
 * copied from a cached template, with a random SYSDBA password set over an embedded connection.
 * /usr/sbin/firebird is then started with FIREBIRD and FIREBIRD_LOCK pointing at this root, and
 * the constructor waits until the port accepts connections. Databases are template copies
 * addressed as "localhost/<port>:<path>", and users are created through an administration database
 * made on first need. m_pid 0 means no server runs, which lets Parar and Iniciar stop and restart
 * it.
 */
#include "support/ServidorFirebird.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "database/uDmConexao.h"
#include "support/BancoTeste.h"

namespace fs = std::filesystem;

namespace {

const fs::path RAIZ_FIREBIRD = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
// Binding to port 0 lets the kernel choose a free port, which getsockname reads back; the socket
// is closed so the server can bind it.
int PortaLivre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("nenhuma porta livre em 127.0.0.1");
    }
    close(s);
    return ntohs(endereco.sin_port);
}

// A connect that succeeds means the server listens; a refusal while it is still starting reads as
// false.
bool AceitaConexao(int porta)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
    close(s);
    return ok;
}

std::string SenhaAleatoria()
{
    // sizeof counts the terminating NUL, hence the -1, so the NUL is never picked; 16 characters
    // are drawn from the 56 shown.
    static const char letras[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device aleatorio;
    std::string senha;
    for (int i = 0; i < 16; ++i)
        senha += letras[aleatorio() % (sizeof letras - 1)];
    return senha;
}

const fs::path SCRIPT_SEGURANCA = "/usr/share/firebird/3.0/security.sql";

std::string LerArquivo(const fs::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A fresh security database, made from the installation's script (never a copy of the machine's own,
// which a running server may hold). Users are set on each server's copy, with that server's configuration:
// an embedded isql without it would change the machine's own security database.
std::string ModeloSeguranca()
{
    // Keyed by the installation script's content, so a changed security.sql builds a new template.
    // The first isql creates an empty database, and the second runs the script into it.
    return ArquivoEmCache(
        "seguranca", LerArquivo(SCRIPT_SEGURANCA), [](const std::string& provisorio, const std::string&) {
            const auto criado =
                ExecutarProcesso({"isql-fb", "-q", "-b"}, {}, {},
                                 "CREATE DATABASE " + QuotedStr(provisorio) + " USER 'SYSDBA';\nCOMMIT;\n");
            const auto r = ExecutarProcesso(
                {"isql-fb", "-q", "-b", "-user", "SYSDBA", "-i", SCRIPT_SEGURANCA.string(), provisorio});
            if (criado.codigo != 0 || r.codigo != 0)
                throw std::runtime_error("não foi possível criar o banco de segurança:\n" + criado.erros + r.erros);
        });
}

} // namespace

ServidorFirebird::ServidorFirebird() : m_pasta("ativador-servidor")
{
    m_raiz = (fs::path(m_pasta.Raiz()) / "raiz").string();
    fs::create_directories(m_raiz);
    // Links suffice for these parts, shared read-only with the installed server.
    for (const char* item : {"plugins", "UDF", "lib", "firebird.msg", "plugins.conf", "fbtrace.conf"})
        fs::create_symlink(RAIZ_FIREBIRD / item, fs::path(m_raiz) / item);
    // The server refuses a character-set module reached through a link: it gets a copy.
    fs::create_directories(fs::path(m_raiz) / "intl");
    for (const char* item : {"libfbintl.so", "fbintl.conf"})
        fs::copy_file(RAIZ_FIREBIRD / "intl" / item, fs::path(m_raiz) / "intl" / item);
    const fs::path seguranca = fs::path(m_raiz) / "security3.fdb";
    fs::copy_file(ModeloSeguranca(), seguranca);
    // The port must be known before firebird.conf is written, since the configuration names it.
    m_porta = PortaLivre();
    {
        // The braces close both streams, flushing the files before isql and the server read them.
        std::ofstream conf(fs::path(m_raiz) / "firebird.conf");
        conf << "RemoteServicePort = " << m_porta << "\n"
             << "RemoteBindAddress = 127.0.0.1\n"
             << "UdfAccess = None\n"
             << "SecurityDatabase = " << seguranca.string() << "\n";
        std::ofstream bancos(fs::path(m_raiz) / "databases.conf");
        bancos << "security.db = " << seguranca.string() << "\n";
    }
    const std::vector<std::string> ambiente = {"FIREBIRD=" + m_raiz, "FIREBIRD_LOCK=" + m_raiz + "/trava"};

    // The SYSDBA password goes into the private security database before the server holds it; the private
    // configuration makes it that database's security database.
    m_senhaSysdba = SenhaAleatoria();
    // No password is given: the embedded engine opens the file directly, and the environment makes
    // it read this root's configuration.
    const auto r = ExecutarProcesso({"isql-fb", "-q", "-b", "-user", "SYSDBA", seguranca.string()}, ambiente, {},
                                    "CREATE OR ALTER USER SYSDBA PASSWORD " + QuotedStr(m_senhaSysdba) +
                                        " USING PLUGIN Srp;\nCOMMIT;\n");
    if (r.codigo != 0)
        throw std::runtime_error("não foi possível definir a senha do SYSDBA:\n" + r.saida + r.erros);

    // Started only after the password is stored, as the server then holds the security database.
    Iniciar();
}

void ServidorFirebird::Parar()
{
    EncerrarProcesso(m_pid, 1000);
    // Resetting to 0 lets Iniciar start the server again; EncerrarProcesso ignores a pid of 0.
    m_pid = 0;
}

void ServidorFirebird::Iniciar()
{
    // Does nothing while a server is recorded as running.
    if (m_pid)
        return;
    const std::vector<std::string> ambiente = {"FIREBIRD=" + m_raiz, "FIREBIRD_LOCK=" + m_raiz + "/trava"};
    m_pid = IniciarProcesso({"/usr/sbin/firebird"}, ambiente, (fs::path(m_pasta.Raiz()) / "servidor.log").string());
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!AceitaConexao(m_porta)) {
        int estado = 0;
        // A server that exited is told apart from one still starting; its output is in
        // servidor.log.
        if (waitpid(m_pid, &estado, WNOHANG) == m_pid) {
            m_pid = 0;
            throw std::runtime_error("o servidor Firebird terminou ao iniciar");
        }
        if (std::chrono::steady_clock::now() > limite) {
            EncerrarProcesso(m_pid);
            m_pid = 0;
            throw std::runtime_error("o servidor Firebird não aceitou conexões em 127.0.0.1:" +
                                     std::to_string(m_porta));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServidorFirebird::~ServidorFirebird()
{
    EncerrarProcesso(m_pid, 1000);
}

std::string ServidorFirebird::Endereco(const std::string& arquivo) const
{
    // E.g. port 3051 and "/tmp/a/x.fdb" give "localhost/3051:/tmp/a/x.fdb".
    return "localhost/" + std::to_string(m_porta) + ":" + arquivo;
}

std::string ServidorFirebird::NovoBanco(const std::string& nome, bool comDemo)
{
    const fs::path arquivo = fs::path(m_pasta.Raiz()) / (nome + ".fdb");
    // copy_file fails when the file exists, so each name can be used only once per server.
    fs::copy_file(BancoTeste::Modelo(comDemo), arquivo);
    if (comDemo)
        ApontarEntidadeDemo(arquivo.string(), Endereco(arquivo.string()));
    return Endereco(arquivo.string());
}

void ServidorFirebird::CriarUsuario(const std::string& usuario, const std::string& senha)
{
    // Made once on first need and reused for every later user.
    if (m_bancoAdmin.empty())
        m_bancoAdmin = NovoBanco("administracao");
    // The password is quoted with QuotedStr, while the user name goes into the statement as given.
    RodarScript(m_bancoAdmin,
                "CREATE OR ALTER USER " + usuario + " PASSWORD " + QuotedStr(senha) + " USING PLUGIN Srp;", "SYSDBA",
                m_senhaSysdba);
}
