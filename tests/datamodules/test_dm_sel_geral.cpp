/*
 * Exercises the selection module TDmSelGeral against a test database. SetUp points one
 * TSQLConnection at that database, and each test builds its own module over the connection. Tests
 * reach the module's datasets directly or through its Cadeias lookup, and open them through Abrir
 * with one parameter. Where a test needs data the fixture lacks, it changes the database through a
 * script before it builds the module. The latest-version query is checked against versions without
 * builds, extra files, other platforms, inactive modules and other module types.
 */
#include <gtest/gtest.h>

#include "database/SQLConnection.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/Excecoes.h"
#include "support/BancoTeste.h"

namespace {

class DmSelGeralDemo : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The connection gets its database and user before any test builds a module over it.
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
    }
    void Abrir(TClientDataSet& cds, const std::string& parametro, int valor)
    {
        cds.Close();
        cds.Params.ParamByName(parametro).valor = valor;
        cds.Open();
    }

    // Members are built in declaration order, so the database exists before the connection that
    // points at it, and the connection is destroyed first.
    BancoTeste banco{true};
    TSQLConnection con;
};

TEST_F(DmSelGeralDemo, NadaAbertoAoCriar)
{
    // Building the module opens nothing; each dataset waits for a test to set its parameter and
    // open it.
    TDmSelGeral dm(con);
    EXPECT_FALSE(dm.cdsUltVerMod.Active());
    EXPECT_FALSE(dm.cdsFTP.Active());
    EXPECT_EQ(dm.cdsUltVerMod.ProviderName(), "dspUltVerMod");
    EXPECT_EQ(dm.cdsFTP.ProviderName(), "dspFTP");
    // Each chain links a query on the shared connection to a provider and then to the client
    // dataset. A lookup is case-sensitive, so "Ftp" throws instead of returning "FTP".
    TCadeiaDataSet& ftp = dm.Cadeias["FTP"];
    EXPECT_EQ(ftp.qry.Name, "qryFTP");
    EXPECT_EQ(ftp.qry.SQLConnection, &con);
    EXPECT_EQ(ftp.dsp.DataSet, &ftp.qry);
    EXPECT_EQ(ftp.cds.Params.ParamByName("ID_COD_TIPO_FTP").tipo, TipoCampo::Inteiro);
    EXPECT_THROW(dm.Cadeias["Ftp"], Exception);
}

// The latest version is the highest one that has builds, with its highest build; an older version with a
// higher build does not count.
TEST_F(DmSelGeralDemo, UltimaVersaoEAMaiorComBuildsEComSeuMaiorBuild)
{
    // Data added before the module is built: a newer module 1 version that has no builds, and for
    // module 2 a second desktop file plus a higher version on platform 2 that has a build.
    banco.Script(
        // Module 1: version 1.00003 without builds must be ignored.
        "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
        "VALUES (50, 1, 1.00003);\n"
        // Module 2 gets a second file on the desktop and a web version that must not leak in.
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO) "
        "VALUES (51, 2, 'Tributos.dll');\n"
        "INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA) "
        "VALUES (52, 2, 2);\n"
        "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
        "VALUES (52, 52, 9.00000);\n"
        "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) "
        "VALUES (52, 52, 9.00000);\n"
        "COMMIT;\n");
    TDmSelGeral dm(con);

    // Module 1 still reports 1.00002 with build 0.00015, because version 1.00003 has no builds.
    Abrir(dm.cdsUltVerMod, "ID_SYS_MODULO", 1);
    ASSERT_EQ(dm.cdsUltVerMod.RecordCount(), 1);
    EXPECT_EQ(dm.cdsUltVerMod.FieldByName("NOME_ARQUIVO_APLICACAO").AsString(), "Protocolo.exe");
    EXPECT_EQ(dm.cdsUltVerMod.FieldByName("ID_SYS_MODULO").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(dm.cdsUltVerMod.FieldByName("VERSAO_MODULO").AsFloat(), 1.00002);
    EXPECT_DOUBLE_EQ(dm.cdsUltVerMod.FieldByName("BUILD_VERSAO").AsFloat(), 0.00015);

    // Module 2 reports version 3.0 and build 1.0023 on each of its two file rows; the 9.00000
    // version and build on platform 2 do not appear.
    Abrir(dm.cdsUltVerMod, "ID_SYS_MODULO", 2);
    ASSERT_EQ(dm.cdsUltVerMod.RecordCount(), 2); // one row per file
    for (dm.cdsUltVerMod.First(); !dm.cdsUltVerMod.Eof(); dm.cdsUltVerMod.Next()) {
        EXPECT_DOUBLE_EQ(dm.cdsUltVerMod.FieldByName("VERSAO_MODULO").AsFloat(), 3.0);
        EXPECT_DOUBLE_EQ(dm.cdsUltVerMod.FieldByName("BUILD_VERSAO").AsFloat(), 1.0023);
    }
}

TEST_F(DmSelGeralDemo, ModuloInativoDeOutroTipoOuSemVersaoNaoTemLinha)
{
    // Module 2 is made inactive, module 3 gets the new type 3, and version 5 loses its builds.
    banco.Script("UPDATE SYS_MODULO SET ID_COD_STATUS = 2 WHERE ID_SYS_MODULO = 2;\n"
                 "INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO, NOME_TIPO_MODULO) VALUES (3, 'Relatorio');\n"
                 "UPDATE SYS_MODULO SET ID_COD_TIPO_MODULO = 3 WHERE ID_SYS_MODULO = 3;\n"
                 "DELETE FROM SYS_BUILD_VERSAO WHERE ID_SYS_VERSAO_MODULO = 5;\n"
                 "COMMIT;\n");
    TDmSelGeral dm(con);
    // None of these modules yields a row; the list includes ids 9 and 999.
    for (int modulo : {2, 3, 9, 999}) {
        Abrir(dm.cdsUltVerMod, "ID_SYS_MODULO", modulo);
        EXPECT_TRUE(dm.cdsUltVerMod.IsEmpty()) << "módulo " << modulo;
    }
    Abrir(dm.cdsUltVerMod, "ID_SYS_MODULO", 20); // a shared file (type 2) counts
    EXPECT_EQ(dm.cdsUltVerMod.RecordCount(), 1);
}

TEST_F(DmSelGeralDemo, FtpPorTipo)
{
    TDmSelGeral dm(con);
    // FTP rows are chosen by type: type 1 has one row with these values, and type 2 has none.
    Abrir(dm.cdsFTP, "ID_COD_TIPO_FTP", 1);
    ASSERT_EQ(dm.cdsFTP.RecordCount(), 1);
    EXPECT_EQ(dm.cdsFTP.FieldByName("HOST_FTP").AsString(), "127.0.0.1");
    EXPECT_EQ(dm.cdsFTP.FieldByName("PORTA_FTP").AsInteger(), 2121);
    EXPECT_EQ(dm.cdsFTP.FieldByName("USUARIO").AsString(), "ativador");
    EXPECT_EQ(dm.cdsFTP.FieldByName("SENHA_ACESSO").AsString(), "ativador");
    EXPECT_EQ(dm.cdsFTP.FieldByName("NOME_FTP").AsString(), "Atualização");
    EXPECT_NE(dm.cdsFTP.FindField("DATA_ULTIMA_ATUALIZACAO"), nullptr);

    Abrir(dm.cdsFTP, "ID_COD_TIPO_FTP", 2);
    EXPECT_TRUE(dm.cdsFTP.IsEmpty());
}

} // namespace
