/*
 * Gathers the workstation's identity once per process: Descobrir asks for each fact in turn, and
 * IdentidadeEstacao keeps the result in a function-local static that every later call returns.
 */
#include "workstation/IdentidadeEstacao.h"

#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

TIdentidadeEstacao Descobrir()
{
    TIdentidadeEstacao identidade;
    identidade.enderecoPontuado = EnderecoIPTexto(true);
    identidade.enderecoNumero = EnderecoIPNumero();
    identidade.mac = EnderecoMAC();
    // Takes the dotted text already stored above rather than asking for the address again, so the
    // host name belongs to that same text.
    identidade.nomeHost = NomeHostPorIP(identidade.enderecoPontuado);
    identidade.nomeComputador = NomeComputador();
    identidade.usuarioLogado = UsuarioLogado();
    return identidade;
}

} // namespace

const TIdentidadeEstacao& IdentidadeEstacao()
{
    // A failed initialisation leaves it to be tried again.
    static const TIdentidadeEstacao identidade = Descobrir();
    return identidade;
}
