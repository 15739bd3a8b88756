/*
 * Implements the workstation services over Linux interfaces: the resolver, getifaddrs, the passwd
 * database, /dev/disk/by-uuid with statvfs, /proc/net/route and flock. Each method asks the system
 * afresh, keeps no state, and reports failure as an empty value or an errno code. ServicosEstacao
 * hands out the replacement set by DefinirServicosEstacao when there is one, or else a single
 * object of the system implementation. InterfaceRotaPadrao only parses the route table text it is
 * given.
 */
#include "workstation/ServicosEstacao.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// Replacement services; null means the system's own.
const TServicosEstacaoSistema* g_servicos = nullptr;

// The first 32 bits of a file system UUID, read from its hexadecimal digits ("1a2b3c4d-..." or "ABCD-1234").
std::optional<std::uint32_t> SerialDoUUID(const std::string& uuid)
{
    // Hexadecimal digits are shifted in one by one and dashes skipped, stopping at the eighth
    // digit: "ABCD-1234..." gives 0xABCD1234. Any other character before that point, or fewer than
    // eight digits in all, gives none.
    std::uint32_t serial = 0;
    int digitos = 0;
    for (char c : uuid) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == '-')
            continue;
        else
            return std::nullopt;
        serial = serial << 4 | static_cast<std::uint32_t>(v);
        if (++digitos == 8)
            return serial;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> TServicosEstacaoSistema::NomeHost() const
{
    char nome[256] = {};
    // One byte is held back so that a name truncated without a terminator still ends at the zeroed
    // last byte.
    if (::gethostname(nome, sizeof nome - 1) != 0)
        return std::nullopt;
    return std::string(nome);
}

std::vector<TEnderecoIPv4> TServicosEstacaoSistema::ResolverNome(const std::string& nome) const
{
    addrinfo dicas{};
    // IPv4 only, and SOCK_STREAM keeps one entry per address instead of one per socket type.
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    std::vector<TEnderecoIPv4> enderecos;
    if (::getaddrinfo(nome.c_str(), nullptr, &dicas, &lista) != 0)
        return enderecos;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dono(lista, &::freeaddrinfo);
    for (const addrinfo* a = lista; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in sa{};
        std::memcpy(&sa, a->ai_addr, sizeof sa);
        TEnderecoIPv4 e{};
        std::memcpy(e.data(), &sa.sin_addr, 4);
        // Addresses already seen are dropped, so the order of first appearance is kept.
        if (std::find(enderecos.begin(), enderecos.end(), e) == enderecos.end())
            enderecos.push_back(e);
    }
    return enderecos;
}

std::optional<std::string> TServicosEstacaoSistema::NomePorEndereco(const TEnderecoIPv4& endereco) const
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    std::memcpy(&sa.sin_addr, endereco.data(), 4);
    char nome[NI_MAXHOST] = {};
    // With NI_NAMEREQD the call fails when no name is registered, instead of returning the dotted
    // text.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, nome, sizeof nome, nullptr, 0, NI_NAMEREQD) !=
        0)
        return std::nullopt;
    return std::string(nome);
}

TListaAdaptadores TServicosEstacaoSistema::Adaptadores() const
{
    TListaAdaptadores lista;
    ifaddrs* todos = nullptr;
    if (::getifaddrs(&todos) != 0) {
        lista.codigoErro = errno;
        return lista;
    }
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> dono(todos, &::freeifaddrs);
    // The link-level entries come in the kernel's interface order.
    for (const ifaddrs* i = todos; i; i = i->ifa_next) {
        // Only AF_PACKET entries carry hardware addresses.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET)
            continue;
        sockaddr_ll ll{};
        std::memcpy(&ll, i->ifa_addr, sizeof ll);
        TAdaptadorRede a;
        a.nome = i->ifa_name ? i->ifa_name : "";
        // An address of any other length leaves the six bytes zero, which EnderecoMAC treats as no
        // address.
        if (ll.sll_halen == 6)
            std::memcpy(a.endereco.data(), ll.sll_addr, 6);
        lista.adaptadores.push_back(a);
    }
    return lista;
}

std::optional<std::uint32_t> TServicosEstacaoSistema::SerialSistemaArquivos(const std::string& caminho) const
{
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0)
        return std::nullopt;
    // The UUID written in the file system when it was made: the block device under /dev/disk/by-uuid whose
    // device number is the one that holds the path.
    std::error_code erro;
    // With the error_code overload, a missing /dev/disk/by-uuid gives an empty walk instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/disk/by-uuid", erro)) {
        struct stat dispositivo {};
        // stat follows the link to the device node, whose st_rdev equals the st_dev of files on
        // the file system it holds.
        if (::stat(e.path().c_str(), &dispositivo) == 0 && S_ISBLK(dispositivo.st_mode) &&
            dispositivo.st_rdev == st.st_dev)
            if (auto serial = SerialDoUUID(e.path().filename().string()))
                return serial;
    }
    // No such device (network, memory or layered file systems, or a system without the udev links): the file
    // system identifier the kernel reports, which for disk file systems is also derived from the UUID.
    struct statvfs vfs {};
    if (::statvfs(caminho.c_str(), &vfs) != 0)
        return std::nullopt;
    // The two 32-bit halves of the identifier are folded by XOR, so 0x0000000100000002 gives
    // 0x00000003; a result of 0 is treated as no serial.
    const auto id = static_cast<std::uint64_t>(vfs.f_fsid);
    const auto serial = static_cast<std::uint32_t>(id ^ (id >> 32));
    if (serial == 0)
        return std::nullopt;
    return serial;
}

TNomeUsuario TServicosEstacaoSistema::NomeUsuario() const
{
    TNomeUsuario usuario;
    long tamanho = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // Falls back to 16384 bytes when the system reports no size limit.
    std::vector<char> buffer(static_cast<std::size_t>(tamanho > 0 ? tamanho : 16384));
    passwd entrada{};
    passwd* achado = nullptr;
    const int erro = ::getpwuid_r(::geteuid(), &entrada, buffer.data(), buffer.size(), &achado);
    if (erro != 0)
        usuario.codigoErro = erro;
    else if (!achado)
        usuario.codigoErro = ENOENT; // this user has no entry in the user database
    else
        usuario.nome = achado->pw_name;
    return usuario;
}

std::vector<TEnderecoInterface> TServicosEstacaoSistema::EnderecosInterfaces() const
{
    std::vector<TEnderecoInterface> enderecos;
    ifaddrs* todos = nullptr;
    if (::getifaddrs(&todos) != 0)
        return enderecos;
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> dono(todos, &::freeifaddrs);
    for (const ifaddrs* i = todos; i; i = i->ifa_next) {
        // Interfaces that are down and entries without an IPv4 address are left out.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        sockaddr_in sa{};
        std::memcpy(&sa, i->ifa_addr, sizeof sa);
        TEnderecoInterface e;
        e.interface = i->ifa_name ? i->ifa_name : "";
        std::memcpy(e.endereco.data(), &sa.sin_addr, 4);
        e.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        enderecos.push_back(e);
    }
    return enderecos;
}

std::string TServicosEstacaoSistema::TabelaRotas() const
{
    std::ifstream entrada("/proc/net/route");
    // A file that cannot be opened gives an empty stream, and so the empty text.
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

int TServicosEstacaoSistema::TravarExclusivo(int descritor) const
{
    return ::flock(descritor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

std::string InterfaceRotaPadrao(const std::string& tabela)
{
    constexpr unsigned long ROTA_ATIVA = 0x1; // RTF_UP
    std::istringstream linhas(tabela);
    std::string linha;
    // The column header: Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask.
    std::getline(linhas, linha); // the header
    std::string escolhida;
    unsigned long menorMetrica = 0;
    while (std::getline(linhas, linha)) {
        std::istringstream campos(linha);
        std::string interface, destino, gateway, flags, refcnt, uso, metrica, mascara;
        if (!(campos >> interface >> destino >> gateway >> flags >> refcnt >> uso >> metrica >> mascara))
            continue;
        try {
            // Destination, flags and mask are hexadecimal, and a default route has destination and
            // mask 0 with the up flag set; the metric is decimal.
            if (std::stoul(destino, nullptr, 16) != 0 || std::stoul(mascara, nullptr, 16) != 0 ||
                !(std::stoul(flags, nullptr, 16) & ROTA_ATIVA))
                continue;
            const unsigned long m = std::stoul(metrica);
            // The strict < keeps the first of equal metrics: eth0 and wlan0 both at metric 100
            // give eth0, and a later route at metric 50 would replace it.
            if (escolhida.empty() || m < menorMetrica) {
                escolhida = interface;
                menorMetrica = m;
            }
        }
        catch (const std::exception&) {
            continue; // a line that does not read as a route
        }
    }
    return escolhida;
}

const TServicosEstacaoSistema& ServicosEstacao()
{
    // Built on the first call and kept for the program's life; a replacement, when set, takes
    // precedence on every call.
    static const TServicosEstacaoSistema sistema;
    return g_servicos ? *g_servicos : sistema;
}

void DefinirServicosEstacao(const TServicosEstacaoSistema* servicos)
{
    g_servicos = servicos;
}
