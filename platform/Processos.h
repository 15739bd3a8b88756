#pragma once
// Starting other programs: separate processes that this program never waits for.
#include <string>
#include <vector>

// Splits a command line as a Windows program splits its own: blanks and tabs separate arguments, double
// quotes group (a "" inside quotes is one quote), 2n backslashes before a quote give n backslashes and the
// quote's meaning, 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> DividirLinhaComando(const std::string& linha);

struct ComandoProcesso {
    std::vector<std::string> argumentos; // program first
    std::string pasta;                   // working folder; empty: this process's
    bool oculto = false;                 // no window (nothing to hide here: recorded for the caller's intent)
};

class IProcessos {
  public:
    virtual ~IProcessos() = default;
    // Starts the process detached; true when the program could be started. Never waits for it.
    virtual bool Iniciar(const ComandoProcesso& comando) = 0;
    // Why the last start failed (the system's text), empty when it did not.
    virtual std::string UltimoErro() const { return {}; }
};

IProcessos& Processos();
void InstalarProcessos(IProcessos* implementacao); // not owned; nullptr: the system's

// The system's: fork twice (no zombie is left behind), exec, and report an exec failure through a pipe. The
// started program receives standard input (from /dev/null), output and error, and no other open file of
// this process (database files and locks, network connections).
class ProcessosSistema : public IProcessos {
  public:
    bool Iniciar(const ComandoProcesso& comando) override;
    std::string UltimoErro() const override { return m_erro; }

  private:
    std::string m_erro;
};

// Recording double for tests: keeps every command and answers with `resultado`.
class ProcessosGravados : public IProcessos {
  public:
    ProcessosGravados() { InstalarProcessos(this); }
    ~ProcessosGravados() override { InstalarProcessos(nullptr); }
    bool Iniciar(const ComandoProcesso& comando) override
    {
        comandos.push_back(comando);
        return resultado;
    }
    std::vector<ComandoProcesso> comandos;
    bool resultado = true;
};

// A command line started hidden, not waited for (the system's WinExec with a hidden window).
bool ExecutarLinhaComando(const std::string& linha, bool oculto);
