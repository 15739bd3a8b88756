/*
 * Returns the program's folder with a trailing '/': a folder set through DefinirPastaPrograma
 * wins, then the directory of /proc/self/exe's target, then "./".
 */
#include "platform/PastaPrograma.h"

#include <climits>
#include <unistd.h>

namespace {
std::string g_pastaDefinida;
}

std::string PastaPrograma()
{
    if (!g_pastaDefinida.empty())
        return g_pastaDefinida;
    char caminho[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0)
        return "./";
    std::string exe(caminho, static_cast<std::size_t>(n));
    // For "/opt/a/prog" this keeps "/opt/a/".
    return exe.substr(0, exe.rfind('/') + 1);
}

void DefinirPastaPrograma(const std::string& pasta)
{
    g_pastaDefinida = pasta;
    if (!g_pastaDefinida.empty() && g_pastaDefinida.back() != '/')
        g_pastaDefinida += '/';
}
