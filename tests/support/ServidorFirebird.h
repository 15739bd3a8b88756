#pragma once
// A Firebird server of its own on 127.0.0.1, for tests that need real authentication (the embedded engine
// accepts any password).
//
// It runs from a private configuration folder (its own firebird.conf on a free port, its own copy of the
// security database with a random SYSDBA password), so it never touches the machine's installation and
// several test programs can run side by side. It is stopped by its pid when the object goes (SIGTERM, then
// SIGKILL) and receives SIGTERM if the test program dies first. The server holds its database files
// exclusively: give it files of its own (NovoBanco), never one the embedded engine has open.
#include <string>
#include <sys/types.h>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"

class ServidorFirebird {
  public:
    ServidorFirebird();
    ~ServidorFirebird();
    ServidorFirebird(const ServidorFirebird&) = delete;
    ServidorFirebird& operator=(const ServidorFirebird&) = delete;

    int Porta() const { return m_porta; }
    pid_t Pid() const { return m_pid; }
    const std::string& SenhaSysdba() const { return m_senhaSysdba; }

    // A copy of the test template (see BancoTeste) in the server's folder, returned as the path the
    // connection takes: "localhost/<port>:<file>".
    std::string NovoBanco(const std::string& nome, bool comDemo = false);
    // The connection path of a file, through this server.
    std::string Endereco(const std::string& arquivo) const;
    // Stops the server (its attachments are lost) and starts it again on the same port and files.
    void Parar();
    void Iniciar();
    // Creates (or changes the password of) a user with the Srp plugin.
    void CriarUsuario(const std::string& usuario, const std::string& senha);

  private:
    PastaTemporaria m_pasta;
    std::string m_raiz;
    std::string m_senhaSysdba;
    std::string m_bancoAdmin;
    int m_porta = 0;
    pid_t m_pid = 0;
};
