/*
 * Runs tests/support/servidor_ftp_falho.py under /usr/bin/python3 with posix_spawn. The server
 * works inside a fresh temporary root that holds the served folder, the log and the rate file.
 * Options become command-line switches, while the password goes in the child's environment. The
 * constructor waits up to 20 s for the "PORTA <n>" line on a pipe. CriarArquivo and LimitarTaxa
 * write files in the root, and Log reads back what the server wrote. Parar sends SIGTERM, then
 * SIGKILL after 10 s, and sets m_pid to -1. The destructor calls it again, which does nothing if
 * it already ran, and then removes the root.
 */
#include "ServidorFTP.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX defines this variable but no header used here is guaranteed to declare it; it is the base
// of the child's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string CriarPastaTemporaria()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer becomes the
    // created folder's path.
    std::string modelo = (fs::temp_directory_path() / "ativador-ftp-XXXXXX").string();
    if (!::mkdtemp(modelo.data()))
        throw std::runtime_error("mkdtemp falhou");
    return modelo;
}

// Waits for the first line of the server ("PORTA <n>") for at most the given time.
std::string LerPrimeiraLinha(int fd, std::chrono::seconds limite)
{
    std::string linha;
    auto fim = std::chrono::steady_clock::now() + limite;
    // Stops at a newline, at the deadline or at end-of-file. Whatever was read, possibly partial
    // or empty, is returned for the caller to check. A poll that times out or is interrupted loops
    // back to recompute the time left.
    while (linha.find('\n') == std::string::npos) {
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
        if (resta.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(resta.count())) <= 0)
            continue;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        linha.append(buf, static_cast<size_t>(n));
    }
    return linha;
}

} // namespace

TServidorFTP::TServidorFTP(TOpcoesServidorFTP opcoes)
{
    m_raiz = CriarPastaTemporaria();
    m_pasta = m_raiz + "/servido";
    m_log = m_raiz + "/servidor.log";
    fs::create_directories(m_pasta);

    std::string script = std::string(ATIVADOR_FONTES) + "/tests/support/servidor_ftp_falho.py";
    std::vector<std::string> args = {"/usr/bin/python3", script,           "--pasta",   m_pasta, "--log", m_log,
                                     "--arquivo-taxa",   m_raiz + "/taxa", "--usuario", kUsuario};
    if (opcoes.semSize)
        args.push_back("--sem-size");
    if (opcoes.recusarLogin)
        args.push_back("--recusar-login");
    if (opcoes.cortarEnvio)
        args.push_back("--cortar-envio");
    if (opcoes.tls) {
        fs::create_directories(m_raiz + "/tls");
        args.push_back("--tls");
        args.push_back(m_raiz + "/tls");
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int tubo[2];
    if (::pipe(tubo) != 0)
        throw std::runtime_error("pipe falhou");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    // The server holds nothing of the test's own (database files and their locks).
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
    // The password travels in the environment, never on the command line.
    std::vector<std::string> ambiente;
    // Drops any SENHA_FTP_TESTE this process already has, so the child gets exactly one, holding
    // kSenha.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SENHA_FTP_TESTE=", 0) != 0)
            ambiente.push_back(*e);
    ambiente.push_back(std::string("SENHA_FTP_TESTE=") + kSenha);
    std::vector<char*> envp;
    for (auto& e : ambiente)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be the interpreter's absolute path.
    int r = ::posix_spawn(&m_pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    if (r != 0) {
        ::close(tubo[0]);
        fs::remove_all(m_raiz);
        throw std::runtime_error("não foi possível iniciar o servidor FTP de teste");
    }
    // The parent's write end is already closed, so if the server dies before printing, read sees
    // end-of-file at once instead of waiting out the 20 s.
    std::string linha = LerPrimeiraLinha(tubo[0], std::chrono::seconds(20));
    ::close(tubo[0]);
    if (linha.rfind("PORTA ", 0) != 0) {
        // The destructor will not run for a constructor that throws, so the running server and its
        // root are cleaned up here.
        Parar();
        fs::remove_all(m_raiz);
        throw std::runtime_error("o servidor FTP de teste não informou a porta: " + linha);
    }
    // E.g. "PORTA 2121\n": atoi from offset 6 reads 2121 and stops at the newline.
    m_porta = std::atoi(linha.c_str() + 6);
}

TServidorFTP::~TServidorFTP()
{
    Parar();
    std::error_code ignorado;
    fs::remove_all(m_raiz, ignorado);
}

void TServidorFTP::Parar()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // Polls every 10 ms. A waitpid that fails, returning -1, also ends the loop.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > fim) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}

void TServidorFTP::CriarArquivo(const std::string& nome, const std::string& conteudo) const
{
    fs::path caminho = fs::path(m_pasta) / nome;
    fs::create_directories(caminho.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the server never
    // sees a half-written file.
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

void TServidorFTP::LimitarTaxa(long bytesPorSegundo) const
{
    // Overwrites the rate file with a single number and a newline; a later call replaces the
    // earlier rate.
    std::ofstream(m_raiz + "/taxa") << bytesPorSegundo << "\n";
}

std::vector<std::string> TServidorFTP::Log() const
{
    std::vector<std::string> linhas;
    std::ifstream arquivo(m_log);
    for (std::string linha; std::getline(arquivo, linha);)
        linhas.push_back(linha);
    return linhas;
}

// A 32-bit xorshift generator: each byte is the low 8 bits of the next state. The same tamanho and
// semente always give the same bytes, so a test can rebuild the expected content.
std::string ConteudoDeTeste(size_t tamanho, unsigned semente)
{
    std::string dados(tamanho, '\0');
    std::uint32_t x = 2463534242u ^ semente;
    for (auto& c : dados) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return dados;
}
