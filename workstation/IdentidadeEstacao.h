#pragma once
// The workstation's identity as an access record carries it: its address (as one number and dotted), the MAC
// address of its adapter, the host name behind its address, its computer name and the logged-on user. Asking the
// system for them costs name look-ups (the host name, the address), which wait on the network: they are found
// once per process, at the first request, and the same facts serve every later one.
#include <cstdint>
#include <string>

struct TIdentidadeEstacao {
    std::int64_t enderecoNumero = 0; // EnderecoIPNumero
    std::string enderecoPontuado;    // EnderecoIPTexto(true)
    std::string mac;                 // EnderecoMAC()
    std::string nomeHost;            // NomeHostPorIP of the dotted address
    std::string nomeComputador;      // NomeComputador
    std::string usuarioLogado;       // UsuarioLogado
};

// The identity, found at the first call (all facts of the same address); a failure there (the MAC's ENetBIOSError)
// goes to the caller, and the next call tries again.
const TIdentidadeEstacao& IdentidadeEstacao();
