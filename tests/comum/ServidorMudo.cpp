/*
 * Opens a loopback TCP socket on a port the system picks, listens and never accepts; the chosen
 * port is read back with getsockname.
 */
#include "comum/ServidorMudo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

ServidorMudo::ServidorMudo()
{
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    // The port stays 0, so bind lets the system choose one.
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 ||
        listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        // Closes whatever was opened before the failing step.
        Fechar();
        throw std::runtime_error("servidor mudo não abriu");
    }
    m_porta = ntohs(endereco.sin_port);
}

ServidorMudo::~ServidorMudo()
{
    Fechar();
}

void ServidorMudo::Fechar()
{
    if (m_socket >= 0)
        close(m_socket);
    // Set to -1 so the destructor's second call does nothing.
    m_socket = -1;
}
