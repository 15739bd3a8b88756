#pragma once
// Runs real programs from tests: to the end with output captured, or in the background.
#include <string>
#include <vector>

#include <sys/types.h>

struct ResultadoProcesso {
    int codigo = -1;       // exit status; -1 when killed by a signal
    std::string saida;     // standard output
    std::string erros;     // standard error
};

// Runs to the end. `ambiente` entries "NOME=valor" are added to (or replace) this process's environment.
ResultadoProcesso ExecutarProcesso(const std::vector<std::string>& argumentos,
                                   const std::vector<std::string>& ambiente = {}, const std::string& pasta = {});

// A process in the background, killed (SIGKILL) at the latest when the object goes.
class ProcessoFundo {
public:
    explicit ProcessoFundo(const std::vector<std::string>& argumentos);
    ~ProcessoFundo();
    ProcessoFundo(const ProcessoFundo&) = delete;
    ProcessoFundo& operator=(const ProcessoFundo&) = delete;

    // Reads the first line of its standard output: true when it is `linha`.
    bool EsperarLinha(const std::string& linha);
    void Matar();  // SIGKILL, as a crash would end it
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_saida = -1;
};
