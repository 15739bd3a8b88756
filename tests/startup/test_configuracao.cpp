/*
 * Checks how LerConfiguracaoLocal reads the local ini file in the program folder, then the
 * connection file that file points to, and fills the global ControleExe and DadosConexao. Before
 * each test the fixture clears those globals and points the program folder at a fresh temporary
 * folder. It undoes both afterwards. MensagensGravadas records message boxes instead of showing
 * them. With false, the first problem comes back as text and reading stops there. With true,
 * problems go to boxes.
 */
#include <gtest/gtest.h>

#include "comum/PastaTemporaria.h"
#include "configuracao/ConfiguracaoLocal.h"
#include "configuracao/Lib_Variaveis.h"
#include "platform/MensagensGravadas.h"
#include "platform/PastaPrograma.h"

#include <sys/stat.h>

namespace {

class Configuracao : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Clearing first keeps values left by an earlier test from satisfying these expectations.
        LimparVariaveis();
        DefinirPastaPrograma(pasta.Caminho());
    }
    void TearDown() override
    {
        // Resetting the folder keeps later tests from resolving files in this temporary folder
        // once it is gone.
        DefinirPastaPrograma("");
        LimparVariaveis();
    }
    PastaTemporaria pasta;
    MensagensGravadas caixas;
};

TEST_F(Configuracao, NaoInterativoDevolveOPrimeiroProblemaEPara)
{
    std::string mensagem = "antiga";
    ControleExe.NivelDepuracao = "intocado";
    LerConfiguracaoLocal(false, mensagem);
    // The expected path is the folder followed directly by the file name, so Caminho() ends with a
    // separator.
    EXPECT_EQ(mensagem, "O arquivo \".ini\" local, citado a seguir, não existe : \n\r" + std::string(39, ' ') +
                            "\n\r\"" + pasta.Caminho() + "Arquivo_Local.ini\"\n\r" + std::string(39, ' ') +
                            "\n\rNão é possível executar o \"Módulo\" !!! ");
    // The level stays untouched because reading stopped at the missing local file, before any
    // section was read.
    EXPECT_EQ(ControleExe.NivelDepuracao, "intocado");
    EXPECT_TRUE(caixas.caixas.empty());

    pasta.Escrever("Arquivo_Local.ini",
                   "[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=/nao/existe.ini\n[NIVEL_DEPURACAO]\nVALOR=2\n");
    LerConfiguracaoLocal(false, mensagem);
    EXPECT_EQ(mensagem, "O arquivo \".ini\" para conexão, citado a seguir, não existe : \n\r" + std::string(39, ' ') +
                            "\n\r\"/nao/existe.ini\"\n\r" + std::string(39, ' ') +
                            "\n\rNão é possível executar o \"Módulo\" !!! ");
    // The level section of the local file is read even though the connection path is checked
    // afterwards and fails.
    EXPECT_EQ(ControleExe.NivelDepuracao, "2");
    EXPECT_EQ(DadosConexao.ArquivoConexao, "") << "fields after the problem are left as they were";
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST_F(Configuracao, CaminhoEntreAspasComBrancosEChavesAusentes)
{
    // CRLF line endings, blanks around '=' and after the value, and a space inside the file name
    // are all accepted.
    pasta.Escrever("con exao.ini",
                   "[CONEXAO]\r\nDATABASE = srv:/dados/x.fdb \r\nUSERNAME=\r\nPASSWORD_CRYPTO=QUJD\r\n");
    pasta.Escrever("Arquivo_Local.ini",
                   "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO =   \"" + pasta / "con exao.ini" + "\"  \r\n");
    std::string mensagem = "antiga";
    LerConfiguracaoLocal(true, mensagem);
    EXPECT_EQ(mensagem, "");
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(DadosConexao.ArquivoConexao, pasta / "con exao.ini");
    EXPECT_EQ(DadosConexao.BancoDados, "srv:/dados/x.fdb");
    EXPECT_EQ(DadosConexao.Usuario, "") << "present and empty is not the default";
    // Keys that are missing from the file get their placeholder text.
    EXPECT_EQ(DadosConexao.Senha, "<SENHA NAO ESPECIFICADA>");
    EXPECT_EQ(DadosConexao.UsuarioCripto, "<USUARIO CRYPTO NAO ESPECIFICADO>");
    EXPECT_EQ(DadosConexao.SenhaCripto, "QUJD");
    EXPECT_EQ(ControleExe.NivelDepuracao, "<PARÂMETRO NÃO ESPECIFICADO>");
    EXPECT_EQ(ControleExe.Atualizando, "<PARÂMETRO NÃO ESPECIFICADO>");
    EXPECT_EQ(ControleExe.AtivadorTrivonex, "<PARÂMETRO NÃO ESPECIFICADO>");
}

TEST_F(Configuracao, SoArquivoRegularContaComoArquivoDeConexao)
{
    // A folder, a FIFO nobody writes to (the open used to wait for ever) and a device without end.
    ASSERT_EQ(mkfifo((pasta / "fifo.ini").c_str(), 0600), 0);
    // Each path names something that is not a regular file. Each must give exactly one box and
    // leave BancoDados at its default.
    for (const std::string& caminho : {pasta.Caminho(), pasta / "fifo.ini", std::string("/dev/zero")}) {
        LimparVariaveis();
        caixas.caixas.clear();
        pasta.Escrever("Arquivo_Local.ini", "[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=" + caminho + "\n");
        std::string mensagem;
        LerConfiguracaoLocal(true, mensagem);
        ASSERT_EQ(caixas.caixas.size(), 1u) << caminho;
        EXPECT_EQ(caixas.caixas[0].texto, MensagemArquivoConexaoAusente(caminho, true));
        EXPECT_EQ(DadosConexao.BancoDados, "<CAMINHO NAO ESPECIFICADO>");
    }
}

} // namespace
