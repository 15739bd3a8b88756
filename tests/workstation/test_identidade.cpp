// Workstation identity: the formats and fall-backs with the system services replaced, then one check on this
// machine that the formats agree with each other.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

// Stands in for the system services the identity functions read. Each public field is the answer
// that the matching override returns, so a test sets fields before it calls anything. The two
// mutable logs record every reverse lookup and serial request, even though the overrides are
// const.
class ServicosFalsos : public TServicosEstacaoSistema {
  public:
    // "estacao01" is the key that the tests put into resolucao. While the map has no entry for it,
    // the host name resolves to nothing.
    std::optional<std::string> nomeHost = "estacao01";
    std::map<std::string, std::vector<TEnderecoIPv4>> resolucao;
    std::map<TEnderecoIPv4, std::string> reverso;
    // Each address passed to NomePorEndereco, in call order. Tests read it to see which bytes the
    // conversion produced.
    mutable std::vector<TEnderecoIPv4> reversosPedidos;
    TListaAdaptadores adaptadores;
    std::map<std::string, std::uint32_t> seriais;
    // Each path passed to SerialSistemaArquivos, in call order. A test can tell from it which
    // inputs never reached the services.
    mutable std::vector<std::string> seriaisPedidos;
    TNomeUsuario usuario{0, "joao"};
    std::vector<TEnderecoInterface> interfaces;
    std::string rotas;

    std::optional<std::string> NomeHost() const override { return nomeHost; }
    // An unknown name yields an empty list, which is how a test makes resolution fail.
    std::vector<TEnderecoIPv4> ResolverNome(const std::string& nome) const override
    {
        auto i = resolucao.find(nome);
        return i == resolucao.end() ? std::vector<TEnderecoIPv4>{} : i->second;
    }
    std::optional<std::string> NomePorEndereco(const TEnderecoIPv4& e) const override
    {
        reversosPedidos.push_back(e);
        auto i = reverso.find(e);
        return i == reverso.end() ? std::nullopt : std::optional(i->second);
    }
    TListaAdaptadores Adaptadores() const override { return adaptadores; }
    std::optional<std::uint32_t> SerialSistemaArquivos(const std::string& caminho) const override
    {
        seriaisPedidos.push_back(caminho);
        auto i = seriais.find(caminho);
        return i == seriais.end() ? std::nullopt : std::optional(i->second);
    }
    TNomeUsuario NomeUsuario() const override { return usuario; }
    std::vector<TEnderecoInterface> EnderecosInterfaces() const override { return interfaces; }
    std::string TabelaRotas() const override { return rotas; }
};

// /proc/net/route of a workstation: a default route by the given interface, and the local networks.
std::string TabelaComRotaPadrao(const std::string& interface)
{
    // Builds a header, a docker0 network route, a row for the given interface with destination
    // 00000000 and the same flags and mask as the default-route rows in the RotaPadrao cases, and
    // an eth0 network route.
    return "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
           "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n" +
           interface +
           "\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
           "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
}

// Installs servicos as the workstation services for every test. The member is built before the
// constructor body runs, and the destructor body clears the pointer while servicos still exists,
// so no later test is left pointing at a destroyed object.
class Identidade : public ::testing::Test {
  protected:
    Identidade() { DefinirServicosEstacao(&servicos); }
    ~Identidade() override { DefinirServicosEstacao(nullptr); }
    ServicosFalsos servicos;
};

} // namespace

TEST_F(Identidade, FormatosDoEnderecoIP)
{
    struct Caso {
        TEnderecoIPv4 endereco;
        std::string pontuado, dozeDigitos;
        std::int64_t numero;
    } casos[] = {
        {{10, 0, 0, 1}, "10.0.0.1", "010000000001", 10000000001},
        {{192, 168, 0, 5}, "192.168.0.5", "192168000005", 192168000005},
        {{255, 255, 255, 255}, "255.255.255.255", "255255255255", 255255255255},
        {{0, 0, 0, 0}, "0.0.0.0", "000000000000", 0},
    };
    for (const Caso& c : casos) {
        // Assigning the entry replaces the previous case's list, so the cases do not accumulate
        // addresses.
        servicos.resolucao["estacao01"] = {c.endereco};
        EXPECT_EQ(EnderecoIPTexto(true), c.pontuado);
        EXPECT_EQ(EnderecoIPTexto(false), c.dozeDigitos);
        EXPECT_EQ(EnderecoIPNumero(), c.numero) << c.pontuado;
    }
}

TEST_F(Identidade, VariosEnderecosUsaOPrimeiroEmTodosOsFormatos)
{
    servicos.resolucao["estacao01"] = {{172, 16, 4, 20}, {10, 0, 0, 1}, {192, 168, 0, 5}};
    EXPECT_EQ(EnderecoIPLocal(), (TEnderecoIPv4{172, 16, 4, 20}));
    EXPECT_EQ(EnderecoIPTexto(true), "172.16.4.20");
    EXPECT_EQ(EnderecoIPTexto(false), "172016004020");
    EXPECT_EQ(EnderecoIPNumero(), 172016004020);
}

// The table starts empty, so the name does not resolve and both forms come out as zeros.
TEST_F(Identidade, SemEnderecoDaZeros)
{
    // The name does not resolve.
    EXPECT_EQ(EnderecoIPTexto(true), "0.0.0.0");
    EXPECT_EQ(EnderecoIPNumero(), 0);
    // The host's name cannot be read.
    servicos.resolucao["estacao01"] = {{10, 0, 0, 1}};
    // The name now resolves, so only the unreadable host name can explain the zeros.
    servicos.nomeHost.reset();
    EXPECT_EQ(EnderecoIPTexto(false), "000000000000");
}

// A loopback address for the name sends the choice to the interfaces. The one carrying the default
// route wins. Next comes the first interface that is not loopback, and the name's address is used
// only when neither exists. A default route through ppp0, which has no address, falls back to
// eth0.
TEST_F(Identidade, EnderecoDaInterfaceDaRotaPadraoNaoOLoopbackDoNome)
{
    // A stock installation maps the host's name to 127.0.1.1: the address must come from the interfaces.
    servicos.resolucao["estacao01"] = {{127, 0, 1, 1}};
    // The third field marks loopback, so lo is passed over in every case.
    const TEnderecoInterface lo{"lo", {127, 0, 0, 1}, true};
    const TEnderecoInterface docker{"docker0", {172, 17, 0, 1}, false};
    const TEnderecoInterface eth0{"eth0", {192, 168, 0, 5}, false};
    const TEnderecoInterface wlan0{"wlan0", {10, 1, 2, 3}, false};
    struct Caso {
        const char* descricao;
        std::vector<TEnderecoInterface> interfaces;
        std::string rotas;
        TEnderecoIPv4 esperado;
    } casos[] = {
        {"rota padrao pela eth0", {lo, docker, eth0}, TabelaComRotaPadrao("eth0"), {192, 168, 0, 5}},
        {"rota padrao pela wlan0", {lo, docker, eth0, wlan0}, TabelaComRotaPadrao("wlan0"), {10, 1, 2, 3}},
        {"sem rota padrao: o primeiro que nao e loopback", {lo, docker, eth0}, "", {172, 17, 0, 1}},
        {"rota por interface sem endereco", {lo, eth0}, TabelaComRotaPadrao("ppp0"), {192, 168, 0, 5}},
        {"so loopback: o endereco do nome", {lo}, TabelaComRotaPadrao("eth0"), {127, 0, 1, 1}},
        {"sem interfaces: o endereco do nome", {}, "", {127, 0, 1, 1}},
    };
    for (const Caso& c : casos) {
        servicos.interfaces = c.interfaces;
        servicos.rotas = c.rotas;
        EXPECT_EQ(EnderecoIPLocal(), c.esperado) << c.descricao;
        // The dotted text must follow the same choice as EnderecoIPLocal.
        EXPECT_EQ(EnderecoIPTexto(true), FormatarIPPontuado(c.esperado)) << c.descricao;
    }
}

// An empty result means no default route. That holds for a down route, for only network routes,
// for a header alone, for empty text, and for rows whose fields are missing or unreadable. Between
// two default routes the metric decides: 100 beats 600.
TEST(RotaPadrao, InterfaceDaTabelaDeRotas)
{
    const std::string cabecalho =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Caso {
        std::string tabela;
        std::string interface;
    } casos[] = {
        {cabecalho + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "eth0"},
        // the lower metric wins
        {cabecalho + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                     "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth0"},
        // a route that is down, or a network route, is not the default one
        {cabecalho + "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                     "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         ""},
        {cabecalho, ""},
        {"", ""},
        {cabecalho + "lixo sem campos\neth0\tXYZ\t0\t1\t0\t0\t0\t0\n", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(InterfaceRotaPadrao(c.tabela), c.interface) << c.tabela;
}

// The reverse lookup returns the name the services give. For an unknown address or text that is
// not an address, it returns the fixed message. All three calls reach the services, since the log
// holds three entries.
TEST_F(Identidade, NomeHostPorIP)
{
    servicos.reverso[{192, 168, 0, 5}] = "estacao01.prefeitura.local";
    EXPECT_EQ(NomeHostPorIP("192.168.0.5"), "estacao01.prefeitura.local");
    EXPECT_EQ(NomeHostPorIP("10.0.0.1"), "Host inválido ou não encontrado");
    EXPECT_EQ(NomeHostPorIP("nao e endereco"), "Host inválido ou não encontrado");
    // Bytes in network order; an invalid text becomes the all-ones address, as the classic conversion gives.
    ASSERT_EQ(servicos.reversosPedidos.size(), 3u);
    EXPECT_EQ(servicos.reversosPedidos[1], (TEnderecoIPv4{10, 0, 0, 1}));
    EXPECT_EQ(servicos.reversosPedidos[2], (TEnderecoIPv4{255, 255, 255, 255}));
}

// A name of up to 20 characters is returned as it is. With 21 or more characters it no longer fits
// the 21-character buffer with its terminator, and the result is the fixed text "122". An empty
// name with code 2 gives "2".
TEST_F(Identidade, UsuarioLogadoNoBufferDe21Caracteres)
{
    struct Caso {
        TNomeUsuario usuario;
        std::string esperado;
    } casos[] = {
        {{0, "joao"}, "joao"},
        {{0, std::string(20, 'u')}, std::string(20, 'u')},
        {{0, std::string(21, 'u')}, "122"}, // does not fit with its terminator
        {{0, std::string(40, 'u')}, "122"},
        {{2, ""}, "2"}, // no entry for this user: the system's code
    };
    for (const Caso& c : casos) {
        servicos.usuario = c.usuario;
        EXPECT_EQ(UsuarioLogado(), c.esperado) << c.usuario.nome;
    }
}

// The host name keeps its first dotted label and is cut to 15 characters. So
// "secretaria-fazenda.prefeitura.local" gives "secretaria-faze", and no host name gives "".
TEST_F(Identidade, NomeComputadorDe15Caracteres)
{
    struct Caso {
        std::optional<std::string> host;
        std::string esperado;
    } casos[] = {
        {std::string(15, 'E'), std::string(15, 'E')},
        {"estacao-da-secretaria-de-obras", "estacao-da-secr"}, // the NetBIOS name: cut to 15
        {"pc01.prefeitura.local", "pc01"},                     // the host's own label
        {"secretaria-fazenda.prefeitura.local", "secretaria-faze"},
        {std::nullopt, ""},
    };
    for (const Caso& c : casos) {
        servicos.nomeHost = c.host;
        EXPECT_EQ(NomeComputador(), c.esperado) << c.host.value_or("(sem nome)");
    }
}

// The serial is written as eight uppercase hex digits with leading zeros, so 0x001A2B3C becomes
// "001A2B3C". C, in either case and with or without a colon, is read as "/". A path with no serial
// gives "".
TEST_F(Identidade, SerialVolumeDoSistemaDeArquivosDoCaminho)
{
    servicos.seriais["/"] = 0x001A2B3C;
    servicos.seriais["/opt/suite/"] = 0xDEADBEEF;
    EXPECT_EQ(SerialVolume("/opt/suite/"), "DEADBEEF");
    EXPECT_EQ(SerialVolume("C"), "001A2B3C"); // drive C stands for the root file system
    EXPECT_EQ(SerialVolume("c:"), "001A2B3C");
    EXPECT_EQ(SerialVolume("D"), ""); // no other drive letter names a volume
    EXPECT_EQ(SerialVolume("/media/leitor-vazio"), "");
    EXPECT_EQ(SerialVolume(""), "");
    EXPECT_EQ(SerialVolume("/"), "001A2B3C"); // a one-character path is not a drive letter
    // "D" and the empty path never reach the services. The unknown path is asked and answers
    // nothing.
    EXPECT_EQ(servicos.seriaisPedidos, (std::vector<std::string>{"/opt/suite/", "/", "/", "/media/leitor-vazio", "/"}));
}

// Adapters whose address is all zeros or empty are skipped, and the first real one is written as
// uppercase hex pairs joined by hyphens. An empty name and this host's name, compared without
// case, both mean this machine.
TEST_F(Identidade, EnderecoMACDoPrimeiroAdaptadorComEndereco)
{
    servicos.adaptadores.adaptadores = {
        {"lo", {0, 0, 0, 0, 0, 0}},
        {"eth0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
        {"wlan0", {0xf0, 0xde, 0xf1, 0x01, 0x02, 0x03}},
    };
    EXPECT_EQ(EnderecoMAC(""), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(EnderecoMAC("ESTACAO01"), "00-1A-2B-3C-4D-5E"); // this computer, by name in any case
    EXPECT_EQ(EnderecoMAC("outra-estacao"), "");              // another machine: no adapter answers here

    // With only addressless adapters the result is empty, not an error.
    servicos.adaptadores.adaptadores = {{"lo", {}}, {"tun0", {}}};
    EXPECT_EQ(EnderecoMAC(""), "");
}

// A non-zero error code on the adapter list makes EnderecoMAC throw. The exception carries the
// code and a message with it.
TEST_F(Identidade, FalhaNaListaDeAdaptadoresLevantaENetBIOSError)
{
    servicos.adaptadores.codigoErro = 97;
    try {
        EnderecoMAC("");
        ADD_FAILURE() << "no error";
    }
    catch (const ENetBIOSError& e) {
        EXPECT_EQ(e.Message(), "NetBios error\r\nError code 97");
        EXPECT_EQ(e.Codigo(), 97);
    }
}

// No fake services are installed here, so the values come from this machine and only their mutual
// agreement is checked. The twelve-digit form must equal the dotted bytes padded to three digits,
// and the number must equal that text. Each other value must be empty or in its fixed format, and
// drive C must match "/".
TEST(IdentidadeNestaMaquina, FormatosConcordamEntreSi)
{
    const std::string pontuado = EnderecoIPTexto(true);
    const std::string doze = EnderecoIPTexto(false);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(pontuado, m, std::regex(R"((\d+)\.(\d+)\.(\d+)\.(\d+))"))) << pontuado;
    std::string esperado;
    for (int i = 1; i <= 4; ++i) {
        const int byte = std::stoi(m[i]);
        ASSERT_LE(byte, 255);
        char parte[4];
        // "%03d" turns 7 into "007". parte holds three digits and the terminator, which suffices
        // because byte was checked against 255 first.
        std::snprintf(parte, sizeof parte, "%03d", byte);
        esperado += parte;
    }
    EXPECT_EQ(doze, esperado);
    EXPECT_EQ(EnderecoIPNumero(), std::stoll(doze));

    const std::string serial = SerialVolume("/");
    EXPECT_TRUE(serial.empty() || std::regex_match(serial, std::regex("[0-9A-F]{8}"))) << serial;
    EXPECT_EQ(SerialVolume("C"), serial);
    const std::string mac = EnderecoMAC("");
    EXPECT_TRUE(mac.empty() || std::regex_match(mac, std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}"))) << mac;
    EXPECT_FALSE(UsuarioLogado().empty());
}
