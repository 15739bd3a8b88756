#include "platform/SinaisTermino.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// What the watchers see: an epoll set of the signal descriptor and of a mark that stays readable once a signal
// has been read, whichever thread read it (a wait on another thread must not hide it from the event loop).
std::atomic<int> g_descritor{-1};
std::atomic<int> g_sinais{-1};
std::atomic<int> g_marca{-1};
std::atomic<int> g_sinal{0};

sigset_t SinaisTermino()
{
    sigset_t conjunto;
    sigemptyset(&conjunto);
    sigaddset(&conjunto, SIGTERM);
    sigaddset(&conjunto, SIGINT);
    return conjunto;
}

// In the child of a fork: a program started from here must not inherit the block.
void DesbloquearNoFilho()
{
    const sigset_t conjunto = SinaisTermino();
    pthread_sigmask(SIG_UNBLOCK, &conjunto, nullptr);
}

} // namespace

bool PrepararSinaisTermino()
{
    static std::mutex preparo;
    const std::lock_guard<std::mutex> trava(preparo);
    if (g_descritor.load() >= 0)
        return true;
    const sigset_t conjunto = SinaisTermino();
    if (pthread_sigmask(SIG_BLOCK, &conjunto, nullptr) != 0)
        return false;
    const int fd = signalfd(-1, &conjunto, SFD_NONBLOCK | SFD_CLOEXEC);
    const int marca = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int conjuntoEpoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event sinal{}, aviso{};
    sinal.events = EPOLLIN;
    aviso.events = EPOLLIN;
    if (fd < 0 || marca < 0 || conjuntoEpoll < 0 || epoll_ctl(conjuntoEpoll, EPOLL_CTL_ADD, fd, &sinal) != 0 ||
        epoll_ctl(conjuntoEpoll, EPOLL_CTL_ADD, marca, &aviso) != 0) {
        for (const int aberto : {fd, marca, conjuntoEpoll})
            if (aberto >= 0)
                close(aberto);
        pthread_sigmask(SIG_UNBLOCK, &conjunto, nullptr);
        return false;
    }
    static std::once_flag registro;
    std::call_once(registro, [] { pthread_atfork(nullptr, nullptr, DesbloquearNoFilho); });
    g_sinais.store(fd);
    g_marca.store(marca);
    g_descritor.store(conjuntoEpoll);
    return true;
}

int DescritorSinaisTermino()
{
    return g_descritor.load();
}

int SinalTerminoRecebido()
{
    const int fd = g_sinais.load();
    if (fd >= 0) {
        // Everything pending is read; the first signal is kept, and the mark says so from then on.
        signalfd_siginfo info{};
        while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            int nenhum = 0;
            if (g_sinal.compare_exchange_strong(nenhum, static_cast<int>(info.ssi_signo)))
                eventfd_write(g_marca.load(), 1);
        }
    }
    return g_sinal.load();
}

void EsquecerSinalTermino()
{
    SinalTerminoRecebido();
    g_sinal.store(0);
    if (const int marca = g_marca.load(); marca >= 0) {
        eventfd_t valor = 0;
        eventfd_read(marca, &valor);
    }
}

void VerificarTermino()
{
    if (TerminoSolicitado())
        throw ETerminoSolicitado();
}

bool EsperarDescritor(int descritor, std::chrono::milliseconds limite)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        VerificarTermino();
        pollfd p[2] = {{descritor, POLLIN, 0}, {DescritorSinaisTermino(), POLLIN, 0}};
        int espera = -1;
        if (limite.count() >= 0) {
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()).count();
            espera = static_cast<int>(std::max<long long>(0, resta));
        }
        const int r = poll(p, p[1].fd >= 0 ? 2 : 1, espera);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            return true;
        if (r == 0 && espera >= 0)
            return false;
    }
}
