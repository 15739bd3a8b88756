#pragma once
// The operating-system facts behind the workstation identity, one virtual call each, so that tests can stand
// on any machine (no address, several addresses, no reverse entry, long user names, no adapter).
// TServicosEstacaoSistema asks this system; DefinirServicosEstacao swaps in another implementation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Four bytes in network order: the first byte is the first number of the dotted form.
using TEnderecoIPv4 = std::array<unsigned char, 4>;

struct TAdaptadorRede {
    std::string nome;
    std::array<unsigned char, 6> endereco{}; // hardware address, all zero when the adapter has none
};

// An answer of the system or the system's error code (0 = success).
struct TListaAdaptadores {
    int codigoErro = 0;
    std::vector<TAdaptadorRede> adaptadores; // in the system's own order
};

// One IPv4 address of a network interface that is up.
struct TEnderecoInterface {
    std::string interface;
    TEnderecoIPv4 endereco{};
    bool loopback = false;
};

struct TNomeUsuario {
    int codigoErro = 0;
    std::string nome;
};

class TServicosEstacaoSistema {
  public:
    virtual ~TServicosEstacaoSistema() = default;
    // The host's own name; empty when the system does not give it.
    virtual std::optional<std::string> NomeHost() const;
    // IPv4 addresses of a name, in the resolver's order; empty when it does not resolve.
    virtual std::vector<TEnderecoIPv4> ResolverNome(const std::string& nome) const;
    // Name registered for an address (reverse lookup); empty when there is no entry.
    virtual std::optional<std::string> NomePorEndereco(const TEnderecoIPv4& endereco) const;
    // The network adapters with their hardware addresses.
    virtual TListaAdaptadores Adaptadores() const;
    // The 32-bit serial of the file system that holds the path; empty when there is none.
    virtual std::optional<std::uint32_t> SerialSistemaArquivos(const std::string& caminho) const;
    // The name of the user this program runs as, or the system's error code.
    virtual TNomeUsuario NomeUsuario() const;
    // The IPv4 addresses of the interfaces that are up, in the system's order.
    virtual std::vector<TEnderecoInterface> EnderecosInterfaces() const;
    // The kernel's IPv4 routing table, as /proc/net/route shows it; empty when it cannot be read.
    virtual std::string TabelaRotas() const;
    // Takes an exclusive lock of the whole open file without waiting; 0 or the system's error code.
    virtual int TravarExclusivo(int descritor) const;
};

// The interface of the default route (destination and mask 0.0.0.0, route up) with the lowest metric, from a
// routing table in the form of /proc/net/route; empty when there is none.
std::string InterfaceRotaPadrao(const std::string& tabela);

// The services in use (the system's unless replaced).
const TServicosEstacaoSistema& ServicosEstacao();
// Replaces the services (tests); nullptr goes back to the system's. The object must outlive its use.
void DefinirServicosEstacao(const TServicosEstacaoSistema* servicos);
