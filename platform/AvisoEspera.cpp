/*
 * Holds the one installed wait notice and sends waits through it only on the thread that installed
 * it; other threads, or a program without a notice, wait on the descriptor and the limit alone.
 */
#include "platform/AvisoEspera.h"

#include "platform/SinaisTermino.h"

#include <thread>

namespace {
IAvisoEspera* g_aviso = nullptr;
// The thread that installed the notice (the window thread): the only one that may show it.
std::thread::id g_fioAviso;
} // namespace

void InstalarAvisoEspera(IAvisoEspera* implementacao)
{
    g_aviso = implementacao;
    // Records the installing thread, so EsperarComAviso called from any other thread skips the
    // notice.
    g_fioAviso = std::this_thread::get_id();
}

void OcultarAvisoEspera()
{
    if (g_aviso)
        g_aviso->Ocultar();
}

AvisoEspera::AvisoEspera(const std::string& texto)
{
    if (g_aviso)
        g_aviso->Mostrar(texto);
}

AvisoEspera::~AvisoEspera()
{
    OcultarAvisoEspera();
}

FimEspera IAvisoEspera::Esperar(int descritor, const std::string& /*texto*/, std::chrono::milliseconds limite)
{
    // The default ignores the text, so it shows nothing and never returns Desistencia.
    return EsperarDescritor(descritor, limite) ? FimEspera::Concluida : FimEspera::TempoEsgotado;
}

FimEspera EsperarComAviso(int descritor, const std::string& texto, std::chrono::milliseconds limite)
{
    if (g_aviso && std::this_thread::get_id() == g_fioAviso)
        return g_aviso->Esperar(descritor, texto, limite);
    return EsperarDescritor(descritor, limite) ? FimEspera::Concluida : FimEspera::TempoEsgotado;
}
