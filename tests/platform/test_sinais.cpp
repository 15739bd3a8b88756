// The termination signals: taken from a descriptor, never by a handler, and not passed on to started programs.
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/SinaisTermino.h"

namespace {

TEST(SinaisTermino, SinalFicaNoDescritorEOPrimeiroEGuardado)
{
    // Every test in this file calls it, so it must succeed when called again in the same process.
    ASSERT_TRUE(PrepararSinaisTermino());
    // Clears any signal kept by an earlier test, so the checks start from no termination request.
    EsquecerSinalTermino();
    ASSERT_GE(DescritorSinaisTermino(), 0);
    EXPECT_FALSE(TerminoSolicitado());

    // Each pass starts by forgetting, so the SIGINT pass does not see the SIGTERM kept from the
    // first pass or the SIGINT sent inside it.
    for (const int sinal : {SIGTERM, SIGINT}) {
        EsquecerSinalTermino();
        ASSERT_EQ(kill(getpid(), sinal), 0); // blocked: the process goes on
        pollfd p{DescritorSinaisTermino(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1) << "a wait that watches the descriptor wakes up";
        EXPECT_EQ(SinalTerminoRecebido(), sinal);
        EXPECT_TRUE(TerminoSolicitado());
        // Sends the other signal, which must not replace the one already kept.
        ASSERT_EQ(kill(getpid(), sinal == SIGTERM ? SIGINT : SIGTERM), 0);
        EXPECT_EQ(SinalTerminoRecebido(), sinal) << "the first signal is the one kept";
        p.revents = 0;
        EXPECT_EQ(poll(&p, 1, 0), 1) << "read on any thread, it stays visible to the event loop's watch";
        EsquecerSinalTermino();
        EXPECT_EQ(poll(&p, 1, 0), 0) << "forgotten";
    }
}

TEST(SinaisTermino, EsperaPorDescritorTerminaComOSinal)
{
    ASSERT_TRUE(PrepararSinaisTermino());
    EsquecerSinalTermino();
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    // The pipe is empty, so only the 50 ms limit can end the wait, and it returns false.
    EXPECT_FALSE(EsperarDescritor(tubo[0], std::chrono::milliseconds(50))) << "nothing came: the limit ends it";
    ASSERT_EQ(write(tubo[1], "x", 1), 1);
    // A limit of -1 waits without end; it returns true at once because a byte is waiting.
    EXPECT_TRUE(EsperarDescritor(tubo[0], std::chrono::milliseconds(-1)));
    char c;
    // Drains the byte so the later waits find the pipe empty and only the signal can end them.
    ASSERT_EQ(read(tubo[0], &c, 1), 1);

    // The signal comes 200 ms later, while the main thread is already blocked in the wait.
    std::thread sinal([] {
        usleep(200000);
        kill(getpid(), SIGTERM);
    });
    EXPECT_THROW(EsperarDescritor(tubo[0], std::chrono::milliseconds(-1)), ETerminoSolicitado);
    sinal.join();
    EXPECT_THROW(EsperarDescritor(tubo[0], std::chrono::milliseconds(-1)), ETerminoSolicitado)
        << "a signal that came before the wait ends it too";
    // Forgotten so that later tests start with no signal kept.
    EsquecerSinalTermino();
    close(tubo[0]);
    close(tubo[1]);
}

TEST(SinaisTermino, ProgramaIniciadoRecebeOsSinaisNormalmente)
{
    ASSERT_TRUE(PrepararSinaisTermino());
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit leaves the child without running the test framework's
        // exit code.
        _exit(127);
    }
    usleep(100000);
    ASSERT_EQ(kill(filho, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    // A blocked signal mask is kept across fork and execl, so this passes only if the started
    // program gets SIGTERM unblocked.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the started program ended by the signal";
}

} // namespace
