#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "comum/MensagemDe.h"
#include "database/SQLConnection.h"
#include "db/BaseFirebird.h"
#include "platform/Excecoes.h"
#include "platform/SinaisTermino.h"
#include "support/BancoTeste.h"
#include "support/ServidorFirebird.h"

namespace {

TParams Parametros(std::initializer_list<std::pair<std::string, TValor>> itens)
{
    TParams p;
    for (const auto& [nome, valor] : itens)
        p.CreateParam(nome).valor = valor;
    return p;
}

class ConexaoEmbarcada : public ::testing::Test {
  protected:
    void SetUp() override
    {
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
        con.Open();
    }
    int Contar(const std::string& tabela)
    {
        return static_cast<int>(con.Abrir("SELECT COUNT(*) FROM " + tabela, {}).linhas.at(0).at(0).AsInt64());
    }

    BancoTeste banco;
    TSQLConnection con;
};

TEST_F(ConexaoEmbarcada, TiposVoltamComoOServidorOsGuardou)
{
    con.Executar("CREATE TABLE TIPOS (I INTEGER NOT NULL, S SMALLINT, B BIGINT, N NUMERIC(15,2), N4 NUMERIC(4,1), "
                 "D DOUBLE PRECISION, C CHAR(6), V VARCHAR(40), DT DATE, HR TIME, TS TIMESTAMP, "
                 "M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY, NULO INTEGER)",
                 {});
    const std::string memo = std::string(70000, 'x') + "ação";
    const std::string binario("\0\x01\xff\x80", 4);
    con.Executar("INSERT INTO TIPOS VALUES (:I, :S, :B, :N, :N4, :D, :C, :V, :DT, :HR, :TS, :M, :BIN, :NULO)",
                 Parametros({{"I", -2147483647},
                             {"S", 32000},
                             {"B", std::int64_t{9000000000123}},
                             {"N", 1234567.89},
                             {"N4", -12.3},
                             {"D", 0.1},
                             {"C", "ab"},
                             {"V", "Coração ÇÃÕ º"},
                             {"DT", EncodeDate(2024, 2, 29)},
                             {"HR", EncodeDateTime({1899, 12, 30, 13, 45, 30, 0})},
                             {"TS", EncodeDateTime({1999, 12, 31, 23, 59, 58, 0})},
                             {"M", memo},
                             {"BIN", binario},
                             {"NULO", TValor()}}));

    const TResultadoSQL r =
        con.Abrir("SELECT I, S, B, N, N4, D, C, V, DT, HR, TS, M, BIN, NULO AS APELIDO FROM TIPOS", {});
    ASSERT_EQ(r.linhas.size(), 1u);
    const auto& l = r.linhas[0];
    const std::vector<TipoCampo> tipos = {
        TipoCampo::Inteiro,  TipoCampo::Smallint, TipoCampo::Bigint,  TipoCampo::Decimal, TipoCampo::Decimal,
        TipoCampo::Duplo,    TipoCampo::Texto,    TipoCampo::Texto,   TipoCampo::Data,    TipoCampo::Hora,
        TipoCampo::DataHora, TipoCampo::Memo,     TipoCampo::Binario, TipoCampo::Inteiro};
    for (std::size_t i = 0; i < tipos.size(); ++i)
        EXPECT_EQ(r.colunas[i].tipo, tipos[i]) << r.colunas[i].nome;
    EXPECT_EQ(l[0], TValor(-2147483647));
    EXPECT_EQ(l[1], TValor(32000));
    EXPECT_EQ(l[2], TValor(std::int64_t{9000000000123}));
    EXPECT_EQ(l[3], TValor(TDecimal(123456789, 2)));
    EXPECT_EQ(l[4], TValor(TDecimal(-123, 1)));
    EXPECT_EQ(r.colunas[3].escala, 2);
    EXPECT_EQ(l[5], TValor(0.1));
    EXPECT_EQ(l[6], TValor("ab    ")) << "char keeps its blanks";
    EXPECT_EQ(r.colunas[6].tamanho, 6);
    EXPECT_EQ(l[7], TValor("Coração ÇÃÕ º"));
    EXPECT_EQ(l[8].AsString(), "29/02/2024");
    const auto hora = DecodeDateTime(l[9].AsDateTime());
    EXPECT_EQ((std::vector<int>{hora.hora, hora.minuto, hora.segundo}), (std::vector<int>{13, 45, 30}));
    EXPECT_EQ(l[10].AsString(), "31/12/1999 23:59:58");
    EXPECT_EQ(l[11], TValor(memo));
    EXPECT_EQ(l[12], TValor(binario));
    EXPECT_TRUE(l[13].IsNull());
    EXPECT_EQ(r.colunas[13].nome, "APELIDO");
    EXPECT_EQ(r.colunas[13].coluna, "NULO");
    EXPECT_EQ(r.colunas[13].tabela, "TIPOS");
    EXPECT_FALSE(r.colunas[0].anulavel);
    EXPECT_TRUE(r.colunas[1].anulavel);

    // Texts bound to other types are converted by the server, as literals would be.
    con.Executar("UPDATE TIPOS SET TS = :TS, N = :N, DT = :DT, I = :I",
                 Parametros({{"TS", "2026-12-16  07:05:09"}, {"N", "12.5"}, {"DT", "29.02.2024"}, {"I", "42"}}));
    const auto convertida = con.Abrir("SELECT TS, N, DT, I FROM TIPOS", {}).linhas.at(0);
    EXPECT_EQ(convertida[0].AsString(), "16/12/2026 07:05:09");
    EXPECT_EQ(convertida[1], TValor(TDecimal(1250, 2)));
    EXPECT_EQ(convertida[2].AsString(), "29/02/2024");
    EXPECT_EQ(convertida[3], TValor(42));
    EXPECT_EQ(MensagemDe([&] {
                  con.Executar("UPDATE TIPOS SET I = :I", Parametros({{"I", "x1"}}));
              }),
              "Dynamic SQL Error\nSQL error code = -303\nconversion error from string \"x1\"");
}

// Amounts a double cannot hold travel exactly both ways: the server's scaled integers come in as they are, and
// a parameter goes out as the same scaled integer, rounded to the column's decimals.
TEST_F(ConexaoEmbarcada, DecimaisViajamExatos)
{
    con.Executar("CREATE TABLE VALORES (ID INTEGER NOT NULL, V NUMERIC(18,2))", {});
    const TDecimal dezCentavos = *TDecimal::LerTexto("0.1");
    const TDecimal vinteCentavos = *TDecimal::LerTexto("0,2");
    struct Caso {
        TValor enviado;
        std::string texto;
        TDecimal lido;
    };
    const std::vector<Caso> casos = {
        {TValor(dezCentavos + vinteCentavos), "0.3", TDecimal(30, 2)},
        {TValor(0.1 + 0.2), "0.3", TDecimal(30, 2)}, // the double's stray digits go at the column's scale
        {TValor(TDecimal(999999999999999, 2)), "9999999999999.99", TDecimal(999999999999999, 2)},
        {TValor(TDecimal(-999999999999999, 2)), "-9999999999999.99", TDecimal(-999999999999999, 2)},
        {TValor(*TDecimal::LerTexto("9999999999999999.99")), "9999999999999999.99", TDecimal(999999999999999999, 2)},
        {TValor(TDecimal(5, 3)), "0.01", TDecimal(1, 2)}, // half a cent rounds away from zero
    };
    for (std::size_t i = 0; i < casos.size(); ++i)
        con.Executar("INSERT INTO VALORES VALUES (:ID, :V)",
                     Parametros({{"ID", static_cast<int>(i)}, {"V", casos[i].enviado}}));

    const TResultadoSQL r = con.Abrir("SELECT V, CAST(V AS VARCHAR(30)) FROM VALORES ORDER BY ID", {});
    ASSERT_EQ(r.linhas.size(), casos.size());
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const TValor& v = r.linhas[i][0];
        EXPECT_EQ(v.AsString(), casos[i].texto) << i;
        EXPECT_EQ(v.AsDecimal(), casos[i].lido) << i;
        EXPECT_EQ(v.AsDecimal().Escala(), 2) << i;
        EXPECT_EQ(TValor(r.linhas[i][1]).AsDecimal(), casos[i].lido) << "as the server holds it: " << i;
    }
    // The server's sum and ours agree to the cent.
    const TValor somaServidor = con.Abrir("SELECT SUM(V) FROM VALORES WHERE ID IN (0, 2)", {}).linhas.at(0).at(0);
    EXPECT_EQ(somaServidor.AsString(), "10000000000000.29");
    EXPECT_EQ(somaServidor.AsDecimal(), r.linhas[0][0].AsDecimal() + r.linhas[2][0].AsDecimal());
}
TEST_F(ConexaoEmbarcada, ParametrosPorNomeSoForaDeLiteraisNomesEComentarios)
{
    con.Executar("CREATE TABLE P (A VARCHAR(30), \"b:x\" VARCHAR(30))", {});
    // A name used twice, any case; colons inside a literal, a quoted name and comments are text.
    con.Executar("INSERT INTO P (A, \"b:x\") /* :NAO */ VALUES (:valor || ':nao', -- :NAO\n :VALOR)",
                 Parametros({{"VALOR", "it's"}}));
    const auto r = con.Abrir("SELECT A, \"b:x\" FROM P", {});
    EXPECT_EQ(r.linhas.at(0)[0], TValor("it's:nao"));
    EXPECT_EQ(r.linhas.at(0)[1], TValor("it's"));
    // Only '?': bound by position.
    EXPECT_EQ(con.Executar("UPDATE P SET A = ? WHERE A = ?", Parametros({{"X", "novo"}, {"Y", "it's:nao"}})), 1);
    EXPECT_EQ(con.Abrir("SELECT A FROM P", {}).linhas.at(0)[0], TValor("novo"));

    EXPECT_EQ(MensagemDe([&] {
                  con.Abrir("SELECT A FROM P WHERE A = :FALTA", Parametros({{"OUTRO", 1}}));
              }),
              "Parâmetro 'FALTA' não encontrado.");
}

TEST_F(ConexaoEmbarcada, ValorComAspasEFragmentosDeSqlViajaComoDado)
{
    con.Executar("CREATE TABLE U (NOME VARCHAR(60))", {});
    con.Executar("INSERT INTO U VALUES ('ana')", {});
    const std::string malicioso = "x' OR '1'='1'; DELETE FROM U; --";
    EXPECT_TRUE(con.Abrir("SELECT NOME FROM U WHERE NOME = :N", Parametros({{"N", malicioso}})).linhas.empty());
    con.Executar("INSERT INTO U VALUES (:N)", Parametros({{"N", malicioso}}));
    EXPECT_EQ(Contar("U"), 2);
    EXPECT_EQ(con.Abrir("SELECT NOME FROM U WHERE NOME <> 'ana'", {}).linhas.at(0)[0], TValor(malicioso));
}

TEST_F(ConexaoEmbarcada, CadaInstrucaoConfirmadaOuDesfeitaSozinha)
{
    con.Executar("CREATE TABLE T (ID INTEGER NOT NULL CONSTRAINT PK_T PRIMARY KEY)", {});
    EXPECT_EQ(con.Executar("INSERT INTO T VALUES (1)", {}), 1);
    // Another attachment sees the row at once: the statement was committed.
    TSQLConnection outra;
    outra.Params["DATABASE"] = banco.Caminho();
    EXPECT_EQ(outra.Abrir("SELECT COUNT(*) FROM T", {}).linhas.at(0)[0], TValor(1));
    // A statement that fails half-way leaves nothing behind.
    EXPECT_EQ(MensagemDe([&] {
                  con.Executar("EXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (2); INSERT INTO T VALUES (1); END", {});
              }),
              "violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"\n"
              "Problematic key value is (\"ID\" = 1)\n"
              "At block line: 1, col: 50");
    EXPECT_EQ(Contar("T"), 1);
    EXPECT_EQ(con.Executar("UPDATE T SET ID = ID + 10", {}), 1);
    EXPECT_EQ(con.Executar("DELETE FROM T WHERE ID = 0", {}), 0);
    const auto devolvido = con.Abrir("INSERT INTO T VALUES (5) RETURNING ID * 2 AS DOBRO", {});
    ASSERT_EQ(devolvido.linhas.size(), 1u);
    EXPECT_EQ(devolvido.linhas[0][0], TValor(10));
    EXPECT_EQ(Contar("T"), 2);
}

// Statements with parameters stay prepared between calls; that must never get in the way of a change of
// structure, nor outlive a failure.
TEST_F(ConexaoEmbarcada, InstrucoesRepetidasNaoPrendemAsTabelas)
{
    const std::string inclusao = "INSERT INTO R (ID, NOME) VALUES (:ID, :NOME)";
    const std::string consulta = "SELECT NOME FROM R WHERE ID = :ID";
    con.Executar("CREATE TABLE R (ID INTEGER NOT NULL CONSTRAINT PK_R PRIMARY KEY, NOME VARCHAR(10))", {});
    for (int id : {1, 2})
        con.Executar(inclusao, Parametros({{"ID", id}, {"NOME", "n" + std::to_string(id)}}));
    EXPECT_EQ(con.Abrir(consulta, Parametros({{"ID", 2}})).linhas.at(0)[0], TValor("n2"));
    EXPECT_EQ(MensagemDe([&] {
                  con.Executar(inclusao, Parametros({{"ID", 1}, {"NOME", "x"}}));
              }),
              "violation of PRIMARY or UNIQUE KEY constraint \"PK_R\" on table \"R\"\n"
              "Problematic key value is (\"ID\" = 1)");
    con.Executar(inclusao, Parametros({{"ID", 3}, {"NOME", "n3"}}));
    EXPECT_EQ(Contar("R"), 3);

    con.Executar("DROP TABLE R", {});
    con.Executar("CREATE TABLE R (ID INTEGER NOT NULL, NOME VARCHAR(40), EXTRA INTEGER DEFAULT 7)", {});
    const std::string longo = "um nome bem mais longo que dez";
    con.Executar(inclusao, Parametros({{"ID", 1}, {"NOME", longo}}));
    const auto r = con.Abrir(consulta, Parametros({{"ID", 1}}));
    EXPECT_EQ(r.linhas.at(0)[0], TValor(longo));
    EXPECT_EQ(r.colunas.at(0).tamanho, 40);
}

TEST_F(ConexaoEmbarcada, ErrosTrazemOTextoDoServidor)
{
    EXPECT_EQ(MensagemDe([&] { con.Abrir("SELEC 1 FROM RDB$DATABASE", {}); }),
              "Dynamic SQL Error\nSQL error code = -104\nToken unknown - line 1, column 1\nSELEC");
    EXPECT_EQ(MensagemDe([&] { con.Abrir("SELECT X FROM NAO_EXISTE", {}); }),
              "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNAO_EXISTE\nAt line 1, column 15");
    // The connection survives its errors.
    EXPECT_TRUE(con.Connected());
    EXPECT_EQ(con.Abrir("SELECT 1 FROM RDB$DATABASE", {}).linhas.size(), 1u);
}

TEST_F(ConexaoEmbarcada, FechadaReabreSeNaProximaInstrucao)
{
    con.Close();
    EXPECT_FALSE(con.Connected());
    EXPECT_EQ(con.Abrir("SELECT CURRENT_CONNECTION FROM RDB$DATABASE", {}).linhas.size(), 1u);
    EXPECT_TRUE(con.Connected());
}

// Waits (up to 20 s) until the background read of `sql` is ready.
bool EsperarLido(TSQLConnection& con, const std::string& sql)
{
    for (int i = 0; i < 2000 && !con.LidoAoFundo(sql); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return con.LidoAoFundo(sql);
}

TEST_F(ConexaoEmbarcada, LerAoFundoSoLeEOQueMudaOBancoEsperaSuaVez)
{
    con.Executar("CREATE TABLE PREPARADA (ID INTEGER)", {});
    // Texts that would change the database or lock rows if they ran, one the server refuses, then a plain read:
    // only the read runs ahead, and it finds the table as it was.
    const std::string contagem = "SELECT COUNT(*) FROM PREPARADA";
    con.LerAoFundo({"INSERT INTO PREPARADA VALUES (1)", "DROP TABLE PREPARADA", "SELECT ID FROM PREPARADA FOR UPDATE",
                    "SELECT * FROM NAO_EXISTE", contagem});
    ASSERT_TRUE(EsperarLido(con, contagem));
    EXPECT_FALSE(con.LidoAoFundo("INSERT INTO PREPARADA VALUES (1)"));
    EXPECT_FALSE(con.LidoAoFundo("SELECT ID FROM PREPARADA FOR UPDATE"));
    EXPECT_EQ(con.Abrir(contagem, {}).linhas.at(0).at(0).AsInt64(), 0);
    con.Executar("INSERT INTO PREPARADA VALUES (7)", {});
    EXPECT_EQ(Contar("PREPARADA"), 1);

    // Closing while the rows are read waits for them; the connection opens again as usual.
    con.LerAoFundo({"SELECT ID FROM PREPARADA"});
    con.Close();
    EXPECT_FALSE(con.Connected());
    EXPECT_EQ(Contar("PREPARADA"), 1);
}

TEST_F(ConexaoEmbarcada, LerAoFundoRespondeSoAProximaInstrucaoComAsLinhasJaLidas)
{
    con.Executar("CREATE TABLE LIDA (ID INTEGER)", {});
    con.Executar("INSERT INTO LIDA VALUES (1)", {});
    con.Executar("INSERT INTO LIDA VALUES (2)", {});
    const std::string lista = "SELECT ID FROM LIDA ORDER BY ID";
    auto ids = [](const TResultadoSQL& r) {
        std::vector<std::int64_t> v;
        for (const auto& linha : r.linhas)
            v.push_back(linha.at(0).AsInt64());
        return v;
    };
    TSQLConnection outra;
    outra.Params["DATABASE"] = banco.Caminho();
    outra.Params["USER_NAME"] = "SYSDBA";

    con.LerAoFundo({lista, "SELECT * FROM NAO_EXISTE"});
    ASSERT_TRUE(EsperarLido(con, lista));
    EXPECT_FALSE(con.LidoAoFundo("SELECT * FROM NAO_EXISTE")); // refused in the background: nothing kept
    EXPECT_FALSE(con.LidoAoFundo("SELECT ID FROM LIDA"));
    // A row another connection adds after the read is not in the answer: the rows are those read, once.
    outra.Executar("INSERT INTO LIDA VALUES (3)", {});
    const TResultadoSQL lido = con.Abrir(lista, {});
    EXPECT_EQ(ids(lido), (std::vector<std::int64_t>{1, 2}));
    ASSERT_EQ(lido.colunas.size(), 1u);
    EXPECT_EQ(lido.colunas[0].nome, "ID");
    EXPECT_FALSE(con.LidoAoFundo(lista));
    EXPECT_EQ(ids(con.Abrir(lista, {})), (std::vector<std::int64_t>{1, 2, 3}));

    // The statement that failed in the background runs, and fails, when it is asked for.
    con.LerAoFundo({"SELECT * FROM NAO_EXISTE"});
    EXPECT_THROW(con.Abrir("SELECT * FROM NAO_EXISTE", {}), Exception);

    // Any other statement in between lets the rows go: the answer is read anew.
    con.LerAoFundo({lista});
    ASSERT_TRUE(EsperarLido(con, lista));
    con.Executar("INSERT INTO LIDA VALUES (4)", {});
    EXPECT_EQ(ids(con.Abrir(lista, {})), (std::vector<std::int64_t>{1, 2, 3, 4}));
    con.LerAoFundo({lista});
    ASSERT_TRUE(EsperarLido(con, lista));
    outra.Executar("INSERT INTO LIDA VALUES (5)", {});
    EXPECT_EQ(Contar("LIDA"), 5);
    EXPECT_EQ(ids(con.Abrir(lista, {})), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // And so does closing.
    con.LerAoFundo({lista});
    ASSERT_TRUE(EsperarLido(con, lista));
    outra.Executar("DELETE FROM LIDA WHERE ID > 1", {});
    con.Close();
    EXPECT_EQ(ids(con.Abrir(lista, {})), (std::vector<std::int64_t>{1}));
}

TEST_F(ConexaoEmbarcada, FecharAoFundoFechaJaEAProximaInstrucaoEsperaODesanexo)
{
    const std::string anexoAtual = "SELECT CURRENT_CONNECTION FROM RDB$DATABASE";
    const std::int64_t primeiro = con.Abrir(anexoAtual, {}).linhas.at(0).at(0).AsInt64();
    con.FecharAoFundo();
    EXPECT_FALSE(con.Connected());
    // The next statement opens a new attachment, and the old one is gone by then.
    const std::int64_t segundo = con.Abrir(anexoAtual, {}).linhas.at(0).at(0).AsInt64();
    EXPECT_NE(segundo, primeiro);
    TParams params;
    params.CreateParam("ID").valor = TValor(primeiro);
    EXPECT_EQ(con.Abrir("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID", params)
                  .linhas.at(0)
                  .at(0)
                  .AsInt64(),
              0);
    // Closed in the background and left so: the connection's end waits for the detach.
    con.FecharAoFundo();
    con.FecharAoFundo();
    EXPECT_FALSE(con.Connected());
}

TEST_F(ConexaoEmbarcada, AssumirConexaoLevaOAnexoDaOutra)
{
    TSQLConnection outra;
    outra.Params["DATABASE"] = banco.Caminho();
    outra.Params["USER_NAME"] = "SYSDBA";
    outra.Open();
    const std::int64_t anexo =
        outra.Abrir("SELECT CURRENT_CONNECTION FROM RDB$DATABASE", {}).linhas.at(0).at(0).AsInt64();
    con.AssumirConexao(outra);
    EXPECT_FALSE(outra.Connected());
    ASSERT_TRUE(con.Connected());
    EXPECT_EQ(con.Abrir("SELECT CURRENT_CONNECTION FROM RDB$DATABASE", {}).linhas.at(0).at(0).AsInt64(), anexo);
    // The attachment this connection had is closed: only the one taken over remains.
    EXPECT_EQ(con.Abrir("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                        "AND MON$SYSTEM_FLAG = 0",
                        {})
                  .linhas.at(0)
                  .at(0)
                  .AsInt64(),
              0);
}

// The statements of one action run in one transaction, which sees what other attachments committed before each
// statement, and whose work others see once the action ends, the attachment closes, or whoever took it over ends it.
TEST_F(ConexaoEmbarcada, AcaoTemUmaTransacaoQueVeOQueOutrasConfirmaram)
{
    con.Executar("CREATE TABLE T (ID INTEGER)", {});
    TSQLConnection outra;
    outra.Params["DATABASE"] = banco.Caminho();
    const auto contarNaOutra = [&] { return outra.Abrir("SELECT COUNT(*) FROM T", {}).linhas.at(0).at(0).AsInt64(); };
    const auto transacao = [](TSQLConnection& c) {
        return c.Abrir("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE", {}).linhas.at(0).at(0).AsInt64();
    };
    EXPECT_NE(transacao(con), transacao(con));
    {
        TAcaoBanco acao(con);
        const std::int64_t primeira = transacao(con);
        con.Executar("INSERT INTO T VALUES (1)", {});
        EXPECT_EQ(transacao(con), primeira);
        EXPECT_EQ(contarNaOutra(), 0);
        outra.Executar("INSERT INTO T VALUES (2)", {});
        EXPECT_EQ(Contar("T"), 2);
        acao.Concluir();
    }
    EXPECT_EQ(contarNaOutra(), 2);

    con.IniciarAcao();
    con.Executar("INSERT INTO T VALUES (3)", {});
    con.Close();
    EXPECT_EQ(contarNaOutra(), 3);
    con.ConcluirAcao();

    TSQLConnection terceira;
    terceira.Params["DATABASE"] = banco.Caminho();
    terceira.IniciarAcao();
    terceira.Executar("INSERT INTO T VALUES (4)", {});
    const std::int64_t aberta = transacao(terceira);
    con.AssumirConexao(terceira);
    EXPECT_EQ(transacao(con), aberta);
    EXPECT_EQ(contarNaOutra(), 3);
    con.ConcluirAcao();
    EXPECT_EQ(contarNaOutra(), 4);
}

// A one-row read and a command in one exchange: the parameters go with their types, the columns come back as asked.
TEST_F(ConexaoEmbarcada, LinhaEComandoNumaTroca)
{
    con.Executar("CREATE TABLE P (ID INTEGER, NOME VARCHAR(20))", {});
    TParams params = Parametros({{"ID", 7}, {"NOME", "Conceição d'Ávila"}});
    con.ExecutarImediato("INSERT INTO P (ID, NOME) VALUES (:ID, :NOME)", params);
    con.ExecutarImediato("INSERT INTO P (ID, NOME) VALUES (:ID, :NOME)", Parametros({{"ID", 8}, {"NOME", TValor()}}));
    const std::vector<TColunaSQL> colunas = {{"QUANTIDADE", "", "", TipoCampo::Bigint},
                                             {"NOME", "", "", TipoCampo::Texto, 20},
                                             {"PROXIMO", "", "", TipoCampo::Inteiro},
                                             {"QUANDO", "", "", TipoCampo::DataHora}};
    const std::string sql = "SELECT COUNT(*), MIN(NOME), MAX(ID) + 1, CAST('2026-12-16 10:20:30' AS TIMESTAMP) "
                            "FROM P WHERE NOME = :NOME OR ID = :OUTRO";
    TParams consulta = Parametros({{"NOME", "Conceição d'Ávila"}, {"OUTRO", 8}});
    const TResultadoSQL r = con.AbrirLinha(sql, consulta, colunas);
    ASSERT_EQ(r.linhas.size(), 1u);
    EXPECT_EQ(r.linhas[0],
              (std::vector<TValor>{TValor(std::int64_t{2}), TValor("Conceição d'Ávila"), TValor(std::int64_t{9}),
                                   TValor(EncodeDateTime({2026, 12, 16, 10, 20, 30, 0}))}));
    EXPECT_EQ(r.colunas.at(1).nome, "NOME");
    const TResultadoSQL nenhum = con.AbrirLinha(sql, Parametros({{"NOME", "x"}, {"OUTRO", 0}}), colunas);
    EXPECT_EQ(nenhum.linhas.at(0).at(0), TValor(std::int64_t{0}));
    EXPECT_TRUE(nenhum.linhas.at(0).at(1).IsNull());
    EXPECT_TRUE(nenhum.linhas.at(0).at(2).IsNull());
    EXPECT_EQ(MensagemDe([&] {
                  con.AbrirLinha("SELECT ID FROM P", {}, {{"ID", "", "", TipoCampo::Inteiro}});
              }),
              "multiple rows in singleton select");
}

TEST(Conexao, CaminhoErradoNaoConectaEDizPorque)
{
    TSQLConnection con;
    con.Params["DATABASE"] = "/nao/existe/banco.fdb";
    EXPECT_EQ(MensagemDe([&] { con.Open(); }),
              "I/O error during \"open\" operation for file \"/nao/existe/banco.fdb\"\n"
              "Error while trying to open file\nNo such file or directory");
    EXPECT_FALSE(con.Connected());
    EXPECT_FALSE(MensagemDe([&] { con.Abrir("SELECT 1 FROM RDB$DATABASE", {}); }).empty());
    EXPECT_FALSE(con.Connected());
}

TEST(ConexaoServidor, SenhaConfereNoServidor)
{
    ServidorFirebird servidor;
    servidor.CriarUsuario("OPERADOR", "s3nh@'x");
    TSQLConnection con;
    con.Params["DATABASE"] = servidor.NovoBanco("autenticacao");
    con.Params["USER_NAME"] = "OPERADOR";
    con.Params["PASSWORD"] = "errada";
    EXPECT_EQ(MensagemDe([&] { con.Open(); }),
              "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
              "login.");
    EXPECT_FALSE(con.Connected());
    con.Params["PASSWORD"] = "s3nh@'x";
    con.Open();
    EXPECT_EQ(con.Abrir("SELECT CURRENT_USER FROM RDB$DATABASE", {}).linhas.at(0)[0].AsString(), "OPERADOR");
}

TEST(ConexaoServidor, ConexaoPerdidaReabreNaInstrucaoSeguinte)
{
    ServidorFirebird servidor;
    TSQLConnection con;
    con.Params["DATABASE"] = servidor.NovoBanco("queda");
    con.Params["USER_NAME"] = "SYSDBA";
    con.Params["PASSWORD"] = servidor.SenhaSysdba();
    con.Executar("CREATE TABLE T (ID INTEGER)", {});
    servidor.Parar();
    // The statement that meets the dead server fails with the network's message and leaves the connection closed.
    const std::string erro = MensagemDe([&] { con.Executar("INSERT INTO T VALUES (1)", {}); });
    EXPECT_TRUE(erro.rfind("Error reading data from the connection.", 0) == 0 ||
                erro.rfind("Error writing data to the connection.", 0) == 0)
        << erro;
    EXPECT_FALSE(con.Connected());
    servidor.Iniciar();
    EXPECT_EQ(con.Executar("INSERT INTO T VALUES (2)", {}), 1);
    EXPECT_TRUE(con.Connected());
    EXPECT_EQ(con.Abrir("SELECT ID FROM T", {}).linhas.size(), 1u);
}

// A server paused by the system (as a stalled machine stops answering) in the middle of a session, and let go
// again when the test ends however it ends.
class ServidorParado {
  public:
    explicit ServidorParado(pid_t pid) : m_pid(pid) { kill(m_pid, SIGSTOP); }
    ~ServidorParado() { kill(m_pid, SIGCONT); }
    ServidorParado(const ServidorParado&) = delete;
    ServidorParado& operator=(const ServidorParado&) = delete;

  private:
    pid_t m_pid;
};

TEST(ConexaoServidor, ServidorParadoNoMeioDaSessao)
{
    ServidorFirebird servidor;
    ASSERT_TRUE(PrepararSinaisTermino());
    EsquecerSinalTermino();
    TSQLConnection con;
    con.Params["DATABASE"] = servidor.NovoBanco("parado");
    con.Params["USER_NAME"] = "SYSDBA";
    con.Params["PASSWORD"] = servidor.SenhaSysdba();
    con.Params["CONNECT_TIMEOUT"] = "2";
    con.Executar("CREATE TABLE T (ID INTEGER)", {});
    {
        // Before, the statement waited in the client library for as long as the server slept.
        ServidorParado parado(servidor.Pid());
        std::thread sinal([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(getpid(), SIGTERM);
        });
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_THROW(con.Executar("INSERT INTO T VALUES (1)", {}), ETerminoSolicitado);
        std::printf("do sinal ao fim da instrução: %.2f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() - 0.3);
        sinal.join();
        EXPECT_FALSE(con.Connected()) << "the attachment was cut";
        EXPECT_THROW(con.Open(), ETerminoSolicitado) << "no new wait after the request";
        EsquecerSinalTermino();
    }
    EXPECT_EQ(con.Executar("INSERT INTO T VALUES (2)", {}), 1) << "the server is back: opened again";
    {
        ServidorParado parado(servidor.Pid());
        EXPECT_EQ(MensagemDe([&] { con.Abrir("SELECT ID FROM T", {}); }),
                  "O servidor do banco de dados não respondeu em 2 segundos.");
        EXPECT_FALSE(con.Connected());
    }
    EXPECT_EQ(con.Abrir("SELECT ID FROM T", {}).linhas.size(), 1u);
}

} // namespace

namespace {

// The demo copies of the test fixtures name themselves as the first entity's database, so a test that
// switches entity stays on its own copy.
TEST(BancoDemo, CadaCopiaApontaParaSiMesma)
{
    BancoTeste a(true), b(true);
    for (const BancoTeste* banco : {&a, &b}) {
        TSQLConnection con;
        con.Params["DATABASE"] = banco->Caminho();
        const auto r = con.Abrir("SELECT CAMINHO_ROOT FROM SYS_CAMINHO_ROOT WHERE ID_SYS_CAMINHO_ROOT = 1", {});
        ASSERT_EQ(r.linhas.size(), 1u);
        EXPECT_EQ(r.linhas[0][0].AsString(), banco->Caminho());
    }
}

} // namespace

namespace {

// A statement that meets a row locked by another transaction waits for that transaction to end instead of
// failing at once; when the other transaction is rolled back, the statement goes on and its change stays.
TEST(Travas, InstrucaoEsperaATravaDeOutraTransacao)
{
    BancoTeste banco;
    TSQLConnection b, c;
    b.Params["DATABASE"] = c.Params["DATABASE"] = banco.Caminho();
    c.Executar("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)", {});
    c.Executar("CREATE SEQUENCE B_COMECOU", {});
    c.Executar("INSERT INTO T VALUES (1, 0)", {});
    b.Open();

    BaseFirebird outra(banco.Caminho());
    TransacaoAberta a(outra);
    a.Executar("UPDATE T SET V = 1 WHERE ID = 1"); // A holds the row

    std::atomic<bool> bVoltou = false;
    std::string erroB = "(nenhum erro)";
    std::thread instrucaoB([&] {
        erroB = MensagemDe([&] {
            // A sequence is outside every transaction: C sees it move as soon as B's statement runs.
            b.Executar("EXECUTE BLOCK AS DECLARE N BIGINT; BEGIN N = GEN_ID(B_COMECOU, 1); "
                       "UPDATE T SET V = 2 WHERE ID = 1; END",
                       {});
        });
        bVoltou = true;
    });
    while (!bVoltou && c.Abrir("SELECT GEN_ID(B_COMECOU, 0) FROM RDB$DATABASE", {}).linhas.at(0)[0].AsInt64() == 0)
        std::this_thread::yield();
    const bool voltouComATravaPresa = bVoltou;
    a.Desfazer();
    instrucaoB.join();

    EXPECT_FALSE(voltouComATravaPresa) << erroB;
    EXPECT_EQ(erroB, "(nenhum erro)");
    EXPECT_EQ(c.Abrir("SELECT V FROM T", {}).linhas.at(0)[0], TValor(2));
}

} // namespace
