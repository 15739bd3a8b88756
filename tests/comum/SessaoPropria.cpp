// Linked into every test program: the program and the processes it starts find windows only in a session of
// their own, so tests run side by side (and beside a running Ativador) without seeing each other's windows.
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
const int g_sessao = setenv("ATIVADOR_SESSAO", ("teste-" + std::to_string(getpid())).c_str(), 0);
}
