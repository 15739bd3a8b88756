// Text and taxpayer-number functions of Lib_Geral.
#include <gtest/gtest.h>

#include "comum/MensagemDe.h"
#include "platform/Excecoes.h"
#include "workstation/Lib_Geral.h"

namespace {

} // namespace

// Returns the first n characters, the whole text when it is shorter, and "" for zero.
TEST(Esquerda, CortaNoLimiteOuDevolveOTextoInteiro)
{
    EXPECT_EQ(Esquerda("abcdef", 3), "abc");
    EXPECT_EQ(Esquerda("abc", 10), "abc");
    EXPECT_EQ(Esquerda("abc", 0), "");
    const std::string longo = std::string(255, 'x') + std::string(45, 'y');
    EXPECT_EQ(Esquerda(longo, 255), std::string(255, 'x'));
}

// The text is trimmed first. Then one copy of the fill is prepended per missing character, so " 7
// " with "ab" at width 4 needs three copies and gives "ababab7". Text already at or over the width
// is trimmed but never cut.
TEST(PreencherEsquerda, AparaEPreencheContandoOPreenchimentoComoUm)
{
    struct Caso {
        std::string texto, preenchimento;
        int largura;
        std::string esperado;
    } casos[] = {
        {" 7 ", "0", 4, "0007"},       {" 7 ", "ab", 4, "ababab7"},  // three times, whatever the fill's length
        {"\t12\r\n", "0", 5, "00012"}, {" 12345 ", "0", 4, "12345"}, // longer than the width: trimmed, not cut
        {"4731", "0", 5, "04731"},     {"", "0", 3, "000"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PreencherEsquerda(c.texto, c.preenchimento, c.largura), c.esperado) << "[" << c.texto << "]";
}

// Only a one-character search text is replaced, and each occurrence takes the whole substitute,
// which may be empty or longer. A longer or empty search text leaves the input unchanged.
TEST(SubstituirCaractere, TrocaCadaOcorrenciaPeloTextoInteiro)
{
    struct Caso {
        std::string texto, procurado, substituto, esperado;
    } casos[] = {
        {"Executaveis\\Modulo.exe", "\\", "/", "Executaveis/Modulo.exe"},
        {"1,00006", ",", ".", "1.00006"},
        {"a-b--c", "-", "", "abc"},
        {"a.b", ".", "::", "a::b"},
        {"aab", "aa", "x", "aab"}, // more than one character matches nothing
        {"abc", "", "x", "abc"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SubstituirCaractere(c.texto, c.procurado, c.substituto), c.esperado) << c.texto;
}

// Each dot-separated group is read as an integer and written back without leading zeros. Groups
// longer than three digits are kept, so "04731" becomes "4731".
TEST(NormalizarIP, TiraOsZerosDaEsquerdaDeCadaGrupo)
{
    EXPECT_EQ(NormalizarIP("010.001.002.003"), "10.1.2.3");
    EXPECT_EQ(NormalizarIP("1.00005.00002.04731"), "1.5.2.4731");
    EXPECT_EQ(NormalizarIP("00000"), "0");
}

// An empty group, from a double dot, a trailing dot or empty text, fails like a non-numeric one.
// The message quotes the offending group.
TEST(NormalizarIP, GrupoQueNaoENumeroLevantaErroDeConversao)
{
    struct Caso {
        std::string texto, mensagem;
    } casos[] = {
        {"1.a.3", "'a' não é um valor inteiro válido"},
        {"1..3", "'' não é um valor inteiro válido"},
        {"1.2.", "'' não é um valor inteiro válido"},
        {"", "'' não é um valor inteiro válido"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MensagemDe([&] { NormalizarIP(c.texto); }), c.mensagem) << c.texto;
}

// True only when at least two different characters appear, so empty text and a single character
// are false.
TEST(DigitosDiferentes, VerdadeiroSoComDoisCaracteresDistintos)
{
    EXPECT_FALSE(DigitosDiferentes(""));
    EXPECT_FALSE(DigitosDiferentes("7"));
    EXPECT_FALSE(DigitosDiferentes("00000000000"));
    EXPECT_TRUE(DigitosDiferentes("00000000001"));
    EXPECT_TRUE(DigitosDiferentes("10000000000"));
}

// Shorter inputs count as left-padded with zeros to eleven digits, so "191" is checked as
// 00000000191. Characters after the eleventh are ignored. Eleven equal digits are refused even
// though their check digits match.
TEST(ValidarCPF, DigitosVerificadores)
{
    struct Caso {
        std::string cpf;
        bool valido;
    } casos[] = {
        {"11144477735", true},
        {"52998224725", true},
        {"01234567890", true},
        {"1234567890", true},     // ten digits: the leading zero left out
        {"123456797", true},      // nine digits: 00123456797
        {"191", true},            // 00000000191
        {"11144477735999", true}, // characters after the eleventh are not read
        {"11144477736", false},   // second check digit wrong
        {"11144477725", false},   // first check digit wrong
        {"11111111111", false},   // eleven equal digits pass the arithmetic but are refused
        {"00000000000", false},
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarCPF(c.cpf), c.valido) << c.cpf;
}

// A non-digit among the characters read throws a conversion error quoting it, instead of returning
// false.
TEST(ValidarCPF, CaractereQueNaoEDigitoLevantaErro)
{
    EXPECT_EQ(MensagemDe([] { ValidarCPF("111.444.777-35"); }), "'.' não é um valor inteiro válido");
    EXPECT_EQ(MensagemDe([] { ValidarCPF("1114447773X"); }), "'X' não é um valor inteiro válido");
    EXPECT_EQ(MensagemDe([] { ValidarCPF(" 1114447773"); }), "' ' não é um valor inteiro válido");
}

// Anything other than exactly 14 characters is false without an error. All zeros pass, and the
// first wrong check digit returns false before the last character is read.
TEST(ValidarCNPJ, DigitosVerificadores)
{
    struct Caso {
        std::string cnpj;
        bool valido;
    } casos[] = {
        {"11222333000181", true},      {"11111111111180", true},
        {"00000000000000", true},      // no rule against equal digits
        {"11.222.333/0001-81", false}, // punctuation: not 14 characters
        {"1122233300018", false},      {"112223330001811", false},
        {"11222333000182", false}, // second check digit wrong
        {"11222333000191", false}, // first check digit wrong
        {"1122233300019X", false}, // the first mismatch ends the check before the last character is read
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarCNPJ(c.cnpj), c.valido) << c.cnpj;
}

// Both texts are 14 characters long, so they pass the length test and reach the digit reading,
// which throws.
TEST(ValidarCNPJ, CaractereQueNaoEDigitoLevantaErro)
{
    EXPECT_EQ(MensagemDe([] { ValidarCNPJ("1122233300018X"); }), "'X' não é um valor inteiro válido");
    EXPECT_EQ(MensagemDe([] { ValidarCNPJ("11.222.333/000"); }), "'/' não é um valor inteiro válido");
}
