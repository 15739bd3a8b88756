// Linked into every test program: the program and the processes it starts find windows only in a session of
// their own, so tests run side by side (and beside a running Ativador) without seeing each other's windows.
// At the end of the run the database client, when the program loaded it, ends its threads (and the embedded
// engine's) before the process exits: the leak check at exit must not meet threads that are still ending.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {
const int g_sessao = setenv("ATIVADOR_SESSAO", ("teste-" + std::to_string(getpid())).c_str(), 0);

class FimDoClienteBanco : public ::testing::Environment {
  public:
    void TearDown() override
    {
        using Encerrar = int (*)(unsigned int, int);
        if (auto encerrar = reinterpret_cast<Encerrar>(dlsym(RTLD_DEFAULT, "fb_shutdown")))
            encerrar(10000, -3 /* the application stopped */);
    }
};
::testing::Environment* const g_fimDoClienteBanco = ::testing::AddGlobalTestEnvironment(new FimDoClienteBanco);
} // namespace
