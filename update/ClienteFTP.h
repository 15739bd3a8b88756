#pragma once
// FTP client of the suite's update server.
//
// One control connection is opened by Connect (with the login) and kept open until Disconnect; every
// Size and Get in between travels on it. Failures raise Exception with the server's reply ("530 ...",
// "550 ...") or the transport's reason in the message.
//
// A peer that vanishes without closing never blocks the caller forever: both connections carry TCP
// keep-alive probes, and a connection on which nothing arrives for ReadTimeout (or, when ReadTimeout is
// 0, for LimiteInatividade seconds) while a reply or data is awaited is taken for dead and the operation
// fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Excecoes.h"

// Connection attempts to the suite's FTP server before giving up, for the update and the module fetch alike.
inline constexpr int TENTATIVAS_CONEXAO_FTP = 4;

// A transfer that the user (or the caller's progress function) stopped.
class ETransferenciaCancelada : public Exception {
  public:
    using Exception::Exception;
};

// A transfer refused because the file is larger than the bound given or than the free disk.
class ETransferenciaGrande : public Exception {
  public:
    using Exception::Exception;
};

// A transfer that ended before the size the server announced.
class ETransferenciaCurta : public Exception {
  public:
    using Exception::Exception;
};

// FTP settings or a remote name that would change what the server is sent; refused before any connection.
class EDadosFTPInvalidos : public Exception {
  public:
    using Exception::Exception;
};

// A protected connection that was asked for and could not be made (the server offers no TLS, its certificate is
// not confirmed, the CA file is missing): never retried, never replaced by a connection in clear text.
class ESegurancaFTP : public Exception {
  public:
    using Exception::Exception;
};

// Raise EDadosFTPInvalidos, with the text of the box that says so, for a control character in the user, the
// password, the host or a remote file name (a CR or LF would end the command and send the rest to the server as a
// command of its own), and for a host with a character that changes the address it is put in (a blank, "/", "?",
// "#", "@" or "\"). Connect checks the settings, every command its name.
void ConferirDadosFTP(const std::string& host, const std::string& usuario, const std::string& senha);
void ConferirNomeFTP(const std::string& nome);

// Sets ExigirTLS and ArquivoCA of the client from the local file ([FTP_TLS] of Arquivo_Local.ini); a VALOR that is
// neither on nor off raises ESegurancaFTP.
class TClienteFTP;
void AplicarConfiguracaoTLS(TClienteFTP& ftp);

// How far a transfer went: bytes received, and the size the server announced (-1 when unknown).
// Returning false stops the transfer (ETransferenciaCancelada).
using TProgressoTransferencia = std::function<bool(std::int64_t recebidos, std::int64_t total)>;

class TClienteFTP {
  public:
    TClienteFTP();
    virtual ~TClienteFTP();
    TClienteFTP(const TClienteFTP&) = delete;
    TClienteFTP& operator=(const TClienteFTP&) = delete;

    // Settings, read by Connect; the session it opens keeps them until Disconnect.
    std::string Host;
    int Port = 21;
    std::string Username; // empty: anonymous login
    std::string Password;
    bool Passive = true;
    int ReadTimeout = 0;        // milliseconds without a byte before a read fails; 0: only LimiteInatividade
    int ConnectTimeout = 15000; // milliseconds for the connection and the login
    int LimiteInatividade = 60; // seconds of silence after which, with ReadTimeout 0, the peer is dead
    // A body that arrives slower than TaxaMinima bytes a second for LimiteInatividade seconds fails:
    // a peer that trickles a few bytes never holds the caller for good.
    long TaxaMinima = 1024;
    // Explicit TLS: the login and every transfer go through AUTH TLS and a protected data channel, and the
    // server's certificate is verified (name and chain) against the system's store, or against the CA
    // certificates of ArquivoCA when it names a file. A server that does not offer it is refused (ESegurancaFTP).
    bool ExigirTLS = false;
    std::string ArquivoCA;

    // Fired at the end of every successful Get, once the local file is in place.
    std::function<void()> OnAfterGet;
    // Called about every second while Connect waits for the server (called with 0, -1); returning false
    // gives the wait up at once (ETransferenciaCancelada). Empty: Connect waits up to ConnectTimeout.
    TProgressoTransferencia AoEsperarConexao;

    // Opens the control connection and logs in; a connection already open is closed first.
    void Connect();
    // True while the control connection is open and the server has not closed it.
    bool Connected() const;
    // Says goodbye to the server (QUIT) and closes the connection without waiting for its answer; harmless when
    // not connected.
    void Disconnect();

    // The size the server gives for the file (SIZE answered with 213), otherwise -1. A later Get or Baixar of the
    // same name on this session takes it as the size to expect and does not ask it again.
    std::int64_t Size(const std::string& nomeRemoto);

    // Fetches the remote file into caminhoLocal, replacing an existing file, never resuming. The bytes
    // arrive in a temporary file beside it that takes the final name only when the whole file came:
    // a failed transfer (refused, broken, or shorter than the size the server announced) leaves the
    // file that was there untouched.
    void Get(const std::string& nomeRemoto, const std::string& caminhoLocal);

    // Fetches the remote file into the open descriptor `destino` (written from its current offset) and
    // returns the bytes written. Fails (Exception) on a broken or short transfer, ETransferenciaGrande when
    // the server announces, or sends, more than `limiteBytes` (< 0: no bound), ETransferenciaCancelada when
    // `progresso` answers false. `progresso` is called while the transfer runs, at least once a second.
    std::int64_t Baixar(const std::string& nomeRemoto, int destino, std::int64_t limiteBytes = -1,
                        const TProgressoTransferencia& progresso = {});

    // The names a folder of the server holds (NLST; "" is the login folder), as the server spells them, without
    // their folder. A folder the server does not have raises with its refusal.
    std::vector<std::string> Listar(const std::string& pasta);
    // Sends the whole file open at `origem` (read from its start) to the remote name, replacing what is there;
    // folders of the name that the server lacks are made. Returns the bytes sent.
    std::int64_t Enviar(int origem, const std::string& nomeRemoto);
    // RNFR/RNTO: `de` takes the name `para`, replacing a file there where the server allows it.
    void Renomear(const std::string& de, const std::string& para);
    // DELE.
    void Excluir(const std::string& nomeRemoto);

  private:
    struct TEstado;
    std::unique_ptr<TEstado> F;
};
