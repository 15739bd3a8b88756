/*
 * Runs programs with posix_spawn: ExecutarProcesso drains both outputs with poll and returns the
 * exit status, and ProcessoFundo starts a background program whose output is piped for its ready
 * line. Failures do not raise: they come back in the result, or as a pid of -1. The file actions
 * place the pipe ends at 1 and 2 and close the read ends in the child.
 */
#include "comum/Subprocesso.h"

#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Keyed by name, so an extra "NOME=valor" entry replaces the inherited one; entries come out
// sorted by name.
std::vector<std::string> Ambiente(const std::vector<std::string>& extra)
{
    std::map<std::string, std::string> mapa;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        mapa[s.substr(0, s.find('='))] = s;
    }
    for (const std::string& s : extra)
        mapa[s.substr(0, s.find('='))] = s;
    std::vector<std::string> r;
    for (auto& [nome, s] : mapa)
        r.push_back(s);
    return r;
}

// Pointers into `textos`, valid while it lives unchanged, ended by the null that spawn needs.
std::vector<char*> Ponteiros(std::vector<std::string>& textos)
{
    std::vector<char*> r;
    for (std::string& s : textos)
        r.push_back(s.data());
    r.push_back(nullptr);
    return r;
}

}  // namespace

ResultadoProcesso ExecutarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                                   const std::string& pasta)
{
    int saida[2], erros[2];
    // A pipe failure returns the default result: status -1 and empty outputs.
    if (pipe(saida) != 0 || pipe(erros) != 0)
        return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Standard input comes from /dev/null.
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, erros[1], 2);
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    posix_spawn_file_actions_addclose(&acoes, erros[0]);
    // The working folder is changed in the child only, through the GNU extension.
    if (!pasta.empty())
        posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    std::vector<std::string> args = argumentos;
    std::vector<std::string> amb = Ambiente(ambiente);
    auto argv = Ponteiros(args);
    auto envp = Ponteiros(amb);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path; the error comes back as its
    // return value, not in errno.
    int falha = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    // Without closing the write ends here, the reads would never reach end of file.
    close(saida[1]);
    close(erros[1]);
    ResultadoProcesso r;
    // A failed start keeps status -1 and puts the reason in the error text.
    if (falha != 0) {
        close(saida[0]);
        close(erros[0]);
        r.erros = std::string("posix_spawn: ") + std::strerror(falha);
        return r;
    }
    pollfd fds[2] = {{saida[0], POLLIN, 0}, {erros[0], POLLIN, 0}};
    // Counts the outputs still open; the loop ends when both have reached end of file.
    int abertos = 2;
    char buffer[65536];
    while (abertos > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR count too, so a closed pipe is read to 0 and dropped.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --abertos;
                continue;
            }
            (i == 0 ? r.saida : r.erros).append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1.
    r.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

ProcessoFundo::ProcessoFundo(const std::vector<std::string>& argumentos)
{
    int saida[2];
    // Without a pipe the object keeps pid and descriptor at -1, so EsperarLinha returns false and
    // Matar does nothing.
    if (pipe(saida) != 0)
        return;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_addclose(&acoes, saida[0]);
    std::vector<std::string> args = argumentos;
    auto argv = Ponteiros(args);
    // The child inherits this environment and the test's standard input and error.
    if (posix_spawn(&m_pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    close(saida[1]);
    // Kept even when the start failed: with the write end closed, the read sees end of file and
    // EsperarLinha returns false.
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
    // Byte by byte, so nothing after the first line is consumed.
    while (read(m_saida, &c, 1) == 1) {
        if (c == '\n') {
            return atual == linha;  // the first line decides: a helper that says something else has failed
        }
        else {
            atual += c;
        }
    }
    return false;
}

void ProcessoFundo::Matar()
{
    // The pid is reset, so the destructor's call after an explicit Matar does nothing.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}
