/*
 * Starts programs with fork and execvpe through one launcher. ExecutarProcesso feeds the input and
 * drains both outputs with poll until both close, then reaps the child; IniciarProcesso sends both
 * outputs to a file and pairs with EncerrarProcesso; ProcessoFundo keeps a pipe on the child's
 * output to read its ready line. Every descriptor opened here is close-on-exec and the child
 * closes everything above 2, so only the three streams pass.
 */
#include "comum/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Our environment with the extra entries added or replaced.
std::vector<std::string> Ambiente(const std::vector<std::string>& extra)
{
    // Keyed by the name before '=', so an extra entry replaces the inherited one; the result comes
    // out sorted by name.
    std::map<std::string, std::string> mapa;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        mapa[s.substr(0, s.find('='))] = s;
    }
    for (const std::string& s : extra)
        mapa[s.substr(0, s.find('='))] = s;
    std::vector<std::string> r;
    for (auto& [nome, s] : mapa)
        r.push_back(s);
    return r;
}

// The pointers point into `textos`, so they stay valid only while it lives unchanged; the final
// null ends the list for exec.
std::vector<char*> Ponteiros(std::vector<std::string>& textos)
{
    std::vector<char*> r;
    for (std::string& s : textos)
        r.push_back(s.data());
    r.push_back(nullptr);
    return r;
}

// The one way this library starts a program: everything is prepared before fork, the child only moves
// descriptors and executes. `fds` become the child's 0, 1 and 2.
pid_t Lancar(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
             const std::string& pasta, const int (&fds)[3], bool morrerComOPai)
{
    if (argumentos.empty())
        throw std::runtime_error("nenhum programa a executar");
    std::vector<std::string> args = argumentos;
    std::vector<std::string> amb = Ambiente(ambiente);
    auto argv = Ponteiros(args);
    auto envp = Ponteiros(amb);
    // Taken before fork: a parent that died between fork and prctl is caught by comparing getppid
    // with it.
    const pid_t pai = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork falhou: ") + std::strerror(errno));
    if (pid > 0)
        return pid;
    if (morrerComOPai) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != pai)
            _exit(127);
    }
    // Above 2, so that moving one cannot overwrite another.
    int altos[3];
    // With fds {4, 0, 2}, dup2(4, 0) first would destroy the 0 meant for standard output; copying
    // all three above 2 first makes the order harmless.
    for (int i = 0; i < 3; ++i)
        altos[i] = fcntl(fds[i], F_DUPFD, 3);
    for (int i = 0; i < 3; ++i)
        dup2(altos[i], i);
    // Closes the high copies too, and anything inherited without close-on-exec.
    close_range(3, ~0U, 0);
    // A failed chdir exits with 127, the same status as a failed exec.
    if (!pasta.empty() && chdir(pasta.c_str()) != 0)
        _exit(127);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

} // namespace

ResultadoProcesso ExecutarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                                   const std::string& pasta, const std::string& entrada)
{
    int paraFilho[2], saida[2], erros[2];
    if (pipe2(paraFilho, O_CLOEXEC) != 0 || pipe2(saida, O_CLOEXEC) != 0 || pipe2(erros, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe falhou");
    // Standard input when no input is given.
    const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fds[3] = {entrada.empty() ? nulo : paraFilho[0], saida[1], erros[1]};
    const pid_t pid = Lancar(argumentos, ambiente, pasta, fds, false);
    // The parent drops the child's ends; with saida[1] still open here, the reads below would
    // never see end of file.
    close(nulo);
    close(paraFilho[0]);
    close(saida[1]);
    close(erros[1]);
    // A negative descriptor is ignored by poll, so with no input only the two outputs are watched.
    if (entrada.empty()) {
        close(paraFilho[1]);
        paraFilho[1] = -1;
    }
    else {
        // Non-blocking, so a large input is written in pieces between reads instead of stalling
        // while the child's output pipe fills.
        fcntl(paraFilho[1], F_SETFL, O_NONBLOCK);
    }

    // Input and output at once, so that neither side waits for the other whatever the sizes.
    ResultadoProcesso r;
    std::size_t escritos = 0;
    pollfd fds_[3] = {{saida[0], POLLIN, 0}, {erros[0], POLLIN, 0}, {paraFilho[1], POLLOUT, 0}};
    char buffer[65536];
    // Ends when both outputs are closed; an input still open then is closed after the loop.
    while (fds_[0].fd >= 0 || fds_[1].fd >= 0) {
        if (poll(fds_, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds_[2].fd >= 0 && fds_[2].revents) {
            const ssize_t n = write(fds_[2].fd, entrada.data() + escritos, entrada.size() - escritos);
            if (n > 0)
                escritos += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                escritos = entrada.size(); // the program closed its input: the rest is not read
            if (escritos == entrada.size()) {
                close(fds_[2].fd);
                fds_[2].fd = -1;
            }
        }
        // At most 64 KiB per ready stream on each pass.
        for (int i = 0; i < 2; ++i) {
            if (fds_[i].fd < 0 || !fds_[i].revents)
                continue;
            const ssize_t n = read(fds_[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is end of file; an error also closes that stream.
            if (n <= 0) {
                close(fds_[i].fd);
                fds_[i].fd = -1;
                continue;
            }
            (i == 0 ? r.saida : r.erros).append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (fds_[2].fd >= 0)
        close(fds_[2].fd);
    int estado = 0;
    // Retried when a signal interrupts the wait.
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1.
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

pid_t IniciarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                      const std::string& arquivoSaida)
{
    // Truncated and shared by standard output and error, so both land in one file in the order
    // written.
    const int arquivo = open(arquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (arquivo < 0 || nulo < 0)
        throw std::runtime_error("não foi possível abrir " + arquivoSaida);
    const int fds[3] = {nulo, arquivo, arquivo};
    const pid_t pid = Lancar(argumentos, ambiente, {}, fds, true);
    // The child holds its own copies; the parent's are no longer needed.
    close(arquivo);
    close(nulo);
    return pid;
}

void EncerrarProcesso(pid_t pid, int esperaMs)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Checks every 20 ms until the grace ends: the default 5000 ms allows about 250 checks.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    int estado = 0;
    while (std::chrono::steady_clock::now() < limite) {
        if (waitpid(pid, &estado, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the grace, SIGKILL and a blocking wait, so the process is reaped.
    kill(pid, SIGKILL);
    waitpid(pid, &estado, 0);
}

ProcessoFundo::ProcessoFundo(const std::vector<std::string>& argumentos)
{
    int saida[2];
    if (pipe2(saida, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe falhou");
    const int nulo = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Standard error stays the test's own.
    const int fds[3] = {nulo, saida[1], 2};
    m_pid = Lancar(argumentos, {}, {}, fds, true);
    close(nulo);
    close(saida[1]);
    m_saida = saida[0];
}

ProcessoFundo::~ProcessoFundo()
{
    Matar();
    if (m_saida >= 0)
        close(m_saida);
}

bool ProcessoFundo::EsperarLinha(const std::string& linha)
{
    std::string atual;
    char c;
    // One byte at a time, so nothing past the first line is taken from the pipe.
    while (read(m_saida, &c, 1) == 1) {
        if (c == '\n')
            return atual == linha; // the first line decides: a helper that says something else has failed
        atual += c;
    }
    // End of file before a newline (the child ended or closed its output) counts as not ready.
    return false;
}

void ProcessoFundo::Matar()
{
    // Resetting the pid makes the destructor's call after an explicit Matar do nothing.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}
