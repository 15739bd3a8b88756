#include "framework/LibGer.h"

#include <climits>
#include <unistd.h>

#include "framework/RegrasFramework.h"
#include "platform/PastaPrograma.h"

TGeral* Geral = nullptr;

namespace {

// The running executable's file name, read from the system.
std::string NomeArquivoPrograma()
{
    char caminho[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0)
        return "";
    const std::string exe(caminho, static_cast<std::size_t>(n));
    return exe.substr(exe.rfind('/') + 1);
}

} // namespace

TGeral::TGeral(QObject* owner)
    : QObject(owner), m_sistema(NomeSemExtensao(NomeArquivoPrograma())), m_rotaDoSistema(PastaPrograma())
{
}

TGeral::~TGeral()
{
    if (Geral == this)
        Geral = nullptr;
}

void IniciarLibGer(QObject* owner)
{
    // No INI-file object is made for the program's own settings: Ativador keeps none in a file named after it
    // (its configuration is Arquivo_Local.ini and the connection file it names).
    Geral = new TGeral(owner);
}
