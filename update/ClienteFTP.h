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

    // Fired at the end of every successful Get, once the local file is in place.
    std::function<void()> OnAfterGet;

    // Opens the control connection and logs in; a connection already open is closed first.
    void Connect();
    // True while the control connection is open and the server has not closed it.
    bool Connected() const;
    // Says goodbye to the server (QUIT) and closes the connection; harmless when not connected.
    void Disconnect();

    // The size the server gives for the file (SIZE answered with 213), otherwise -1.
    std::int64_t Size(const std::string& nomeRemoto);

    // Fetches the remote file into caminhoLocal, replacing an existing file, never resuming. The bytes
    // arrive in a temporary file beside it that takes the final name only when the whole file came:
    // a failed transfer (refused, broken, or shorter than the size the server announced) leaves the
    // file that was there untouched.
    void Get(const std::string& nomeRemoto, const std::string& caminhoLocal);

  private:
    struct TEstado;
    std::unique_ptr<TEstado> F;
};
