/*
 * Checks the dataset layer's value conversions, exact decimals, SQL parameter markers and
 * parameter lookup, each test running a table of cases or a row of expectations. TValor is read
 * back as integer, float, string and date-time, including the null value and the texts it refuses
 * with EConvertError and an exact message. The TDecimal cases show which texts it reads, how Texto
 * rounds and where it overflows. TraduzirParametros and NomesParametros turn :name markers into ?
 * markers, and TParams finds parameters by name whatever their case.
 */
#include <gtest/gtest.h>

#include "dataset/ConexaoSQL.h"
#include "dataset/Valor.h"
#include "platform/Excecoes.h"

namespace {

TEST(Valor, ConversoesComoOsCamposFazem)
{
    // Blanks around the digits are ignored when an integer is read from text.
    EXPECT_EQ(TValor(" 42 ").AsInteger(), 42);
    EXPECT_EQ(TValor(2.5).AsInteger(), 2); // half goes to the even neighbour
    EXPECT_EQ(TValor(3.5).AsInteger(), 4);
    // Both a comma and a point are accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(TValor("1,5").AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(TValor("1.5").AsFloat(), 1.5);
    // The double 0.1 prints as "0.1", not with the extra digits of its binary value.
    EXPECT_EQ(TValor(0.1).AsString(), "0.1");
    EXPECT_EQ(TValor(std::int64_t{-7}).AsString(), "-7");
    // Dates print day first as dd/mm/yyyy, and a value with no time part prints without one.
    EXPECT_EQ(TValor(EncodeDate(2009, 3, 7)).AsString(), "07/03/2009");
    EXPECT_EQ(TValor(EncodeDateTime({2009, 3, 7, 13, 5, 9, 0})).AsString(), "07/03/2009 13:05:09");
    // Missing seconds read as zero; the ISO form below is also accepted, with extra blanks between
    // date and time and a fraction of a second, .25 becoming 250 milliseconds.
    EXPECT_EQ(TValor("07/03/2009 13:05").AsDateTime(), EncodeDateTime({2009, 3, 7, 13, 5, 0, 0}));
    EXPECT_EQ(TValor("2026-12-16  07:05:09").AsDateTime(), EncodeDateTime({2026, 12, 16, 7, 5, 9, 0}));
    EXPECT_EQ(TValor("2026-12-16 07:05:09.25").AsDateTime(), EncodeDateTime({2026, 12, 16, 7, 5, 9, 250}));
    // A default-built TValor is null: it reads as zero, an empty string and a default TDateTime
    // instead of throwing.
    const TValor nulo;
    EXPECT_EQ(nulo.AsInteger(), 0);
    EXPECT_EQ(nulo.AsString(), "");
    EXPECT_EQ(nulo.AsDateTime(), TDateTime{});
}

TEST(Valor, TextoQueNaoENumeroRecusadoComMensagem)
{
    // Each case pairs a conversion with the exact message its EConvertError must carry.
    struct Caso {
        std::function<void()> acao;
        std::string mensagem;
    };
    // 3000000000 is refused because it is above the largest 32-bit int, 2147483647; 31/02 and hour
    // 25 are refused as dates that do not exist, and text trailing a date also fails.
    const std::vector<Caso> casos = {
        {[] { TValor("12a").AsInteger(); }, "'12a' não é um valor inteiro válido"},
        {[] { TValor("").AsInteger(); }, "'' não é um valor inteiro válido"},
        {[] { TValor("3000000000").AsInteger(); }, "'3000000000' não é um valor inteiro válido"},
        {[] { TValor("1,2,3").AsFloat(); }, "'1,2,3' não é um valor numérico válido"},
        {[] { TValor("31/02/2020").AsDateTime(); }, "'31/02/2020' não é uma data e hora válida"},
        {[] { TValor("2020-01-01x").AsDateTime(); }, "'2020-01-01x' não é uma data e hora válida"},
        {[] { TValor("01/01/2020 25:00").AsDateTime(); }, "'01/01/2020 25:00' não é uma data e hora válida"},
    };
    for (const auto& caso : casos) {
        try {
            caso.acao();
            // Reached only when the conversion did not throw; an exception of any other type
            // leaves the loop and fails the whole test.
            ADD_FAILURE() << "sem erro: " << caso.mensagem;
        }
        catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
        }
    }
}

// Decimal texts read exactly; rounding to fewer decimals goes half away from zero; what does not fit is refused.
TEST(Decimal, LeituraArredondamentoELimites)
{
    struct Caso {
        std::string texto;
        std::string lido;    // Texto(), or "-" when refused
        std::string comDuas; // Texto(2)
    };
    // Two-decimal rounding goes away from zero at the half: -12.345 becomes -12.35 and 0.005
    // becomes 0.01, while -0.004 becomes 0.00 with no minus sign. 92233720368547758.07 is the
    // largest int64, 9223372036854775807, read with two decimals; one cent more is refused, as are
    // exponents, repeated points, a lone point and empty text.
    const std::vector<Caso> casos = {
        {"0.1", "0.1", "0.10"},
        {" -12,345 ", "-12.345", "-12.35"},
        {"0.005", "0.005", "0.01"},
        {"-0.004", "-0.004", "0.00"},
        {"9999999999999.99", "9999999999999.99", "9999999999999.99"},
        {"92233720368547758.07", "92233720368547758.07", "92233720368547758.07"},
        {"92233720368547758.08", "-", ""},
        {"1.5e3", "-", ""},
        {"1..2", "-", ""},
        {".", "-", ""},
        {"", "-", ""},
    };
    for (const auto& caso : casos) {
        const auto d = TDecimal::LerTexto(caso.texto);
        EXPECT_EQ(d ? d->Texto() : "-", caso.lido) << caso.texto;
        if (d) {
            EXPECT_EQ(d->Texto(2), caso.comDuas) << caso.texto;
        }
    }
    // DeDouble keeps the shortest decimal that names the double: 0.1 becomes 1 at one decimal
    // place, and 0.1 + 0.2 keeps every digit that sets it apart from 0.3.
    EXPECT_EQ(TDecimal::DeDouble(0.1), TDecimal(1, 1));
    EXPECT_EQ(TDecimal::DeDouble(0.1 + 0.2).Texto(), "0.30000000000000004");
    EXPECT_EQ(TValor(TDecimal(25, 1)).AsInteger(), 2); // as the doubles: half to the even neighbour
    EXPECT_EQ(TValor(TDecimal(-35, 1)).AsInteger(), -4);
    // Values compare by amount, not by scale: 1.50 equals 1.5.
    EXPECT_EQ(TValor(TDecimal(150, 2)), TValor(TDecimal(15, 1)));
    // Raising the scale from 2 to 4 multiplies 999999999999999999 by 100, about 1e20, which no
    // longer fits in 64 bits, so it throws.
    EXPECT_THROW(TDecimal(999999999999999999, 2).ComEscala(4), EConvertError);
    EXPECT_THROW(TValor("12a").AsDecimal(), EConvertError);
}

TEST(Parametros, MarcadoresForaDeLiteraisNomesECommentarios)
{
    struct Caso {
        std::string sql, traduzido;
        std::vector<std::string> nomes;
    };
    const std::vector<Caso> casos = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b_2"}},
        {"SELECT ':X', 'it''s :Y' FROM T WHERE C = :C", "SELECT ':X', 'it''s :Y' FROM T WHERE C = ?", {"C"}},
        {"SELECT \"A:B\" FROM T -- :Z\nWHERE D = :D", "SELECT \"A:B\" FROM T -- :Z\nWHERE D = ?", {"D"}},
        {"SELECT /* :W */ 1 FROM T WHERE E = :E OR F = :E",
         "SELECT /* :W */ 1 FROM T WHERE E = ? OR F = ?",
         {"E", "E"}},
        {"SELECT CAST('10:30' AS TIME) FROM RDB$DATABASE", "SELECT CAST('10:30' AS TIME) FROM RDB$DATABASE", {}},
    };
    for (const auto& caso : casos) {
        const auto r = TraduzirParametros(caso.sql);
        EXPECT_EQ(r.sql, caso.traduzido);
        EXPECT_EQ(r.nomes, caso.nomes) << caso.sql;
    }
    // NomesParametros lists each name once, ignoring case and keeping the first spelling: :E and
    // :e give a single "E".
    EXPECT_EQ(NomesParametros("SELECT 1 FROM T WHERE E = :E OR F = :e OR G = :G"),
              (std::vector<std::string>{"E", "G"}));
}

TEST(Parametros, PorNomeSemDiferencaDeCaixa)
{
    // CreateParam returns the new parameter so its value is set in place; lookup ignores case,
    // FindParam gives null for an unknown name and ParamByName throws with the name in the
    // message.
    TParams params;
    params.CreateParam("ID_COD_STATUS", TipoCampo::Inteiro).valor = 5;
    EXPECT_EQ(params.ParamByName("id_cod_status").valor, TValor(5));
    EXPECT_EQ(params.FindParam("OUTRO"), nullptr);
    try {
        params.ParamByName("OUTRO");
        ADD_FAILURE();
    }
    catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Parâmetro 'OUTRO' não encontrado");
    }
}

} // namespace
