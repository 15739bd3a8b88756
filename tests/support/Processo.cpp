/*
 * Runs child programs with fork and execvp, never through a shell. RodarProcesso writes the whole
 * input into a pipe, reads the child's merged output until end-of-file, then reaps its exit
 * status. IniciarProcesso starts a background child that writes to a file and gets SIGTERM when
 * this process dies. EncerrarProcesso stops such a child, first with a grace period, then by
 * force. Both starters end in Executar, which drops inherited descriptors above 2, adds
 * "NOME=valor" entries to the environment, and executes the program.
 */
#include "support/Processo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// Pointers into the strings themselves, ended by the nullptr execvp needs; they stay valid only
// while `textos` lives unchanged.
std::vector<char*> Ponteiros(std::vector<std::string>& textos)
{
    std::vector<char*> p;
    for (auto& t : textos)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Runs only in the forked child; takes the arguments by value so its own copy backs the pointer
// array.
[[noreturn]] void Executar(std::vector<std::string> argumentos, const std::vector<std::string>& ambiente)
{
    // Nothing of this process goes along, in particular the embedded engine's lock files, whose locks a
    // child would otherwise share and could keep after this process ends.
    close_range(3, ~0U, 0);
    for (const auto& a : ambiente) {
        const auto igual = a.find('=');
        setenv(a.substr(0, igual).c_str(), a.substr(igual + 1).c_str(), 1);
    }
    auto argv = Ponteiros(argumentos);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails, so the parent sees status 127.
    _exit(127);
}

} // namespace

ResultadoProcesso RodarProcesso(const std::vector<std::string>& argumentos, const std::string& entrada,
                                const std::vector<std::string>& ambiente)
{
    int paraFilho[2], doFilho[2];
    if (pipe(paraFilho) != 0 || pipe(doFilho) != 0)
        throw std::runtime_error("pipe falhou");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork falhou");
    // In the child, stdin reads from paraFilho while stdout and stderr both write to doFilho. All
    // four original ends are closed so that only the duplicated descriptors keep the pipes open.
    if (pid == 0) {
        dup2(paraFilho[0], 0);
        dup2(doFilho[1], 1);
        dup2(doFilho[1], 2);
        close(paraFilho[0]);
        close(paraFilho[1]);
        close(doFilho[0]);
        close(doFilho[1]);
        Executar(argumentos, ambiente);
    }
    // Without closing its copy of doFilho[1], the parent would keep the pipe open and its read
    // loop would never see end-of-file.
    close(paraFilho[0]);
    close(doFilho[1]);
    // Input is small (scripts); write it all, then read to the end.
    signal(SIGPIPE, SIG_IGN);
    std::size_t escritos = 0;
    while (escritos < entrada.size()) {
        const ssize_t n = write(paraFilho[1], entrada.data() + escritos, entrada.size() - escritos);
        if (n <= 0)
            break;
        escritos += static_cast<std::size_t>(n);
    }
    // Closing the write end gives the child end-of-file on stdin.
    close(paraFilho[1]);
    ResultadoProcesso r;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(doFilho[0], buf, sizeof buf);
        if (n <= 0)
            break;
        r.saida.append(buf, static_cast<std::size_t>(n));
    }
    close(doFilho[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    // E.g. exit(3) gives 3, and a child killed by a signal gives -1.
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

pid_t IniciarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                      const std::string& arquivoSaida)
{
    const pid_t pai = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork falhou");
    if (pid == 0) {
        // The parent may have died before prctl ran. The child is then reparented, getppid no
        // longer matches `pai`, and it leaves instead of running on unattended.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != pai)
            _exit(1);
        // The log file is truncated at each start. When it cannot be opened, the child keeps this
        // process's stdout and stderr. stdin comes from /dev/null so the child never reads this
        // process's input.
        const int fd = open(arquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nulo = open("/dev/null", O_RDONLY);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        if (nulo >= 0) {
            dup2(nulo, 0);
            close(nulo);
        }
        Executar(argumentos, ambiente);
    }
    return pid;
}

void EncerrarProcesso(pid_t pid, int esperaMs)
{
    // A pid of 0 or below means nothing to stop; it also keeps kill away from the process-group
    // and all-processes meanings of those values.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    int estado = 0;
    // Checks every 20 ms: with esperaMs 1000, about 50 checks, then SIGKILL and a blocking wait
    // that reaps the child.
    while (std::chrono::steady_clock::now() < limite) {
        if (waitpid(pid, &estado, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &estado, 0);
}
