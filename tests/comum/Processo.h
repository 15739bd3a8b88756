#pragma once
// Runs real programs from tests and fixtures, without a shell: to the end with its output captured, or in the
// background. The program inherits nothing of the test but the three standard streams (in particular not the
// embedded engine's lock files, whose locks it would otherwise share and could keep after the test ends).
#include <string>
#include <vector>

#include <sys/types.h>

struct ResultadoProcesso {
    int codigo = -1;   // exit status; -1 when it did not end normally (a signal, or it could not start)
    std::string saida; // standard output
    std::string erros; // standard error
};

// Runs to the end. The program is looked up in PATH when it has no '/'. `ambiente` entries "NOME=valor" are
// added to (or replace) this process's environment; `pasta` is its working folder (empty: ours); `entrada` is
// written to its standard input (empty: /dev/null).
ResultadoProcesso ExecutarProcesso(const std::vector<std::string>& argumentos,
                                   const std::vector<std::string>& ambiente = {}, const std::string& pasta = {},
                                   const std::string& entrada = {});

// Starts the program in the background with its standard output and error going to `arquivoSaida`; it receives
// SIGTERM if this process dies first. Returns its pid; raises std::runtime_error when it cannot start.
pid_t IniciarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                      const std::string& arquivoSaida);

// Ends a process started by IniciarProcesso: SIGTERM, then SIGKILL when it has not ended within the grace.
void EncerrarProcesso(pid_t pid, int esperaMs = 5000);

// A program in the background whose first line of standard output says it is ready; killed (SIGKILL) at the
// latest when the object goes.
class ProcessoFundo {
  public:
    explicit ProcessoFundo(const std::vector<std::string>& argumentos);
    ~ProcessoFundo();
    ProcessoFundo(const ProcessoFundo&) = delete;
    ProcessoFundo& operator=(const ProcessoFundo&) = delete;

    // Reads the first line of its standard output: true when it is `linha`.
    bool EsperarLinha(const std::string& linha);
    void Matar(); // SIGKILL, as a crash would end it
    pid_t Pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    int m_saida = -1;
};
