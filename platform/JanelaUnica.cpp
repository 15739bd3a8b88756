#include "platform/JanelaUnica.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connections a window leaves waiting in its queue; a probe that finds the queue full has found the window too.
constexpr int FILA_SONDAGENS = 4;

// The abstract-namespace address of a class's window.
socklen_t EnderecoDaClasse(const std::string& classe, sockaddr_un& endereco)
{
    endereco = sockaddr_un{};
    endereco.sun_family = AF_UNIX;
    // Windows are found within one user's desktop session; ATIVADOR_SESSAO names another session (tests run
    // side by side, each in a session of its own).
    const char* sessao = std::getenv("ATIVADOR_SESSAO");
    std::string nome = "ativador.janela." + std::to_string(getuid()) + "." + (sessao ? sessao : "") + "." + classe;
    if (nome.size() > sizeof endereco.sun_path - 1)
        nome.resize(sizeof endereco.sun_path - 1);
    std::memcpy(endereco.sun_path + 1, nome.data(), nome.size()); // sun_path[0] = 0: abstract namespace
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nome.size());
}

} // namespace

// The probe only connects: it never takes the name, so it can neither hide a window being registered nor make
// another probe see a window that does not exist.
bool ExisteJanelaDaClasse(const std::string& classe)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un endereco;
    const socklen_t tamanho = EnderecoDaClasse(classe, endereco);
    int resultado;
    do {
        resultado = connect(fd, reinterpret_cast<const sockaddr*>(&endereco), tamanho);
    } while (resultado != 0 && errno == EINTR);
    // Connected, or the window's queue is full: a window listens on the name.
    const bool existe = resultado == 0 || errno == EAGAIN || errno == EINPROGRESS;
    close(fd);
    return existe;
}

RegistroClasseJanela::RegistroClasseJanela(const std::string& classe)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un endereco;
    const socklen_t tamanho = EnderecoDaClasse(classe, endereco);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&endereco), tamanho) != 0 || listen(fd, FILA_SONDAGENS) != 0) {
        m_ocupado = errno == EADDRINUSE;
        close(fd);
        return;
    }
    m_fd = fd;
}

RegistroClasseJanela::~RegistroClasseJanela()
{
    if (m_fd >= 0)
        close(m_fd);
}
