// The query operations of the connection data module, on a real database (embedded engine).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "comum/MensagemDe.h"
#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "platform/Excecoes.h"
#include "platform/MensagensGravadas.h"
#include "support/BancoTeste.h"

namespace {

// A value as a user might type it, aimed at the statement around it.
const std::string MALICIOSO = "ANA' OR '1'='1'; DELETE FROM PESSOA; --";

// The server's exact text for the duplicate name that the apply tests provoke; the refusal dialog
// must carry it unchanged inside CaixaRecusa.
const std::string ERRO_UNICO = "violation of PRIMARY or UNIQUE KEY constraint \"UQ_PESSOA_NOME\" on table \"PESSOA\"\n"
                               "Problematic key value is (\"NOME\" = 'ANA')";
// The server's text for an ID_GRUPO that names no GRUPO row, as provoked when the group of ID 1 is
// set to 99.
const std::string ERRO_ESTRANGEIRA = "violation of FOREIGN KEY constraint \"FK_PESSOA_GRUPO\" on table \"PESSOA\"\n"
                                     "Foreign key reference target does not exist\n"
                                     "Problematic key value is (\"ID_GRUPO\" = 99)";

// The dialog text expected for a refused change: the server message sits between a fixed warning
// and "Operação Cancelada. ", with a carriage return on each side and the trailing blank kept.
std::string CaixaRecusa(const std::string& mensagem)
{
    return "Atenção: o Registro não pode ser gravado! Mensagem: \r" + mensagem + "\rOperação Cancelada. ";
}

// Each test gets a fresh database, connection settings pointing at it, and a data module that
// connects in its constructor; dialogs are recorded in `mensagens` and the tests read them back.
class Consultas : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The connection settings are global and shared by every test, so they are cleared before
        // they are filled and cleared again in TearDown, keeping one test's values out of the
        // next.
        LimparVariaveis();
        DadosConexao.BancoDados = banco.Caminho();
        DadosConexao.Usuario = "SYSDBA";
        DadosConexao.Senha = "masterkey";
        // The module is made only after the settings are filled, because its construction reads
        // them to connect.
        dm = std::make_unique<TDmConexao>();
        // If this fails, SetUp stops here and no DDL runs on an unconnected module.
        ASSERT_TRUE(dm->SqlCon.Connected());
        // NOME is unique and ID_GRUPO references GRUPO: these are the two constraints the apply
        // tests break on purpose. GEN_PESSOA starts at zero for the generator test.
        for (const char* ddl : {"CREATE TABLE GRUPO (ID INTEGER NOT NULL CONSTRAINT PK_GRUPO PRIMARY KEY)",
                                "CREATE TABLE PESSOA (ID INTEGER NOT NULL CONSTRAINT PK_PESSOA PRIMARY KEY, "
                                "NOME VARCHAR(60) NOT NULL CONSTRAINT UQ_PESSOA_NOME UNIQUE, "
                                "ID_GRUPO INTEGER CONSTRAINT FK_PESSOA_GRUPO REFERENCES GRUPO (ID))",
                                "CREATE SEQUENCE GEN_PESSOA"})
            dm->SqlCon.Executar(ddl, {});
    }
    void TearDown() override { LimparVariaveis(); }

    // This builds literal SQL: the name goes through QuotedStr so any quote in it is doubled, and
    // UPDATE OR INSERT lets several people share a group without a duplicate key on GRUPO.
    void Inserir(int id, const std::string& nome, int grupo)
    {
        dm->SqlCon.Executar("UPDATE OR INSERT INTO GRUPO (ID) VALUES (" + std::to_string(grupo) + ")", {});
        dm->SqlCon.Executar("INSERT INTO PESSOA VALUES (" + std::to_string(id) + ", " + QuotedStr(nome) + ", " +
                                std::to_string(grupo) + ")",
                            {});
    }
    // Reads the names in ID order straight through the connection, apart from the module's
    // datasets, to show what the database really holds.
    std::vector<std::string> Nomes()
    {
        std::vector<std::string> nomes;
        for (const auto& linha : dm->SqlCon.Abrir("SELECT NOME FROM PESSOA ORDER BY ID", {}).linhas)
            nomes.push_back(linha.at(0).AsString());
        return nomes;
    }

    // Members are destroyed in reverse order, so the database outlives the module that is attached
    // to it.
    BancoTeste banco;
    MensagensGravadas mensagens;
    std::unique_ptr<TDmConexao> dm;
};

TEST_F(Consultas, ProximoCodigoComecaEmUmESegueOMaior)
{
    // On an empty table the next code is 1, with or without a condition.
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID"), 1);
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID", "ID_GRUPO = 1"), 1);
    Inserir(3, "ANA", 1);
    Inserir(7, "BIA", 2);
    // With IDs 3 and 7 the result is the largest plus one, 7 + 1 = 8. Filtered to group 1, only ID
    // 3 counts, so 4. Group 5 matches nothing, so the result falls back to 1.
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID"), 8);
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID", "ID_GRUPO = 1"), 4);
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID", "ID_GRUPO = 5"), 1);
    // The condition is raw SQL text. Quoted with QuotedStr, the hostile value is only a name that
    // matches no row, and the final Nomes check shows that nothing was deleted.
    EXPECT_EQ(dm->ProximoCodigo("PESSOA", "ID", "NOME = " + QuotedStr(MALICIOSO)), 1);
    // ProximoCodigo must leave its auxiliary query closed when it returns.
    EXPECT_FALSE(dm->qryAux.Active());
    // The failure comes out as an exception that carries the server's text unchanged.
    EXPECT_EQ(MensagemDe([&] { dm->ProximoCodigo("NAO_EXISTE", "ID"); }),
              "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNAO_EXISTE\nAt line 1, column 41");
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", "BIA"}));
}

TEST_F(Consultas, ExecutarSQLAbreSoOQueComecaComSELECTMaiusculo)
{
    Inserir(3, "ANA", 1);
    Inserir(7, "BIA", 1);
    // Blanks, CR, LF and tab before the statement are skipped before the check for SELECT, so this
    // one opens as rows in cdsGenerica.
    EXPECT_TRUE(dm->ExecutarSQL(" \r\n\t SELECT ID, NOME FROM PESSOA ORDER BY ID"));
    ASSERT_TRUE(dm->cdsGenerica.Active());
    EXPECT_EQ(dm->cdsGenerica.RecordCount(), 2);
    EXPECT_EQ(dm->cdsGenerica.FieldByName("NOME").AsString(), "ANA");

    // Lower case runs as a command; UPDATE and DELETE too: the rows read before stay as they were.
    dm->cdsGenerica.Next();
    // Lower-case "select" does not count as a query: it runs as a command, and cdsGenerica keeps
    // the rows and the cursor it had, now on BIA after Next.
    EXPECT_TRUE(dm->ExecutarSQL("select ID FROM PESSOA WHERE ID = 3"));
    EXPECT_TRUE(dm->ExecutarSQL("UPDATE PESSOA SET NOME = " + QuotedStr(MALICIOSO) + " WHERE ID = 3"));
    EXPECT_TRUE(dm->ExecutarSQL("DELETE FROM PESSOA WHERE ID = 7"));
    ASSERT_TRUE(dm->cdsGenerica.Active());
    // After the UPDATE and the DELETE the dataset still shows 2 rows of 2 fields: commands neither
    // reopen nor refresh it. Nomes shows that the database now holds only the updated row.
    EXPECT_EQ(dm->cdsGenerica.RecordCount(), 2);
    EXPECT_EQ(dm->cdsGenerica.FieldCount(), 2);
    EXPECT_EQ(dm->cdsGenerica.FieldByName("NOME").AsString(), "BIA");
    EXPECT_EQ(Nomes(), (std::vector<std::string>{MALICIOSO}));

    // Both paths, query and command, fail with the server's text as an exception.
    EXPECT_EQ(MensagemDe([&] { dm->ExecutarSQL("SELECT X FROM NAO_EXISTE"); }),
              "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNAO_EXISTE\nAt line 1, column 15");
    EXPECT_EQ(MensagemDe([&] { dm->ExecutarSQL("UPDATE NAO_EXISTE SET X = 1"); }),
              "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNAO_EXISTE\nAt line 1, column 8");
    // ExecutarSQL reports failures only by exception, with no dialog.
    EXPECT_TRUE(mensagens.caixas.empty());
}

TEST_F(Consultas, BuscarCampoDaPrimeiraLinhaOuNulo)
{
    Inserir(3, "ANA", 1);
    Inserir(7, "BIA", 2);
    // A condition that matches no row yields a null value, not an exception.
    EXPECT_TRUE(dm->BuscarCampo("PESSOA", "NOME", "ID = 99").IsNull());
    EXPECT_TRUE(dm->BuscarCampo("PESSOA", "NOME", "NOME = " + QuotedStr(MALICIOSO)).IsNull());
    EXPECT_EQ(dm->BuscarCampo("PESSOA", "ID", "NOME = " + QuotedStr("BIA")), TValor(7));
    // The condition is appended as given, so it can carry ORDER BY; the first row in descending
    // order is BIA.
    EXPECT_EQ(dm->BuscarCampo("PESSOA", "NOME", "ID > 0 ORDER BY ID DESC"), TValor("BIA"));
    // With no condition the whole table is read, and COUNT(*) over its two rows gives 2.
    EXPECT_EQ(dm->BuscarCampo("PESSOA", "COUNT(*)"), TValor(2));
    // BuscarCampo reads through cdsGenerica and leaves it open.
    EXPECT_TRUE(dm->cdsGenerica.Active());
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", "BIA"}));
}

TEST_F(Consultas, DataHoraDoServidor)
{
    // Date-times are counted in days, so 5 minutes is 5 / (24 * 60), about 0.00347 of a day.
    const double diferenca = std::fabs(dm->DataHoraServidor().dias - Now().dias);
    EXPECT_LT(diferenca, 5.0 / (24 * 60)) << "server clock and this machine's differ by more than 5 minutes";
    // The server's time is also read through cdsGenerica, which stays open afterwards.
    EXPECT_TRUE(dm->cdsGenerica.Active());
}

TEST_F(Consultas, GeradoresSomamOPassoEZeroSoLe)
{
    // A step of zero only reads the value: repeated reads leave it unchanged and leave cdsGenerica
    // closed.
    EXPECT_EQ(dm->ValorGerador("GEN_PESSOA", 0), 0);
    EXPECT_EQ(dm->ValorGerador("GEN_PESSOA", 0), 0);
    EXPECT_FALSE(dm->cdsGenerica.Active());
    // Each step is added to the value: 0 + 5 = 5, then 5 - 2 = 3, and ProximoValorGerador adds
    // one, 3 + 1 = 4.
    EXPECT_EQ(dm->ValorGerador("GEN_PESSOA", 5), 5);
    EXPECT_EQ(dm->ValorGerador("GEN_PESSOA", -2), 3);
    EXPECT_EQ(dm->ProximoValorGerador("GEN_PESSOA"), 4);
    // ProximoValorGerador leaves cdsGenerica open, where the zero-step reads had left it closed.
    EXPECT_TRUE(dm->cdsGenerica.Active());
    EXPECT_EQ(dm->ValorGerador("GEN_PESSOA", 0), 4);
    // An unknown generator fails with the engine's own message.
    EXPECT_EQ(MensagemDe([&] { dm->ProximoValorGerador("GEN_NAO_EXISTE"); }),
              "invalid request BLR at offset 57\ngenerator GEN_NAO_EXISTE is not defined");
}

// A registry dataset wired as the data modules wire theirs.
struct Cadastro {
    // Wires query to provider to client dataset. Each change the server refuses while updates are
    // applied is forwarded to the module's ReportarErroGravacao.
    explicit Cadastro(TDmConexao& dm)
    {
        qry.SQLConnection = &dm.SqlCon;
        qry.SQL.Add("SELECT ID, NOME, ID_GRUPO FROM PESSOA ORDER BY ID");
        dsp.DataSet = &qry;
        cds.SetProvider(&dsp);
        // The handler captures the module by reference, so a Cadastro must not outlive it.
        cds.OnReconcileError = [&dm](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            dm.ReportarErroGravacao(d, e, k, a);
        };
        // Opening pulls the current PESSOA rows through the provider into the client dataset.
        cds.Open();
    }
    // Append and Post only write to the client dataset's change log; nothing reaches the database
    // until updates are applied.
    void Acrescentar(int id, const std::string& nome, int grupo)
    {
        cds.Append();
        cds.FieldByName("ID").SetAsInteger(id);
        cds.FieldByName("NOME").SetAsString(nome);
        cds.FieldByName("ID_GRUPO").SetAsInteger(grupo);
        cds.Post();
    }
    TSQLQuery qry;
    TDataSetProvider dsp;
    TClientDataSet cds;
};

TEST_F(Consultas, AplicarAtualizacoesReportaCadaRecusaERestauraORegistro)
{
    // The existing ANA makes the appended ANA break UQ_PESSOA_NOME.
    Inserir(1, "ANA", 1);
    Cadastro cad(*dm);
    cad.Acrescentar(2, "ANA", 1);     // unique name refused
    cad.Acrescentar(3, MALICIOSO, 1); // accepted, stored as typed
    ASSERT_TRUE(cad.cds.Locate("ID", TValor(1)));
    cad.cds.Edit();
    cad.cds.FieldByName("ID_GRUPO").SetAsInteger(99); // foreign key refused
    cad.cds.Post();

    // The result is true even though two changes were refused: each refusal is reported and
    // reconciled, and the accepted insert is stored.
    EXPECT_TRUE(dm->AplicarAtualizacoes(cad.cds));
    // There is one dialog for each refused record, in the order the changes were applied.
    ASSERT_EQ(mensagens.caixas.size(), 2u);
    EXPECT_EQ(mensagens.caixas[0].titulo, "Erro");
    EXPECT_EQ(mensagens.caixas[0].icone, TipoIcone::Erro);
    EXPECT_EQ(mensagens.caixas[0].texto, CaixaRecusa(ERRO_UNICO));
    EXPECT_EQ(mensagens.caixas[1].texto, CaixaRecusa(ERRO_ESTRANGEIRA));

    // After reconciling, the log is empty. The refused insert is gone (ID 2 is not found) and the
    // refused edit is undone back to group 1, leaving records 1 and 3.
    EXPECT_EQ(cad.cds.ChangeCount(), 0);
    EXPECT_EQ(cad.cds.RecordCount(), 2);
    EXPECT_FALSE(cad.cds.Locate("ID", TValor(2)));
    ASSERT_TRUE(cad.cds.Locate("ID", TValor(1)));
    EXPECT_EQ(cad.cds.FieldByName("ID_GRUPO").AsInteger(), 1);
    // The database received only the hostile name, stored exactly as typed.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", MALICIOSO}));
}

TEST_F(Consultas, AplicarAtualizacoesDepoisDoPostComoNosCadastros)
{
    Inserir(1, "ANA", 1);
    Cadastro cad(*dm);
    bool resultado = false;
    // Applies right after each post, as the registry forms do.
    cad.cds.AfterPost = [&](TDataSet& d) { resultado = dm->AplicarAtualizacoes(d); };
    cad.Acrescentar(2, "ANA", 1);
    // The refused insert still gives true and one dialog, and the record is dropped, leaving only
    // ANA.
    EXPECT_TRUE(resultado);
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].texto, CaixaRecusa(ERRO_UNICO));
    EXPECT_EQ(cad.cds.RecordCount(), 1);
    // An append with a free name goes through without a new dialog.
    cad.Acrescentar(2, "BIA", 1);
    EXPECT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", "BIA"}));
}

TEST_F(Consultas, AplicarENadaAFazerOuFalhaDoConjuntoTodo)
{
    // Nothing to apply: a query, or a client dataset without changes.
    Cadastro cad(*dm);
    // A plain query and an unchanged client dataset have nothing to apply, so both methods return
    // true without a dialog.
    EXPECT_TRUE(dm->AplicarAtualizacoes(cad.qry));
    EXPECT_TRUE(dm->AplicarAtualizacoes(cad.cds));
    EXPECT_TRUE(dm->GravarAlteracoes(cad.cds));
    EXPECT_TRUE(mensagens.caixas.empty());

    // Applying itself fails (no provider to send the changes through): "Erro: " + message, false.
    TClientDataSet solto;
    // A client dataset made on its own has no provider, so applying its posted change throws.
    solto.CreateField("ID", TipoCampo::Inteiro);
    solto.CreateDataSet();
    solto.Append();
    solto.FieldByName("ID").SetAsInteger(1);
    solto.Post();
    std::string mensagem;
    try {
        // The same failure is provoked directly on a twin dataset to learn the exact exception
        // text that the module should show.
        TClientDataSet outro;
        outro.CreateField("ID", TipoCampo::Inteiro);
        outro.CreateDataSet();
        outro.Append();
        outro.Post();
        outro.ApplyUpdates(-1);
    }
    catch (const std::exception& e) {
        mensagem = e.what();
    }
    // Without this guard, an empty message would make the comparisons below meaningless.
    ASSERT_FALSE(mensagem.empty());
    // Both module methods catch the failure, show "Erro: " plus the message with an error icon and
    // an Ok button, and return false.
    EXPECT_FALSE(dm->AplicarAtualizacoes(solto));
    EXPECT_FALSE(dm->GravarAlteracoes(solto));
    ASSERT_EQ(mensagens.caixas.size(), 2u);
    for (const auto& caixa : mensagens.caixas) {
        EXPECT_EQ(caixa.texto, "Erro: " + mensagem);
        EXPECT_EQ(caixa.icone, TipoIcone::Erro);
        EXPECT_EQ(caixa.botoes, BotoesMensagem::Ok);
    }
}

TEST_F(Consultas, GravarAlteracoesFalsoQuandoUmRegistroFalha)
{
    Inserir(1, "ANA", 1);
    Cadastro cad(*dm);
    // With no reconcile handler, the refused change is left unreconciled and stays in the log.
    cad.cds.OnReconcileError = nullptr; // the refused change stays in the log
    cad.Acrescentar(2, "ANA", 1);
    cad.Acrescentar(3, "BIA", 1);
    // One refused record is enough to give false. BIA is still written, and no dialog appears
    // because no handler reports the refusal.
    EXPECT_FALSE(dm->GravarAlteracoes(cad.cds));
    EXPECT_TRUE(mensagens.caixas.empty());
    // Only the refused ANA insert is left pending.
    EXPECT_EQ(cad.cds.ChangeCount(), 1);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", "BIA"}));
    ASSERT_TRUE(cad.cds.Locate("ID", TValor(2)));
    // Renaming the pending record to a free name lets the next save succeed. Nomes orders by ID,
    // so CAIO (ID 2) falls between ANA (1) and BIA (3).
    cad.cds.Edit();
    cad.cds.FieldByName("NOME").SetAsString("CAIO");
    cad.cds.Post();
    EXPECT_TRUE(dm->GravarAlteracoes(cad.cds));
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ANA", "CAIO", "BIA"}));
}

} // namespace
