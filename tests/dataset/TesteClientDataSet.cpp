/*
 * Tests a client dataset that reads rows from a query through a provider, keeps them in memory
 * with a log of changes, and sends that log back to the database on ApplyUpdates. Each test gets a
 * new fixture: SetUp builds two tables with fixed rows and links the query, provider and dataset.
 * The tests drive the dataset's states, events, field conversions, locate modes, reconcile actions
 * and error limits. They check results in the dataset and also by reading the database directly
 * through the connection, which bypasses the chain. Changes reach the database only through
 * ApplyUpdates, so the direct reads show what was actually sent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "comum/MensagemDe.h"
#include "database/SQLConnection.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "dataset/SQLQuery.h"
#include "platform/Excecoes.h"
#include "support/BancoTeste.h"

namespace {

// A table of people and a list of statuses on a fresh database, with the chain qry -> dsp -> cds over the people.
class ClientDataSetBanco : public ::testing::Test {
  protected:
    // Runs before each test, so every test starts from the same three people and two statuses
    // whatever earlier tests changed.
    void SetUp() override
    {
        // The connection needs its database path and user before Open, and it must be open before
        // the statements below run.
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
        con.Open();
        con.Executar("CREATE TABLE TST_STATUS (ID_STATUS INTEGER NOT NULL PRIMARY KEY, NOME_STATUS VARCHAR(16))", {});
        con.Executar("CREATE TABLE TST_PESSOA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL, "
                     "IDADE INTEGER, SALARIO NUMERIC(15,2), NASC DATE, ATUALIZADO TIMESTAMP, ID_STATUS INTEGER, "
                     "OBS BLOB SUB_TYPE TEXT)",
                     {});
        con.Executar("INSERT INTO TST_STATUS VALUES (1, 'Ativo')", {});
        con.Executar("INSERT INTO TST_STATUS VALUES (2, 'Inativo')", {});
        // Ana has every column filled, including a timestamp with a fraction; the first test shows
        // that AsString does not display the fraction.
        con.Executar("INSERT INTO TST_PESSOA VALUES (1, 'Ana', 30, 1500.55, '1990-01-02', "
                     "'2024-05-06 07:08:09.1234', 1, 'nota')",
                     {});
        // Bruno has nulls in every optional column except the status, for the checks on empty
        // dates, null ages and null locating.
        con.Executar("INSERT INTO TST_PESSOA VALUES (2, 'Bruno', NULL, NULL, NULL, NULL, 2, NULL)", {});
        // Carla's status 3 has no TST_STATUS row, so her lookup shows nothing; her 0.1 salary is
        // the start of the exact-decimal sum.
        con.Executar("INSERT INTO TST_PESSOA VALUES (3, 'Carla', 41, 0.1, '1983-12-31', '2020-02-29 23:59:59', 3, "
                     "NULL)",
                     {});
        // Tests may replace this SQL before opening, because the dataset reads it only when it
        // opens, through the provider.
        qry.Name = "qryPessoa";
        qry.SQLConnection = &con;
        qry.SQL.SetText("SELECT * FROM TST_PESSOA ORDER BY ID");
        dsp.Name = "dspPessoa";
        dsp.DataSet = &qry;
        cds.Name = "cdsPessoa";
        cds.SetProvider(&dsp);
    }

    // The rows of a statement as texts, "-" for null.
    std::vector<std::string> Linhas(const std::string& sql)
    {
        // Reads through the connection rather than the dataset, so what it returns is what the
        // database holds.
        std::vector<std::string> linhas;
        for (const auto& linha : con.Abrir(sql, {}).linhas) {
            std::string texto;
            // Joins each row's values with '|'; for example, a row of 1 and NULL becomes "1|-".
            for (const auto& valor : linha)
                texto += (texto.empty() ? "" : "|") + (valor.IsNull() ? std::string("-") : valor.AsString());
            linhas.push_back(texto);
        }
        return linhas;
    }

    // Id and name of each stored person in id order, such as "1|Ana", for checking inserts and
    // deletes.
    std::vector<std::string> Nomes() { return Linhas("SELECT ID, NOME FROM TST_PESSOA ORDER BY ID"); }

    // Members are destroyed in reverse order, so the dataset goes first, before the provider,
    // query, connection and database it points to.
    BancoTeste banco;
    TSQLConnection con;
    TSQLQuery qry;
    TDataSetProvider dsp;
    TClientDataSet cds;
};

TEST_F(ClientDataSetBanco, AbreLinhasComTiposEParametrosQueViajamAteAConsulta)
{
    // The parameter appears only in the query's SQL; its value comes from the dataset's own Params
    // below.
    qry.SQL.SetText("SELECT * FROM TST_PESSOA WHERE ID >= :MINIMO ORDER BY ID");
    // A parameter created on the client dataset travels to the query; with 2, only Bruno and Carla
    // come back.
    cds.Params.CreateParam("MINIMO", TipoCampo::Inteiro).valor = 2;
    cds.Open();
    EXPECT_FALSE(qry.Active()); // the provider leaves the query closed
    EXPECT_EQ(cds.RecordCount(), 2);
    std::vector<std::string> lidos;
    // Field names match in any case ("nome"); Bruno's null date reads as empty text, and Carla's
    // date is shown as day/month/year.
    for (cds.First(); !cds.Eof(); cds.Next())
        lidos.push_back(cds.FieldByName("ID").AsString() + ":" + cds.FieldByName("nome").AsString() + ":" +
                        cds.FieldByName("NASC").AsString());
    EXPECT_EQ(lidos, (std::vector<std::string>{"2:Bruno:", "3:Carla:31/12/1983"}));
    EXPECT_TRUE(cds.FieldByName("NOME").Required); // NOT NULL column
    EXPECT_FALSE(cds.FieldByName("IDADE").Required);
    // A text field's Size is the column's VARCHAR length.
    EXPECT_EQ(cds.FieldByName("NOME").Size, 40);
    cds.First();
    EXPECT_TRUE(cds.FieldByName("IDADE").IsNull());

    // Closing and reopening with a new value runs the query again: with 1 all three rows return
    // and the cursor starts on the first.
    cds.Close();
    cds.Params.ParamByName("MINIMO").valor = 1;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_TRUE(cds.Bof());
    // NUMERIC(15,2) reads with a dot and no grouping, and the timestamp loses its .1234 fraction
    // in AsString.
    EXPECT_EQ(cds.FieldByName("SALARIO").AsString(), "1500.55");
    EXPECT_EQ(cds.FieldByName("ATUALIZADO").AsString(), "06/05/2024 07:08:09");
    // An unknown name throws, and the message is prefixed with the dataset's Name.
    EXPECT_EQ(MensagemDe([&] { cds.FieldByName("NAO_EXISTE"); }), "cdsPessoa: Campo 'NAO_EXISTE' não encontrado");
}

TEST_F(ClientDataSetBanco, CamposPersistentesLimitamOsCamposEFaltaDeColunaERecusada)
{
    // Fields created before Open are the only ones the dataset exposes; the query's other columns
    // are dropped.
    cds.CreateField("ID", TipoCampo::Inteiro, 0, true);
    // The DisplayLabel, not the field name, is what the required-value message below shows.
    cds.CreateField("NOME", TipoCampo::Texto, 5, true).DisplayLabel = "Nome da pessoa";
    cds.Open();
    EXPECT_EQ(cds.FieldCount(), 2);
    EXPECT_EQ(cds.FindField("IDADE"), nullptr);
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Anastácia"); // longer than the field: cut to its size
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Anast");
    cds.FieldByName("NOME").SetAsString(""); // an empty text is no value
    // Post refuses a required field with no value and the dataset stays in edit, so the value can
    // still be fixed or the edit cancelled.
    EXPECT_EQ(MensagemDe([&] { cds.Post(); }), "O campo 'Nome da pessoa' precisa de um valor.");
    EXPECT_EQ(cds.State(), dsEdit);
    cds.Cancel();
    cds.Close();

    // A dataset with no Name, on the same provider; its message below carries no name prefix.
    TClientDataSet outro;
    outro.SetProvider(&dsp);
    outro.CreateField("SOBRENOME", TipoCampo::Texto, 20);
    // A created field with no column of that name in the query makes Open throw, and the dataset
    // stays closed.
    EXPECT_EQ(MensagemDe([&] { outro.Open(); }), "Campo 'SOBRENOME' não encontrado");
    EXPECT_FALSE(outro.Active());
}

TEST_F(ClientDataSetBanco, EscritaConverteParaOTipoDoCampoOuRecusaSemMudarOValor)
{
    cds.Open();
    // Writing a field while the dataset is browsing is refused.
    EXPECT_EQ(MensagemDe([&] { cds.FieldByName("IDADE").SetAsInteger(5); }),
              "cdsPessoa: O conjunto de dados não está em modo de edição ou inclusão");
    cds.Edit();
    // Text is converted to the field's type after trimming spaces, so " 31 " stores the integer
    // 31.
    cds.FieldByName("IDADE").SetAsString(" 31 ");
    EXPECT_EQ(cds.FieldByName("IDADE").Value(), TValor(31));
    // A text that cannot be converted throws EConvertError and the field keeps its previous 31.
    EXPECT_THROW(cds.FieldByName("IDADE").SetAsString("trinta"), EConvertError);
    EXPECT_EQ(cds.FieldByName("IDADE").AsInteger(), 31);
    cds.FieldByName("NASC").SetAsDateTime(EncodeDateTime({2001, 2, 3, 10, 0, 0, 0}));
    EXPECT_EQ(cds.FieldByName("NASC").AsString(), "03/02/2001"); // a date keeps no time
    // A comma is accepted as the decimal separator: "1234,5" stores 1234.5, and the format shows
    // "1.234,50" with dot grouping.
    cds.FieldByName("SALARIO").SetAsString("1234,5");
    cds.FieldByName("SALARIO").DisplayFormat = "###,###,##0.00";
    EXPECT_EQ(cds.FieldByName("SALARIO").DisplayText(), "1.234,50");

    int mudancas = 0;
    // OnValidate runs before a value is stored and can reject it; OnChange runs only for accepted
    // values, so the rejected -1 counts nothing and the 32 counts one.
    cds.FieldByName("IDADE").OnValidate = [](TField& f) {
        if (f.AsInteger() < 0)
            throw Exception("Idade negativa");
    };
    cds.FieldByName("IDADE").OnChange = [&](TField&) { ++mudancas; };
    EXPECT_EQ(MensagemDe([&] { cds.FieldByName("IDADE").SetAsInteger(-1); }), "Idade negativa");
    EXPECT_EQ(cds.FieldByName("IDADE").AsInteger(), 31);
    cds.FieldByName("IDADE").SetAsInteger(32);
    EXPECT_EQ(mudancas, 1);
}

// Amounts go from the field to the database and back to the cent, however large.
TEST_F(ClientDataSetBanco, ValoresDecimaisExatosDoCampoAoBanco)
{
    cds.Open();
    TField& salario = cds.FieldByName("SALARIO");
    // For a decimal field, Size holds the scale (2), not the text length.
    EXPECT_EQ(salario.Size, 2); // the column's decimals
    salario.DisplayFormat = "###,###,##0.00";
    cds.Edit();
    // Thirteen integer digits and two decimals fill NUMERIC(15,2); AsString shows the plain value,
    // while DisplayText applies the grouping format.
    salario.SetAsString("9999999999999,99");
    EXPECT_EQ(salario.AsString(), "9999999999999.99");
    EXPECT_EQ(salario.DisplayText(), "9.999.999.999.999,99");
    cds.Post();
    // Moves to Carla, whose salary was read as 0.1.
    ASSERT_TRUE(cds.Locate("ID", TValor(3)));
    cds.Edit();
    salario.SetValue(TValor(salario.Value().AsDecimal() + TDecimal(2, 1))); // 0.1 + 0.2
    // Decimal arithmetic gives exactly 0.3, where binary doubles would give 0.30000000000000004.
    EXPECT_EQ(salario.AsString(), "0.3");
    cds.Post();
    // The result is the count of changes that failed; both modifications go through here.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Linhas("SELECT ID, SALARIO FROM TST_PESSOA WHERE ID <> 2 ORDER BY ID"),
              (std::vector<std::string>{"1|9999999999999.99", "3|0.3"}));
    // An SQL equality test on 0.3 proves the stored value is exactly 0.3 and not a close
    // neighbour.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM TST_PESSOA WHERE SALARIO = 0.3"), (std::vector<std::string>{"1"}));
}

// Every dataset event recorded in order, for a table of user actions.
TEST_F(ClientDataSetBanco, EventosNaOrdemDaPlataforma)
{
    // One row of the table: a name for the trace, an optional setup run before Open, the action,
    // the events expected in order, and the final state, record count and change count.
    struct Caso {
        std::string nome;
        std::function<void(TClientDataSet&)> configurar;
        std::function<void(TClientDataSet&)> acao;
        std::vector<std::string> eventos;
        TDataSetState estado;
        int registros;
        int alteracoes;
    };
    // Fills both required fields, so Post can succeed.
    auto preencher = [](TClientDataSet& d) {
        d.FieldByName("ID").SetAsInteger(10);
        d.FieldByName("NOME").SetAsString("Nova");
    };
    const std::vector<Caso> casos = {
        {"Append e Post",
         nullptr,
         [&](TClientDataSet& d) {
             // The new record counts as a fourth record and as one logged change.
             d.Append();
             preencher(d);
             d.Post();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost"},
         dsBrowse,
         4,
         1},
        {"Insert e Cancel",
         nullptr,
         [](TClientDataSet& d) {
             // Cancel on an insertion removes the new record, so the count stays at three and
             // nothing is logged.
             d.Insert();
             d.Cancel();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"},
         dsBrowse,
         3,
         0},
        {"Edit e Post",
         nullptr,
         [](TClientDataSet& d) {
             d.Edit();
             d.FieldByName("IDADE").SetAsInteger(1);
             d.Post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"},
         dsBrowse,
         3,
         1},
        {"Edit alterado e Next grava",
         nullptr,
         [](TClientDataSet& d) {
             d.Edit();
             d.FieldByName("IDADE").SetAsInteger(1);
             // Moving with Next while a changed record is being edited posts it first, so the post
             // events fire.
             d.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"},
         dsBrowse,
         3,
         1},
        {"Append sem alteração e First cancela",
         nullptr,
         [](TClientDataSet& d) {
             d.Append();
             // Moving off an appended record that has no values cancels it instead of posting it.
             d.First();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"},
         dsBrowse,
         3,
         0},
        {"Delete", nullptr, [](TClientDataSet& d) { d.Delete(); }, {"BeforeDelete", "AfterDelete"}, dsBrowse, 2, 1},
        {"Delete durante a inclusão cancela",
         nullptr,
         [](TClientDataSet& d) {
             d.Append();
             // Delete on a record still being inserted cancels the insertion, so only cancel
             // events fire and nothing is deleted.
             d.Delete();
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforeCancel", "AfterCancel"},
         dsBrowse,
         3,
         0},
        {"EAbort no BeforePost de uma inclusão: silêncio, continua incluindo",
         [](TClientDataSet& d) { d.BeforePost = [](TDataSet&) { throw EAbort(); }; },
         [&](TClientDataSet& d) {
             // EAbort from BeforePost still reaches the caller, but the dataset stays in insert
             // with its values, and AfterPost never fires.
             d.Append();
             preencher(d);
             EXPECT_THROW(d.Post(), EAbort);
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert"},
         dsInsert,
         3,
         0},
        {"EAbort no OnNewRecord desiste da inclusão",
         [](TClientDataSet& d) { d.OnNewRecord = [](TDataSet&) { throw EAbort(); }; },
         [](TClientDataSet& d) { EXPECT_THROW(d.Append(), EAbort); },
         {"BeforeInsert"},
         dsBrowse,
         3,
         0},
        {"Erro no BeforeDelete impede a exclusão",
         [](TClientDataSet& d) { d.BeforeDelete = [](TDataSet&) { throw Exception("não pode"); }; },
         [](TClientDataSet& d) { EXPECT_THROW(d.Delete(), Exception); },
         {},
         dsBrowse,
         3,
         0},
        {"Obrigatório vazio recusado depois do BeforePost",
         nullptr,
         [](TClientDataSet& d) {
             // With NOME never set, Post fails only after BeforePost has fired, and the record
             // stays in insert.
             d.Append();
             d.FieldByName("ID").SetAsInteger(11);
             EXPECT_EQ(MensagemDe([&] { d.Post(); }), "O campo 'NOME' precisa de um valor.");
         },
         {"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost"},
         dsInsert,
         3,
         0},
    };
    // Each case gets its own dataset on the shared provider, so no change carries to the next
    // case; nothing is applied, so the database keeps its three rows.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TClientDataSet d;
        d.SetProvider(&dsp);
        std::vector<std::string> eventos;
        // Each recorder keeps its event name by value and the list by reference, so the list
        // outlives none of them within the loop body.
        auto gravar = [&](const char* nome) { return [&eventos, nome](TDataSet&) { eventos.push_back(nome); }; };
        d.BeforeInsert = gravar("BeforeInsert");
        d.AfterInsert = gravar("AfterInsert");
        d.OnNewRecord = gravar("OnNewRecord");
        d.BeforeEdit = gravar("BeforeEdit");
        d.AfterEdit = gravar("AfterEdit");
        d.BeforePost = gravar("BeforePost");
        d.AfterPost = gravar("AfterPost");
        d.BeforeCancel = gravar("BeforeCancel");
        d.AfterCancel = gravar("AfterCancel");
        d.BeforeDelete = gravar("BeforeDelete");
        d.AfterDelete = gravar("AfterDelete");
        // The setup runs after the recorders are assigned, so it replaces one of them; for
        // example, the throwing OnNewRecord means no "OnNewRecord" is recorded.
        if (caso.configurar)
            caso.configurar(d);
        d.Open();
        caso.acao(d);
        EXPECT_EQ(eventos, caso.eventos);
        EXPECT_EQ(d.State(), caso.estado);
        EXPECT_EQ(d.RecordCount(), caso.registros);
        EXPECT_EQ(d.ChangeCount(), caso.alteracoes);
    }
}

TEST_F(ClientDataSetBanco, RegistroDeAlteracoesAplicadoNaOrdemComValoresComoParametros)
{
    cds.Open();
    cds.Edit();
    // Two edits of the same record merge into one logged modification that holds the latest value.
    cds.FieldByName("IDADE").SetAsInteger(31);
    cds.Post();
    cds.Edit();
    cds.FieldByName("IDADE").SetAsInteger(32); // the same record again: still one change
    cds.Post();
    EXPECT_EQ(cds.ChangeCount(), 1);
    // UpdateStatus reports the current record's logged kind.
    EXPECT_EQ(cds.UpdateStatus(), usModified);
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(9);
    cds.FieldByName("NOME").SetAsString("x");
    cds.Post();
    cds.Delete(); // an insertion deleted leaves nothing to send
    EXPECT_EQ(cds.ChangeCount(), 1);
    // Quotes, a statement terminator and a ":ID" inside a value; the stored name later matches
    // exactly, so the value was sent as a parameter and not as SQL text.
    const std::string hostil = "O'Brien'); DELETE FROM TST_PESSOA; --:ID";
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(4);
    cds.FieldByName("NOME").SetAsString(hostil);
    // A newline and non-ASCII characters in the text blob must survive the round trip unchanged.
    cds.FieldByName("OBS").SetAsString("linha 1\nlinha 2 ção");
    cds.Post();
    // Moves to Bruno; deleting him is the third logged change, after Ana's edit and the new record
    // 4.
    cds.Locate("ID", TValor(2));
    cds.Delete();
    EXPECT_EQ(cds.ChangeCount(), 3);
    EXPECT_EQ(Nomes().size(), 3u); // nothing sent before ApplyUpdates

    // -1 sets no limit on errors; all three changes go in, and a successful apply empties the log.
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Ana", "3|Carla", "4|" + hostil}));
    // Only the last age from the merged edits reaches the database.
    EXPECT_EQ(Linhas("SELECT IDADE FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{"32"}));
    EXPECT_EQ(Linhas("SELECT OBS FROM TST_PESSOA WHERE ID = 4"), (std::vector<std::string>{"linha 1\nlinha 2 ção"}));

    // The hostile text is now a former value that locates the row.
    ASSERT_TRUE(cds.Locate("ID", TValor(4)));
    cds.Edit();
    cds.FieldByName("IDADE").SetAsInteger(8);
    cds.Post();
    // Success shows that this second apply found row 4 exactly as the first apply wrote it.
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(Linhas("SELECT IDADE FROM TST_PESSOA WHERE ID = 4"), (std::vector<std::string>{"8"}));
}

TEST_F(ClientDataSetBanco, CancelUpdatesDevolveOQueFoiLido)
{
    cds.Open();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Ana Maria");
    cds.Post();
    // Next moves to Bruno, so the delete removes him and not Ana.
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(7);
    cds.FieldByName("NOME").SetAsString("Nova");
    cds.Post();
    // CancelUpdates drops the whole log: the edited name returns, Bruno reappears and the appended
    // record 7 is gone.
    cds.CancelUpdates();
    std::vector<std::string> nomes;
    for (cds.First(); !cds.Eof(); cds.Next())
        nomes.push_back(cds.FieldByName("NOME").AsString());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Ana", "Bruno", "Carla"}));
    EXPECT_EQ(cds.ChangeCount(), 0);
}

// A row changed by someone else after it was read: located by all its former values it is no longer found;
// located by its key it is.
TEST_F(ClientDataSetBanco, ModoDeLocalizarTodosOsValoresOuSoAChave)
{
    // The provider's mode, the failures ApplyUpdates should return, and the age left in the
    // database.
    struct Caso {
        TUpdateMode modo;
        int falhas;
        std::string idadeNoBanco;
    };
    // Located by key and changed values, the changed column gives it away too.
    for (const Caso& caso : {Caso{upWhereAll, 1, "99"}, Caso{upWhereChanged, 1, "99"}, Caso{upWhereKeyOnly, 0, "31"}}) {
        SCOPED_TRACE(caso.modo);
        // Resets Ana every round, because the previous round changed her name and age behind the
        // dataset.
        con.Executar("UPDATE TST_PESSOA SET IDADE = 30, NOME = 'Ana' WHERE ID = 1", {});
        dsp.UpdateMode = caso.modo;
        std::vector<std::string> erros;
        // On each failure, records the kind (0 is the modification here), the name the dataset
        // holds and the message, then asks for raCancel.
        cds.OnReconcileError = [&](TClientDataSet& d, EReconcileError& e, TUpdateKind tipo, TReconcileAction& acao) {
            erros.push_back(std::to_string(tipo) + ":" + d.FieldByName("NOME").AsString() + ":" + e.Message());
            acao = raCancel;
        };
        cds.Open();
        cds.Edit();
        cds.FieldByName("IDADE").SetAsInteger(31);
        cds.Post();
        // Another writer changes both columns after the read and before the apply.
        con.Executar("UPDATE TST_PESSOA SET NOME = 'Ana Lúcia', IDADE = 99 WHERE ID = 1", {});
        // With all values or with changed values, the former age 30 no longer matches 99, so the
        // row is missed and keeps 99; by key only, ID 1 is found and 31 overwrites 99.
        EXPECT_EQ(cds.ApplyUpdates(-1), caso.falhas);
        // The log is empty in every mode: raCancel drops the failed change, and success clears it.
        EXPECT_EQ(cds.ChangeCount(), 0);
        if (caso.falhas) {
            EXPECT_EQ(erros, (std::vector<std::string>{
                                 "0:Ana:O registro não foi encontrado ou foi alterado por outro usuário"}));
            EXPECT_EQ(cds.FieldByName("IDADE").AsInteger(), 30); // raCancel: back to what was read
        }
        EXPECT_EQ(Linhas("SELECT IDADE FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{caso.idadeNoBanco}));
        // Closing makes the next round read Ana again after her reset.
        cds.Close();
    }
}

TEST_F(ClientDataSetBanco, TodosOsValoresLocalizaLinhaComNulosDecimaisEDataHora)
{
    cds.Open();
    // Each age goes up by one; Bruno's null age reads as 0 through AsInteger, so he ends at 1.
    for (cds.First(); !cds.Eof(); cds.Next()) {
        cds.Edit();
        cds.FieldByName("IDADE").SetAsInteger(cds.FieldByName("IDADE").AsInteger() + 1);
        cds.Post();
    }
    cds.First();
    // Deletes Ana, the row with every column filled; together with the edits, locating must match
    // nulls, the two-place decimal, the date and the fractional timestamp.
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    // Ana is gone, and Bruno and Carla have their new ages, so all three changes found their rows.
    EXPECT_EQ(Linhas("SELECT ID, IDADE FROM TST_PESSOA ORDER BY ID"), (std::vector<std::string>{"2|1", "3|42"}));
}

TEST_F(ClientDataSetBanco, AcoesDeReconciliacao)
{
    // The action the handler returns, then the dataset's record count, change count and Ana's name
    // afterwards.
    struct Caso {
        TReconcileAction acao;
        int registros;
        int alteracoes;
        std::string nomeNoDataSet;
    };
    // An insertion the database refuses (the key exists) and a modification of a row changed underneath.
    for (const Caso& caso : {Caso{raCancel, 3, 0, "Ana"}, Caso{raSkip, 4, 2, "Ana Maria"},
                             Caso{raMerge, 4, 0, "Ana Maria"}, Caso{raRefresh, 3, 0, "Outra"}}) {
        SCOPED_TRACE(caso.acao);
        // Restores Ana's name, which the previous round overwrote with 'Outra'.
        con.Executar("UPDATE TST_PESSOA SET NOME = 'Ana' WHERE ID = 1", {});
        int chamadas = 0;
        // Called once for each failed change; it gives the same action to both failures.
        cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction& acao) {
            ++chamadas;
            acao = caso.acao;
        };
        cds.Open();
        cds.Edit();
        cds.FieldByName("NOME").SetAsString("Ana Maria");
        cds.Post();
        cds.Append();
        // ID 2 is Bruno's, so the database refuses this insertion.
        cds.FieldByName("ID").SetAsInteger(2);
        cds.FieldByName("NOME").SetAsString("Duplicado");
        cds.Post();
        // Ana changes underneath, so her logged modification no longer finds the row.
        con.Executar("UPDATE TST_PESSOA SET NOME = 'Outra' WHERE ID = 1", {});
        EXPECT_EQ(cds.ApplyUpdates(-1), 2);
        EXPECT_EQ(chamadas, 2);
        // raCancel drops both changes (3 records, name back to Ana); raSkip keeps both pending (4,
        // 2); raMerge keeps the edited values but clears the log; raRefresh drops both and rereads
        // Ana as stored, 'Outra'.
        EXPECT_EQ(cds.RecordCount(), caso.registros);
        EXPECT_EQ(cds.ChangeCount(), caso.alteracoes);
        ASSERT_TRUE(cds.Locate("ID", TValor(1)));
        EXPECT_EQ(cds.FieldByName("NOME").AsString(), caso.nomeNoDataSet);
        // No action writes anything: the database is the same in every round.
        EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Outra", "2|Bruno", "3|Carla"}));
        cds.Close();
    }
}

TEST_F(ClientDataSetBanco, CorrecaoNoReconcileVaiNaProximaAplicacaoEAbortParaDeReportar)
{
    cds.Open();
    // IDs 1 and 2 already exist, so both insertions collide on the primary key.
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(1);
    cds.FieldByName("NOME").SetAsString("Repetida");
    cds.Post();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(2);
    cds.FieldByName("NOME").SetAsString("Repetida também");
    cds.Post();
    int chamadas = 0;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind tipo, TReconcileAction& acao) {
        ++chamadas;
        EXPECT_EQ(tipo, ukInsert);
        EXPECT_NE(e.Message().find("PRIMARY"), std::string::npos) << e.Message();
        // raCorrect keeps the change in the log with the key edited in the error's record, to be
        // sent on the next apply; both corrections set 50.
        e.Registro.FieldByName("ID").NewValue = TValor(50);
        acao = raCorrect;
    };
    // Both fail on this apply; the corrections are only sent on the next one.
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(chamadas, 2);
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction& acao) {
        ++chamadas;
        // raAbort stops the apply at this failure and leaves the change in the log.
        acao = raAbort;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 1); // the first correction went in; the second collides with it
    EXPECT_EQ(chamadas, 3);
    // The colliding second correction stays pending.
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Ana", "2|Bruno", "3|Carla", "50|Repetida"}));
}

TEST_F(ClientDataSetBanco, LimiteDeErrosParaOEnvioEDeixaOResto)
{
    struct Caso {
        int maxErrors;
        int falhas;
        int enviadosComSucesso;
    };
    // Changes in order: bad, good, bad, bad, good.
    for (const Caso& caso : {Caso{-1, 3, 2}, Caso{0, 1, 0}, Caso{1, 2, 1}, Caso{2, 3, 1}, Caso{3, 3, 2}}) {
        SCOPED_TRACE(caso.maxErrors);
        // Removes rows a previous round inserted, so the good IDs 100 and 101 can go in again.
        con.Executar("DELETE FROM TST_PESSOA WHERE ID >= 100", {});
        int chamadas = 0;
        // The handler leaves the action untouched; the change count below shows that failed
        // changes stay in the log.
        cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&) { ++chamadas; };
        cds.Open();
        for (int id : {1, 100, 2, 3, 101}) {
            cds.Append();
            cds.FieldByName("ID").SetAsInteger(id);
            cds.FieldByName("NOME").SetAsString("n" + std::to_string(id));
            cds.Post();
        }
        // Applying stops once failures exceed maxErrors: with 0, the first bad change stops it (1,
        // 0 sent); with 1, it stops at the second bad change (2, 1); with 2, it stops at the
        // third, so 101 is never tried (3, 1).
        EXPECT_EQ(cds.ApplyUpdates(caso.maxErrors), caso.falhas);
        EXPECT_EQ(chamadas, caso.falhas);
        EXPECT_EQ(cds.ChangeCount(), 5 - caso.enviadosComSucesso);
        EXPECT_EQ(Linhas("SELECT COUNT(*) FROM TST_PESSOA WHERE ID >= 100"),
                  (std::vector<std::string>{std::to_string(caso.enviadosComSucesso)}));
        cds.Close();
    }
}

TEST_F(ClientDataSetBanco, GanchosDoProvedorComTipoDeAtualizacaoETabela)
{
    // A join: the status name comes from another table and stays out of the statements.
    qry.SQL.SetText("SELECT P.ID, P.NOME, P.ID_STATUS, S.NOME_STATUS FROM TST_PESSOA P "
                    "LEFT JOIN TST_STATUS S ON S.ID_STATUS = P.ID_STATUS ORDER BY P.ID");
    std::vector<std::string> ganchos;
    std::string tabelaLog;
    // Called once for each applied change with the table the provider will write to; the join's
    // second table is never chosen.
    dsp.OnGetTableName = [&](TDataSetProvider&, TDataSet&, std::string& tabela) {
        ganchos.push_back("tabela:" + tabela);
        tabelaLog = tabela;
    };
    // Called after each change is written, with its kind; an inserted record has no old ID, so it
    // shows as ">5".
    dsp.AfterUpdateRecord = [&](TDataSetProvider&, TDataSet&, TRegistroDelta& delta, TUpdateKind tipo) {
        ganchos.push_back(std::to_string(tipo) + ":" + tabelaLog + ":" + delta.FieldByName("ID").OldValue.AsString() +
                          ">" + delta.FieldByName("ID").NewValue.AsString());
        // Cleared so each change must get its table name from its own OnGetTableName call.
        tabelaLog.clear();
    };
    // Data modules save each record at once, from AfterPost and AfterDelete.
    cds.AfterPost = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    cds.AfterDelete = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    cds.Open();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Ana B");
    cds.Post();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(5);
    cds.FieldByName("NOME").SetAsString("Eva");
    cds.FieldByName("ID_STATUS").SetAsInteger(1);
    // The joined status name can be set in the dataset, but no statement writes it to TST_PESSOA.
    cds.FieldByName("NOME_STATUS").SetAsString("não vai");
    cds.Post();
    cds.Locate("ID", TValor(2));
    cds.Delete();
    // Every Post and Delete sent its own change at once: the modification, the insertion and the
    // deletion, each with its table.
    EXPECT_EQ(ganchos, (std::vector<std::string>{"tabela:TST_PESSOA", "0:TST_PESSOA:1>1", "tabela:TST_PESSOA",
                                                 "1:TST_PESSOA:>5", "tabela:TST_PESSOA", "2:TST_PESSOA:2>2"}));
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Ana B", "3|Carla", "5|Eva"}));
}

TEST_F(ClientDataSetBanco, TabelaDaConsultaEColunasCalculadasPeloServidorFicamDeFora)
{
    // ANO is computed from NASC and QTD is a subquery; neither belongs to TST_PESSOA.
    qry.SQL.SetText("SELECT ID, NOME, EXTRACT(YEAR FROM NASC) AS ANO, (SELECT COUNT(*) FROM TST_STATUS) AS QTD "
                    "FROM TST_PESSOA ORDER BY ID");
    cds.Open();
    EXPECT_EQ(cds.FieldByName("ANO").AsInteger(), 1990);
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Ana C");
    // The dataset allows the change, but the apply below sends only NOME, and NASC stays as it
    // was.
    cds.FieldByName("ANO").SetAsInteger(2000);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(Linhas("SELECT NOME, NASC FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{"Ana C|02/01/1990"}));
}

TEST_F(ClientDataSetBanco, BeforeUpdateRecordMarcaAChaveOuAplicaSozinho)
{
    // By key only, with the key marked in the hook: a row changed underneath is still found.
    dsp.UpdateMode = upWhereKeyOnly;
    // Runs before each change is written and may rewrite its fields' flags for that change.
    dsp.BeforeUpdateRecord = [](TDataSetProvider&, TDataSet&, TRegistroDelta& delta, TUpdateKind, bool&) {
        // Marks ID as the key used to locate the row, so key-only mode has a key even without the
        // table's primary key.
        delta.FieldByName("ID").ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        delta.FieldByName("NOME").ProviderFlags = 0; // never written
    };
    cds.Open();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Não gravado");
    cds.FieldByName("IDADE").SetAsInteger(77);
    cds.Post();
    // The age changes underneath; key-only locating still finds the row by ID.
    con.Executar("UPDATE TST_PESSOA SET IDADE = 1 WHERE ID = 1", {});
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    // The name flagged 0 is not written, and the age 77 overwrites the 1.
    EXPECT_EQ(Linhas("SELECT NOME, IDADE FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{"Ana|77"}));

    // Applied by the hook itself: no statement is generated.
    std::vector<TUpdateKind> aplicados;
    // Setting applied to true tells the provider the change is done, so no DELETE is generated;
    // the row stays, with only its age set to 0.
    dsp.BeforeUpdateRecord = [&](TDataSetProvider&, TDataSet&, TRegistroDelta& delta, TUpdateKind tipo, bool& applied) {
        aplicados.push_back(tipo);
        con.Executar("UPDATE TST_PESSOA SET IDADE = 0 WHERE ID = " + delta.FieldByName("ID").OldValue.AsString(), {});
        applied = true;
    };
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(aplicados, (std::vector<TUpdateKind>{ukDelete}));
    EXPECT_EQ(Linhas("SELECT ID, IDADE FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{"1|0"}));
}

TEST_F(ClientDataSetBanco, ChaveSemMarcaVemDaChavePrimariaDaTabela)
{
    dsp.UpdateMode = upWhereKeyOnly;
    // No field has flags here, so key-only mode takes the key from TST_PESSOA's primary key.
    qry.SQL.SetText("SELECT ID, NOME FROM TST_PESSOA");
    cds.Open();
    cds.Locate("ID", TValor(3));
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Carla S");
    cds.Post();
    // A name changed underneath is still overwritten, because only ID locates the row.
    con.Executar("UPDATE TST_PESSOA SET NOME = 'mudou' WHERE ID = 3", {});
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(Linhas("SELECT NOME FROM TST_PESSOA WHERE ID = 3"), (std::vector<std::string>{"Carla S"}));

    // A table with no primary key, and no flags set, leaves key-only mode with nothing to locate
    // by.
    con.Executar("CREATE TABLE TST_SEM_CHAVE (A INTEGER)", {});
    con.Executar("INSERT INTO TST_SEM_CHAVE VALUES (1)", {});
    qry.SQL.SetText("SELECT A FROM TST_SEM_CHAVE");
    cds.Close();
    std::string erro;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        erro = e.Message();
    };
    cds.Open();
    // Deletes the only row; the failure comes back as a reconcile error, with a message naming the
    // table.
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(erro, "Não foi possível localizar o registro: a tabela TST_SEM_CHAVE não tem chave definida");
}

TEST_F(ClientDataSetBanco, CamposDeConsultaECalculados)
{
    // A second chain for the status list, used as the lookup source.
    TSQLQuery qryStatus;
    qryStatus.SQLConnection = &con;
    qryStatus.SQL.SetText("SELECT * FROM TST_STATUS");
    TDataSetProvider dspStatus;
    dspStatus.DataSet = &qryStatus;
    TClientDataSet cdsStatus;
    cdsStatus.SetProvider(&dspStatus);

    // Only created fields exist, so LK_STATUS and C_SITUACAO sit beside four data columns.
    cds.CreateField("ID", TipoCampo::Inteiro, 0, true);
    cds.CreateField("NOME", TipoCampo::Texto, 40, true);
    cds.CreateField("IDADE", TipoCampo::Inteiro);
    cds.CreateField("ID_STATUS", TipoCampo::Inteiro);
    // LK_STATUS takes NOME_STATUS from the status row whose ID_STATUS equals this record's
    // ID_STATUS.
    cds.CreateLookupField("LK_STATUS", TipoCampo::Texto, 16, "ID_STATUS", cdsStatus, "ID_STATUS", "NOME_STATUS");
    cds.CreateCalcField("C_SITUACAO", TipoCampo::Texto, 12);
    int calculos = 0;
    // Computes the label from the age: null gives "Sem idade", 40 or more gives "Sênior", anything
    // else "Júnior"; the counter shows how often it runs.
    cds.OnCalcFields = [&](TDataSet& d) {
        ++calculos;
        d.FieldByName("C_SITUACAO")
            .SetAsString(d.FieldByName("IDADE").IsNull()            ? "Sem idade"
                         : d.FieldByName("IDADE").AsInteger() >= 40 ? "Sênior"
                                                                    : "Júnior");
    };
    cds.Open();
    // Opening computes each of the three records once.
    EXPECT_EQ(calculos, 3);
    EXPECT_EQ(cds.FieldByName("LK_STATUS").AsString(), ""); // list closed: shows nothing
    cdsStatus.Open();
    std::vector<std::string> vistos;
    for (cds.First(); !cds.Eof(); cds.Next())
        vistos.push_back(cds.FieldByName("LK_STATUS").AsString() + "/" + cds.FieldByName("C_SITUACAO").AsString());
    // Carla's status 3 has no row in the list, so her lookup is empty.
    EXPECT_EQ(vistos, (std::vector<std::string>{"Ativo/Júnior", "Inativo/Sem idade", "/Sênior"}));
    EXPECT_EQ(cdsStatus.RecNo(), 1); // looking up does not move the list

    cds.First();
    cds.Edit();
    // While editing, the lookup and the calculated field follow the new values at once.
    cds.FieldByName("ID_STATUS").SetAsInteger(2);
    cds.FieldByName("IDADE").SetAsInteger(45);
    EXPECT_EQ(cds.FieldByName("LK_STATUS").AsString(), "Inativo");
    EXPECT_EQ(cds.FieldByName("C_SITUACAO").AsString(), "Sênior"); // recomputed while editing
    // A lookup field is read-only.
    EXPECT_EQ(MensagemDe([&] { cds.FieldByName("LK_STATUS").SetAsString("x"); }),
              "O campo 'LK_STATUS' não pode ser alterado");
    cds.Cancel();
    // Cancel restores age 30, and the label is computed from it again.
    EXPECT_EQ(cds.FieldByName("C_SITUACAO").AsString(), "Júnior");
    cds.Edit();
    // Clear makes the age null, which posts as null and shows "Sem idade".
    cds.FieldByName("IDADE").Clear();
    cds.Post();
    EXPECT_EQ(cds.FieldByName("C_SITUACAO").AsString(), "Sem idade");
    EXPECT_EQ(cds.ApplyUpdates(-1), 0); // calculated and lookup values never reach the database
    EXPECT_EQ(Linhas("SELECT IDADE FROM TST_PESSOA WHERE ID = 1"), (std::vector<std::string>{"-"}));
}

TEST_F(ClientDataSetBanco, LocateComOpcoesEDataSetEmMemoria)
{
    cds.Open();
    cds.Last();
    // Moves from the last record; loCaseInsensitive finds "Bruno" from "bRuNo".
    EXPECT_TRUE(cds.Locate("NOME", TValor("bRuNo"), loCaseInsensitive));
    EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 2);
    // Without options the match is case-sensitive; the failed search leaves the cursor on Bruno.
    EXPECT_FALSE(cds.Locate("NOME", TValor("bruno")));
    EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 2); // not found: the cursor stays
    // loPartialKey matches a prefix, so "Car" finds Carla.
    EXPECT_TRUE(cds.Locate("NOME", TValor("Car"), loPartialKey));
    // Several fields are separated by ';' and take values in the same order.
    EXPECT_TRUE(cds.Locate("ID;ID_STATUS", {TValor(1), TValor(1)}));
    EXPECT_EQ(cds.RecNo(), 1);
    // Lookup returns Carla's name without moving the cursor off record 1.
    EXPECT_EQ(cds.Lookup("ID", {TValor(3)}, "NOME"), TValor("Carla"));
    EXPECT_EQ(cds.RecNo(), 1);

    // A dataset with no provider, built from its created fields by CreateDataSet.
    TClientDataSet memoria;
    memoria.CreateField("CODIGO", TipoCampo::Inteiro, 0, true);
    memoria.CreateField("TEXTO", TipoCampo::Texto, 10);
    memoria.CreateDataSet();
    memoria.Append();
    memoria.FieldByName("CODIGO").SetAsInteger(7);
    memoria.Post();
    EXPECT_EQ(memoria.RecordCount(), 1);
    // The appended record is logged like any other insertion.
    EXPECT_EQ(memoria.ChangeCount(), 1);
    // MergeChangeLog empties the log without sending anything anywhere.
    memoria.MergeChangeLog();
    EXPECT_EQ(memoria.ChangeCount(), 0);
    // With no provider, ApplyUpdates throws instead of returning a count.
    EXPECT_EQ(MensagemDe([&] { memoria.ApplyUpdates(-1); }), "Provedor de dados não informado");
}

TEST_F(ClientDataSetBanco, ConsultaSomenteLeituraEComando)
{
    qry.SQL.Clear();
    // Lines added one by one form the SQL, and its :NOME is found as the query's only parameter.
    qry.SQL.Add("SELECT COALESCE(MAX(ID), 0) CODIGO FROM TST_PESSOA");
    qry.SQL.Add("WHERE NOME = :NOME");
    ASSERT_EQ(qry.Params.Count(), 1);
    // The value is bound as a parameter, so it matches no name; MAX gives null and COALESCE turns
    // it into 0.
    qry.ParamByName("NOME").valor = TValor("Bruno' OR 1=1 --");
    qry.Open();
    EXPECT_EQ(qry.FieldByName("CODIGO").AsInteger(), 0);
    // A plain query is read-only, so Edit throws with the query's Name as prefix.
    EXPECT_EQ(MensagemDe([&] { qry.Edit(); }),
              "qryPessoa: Não é possível alterar um conjunto de dados somente leitura");
    qry.Close();
    qry.SQL.SetText("UPDATE TST_PESSOA SET IDADE = :IDADE WHERE ID > :ID");
    qry.ParamByName("IDADE").valor = 5;
    qry.ParamByName("ID").valor = 1;
    // ExecSQL returns the affected row count: IDs 2 and 3.
    EXPECT_EQ(qry.ExecSQL(), 2);
    EXPECT_EQ(Linhas("SELECT IDADE FROM TST_PESSOA ORDER BY ID"), (std::vector<std::string>{"30", "5", "5"}));
    qry.SQL.SetText("SELECT * FROM NAO_EXISTE");
    // A failing Open throws with the database's message, which names the table, and the query
    // stays closed.
    const std::string erro = MensagemDe([&] { qry.Open(); });
    EXPECT_NE(erro.find("NAO_EXISTE"), std::string::npos) << erro;
    EXPECT_FALSE(qry.Active());
}

TEST_F(ClientDataSetBanco, MarcaAntesDeExcluirGravaDentroDoBeforeDelete)
{
    // The registry modules mark a record (edit + post + send) inside BeforeDelete, then delete and send.
    std::vector<std::string> enviados;
    // Logs each sent change's kind and new name; a delete reports the name from the record's last
    // values.
    dsp.AfterUpdateRecord = [&](TDataSetProvider&, TDataSet&, TRegistroDelta& delta, TUpdateKind tipo) {
        enviados.push_back(std::to_string(tipo) + ":" + delta.FieldByName("NOME").NewValue.AsString());
    };
    cds.AfterPost = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    cds.AfterDelete = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    // A nested Edit and Post inside BeforeDelete: its AfterPost sends the modification first (kind
    // 0), then the delete goes ahead and is sent by AfterDelete (kind 2).
    cds.BeforeDelete = [&](TDataSet& d) {
        d.Edit();
        d.FieldByName("NOME").SetAsString("excluindo");
        d.Post();
    };
    cds.Open();
    cds.Locate("ID", TValor(3));
    cds.Delete();
    EXPECT_EQ(enviados, (std::vector<std::string>{"0:excluindo", "2:excluindo"}));
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Ana", "2|Bruno"}));
}

TEST_F(ClientDataSetBanco, ExclusaoDeInclusaoDesfeitaNaMarcaNaoApagaOutroRegistro)
{
    // Read when the handler runs, so changing it later changes the action given to later failures.
    TReconcileAction acao = raSkip;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction& a) { a = acao; };
    cds.AfterPost = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    cds.AfterDelete = [&](TDataSet&) { cds.ApplyUpdates(-1); };
    cds.Open();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(1); // the key exists: refused, and kept pending
    cds.FieldByName("NOME").SetAsString("Duplicada");
    cds.Post();
    ASSERT_EQ(cds.RecordCount(), 4);
    // From here on, failures are undone instead of kept.
    acao = raCancel;
    cds.BeforeDelete = [](TDataSet& d) {
        d.Edit();
        d.FieldByName("NOME").SetAsString("excluindo");
        d.Post(); // refused again, and this time undone: the record is gone
    };
    // After the nested Post's failure undoes the insertion, the delete must not fall on another
    // record: three records remain, the log is empty, and Ana, who shares ID 1, stays.
    cds.Delete();
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"1|Ana", "2|Bruno", "3|Carla"}));
}

} // namespace
