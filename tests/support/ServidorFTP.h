#pragma once
// A real FTP server on 127.0.0.1 for tests and benchmarks: tests/support/servidor_ftp_falho.py (pyftpdlib)
// run by /usr/bin/python3 on a free port, serving a temporary folder of its own, stopped and removed
// with this object.
#include <string>
#include <sys/types.h>
#include <vector>

struct TOpcoesServidorFTP {
    bool semSize = false;      // SIZE refused for every file
    bool recusarLogin = false; // every login refused
    bool cortarEnvio = false;  // every upload cut after 64 KiB (both connections reset)
    bool tls = false;          // explicit TLS required, with a certificate of a test CA made for this server
};

class TServidorFTP {
  public:
    static constexpr const char* kUsuario = "ativador";
    static constexpr const char* kSenha = "segredo";

    explicit TServidorFTP(TOpcoesServidorFTP opcoes = {});
    ~TServidorFTP();
    TServidorFTP(const TServidorFTP&) = delete;
    TServidorFTP& operator=(const TServidorFTP&) = delete;

    int Porta() const { return m_porta; }
    const std::string& Pasta() const { return m_pasta; }
    // With `tls`: the test CA that signed the server's certificate, and a CA that signed nothing.
    std::string ArquivoCA() const { return m_raiz + "/tls/ca.pem"; }
    std::string ArquivoOutraCA() const { return m_raiz + "/tls/outra-ca.pem"; }

    // Writes a file of the served folder (folders in the name are created).
    void CriarArquivo(const std::string& nome, const std::string& conteudo) const;

    // What the server saw, one line each: "CONEXAO", "LOGIN <user>", every command ("PASS" without
    // the password), "QUEDA" / "MUDO" for a fault it played, "FIM" when a session closed.
    std::vector<std::string> Log() const;

    // Sends every later download at most at that many bytes a second (0: no limit), so that its progress can be
    // watched; the files with faults of their own keep their pace.
    void LimitarTaxa(long bytesPorSegundo) const;

    // Stops the server now, closing every connection.
    void Parar();

  private:
    std::string m_raiz;
    std::string m_pasta;
    std::string m_log;
    pid_t m_pid = -1;
    int m_porta = 0;
};

// Bytes that do not repeat in short cycles, so that a shifted or truncated copy never compares equal.
std::string ConteudoDeTeste(size_t tamanho, unsigned semente = 1);
