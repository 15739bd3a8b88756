#pragma once
// One installation of the suite for one end-to-end test, as scripts/demo lays it out: a copy of the demo
// database, the project's FTP server (on a free port of 127.0.0.1) serving the demo's module files with their
// digests registered, and a program folder with the real Ativador executable, its Arquivo_Local.ini, the
// connection file and the demo's runner of Windows programs (scripts/demo-ftp/executor), which writes what it
// received to a log of this installation. Everything is removed, and every process stopped by its pid, when
// the object goes.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "comum/PastaTemporaria.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"

class TelaVirtual;

// The access record of one launch (SYS_LOG_ABERTURA), the columns a support person reads.
struct RegistroAbertura {
    std::string usuario, executavel, mensagem, foraAtivador;
    bool operator==(const RegistroAbertura&) const = default;
};

class InstalacaoE2E {
  public:
    InstalacaoE2E();
    ~InstalacaoE2E();
    InstalacaoE2E(const InstalacaoE2E&) = delete;
    InstalacaoE2E& operator=(const InstalacaoE2E&) = delete;

    // The program folder, with its trailing separator.
    std::string Programa() const { return m_programa.Caminho(); }
    std::string Executaveis() const { return Programa() + "Executaveis/"; }

    // Runs statements on the database copy (committed). Only while no Ativador of this installation runs.
    void Sql(const std::string& sql) const;
    // Rewrites the connection file's [ATUALIZANDO] VALOR, or its DATABASE.
    void EscreverConexao(const std::string& banco, const std::string& atualizando = "N") const;
    std::string Banco() const { return m_banco.Caminho(); }
    // Gives the program folder's copy of the executable another file version (its version note rewritten).
    void DefinirVersao(int maior, int menor, int revisao, int compilacao) const;

    // Starts the program: on the display (real message boxes) or, with a null display, unattended
    // (ATIVADOR_DIALOGOS=texto, no display at all). `ambiente` is added.
    void Iniciar(const TelaVirtual* tela, const std::vector<std::string>& ambiente = {});
    // Starts the program with dialogs to standard error but with its window on the display.
    void IniciarModoTexto(const TelaVirtual& tela);
    // Its exit status once it ended (-1 for a signal); nothing when it still runs after `espera`.
    std::optional<int> EsperarFim(std::chrono::milliseconds espera = std::chrono::seconds(60));
    // Ends it the way the session ends it (SIGTERM) if it still runs.
    void Encerrar();
    // What it wrote on standard output and error.
    std::string Saida() const;
    // The debug log, converted to UTF-8 with LF line ends.
    std::string Log() const;

    // What the runner received, one launch each: the program, then each parameter (as UTF-8).
    std::vector<std::vector<std::string>> Recebido() const;
    // The access records, oldest first. Only while no Ativador of this installation runs.
    std::vector<RegistroAbertura> RegistrosAbertura() const;

    TServidorFTP& Ftp() { return *m_ftp; }

  private:
    PastaTemporaria m_programa{"ativador-e2e"};
    BancoTeste m_banco{true};
    std::unique_ptr<TServidorFTP> m_ftp;
    pid_t m_pid = -1;
    std::optional<int> m_fim;
};

// The module files the demo's FTP server offers, as generated for the demo, and an older Protocolo.exe.
std::string ArquivoDemo(const std::string& nome);
std::string ProtocoloAntigo();
