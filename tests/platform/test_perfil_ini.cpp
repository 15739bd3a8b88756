/*
 * Checks the profile reader in two ways. The first is LerPerfilTexto against a table of INI texts,
 * each giving a section, a key and the answer expected, with "<PADRAO>" as the default. The second
 * is LerPerfilPrivado and EhArquivoRegular against real files in a temporary folder. The
 * parameterized suite runs one test per CasoPerfil, names it with NomeCaso and prints it with
 * PrintTo when it fails. The file tests cover missing paths, folders, random bytes, a huge line, a
 * FIFO, an endless device and the TAMANHO_MAXIMO_ARQUIVO_PERFIL read limit.
 */
#include <gtest/gtest.h>

#include "comum/PastaTemporaria.h"
#include "platform/PerfilIni.h"

#include <cctype>
#include <ostream>
#include <sys/stat.h>

namespace {

// conteudo and esperado are std::string rather than const char*, so cases can be built by
// concatenation, as the 2047 cut case is from longo.
struct CasoPerfil {
    const char* descricao;
    std::string conteudo;
    const char* secao;
    const char* chave;
    std::string esperado;
};

// A failed case says which it is and shows its file, the control characters escaped.
void PrintTo(const CasoPerfil& c, std::ostream* saida)
{
    *saida << c.descricao << ": [" << c.secao << "] " << c.chave << " em " << ::testing::PrintToString(c.conteudo);
}

// The case's description as its test name: letters and digits, the rest "_".
std::string NomeCaso(const ::testing::TestParamInfo<CasoPerfil>& info)
{
    std::string nome = info.param.descricao;
    // The cast to unsigned char keeps bytes above 127 in the range isalnum accepts. Two
    // descriptions that map to the same name would make the suite fail to instantiate, because
    // test names must be unique.
    for (char& c : nome)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return nome;
}

class PerfilIni : public ::testing::TestWithParam<CasoPerfil> {};

TEST_P(PerfilIni, LeComoAsFuncoesDePerfil)
{
    const CasoPerfil& c = GetParam();
    // No case stores "<PADRAO>" as a value, so an expected "<PADRAO>" can only mean the section or
    // key was not found.
    EXPECT_EQ(LerPerfilTexto(c.conteudo, c.secao, c.chave, "<PADRAO>"), c.esperado) << c.descricao;
}

// At 5000 characters it is longer than the 2047 characters the reader keeps, so the "corte em
// 2047" case must trim it.
const std::string longo(5000, 'x');

// In the duplicate section case K exists only under the second [S], yet the default comes back, so
// the lookup stays in the first section with the name.
INSTANTIATE_TEST_SUITE_P(
    Casos, PerfilIni,
    ::testing::Values(CasoPerfil{"simples", "[S]\nK=v\n", "S", "K", "v"},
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
                      CasoPerfil{"chave antes de qualquer secao", "K=1\n[S]\n", "S", "K", "<PADRAO>"},
                      // Malformed files, answered as the system's profile functions answer them.
                      CasoPerfil{"so CR", "[T]\rK=1\r[S]\rJ=2\rK=3\r", "S", "K", "3"},
                      CasoPerfil{"so CR sem CR final", "[S]\rK=v", "S", "K", "v"},
                      CasoPerfil{"CR no meio de CRLF", "[S]\r\nA=1\rK=2\r\n", "S", "K", "2"},
                      CasoPerfil{"LF CR", "[S]\n\rK=v\n\r", "S", "K", "v"},
                      CasoPerfil{"secao sem fechar nao abre", "[S\nK=1\n", "S", "K", "<PADRAO>"},
                      CasoPerfil{"secao sem fechar fica na anterior", "[T]\n[S\nK=1\n", "T", "K", "1"},
                      CasoPerfil{"secao sem fechar nao encerra a atual", "[S]\n[T\nK=1\n", "S", "K", "1"},
                      CasoPerfil{"nome ate o ultimo colchete", "[S]x]\nK=1\n", "S]x", "K", "1"},
                      CasoPerfil{"texto depois do colchete", "[S] ; nota\nK=1\n", "S", "K", "1"}),
    NomeCaso);

TEST(PerfilIniArquivo, ArquivoAusenteDaOPadrao)
{
    PastaTemporaria pasta;
    // The path is built inside the temporary folder but the file is never written.
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "nao-existe.ini"), "<P>");
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta.Caminho()), "<P>"); // a folder reads as nothing
}

TEST(PerfilIniArquivo, LixoELinhaEnormeNaoDerrubam)
{
    PastaTemporaria pasta;
    std::string lixo;
    // Each step is a linear congruential step from a fixed seed, so the 200000 bytes are the same
    // on every run; each byte is bits 16 to 23 of the state.
    unsigned semente = 12345;
    for (int i = 0; i < 200000; ++i) {
        semente = semente * 1103515245u + 12345u;
        lixo += static_cast<char>(semente >> 16);
    }
    pasta.Escrever("lixo.ini", lixo);
    // Bytes with no readable section header give the default rather than an error.
    EXPECT_EQ(LerPerfilPrivado("CONEXAO", "DATABASE", "<P>", pasta / "lixo.ini"), "<P>");

    pasta.Escrever("enorme.ini", "[S]\nK=" + std::string(1 << 20, 'y') + "\n");
    // The key is near the start of the file, so the value is still cut to 2047 although the line
    // is 1048576 characters long.
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "enorme.ini"), std::string(2047, 'y'));
}

TEST(PerfilIniArquivo, SoArquivoRegularESoOPrimeiroMegabyte)
{
    PastaTemporaria pasta;
    // A FIFO nobody writes to: opened without waiting and refused. Before, the open blocked for ever.
    ASSERT_EQ(mkfifo((pasta / "fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "fifo.ini"), "<P>");
    EXPECT_FALSE(EhArquivoRegular(pasta / "fifo.ini"));
    // A device that never ends.
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", "/dev/zero"), "<P>");
    EXPECT_FALSE(EhArquivoRegular("/dev/zero"));
    // The temporary folder itself is refused too, matching the folder case of the previous test.
    EXPECT_FALSE(EhArquivoRegular(pasta.Caminho()));

    // A key within the first megabyte is found; one after it is not.
    const std::string enchimento = "[S]\n;" + std::string(TAMANHO_MAXIMO_ARQUIVO_PERFIL - 12, '.') + "\n";
    pasta.Escrever("grande.ini", enchimento + "A=1\n;.........\nK=2\n");
    ASSERT_EQ(enchimento.size() + 4, TAMANHO_MAXIMO_ARQUIVO_PERFIL - 2);
    EXPECT_EQ(LerPerfilPrivado("S", "A", "<P>", pasta / "grande.ini"), "1");
    // K is well formed but sits past the limit, so the default shows that bytes beyond the limit
    // are not read.
    EXPECT_EQ(LerPerfilPrivado("S", "K", "<P>", pasta / "grande.ini"), "<P>");
    EXPECT_TRUE(EhArquivoRegular(pasta / "grande.ini"));
}

} // namespace
