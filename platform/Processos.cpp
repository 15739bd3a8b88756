#include "platform/Processos.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
ProcessosSistema g_sistema;
IProcessos* g_atual = nullptr;
}  // namespace

IProcessos& Processos() { return g_atual ? *g_atual : g_sistema; }
void InstalarProcessos(IProcessos* implementacao) { g_atual = implementacao; }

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
        argumentos.push_back(atual);
    }
    return argumentos;
}

bool ProcessosSistema::Iniciar(const ComandoProcesso& comando)
{
    if (comando.argumentos.empty() || comando.argumentos.front().empty())
        return false;
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0)
        return false;
    pid_t filho = fork();
    if (filho < 0) {
        close(canal[0]);
        close(canal[1]);
        return false;
    }
    if (filho == 0) {
        close(canal[0]);
        setsid();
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
    while (waitpid(filho, &status, 0) < 0 && errno == EINTR) {
    }
    int erro = 0;
    ssize_t lidos;
    do {
        lidos = read(canal[0], &erro, sizeof erro);
    } while (lidos < 0 && errno == EINTR);
    close(canal[0]);
    return lidos == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ExecutarLinhaComando(const std::string& linha, bool oculto)
{
    ComandoProcesso comando;
    comando.argumentos = DividirLinhaComando(linha);
    comando.oculto = oculto;
    return Processos().Iniciar(comando);
}
