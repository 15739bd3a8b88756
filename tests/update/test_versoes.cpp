// Version texts: splitting, comparing, the database numbers as texts, the client library's own version text,
// and the registered names that must stay inside the program folder.
#include <gtest/gtest.h>

#include "ApoioAtualizacao.h"
#include "database/VersaoCliente.h"
#include "platform/Excecoes.h"
#include "update/BuscaArquivo.h"

namespace {

// The cases show how ExplodirVersao splits on dots. Only the first four parts are read, so a fifth
// part such as "x y" is never converted. A missing or empty part counts as 0. Leading zeros are
// read as decimal, so "00005" gives 5.
TEST(ExplodirVersao, PartesComoNumeros)
{
    struct Caso {
        const char* texto;
        TPartesVersao partes;
    };
    const Caso casos[] = {
        {"1.2.3.4", {1, 2, 3, 4}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
        {"7", {7, 0, 0, 0}},
        {"1..3", {1, 0, 3, 0}},
        {"1.00005.00002.04731", {1, 5, 2, 4731}},
        {"1.50000.2.04731", {1, 50000, 2, 4731}},
        {"1.2.3.4.x y", {1, 2, 3, 4}},
    };
    // The environment object is built before any call. In the log test, its Log() holds the lines
    // written during the calls.
    AmbienteAtualizacao ambiente;
    for (const Caso& c : casos)
        EXPECT_EQ(ExplodirVersao(c.texto), c.partes) << c.texto;
}

// Within the first four parts, a part that is not plain decimal digits throws EConvertError. This
// covers a letter, a space, a comma, a minus sign, or digits followed by a letter.
TEST(ExplodirVersao, ParteQueNaoEhNumeroLevantaErro)
{
    AmbienteAtualizacao ambiente;
    for (const char* texto : {"1.a", "1. 2", "1,5.0", "-1", "1.2.3.4a"})
        EXPECT_THROW(ExplodirVersao(texto), EConvertError) << texto;
}

TEST(CompararVersoes, ParteAPartePorNumero)
{
    struct Caso {
        const char* a;
        const char* b;
        int resultado;
    };
    const Caso casos[] = {
        {"1.5.2.4731", "1.00005.00002.04731", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2", "1.99.99.99", 1},
        {"1.5.2.4730", "1.5.2.4731", -1},
        {"0.0.0.0", "", 0},
        {"1.50000.2.04731", "1.5.2.4731", 1},
    };
    AmbienteAtualizacao ambiente;
    for (const Caso& c : casos)
        EXPECT_EQ(CompararVersoes(c.a, c.b), c.resultado) << c.a << " x " << c.b;
}

TEST(CompararVersoes, LinhasDoNivel2NoLog)
{
    AmbienteAtualizacao ambiente;
    // At level "1" the comparison writes nothing. At "2" it writes one line for itself and one for
    // each of the two versions it explodes.
    NivelDepuracaoAtivo = "1";
    CompararVersoes("1", "2");
    EXPECT_EQ(ambiente.Log(), "");

    NivelDepuracaoAtivo = "2";
    EXPECT_EQ(CompararVersoes("1", "2"), -1);
    EXPECT_EQ(ambiente.Log(),
              Linhas({"- Manda explodir as \"Versões\" e faz as comparações.",
                      "- Explodindo a \"Versão\" e o \"Build\" ...", "- Explodindo a \"Versão\" e o \"Build\" ..."}));
}

// FormatarVersaoBanco always gives five decimals, so 123.000004 becomes "123.00000".
// FormatarNumeroGeral drops trailing zeros, so 1.5 stays "1.5". In both, the second argument is
// the decimal separator.
TEST(NumerosDoBanco, FormatoDeVersaoEGeral)
{
    EXPECT_EQ(FormatarVersaoBanco(1.5, '.'), "1.50000");
    EXPECT_EQ(FormatarVersaoBanco(1.00005, '.'), "1.00005");
    EXPECT_EQ(FormatarVersaoBanco(2.04731, '.'), "2.04731");
    EXPECT_EQ(FormatarVersaoBanco(0, '.'), "0.00000");
    EXPECT_EQ(FormatarVersaoBanco(123.000004, '.'), "123.00000");
    EXPECT_EQ(FormatarVersaoBanco(1.5, ','), "1,50000");
    EXPECT_EQ(FormatarNumeroGeral(9999.99999, '.'), "9999.99999");
    EXPECT_EQ(FormatarNumeroGeral(9999.9999, '.'), "9999.9999");
    EXPECT_EQ(FormatarNumeroGeral(1.5, '.'), "1.5");
    EXPECT_EQ(FormatarNumeroGeral(9999.99999, ','), "9999,99999");
}

TEST(VersaoCliente, TextoDaBibliotecaEmQuatroPartes)
{
    struct Caso {
        const char* texto;
        const char* versao;
    };
    const Caso casos[] = {
        {"LI-V6.3.11.33637 Firebird 3.0", "3.0.11.33637"},
        {"WI-V1.5.2.4731 Firebird 1.5", "1.5.2.4731"},
        {"LI-V2.5.9.27139 Firebird 2.5", "2.5.9.27139"},
        {"WI-V1.5.2.4731", "1.5.2.4731"},
        {"", "0.0.0.0"},
        {"sem versao", "0.0.0.0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(VersaoDoTextoCliente(c.texto), c.versao) << c.texto;
}

TEST(VersaoCliente, BibliotecaCarregadaDizSuaVersao)
{
    // This needs libfbclient.so.2 and libz.so.1 to be loadable on the machine that runs the test.
    const std::optional<std::string> texto = VersaoBibliotecaCliente("libfbclient.so.2");
    ASSERT_TRUE(texto.has_value());
    EXPECT_NE(VersaoDoTextoCliente(*texto), "0.0.0.0") << *texto;
    // A library that cannot be loaded gives no value at all, which is different from an empty
    // text.
    EXPECT_FALSE(VersaoBibliotecaCliente("libcliente-inexistente.so.9").has_value());
    // A library that loads but has no version function of its own: version 0.
    ASSERT_TRUE(VersaoBibliotecaCliente("libz.so.1").has_value());
    EXPECT_EQ(*VersaoBibliotecaCliente("libz.so.1"), "");
}

// Both separators are accepted. ".." fails only as a whole component that climbs out of the
// folder, so "a..b.dll" stays inside. Absolute paths, drive letters with or without a slash, the
// empty name and a line break are all rejected.
TEST(CaminhoSeguro, NomesQueFicamNaPasta)
{
    struct Caso {
        const char* nome;
        bool dentro;
    };
    const Caso casos[] = {
        {"Fbclient.dll", true},           {"Sub\\Modulo.dll", true},     {"a..b.dll", true}, {"..\\fora.dll", false},
        {"Sub\\..\\..\\fora.dll", false}, {"Sub/../../fora.dll", false}, {"..", false},      {"\\raiz.dll", false},
        {"/etc/passwd", false},           {"C:\\Windows\\x.dll", false}, {"c:x.dll", false}, {"", false},
        {"linha\nquebrada.dll", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeDentroDaPasta(c.nome), c.dentro) << c.nome;
    // Backslashes in the name become forward slashes when the name is joined to the folder.
    EXPECT_EQ(CaminhoNaPasta("/p/", "Sub\\Modulo.dll"), "/p/Sub/Modulo.dll");
}

} // namespace
