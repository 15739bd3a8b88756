/*
 * Turns the adapter list from the workstation services into MAC text. A name other than empty, "*"
 * or the host's own name (compared by IguaisSemCaixaAscii, and also when the host name cannot be
 * read) returns the empty text before any adapter is read. A list with an error code raises
 * ENetBIOSError, and the first adapter whose six bytes are not all zero is formatted.
 */
#include "workstation/Lib_MAC.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/TextoSistema.h"
#include "workstation/ServicosEstacao.h"

ENetBIOSError::ENetBIOSError(int codigo)
    : Exception("NetBios error\r\nError code " + std::to_string(codigo)), m_codigo(codigo)
{
}

std::string EnderecoMAC(const std::string& nomeNetBIOS)
{
    const auto& servicos = ServicosEstacao();
    // Only this machine's adapters can be read here; any other name has no adapter that answers.
    if (!nomeNetBIOS.empty() && nomeNetBIOS != "*") {
        const std::optional<std::string> proprio = servicos.NomeHost();
        if (!proprio || !IguaisSemCaixaAscii(nomeNetBIOS, *proprio))
            return "";
    }
    const TListaAdaptadores lista = servicos.Adaptadores();
    if (lista.codigoErro != 0)
        throw ENetBIOSError(lista.codigoErro);
    for (const TAdaptadorRede& a : lista.adaptadores) {
        if (std::all_of(a.endereco.begin(), a.endereco.end(), [](unsigned char b) { return b == 0; }))
            continue; // no hardware address (the loopback, tunnels)
        // Seventeen characters ("00-1A-2B-3C-4D-5E") and the terminator.
        char texto[18];
        std::snprintf(texto, sizeof texto, "%2.2X-%2.2X-%2.2X-%2.2X-%2.2X-%2.2X", a.endereco[0], a.endereco[1],
                      a.endereco[2], a.endereco[3], a.endereco[4], a.endereco[5]);
        return texto;
    }
    return "";
}
