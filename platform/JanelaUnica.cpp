#include "platform/JanelaUnica.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Binds a socket to the class's abstract name; -1 when the name is taken (or the socket cannot be made).
int Vincular(const std::string& classe, bool& ocupado)
{
    ocupado = false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    // Windows are found within one user's desktop session; ATIVADOR_SESSAO names another session (tests run
    // side by side, each in a session of its own).
    const char* sessao = std::getenv("ATIVADOR_SESSAO");
    std::string nome = "ativador.janela." + std::to_string(getuid()) + "." + (sessao ? sessao : "") + "." + classe;
    if (nome.size() > sizeof endereco.sun_path - 1)
        nome.resize(sizeof endereco.sun_path - 1);
    std::memcpy(endereco.sun_path + 1, nome.data(), nome.size());  // sun_path[0] = 0: abstract namespace
    socklen_t tamanho = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nome.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0) {
        ocupado = errno == EADDRINUSE;
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool ExisteJanelaDaClasse(const std::string& classe)
{
    bool ocupado = false;
    int fd = Vincular(classe, ocupado);
    if (fd >= 0)
        close(fd);
    return ocupado;
}

RegistroClasseJanela::RegistroClasseJanela(const std::string& classe)
{
    bool ocupado = false;
    m_fd = Vincular(classe, ocupado);
}

RegistroClasseJanela::~RegistroClasseJanela()
{
    if (m_fd >= 0)
        close(m_fd);
}
