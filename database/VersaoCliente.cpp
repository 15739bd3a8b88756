/*
 * Loads the named client library and calls its isc_get_client_version into a zeroed buffer, cut to
 * 255 characters; nothing when the library will not load, empty text when the function is absent.
 */
#include "database/VersaoCliente.h"

#include <ibase.h>

#include "platform/BibliotecaDinamica.h"

std::optional<std::string> VersaoBibliotecaCliente(const std::string& biblioteca)
{
    // Stays loaded: the connection, which comes next, uses the same library.
    TBibliotecaDinamica lib(biblioteca.c_str());
    if (!lib.Carregada())
        return std::nullopt;
    decltype(&isc_get_client_version) versao = nullptr;
    lib.Procurar("isc_get_client_version", versao);
    if (!versao)
        return std::string();
    char texto[256] = {};
    versao(texto);
    texto[sizeof texto - 1] = '\0';
    return std::string(texto);
}
