/*
 * Routes process starts through a replaceable IProcessos, ProcessosSistema by default, and splits
 * Windows-style command lines, which ExecutarLinhaComando hands to the installed implementation.
 * ProcessosSistema::Iniciar forks a child that starts a new session and forks again. The
 * grandchild changes folder, reads standard input from /dev/null, marks descriptors close-on-exec
 * and execs. On failure it writes errno into a pipe, which the parent reads after reaping the
 * child.
 */
#include "platform/Processos.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
ProcessosSistema g_sistema;
IProcessos* g_atual = nullptr;

// Every descriptor above standard error closes at exec (the error pipe too, once exec succeeded).
void FecharNaExecucao()
{
#ifdef CLOSE_RANGE_CLOEXEC
    // close_range flags every descriptor from 3 up in one call; when it fails, the loop below
    // flags them one by one.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    // Without close_range: only async-signal-safe calls between fork and exec, so the limit is walked.
    const long limite = sysconf(_SC_OPEN_MAX);
    // When sysconf reports no limit, 65536 bounds the walk.
    for (int fd = 3; fd < (limite > 0 ? limite : 65536); ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0)
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace

IProcessos& Processos()
{
    return g_atual ? *g_atual : g_sistema;
}
void InstalarProcessos(IProcessos* implementacao)
{
    g_atual = implementacao;
}

std::vector<std::string> DividirLinhaComando(const std::string& linha)
{
    std::vector<std::string> argumentos;
    std::size_t i = 0;
    const std::size_t n = linha.size();
    while (true) {
        while (i < n && (linha[i] == ' ' || linha[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string atual;
        bool entreAspas = false;
        while (i < n) {
            char c = linha[i];
            if (!entreAspas && (c == ' ' || c == '\t'))
                break;
            // Trace: three backslashes then a quote give one backslash and a literal quote; two
            // then a quote give one backslash and leave the quote to toggle grouping on the next
            // pass.
            if (c == '\\') {
                std::size_t barras = 0;
                while (i < n && linha[i] == '\\') {
                    ++barras;
                    ++i;
                }
                if (i < n && linha[i] == '"') {
                    atual.append(barras / 2, '\\');
                    if (barras % 2 == 1) {
                        atual += '"';
                        ++i;
                    }
                }
                else {
                    atual.append(barras, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (entreAspas && i + 1 < n && linha[i + 1] == '"') {
                    atual += '"';
                    i += 2;
                    continue;
                }
                entreAspas = !entreAspas;
                ++i;
                continue;
            }
            atual += c;
            ++i;
        }
        // Pushed even when empty, so a lone "" gives one empty argument.
        argumentos.push_back(atual);
    }
    return argumentos;
}

bool ProcessosSistema::Iniciar(const ComandoProcesso& comando)
{
    m_erro.clear();
    if (comando.argumentos.empty() || comando.argumentos.front().empty()) {
        m_erro = "nenhum programa informado";
        return false;
    }
    int canal[2];
    // O_CLOEXEC closes the write end when exec succeeds, so the parent's read then sees end of
    // file instead of an error code.
    if (pipe2(canal, O_CLOEXEC) != 0) {
        m_erro = std::strerror(errno);
        return false;
    }
    pid_t filho = fork();
    if (filho < 0) {
        m_erro = std::strerror(errno);
        close(canal[0]);
        close(canal[1]);
        return false;
    }
    if (filho == 0) {
        close(canal[0]);
        setsid();
        // The intermediate child exits at once, leaving the grandchild orphaned so init reaps it;
        // exit status 127 tells the parent that the second fork failed.
        pid_t neto = fork();
        if (neto != 0)
            _exit(neto < 0 ? 127 : 0);
        if (!comando.pasta.empty() && chdir(comando.pasta.c_str()) != 0) {
            int erro = errno;
            (void)!write(canal[1], &erro, sizeof erro);
            _exit(127);
        }
        int nulo = open("/dev/null", O_RDWR);
        if (nulo >= 0) {
            dup2(nulo, STDIN_FILENO);
            if (nulo > STDIN_FILENO)
                close(nulo);
        }
        FecharNaExecucao();
        std::vector<char*> argv;
        for (const std::string& a : comando.argumentos)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        int erro = errno;
        (void)!write(canal[1], &erro, sizeof erro);
        _exit(127);
    }
    close(canal[1]);
    int status = 0;
    // Waits only for the intermediate child, which exits right after the second fork, so the
    // started program is never waited for.
    while (waitpid(filho, &status, 0) < 0 && errno == EINTR) {
    }
    int erro = 0;
    ssize_t lidos;
    do {
        lidos = read(canal[0], &erro, sizeof erro);
    } while (lidos < 0 && errno == EINTR);
    close(canal[0]);
    // Bytes read carry errno from chdir or exec; end of file with a zero exit means exec
    // succeeded; any other outcome is a generic failure.
    if (lidos > 0)
        m_erro = std::strerror(erro);
    else if (lidos != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        m_erro = "o processo não pôde ser criado";
    return lidos == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ExecutarLinhaComando(const std::string& linha, bool oculto)
{
    ComandoProcesso comando;
    comando.argumentos = DividirLinhaComando(linha);
    comando.oculto = oculto;
    return Processos().Iniciar(comando);
}
