// Digest and cipher: MD5 against the RFC 1321 test suite, the cipher against values produced by the openssl
// command line (data/gerar-cifras.sh), kept in data/cifras.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "workstation/Lib_Criptografia.h"

namespace {

// Each field comes from one tab-separated line of cifras.txt. The plain text is stored there as
// hex so it can hold any bytes.
struct CasoCifra {
    std::string frase, cifrado, plano;
};

// Each pair of hex digits becomes one byte. Because the loop needs i + 1 < size, a lone trailing
// digit is dropped. A non-hex pair makes std::stoi throw.
std::string DeHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<CasoCifra> CasosCifra()
{
    // If the file is missing, the loop never runs and the vector comes back empty. The first
    // cipher test turns that into a failure. A line with missing fields yields empty strings.
    std::ifstream arquivo(PASTA_DADOS "/cifras.txt", std::ios::binary);
    std::vector<CasoCifra> casos;
    std::string linha;
    while (std::getline(arquivo, linha)) {
        std::istringstream campos(linha);
        CasoCifra c;
        std::string hex;
        std::getline(campos, c.frase, '\t');
        std::getline(campos, c.cifrado, '\t');
        std::getline(campos, hex, '\t');
        c.plano = DeHex(hex);
        casos.push_back(c);
    }
    return casos;
}

} // namespace

TEST(DigestoMD5, SuiteDeTesteDoRFC1321EmMinusculas)
{
    struct Caso {
        std::string texto, hex;
    } casos[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // DigestoHex must produce lowercase to match the RFC values.
    for (const Caso& c : casos)
        EXPECT_EQ(DigestoHex(DigestoMD5(c.texto)), c.hex) << c.texto;
}

TEST(DigestoMD5, BytesDoTextoComoEstaoSemMudarCaixa)
{
    // "ação" held in CP1252 is 61 E7 E3 6F (md5sum of those four bytes).
    EXPECT_EQ(DigestoHex(DigestoMD5("ação")), "ae4a7803202641a834921dad2d15bb2c");
    EXPECT_NE(DigestoHex(DigestoMD5("SENHA")), DigestoHex(DigestoMD5("senha")));
    // The explicit length of 3 keeps the zero byte as data. This shows the digest counts bytes,
    // not C-string length.
    const std::string comZero("a\0b", 3);
    EXPECT_NE(DigestoHex(DigestoMD5(comZero)), DigestoHex(DigestoMD5("a")));
}

TEST(DigestoHex, DoisDigitosPorByteNibbleAltoPrimeiro)
{
    TDigestoMD5 d{};
    d[0] = 0x0F;
    d[1] = 0xA0;
    d[15] = 0xFF;
    // Each of the 16 bytes becomes two lowercase digits with zero padding, so 0x0F gives "0f".
    // That makes 32 characters in all.
    EXPECT_EQ(DigestoHex(d), "0fa0000000000000000000000000"
                             "00ff");
}

TEST(Decifrar3DES, ValoresProduzidosPorOutraImplementacao)
{
    const std::vector<CasoCifra> casos = CasosCifra();
    ASSERT_FALSE(casos.empty()) << "data/cifras.txt not found";
    for (const CasoCifra& c : casos)
        EXPECT_EQ(Decifrar3DES(c.cifrado, c.frase), c.plano) << c.cifrado;
}

TEST(Decifrar3DES, SoGruposCompletosDeQuatroSaoDecifrados)
{
    for (const CasoCifra& c : CasosCifra()) {
        // Characters after the last complete group are ignored.
        EXPECT_EQ(Decifrar3DES(c.cifrado + "QU", c.frase), c.plano) << c.cifrado;
        EXPECT_EQ(Decifrar3DES(c.cifrado + "Q", c.frase), c.plano) << c.cifrado;
    }
    // 'WDwGDLPV0Ss7' ("masterkey") cut to ten characters: the first two groups, six bytes, a prefix of the plain text.
    EXPECT_EQ(Decifrar3DES("WDwGDLPV0S", "0123456789abcdef0123456789abcdef"), "master");
}

TEST(Decifrar3DES, FraseErradaDaOutroTextoDoMesmoTamanho)
{
    for (const CasoCifra& c : CasosCifra()) {
        // No error or padding check catches a wrong passphrase. The output keeps the length that
        // the groups fix, but its bytes differ.
        const std::string errado = Decifrar3DES(c.cifrado, c.frase + "x");
        EXPECT_EQ(errado.size(), c.plano.size()) << c.cifrado;
        EXPECT_NE(errado, c.plano) << c.cifrado;
    }
}

TEST(Decifrar3DES, TextoVazioOuMenorQueUmGrupoDaVazio)
{
    EXPECT_EQ(Decifrar3DES("", "frase"), "");
    // Three characters make no full group, so the result is empty. With a space inside, the four
    // characters are not Base64, and the result is also empty.
    EXPECT_EQ(Decifrar3DES("Zle", "frase"), "");
    EXPECT_EQ(Decifrar3DES("Zl e", "frase"), ""); // not Base64
}
