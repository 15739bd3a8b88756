#include "platform/SinaisTermino.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

std::atomic<int> g_descritor{-1};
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
    if (fd < 0) {
        pthread_sigmask(SIG_UNBLOCK, &conjunto, nullptr);
        return false;
    }
    static std::once_flag registro;
    std::call_once(registro, [] { pthread_atfork(nullptr, nullptr, DesbloquearNoFilho); });
    g_descritor.store(fd);
    return true;
}

int DescritorSinaisTermino()
{
    return g_descritor.load();
}

int SinalTerminoRecebido()
{
    const int fd = g_descritor.load();
    if (fd >= 0) {
        // Everything pending is read, so the descriptor stops being readable; the first signal is kept.
        signalfd_siginfo info{};
        while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            int nenhum = 0;
            g_sinal.compare_exchange_strong(nenhum, static_cast<int>(info.ssi_signo));
        }
    }
    return g_sinal.load();
}

void EsquecerSinalTermino()
{
    SinalTerminoRecebido();
    g_sinal.store(0);
}
