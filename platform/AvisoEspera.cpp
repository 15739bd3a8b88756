#include "platform/AvisoEspera.h"

namespace {
IAvisoEspera* g_aviso = nullptr;
} // namespace

void InstalarAvisoEspera(IAvisoEspera* implementacao)
{
    g_aviso = implementacao;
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
