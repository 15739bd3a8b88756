// The requirements check: the Windows table against library files in the program folder, and this platform's
// table against the client library as it loads. Boxes and the log's bytes are what the user and the support
// staff see.
#include <gtest/gtest.h>

#include "ApoioAtualizacao.h"
#include "platform/Excecoes.h"

namespace {

const std::string REGUA71(71, '=');
const std::string REGUA81(81, '=');

std::string LinhasAntiga(const std::string& nome)
{
    return Linhas({REGUA71, "- " + CARIMBO_TESTE + "- \"" + nome + "\" está com versão não suportada ...", REGUA71});
}
std::string LinhasAusente(const std::string& nome)
{
    return Linhas({REGUA71, "- " + CARIMBO_TESTE + " - \"" + nome + "\" não encontrada no disco ...", REGUA71});
}
const std::string LINHAS_ABORTO = Linhas({"- Processo abortado. Condições iniciais não satisfeitas ...", REGUA81});

// Runs the Windows table on the program folder; the error's text, or empty when it passed.
std::string VerificarWindows()
{
    // VerificarRequisitos reports a failure only by throwing Exception, so catching it here turns
    // each outcome into one string to compare; an exception of any other type leaves the test.
    try {
        VerificarRequisitos(REQUISITOS_WINDOWS, VersaoArquivoNaPasta);
    }
    catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// One row of the Windows table test: the versions to plant for the three libraries, the configured
// level, and what the box and the log must show.
struct CasoRequisito {
    const char* descricao;
    const char* fbclient; // version of the file, nullptr: absent
    const char* dbexpint;
    const char* msvcp; // "lixo": a file without any version (it must not be read)
    const char* nivel; // configured level
    const char* caixa; // text of the one box, nullptr: none
    // The exact bytes expected in the log, empty when nothing is written.
    std::string log;
};

// gtest prints a failing parameter through this, so the row is named by its description instead of
// a dump of its bytes.
void PrintTo(const CasoRequisito& c, std::ostream* os)
{
    *os << c.descricao;
}

class Requisitos : public ::testing::TestWithParam<CasoRequisito> {};

TEST_P(Requisitos, TabelaWindows)
{
    const CasoRequisito& c = GetParam();
    AmbienteAtualizacao ambiente;
    // The level decides the log: in the rows only "1" writes the OK line on success, and "0"
    // writes the failing block but not LINHAS_ABORTO.
    ControleExe.NivelDepuracao = c.nivel;
    if (c.fbclient)
        ambiente.Biblioteca("Fbclient.dll", c.fbclient);
    if (c.dbexpint)
        ambiente.Biblioteca("Dbexpint.dll", c.dbexpint);
    // The unreadable file sits behind a missing Dbexpint.dll, so the row passes only if the check
    // stops at the first failure; reading it would end with the read error instead, as the next
    // test shows.
    if (c.msvcp) {
        if (std::string(c.msvcp) == "lixo")
            ambiente.pasta.Escrever("Msvcp60.dll", "não é uma biblioteca");
        else
            ambiente.Biblioteca("Msvcp60.dll", c.msvcp);
    }

    const std::string erro = VerificarWindows();

    // Every failure gives the same generic text in the exception and one error box whose text
    // names the library; some expected texts carry two blanks before "não encontrada", and those
    // bytes are compared as they are.
    if (c.caixa) {
        EXPECT_EQ(erro, "Requisitos mínimos para o funcionamento do \"Sistema\", não encontrados. Reinstale o "
                        "ambiente ...");
        ASSERT_EQ(ambiente.caixas.caixas.size(), 1u);
        EXPECT_EQ(ambiente.caixas.caixas[0].titulo, "Problema: ");
        EXPECT_EQ(ambiente.caixas.caixas[0].texto, c.caixa);
        EXPECT_EQ(ambiente.caixas.caixas[0].icone, TipoIcone::Erro);
    }
    else {
        EXPECT_EQ(erro, "");
        EXPECT_TRUE(ambiente.caixas.caixas.empty());
    }
    EXPECT_EQ(ambiente.Log(), c.log);
    // The check reads the configured level only, so the effective level must still be empty
    // afterwards.
    EXPECT_EQ(NivelDepuracaoAtivo, "") << "the check never sets the effective level";
}

// The name generator uses descricao as the test's name, so each row needs a unique name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, Requisitos,
    ::testing::Values(CasoRequisito{"todas_minimas_nivel1", "1.5.2.4731", "7.0.2.113", "6.0.8972.0", "1", nullptr,
                                    Linhas({"- Verificação das condições mínimas, \"OK\"."})},
                      CasoRequisito{"todas_passam_nivel2", "2.0.0.0", "7.0.2.113", "6.0.8972.0", "2", nullptr, ""},
                      CasoRequisito{"todas_passam_nivel0", "1.5.2.4731", "7.0.2.113", "6.0.8972.0", "0", nullptr, ""},
                      CasoRequisito{"fbclient_antiga_nivel2", "1.5.2.4730", nullptr, nullptr, "2",
                                    "Fbclient.dll com versão não suportada. ",
                                    LinhasAntiga("Fbclient.dll") + LINHAS_ABORTO},
                      CasoRequisito{"fbclient_ausente_nivel0", nullptr, "7.0.2.113", "6.0.8972.0", "0",
                                    "Fbclient.dll não encontrada. ", LinhasAusente("Fbclient.dll")},
                      CasoRequisito{"dbexpint_ausente_msvcp_nao_lida", "2.0.0.0", nullptr, "lixo", "1",
                                    "Dbexpint.dll  não encontrada. ", LinhasAusente("Dbexpint.dll") + LINHAS_ABORTO},
                      CasoRequisito{"msvcp_ausente", "1.5.2.4731", "7.0.2.113", nullptr, "<PARÂMETRO NÃO ESPECIFICADO>",
                                    "Msvcp60.dll  não encontrada. ", LinhasAusente("Msvcp60.dll") + LINHAS_ABORTO},
                      CasoRequisito{"dbexpint_antiga", "1.5.2.4731", "6.0.8972.0", nullptr, "1",
                                    "Dbexpint.dll com versão não suportada. ",
                                    LinhasAntiga("Dbexpint.dll") + LINHAS_ABORTO}),
    [](const ::testing::TestParamInfo<CasoRequisito>& caso) { return std::string(caso.param.descricao); });

TEST(RequisitosWindows, ArquivoSemVersaoSaiComOErroDaLeitura)
{
    // An existing file whose version cannot be read makes the read itself throw: no requirement
    // box, no log line, only the read error's text.
    AmbienteAtualizacao ambiente;
    ControleExe.NivelDepuracao = "1";
    ambiente.pasta.Escrever("Fbclient.dll", "não é uma biblioteca");
    const std::string erro = VerificarWindows();
    EXPECT_NE(erro.find("Erro ao Buscar a Versão do Arquivo"), std::string::npos) << erro;
    EXPECT_TRUE(ambiente.caixas.caixas.empty());
    EXPECT_EQ(ambiente.Log(), "");
}

TEST(RequisitosPlataforma, BibliotecaClienteCarregada)
{
    AmbienteAtualizacao ambiente;
    ControleExe.NivelDepuracao = "1";
    // The program's own table: the client library this process loads passes.
    EXPECT_NO_THROW(VerificarRequisitos());
    EXPECT_EQ(ambiente.Log(), Linhas({"- Verificação das condições mínimas, \"OK\"."}));
}

TEST(RequisitosPlataforma, VersaoAbaixoDaMinimaOuBibliotecaQueNaoCarrega)
{
    {
        // Each block has its own environment, so boxes and log lines of the first cannot show up
        // in the second.
        AmbienteAtualizacao ambiente;
        ControleExe.NivelDepuracao = "0";
        EXPECT_THROW(VerificarRequisitos({{"libfbclient.so.2", "99.0.0.0"}}, VersaoBibliotecaCarregada), Exception);
        ASSERT_EQ(ambiente.caixas.caixas.size(), 1u);
        EXPECT_EQ(ambiente.caixas.caixas[0].texto, "libfbclient.so.2 com versão não suportada. ");
        EXPECT_EQ(ambiente.Log(), LinhasAntiga("libfbclient.so.2"));
    }
    {
        AmbienteAtualizacao ambiente;
        ControleExe.NivelDepuracao = "2";
        // The first entry passes, and a library that cannot be loaded is reported as not found; at
        // level "2" the abort lines follow its block.
        EXPECT_THROW(VerificarRequisitos({{"libfbclient.so.2", "1.5.2.4731"}, {"libcliente-inexistente.so.9", "1"}},
                                         VersaoBibliotecaCarregada),
                     Exception);
        ASSERT_EQ(ambiente.caixas.caixas.size(), 1u);
        EXPECT_EQ(ambiente.caixas.caixas[0].texto, "libcliente-inexistente.so.9  não encontrada. ");
        EXPECT_EQ(ambiente.Log(), LinhasAusente("libcliente-inexistente.so.9") + LINHAS_ABORTO);
    }
}

} // namespace
