#include <gtest/gtest.h>

#include "comum/PastaTemporaria.h"
#include "platform/PerfilIni.h"

namespace {

struct CasoPerfil {
    const char* descricao;
    std::string conteudo;
    const char* secao;
    const char* chave;
    std::string esperado;
};

class PerfilIni : public ::testing::TestWithParam<CasoPerfil> {};

TEST_P(PerfilIni, LeComoAsFuncoesDePerfil)
{
    const CasoPerfil& c = GetParam();
    EXPECT_EQ(LerPerfilTexto(c.conteudo, c.secao, c.chave, "<PADRAO>"), c.esperado) << c.descricao;
}

const std::string longo(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Casos, PerfilIni,
    ::testing::Values(
        CasoPerfil{"simples", "[S]\nK=v\n", "S", "K", "v"},
        CasoPerfil{"nomes sem caixa", "[conexao]\ndatabase=x\n", "CONEXAO", "DATABASE", "x"},
        CasoPerfil{"brancos em volta", "[ S ]\n  K  =   v a  \t\n", "S", "K", "v a"},
        CasoPerfil{"aspas duplas", "[S]\nK=  \" C:\\a b.ini \"  \n", "S", "K", " C:\\a b.ini "},
        CasoPerfil{"aspas simples", "[S]\nK='x'\n", "S", "K", "x"},
        CasoPerfil{"so um par de aspas", "[S]\nK=\"\"x\"\"\n", "S", "K", "\"x\""},
        CasoPerfil{"aspas desiguais ficam", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
        CasoPerfil{"valor vazio nao e o padrao", "[S]\nK=\n", "S", "K", ""},
        CasoPerfil{"chave ausente", "[S]\nOutra=1\n", "S", "K", "<PADRAO>"},
        CasoPerfil{"secao ausente", "[T]\nK=1\n", "S", "K", "<PADRAO>"},
        CasoPerfil{"chave de outra secao", "[T]\nK=1\n[S]\nJ=2\n", "S", "K", "<PADRAO>"},
        CasoPerfil{"primeira secao duplicada vence", "[S]\nA=1\n[S]\nK=2\n", "S", "K", "<PADRAO>"},
        CasoPerfil{"primeira chave duplicada vence", "[S]\nK=1\nk=2\n", "S", "K", "1"},
        CasoPerfil{"linha de comentario", "[S]\n;K=1\nK=2\n", "S", "K", "2"},
        CasoPerfil{"sem comentario no meio", "[S]\nK=a ; b\n", "S", "K", "a ; b"},
        CasoPerfil{"CRLF", "[S]\r\nK=v\r\n", "S", "K", "v"},
        CasoPerfil{"ultima linha sem quebra", "[S]\nK=v", "S", "K", "v"},
        CasoPerfil{"bytes acima de 127", "[S]\nK=N\xC3\xCDVEL \x80\n", "S", "K", "N\xC3\xCDVEL \x80"},
        CasoPerfil{"corte em 2047", "[S]\nK=" + longo + "\n", "S", "K", std::string(2047, 'x')},
        CasoPerfil{"igual no valor", "[S]\nK=a=b\n", "S", "K", "a=b"},
        CasoPerfil{"linha sem igual ignorada", "[S]\nlixo\nK=1\n", "S", "K", "1"},
        CasoPerfil{"chave antes de qualquer secao", "K=1\n[S]\n", "S", "K", "<PADRAO>"}));

TEST(PerfilIniArquivo, ArquivoAusenteDaOPadrao)
{
    PastaTemporaria pasta;
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "nao-existe.ini"), "<P>");
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta.Caminho()), "<P>");  // a folder reads as nothing
}

TEST(PerfilIniArquivo, LixoELinhaEnormeNaoDerrubam)
{
    PastaTemporaria pasta;
    std::string lixo;
    unsigned semente = 12345;
    for (int i = 0; i < 200000; ++i) {
        semente = semente * 1103515245u + 12345u;
        lixo += static_cast<char>(semente >> 16);
    }
    pasta.Escrever("lixo.ini", lixo);
    EXPECT_EQ(LerPerfilPrivado("CONEXAO", "DATABASE", "<P>", pasta / "lixo.ini"), "<P>");

    pasta.Escrever("enorme.ini", "[S]\nK=" + std::string(1 << 20, 'y') + "\n");
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "enorme.ini"), std::string(2047, 'y'));
}

}  // namespace
