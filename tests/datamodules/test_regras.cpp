// The validation rules of the registry datasets, through the client datasets as a screen uses them (insert, set
// fields, post), on a real database seeded per test.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ApoioModulos.h"
#include "comum/MensagemDe.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/MensagensGravadas.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Geral.h"

namespace {

using Valores = std::vector<std::pair<const char*, TValor>>;

class Regras : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // IdUnidadeGestoraAtual is global state that the registry rules see. Setting it to 1
        // before any dataset opens is why rows saved without an explicit unit later come back with
        // unit 1 (the protocol's "2;1;1", the sector's "3;1").
        IdUnidadeGestoraAtual = 1;
        // The status selection dataset is opened here, ahead of every dataset a test opens itself.
        m.modulos->selGeral->cdsStatus.Open();
    }
    // Resetting the unit to 0 keeps the value out of the next test, including the fixture-less
    // TEST cases further down that share the process.
    void TearDown() override { IdUnidadeGestoraAtual = 0; }

    TDmCadGeral& cad() { return *m.cadGeral; }
    TDmConexao& conexao() { return *m.modulos->conexao; }
    // Returns a reference into the data module, so a test can hold it across several helper calls
    // and still see the same cursor and state.
    TClientDataSet& Cds(const char* nome) { return cad().ClientDataSet(nome); }
    void Sql(const std::string& sql) { conexao().ExecutarSQL(sql); }
    std::string Valor(const std::string& tabela, const std::string& campo, const std::string& filtro)
    {
        // Reads one value straight from the database rather than from a client dataset, so checks
        // see what was really stored. Expressions such as "A || ';' || B" let one call check
        // several columns at once.
        const TValor valor = conexao().BuscarCampo(tabela, campo, filtro);
        // Null becomes "(nulo)" so that an expected empty string can never match a missing value.
        return valor.IsNull() ? "(nulo)" : valor.AsString();
    }
    void Abrir(TClientDataSet& cds, const Valores& parametros = {})
    {
        // Closing first makes new parameter values take effect. The default empty list simply
        // reopens with the parameters already set.
        cds.Close();
        for (const auto& [nome, valor] : parametros)
            cds.Params.ParamByName(nome).valor = valor;
        cds.Open();
    }
    // Inserts a record with the values and posts it: the message of the refusal, or "(nenhum erro)". A refused
    // record is given up.
    std::string Inserir(TClientDataSet& cds, const Valores& valores)
    {
        // Append, set fields, then Post is the order a screen follows, so the BeforePost-style
        // rules run exactly as they would for a user.
        cds.Append();
        for (const auto& [campo, valor] : valores)
            cds.FieldByName(campo).SetValue(valor);
        // MensagemDe runs the post and turns a thrown refusal into its message text. When nothing
        // is thrown the result is SEM_ERRO, so refusals and successes compare as plain strings.
        const std::string mensagem = MensagemDe([&] { cds.Post(); });
        // The state is checked rather than the message because a refused post leaves the record in
        // dsInsert (see the next test), while a saved one is back in dsBrowse. Cancelling only in
        // the first case lets the next Inserir append a fresh record.
        if (cds.State() != dsBrowse)
            cds.Cancel();
        return mensagem;
    }

    // m holds the module catalog over the per-test seeded database. caixas records every message
    // box instead of showing it, which is what tests inspect through caixas.caixas.
    ModulosCatalogo m;
    MensagensGravadas caixas;
};

// Compared against Inserir and MensagemDe results to mean the post went through.
const char* const SEM_ERRO = "(nenhum erro)";
// The message of the generic required-fields rule, which several datasets share.
const char* const PREENCHA_ACIMA = "Preencha os campos acima antes de completar operação";

TEST_F(Regras, AnoAbaixoDe1950OuRepetidoERecusado)
{
    TClientDataSet& ano = Cds("cdsAno");
    Abrir(ano);
    // The seeded year in row 1 is read from the database, so the repetition case holds whatever
    // year the seed stores.
    const std::string atual = Valor("COD_ANO", "ANO", "ID_COD_ANO = 1");
    const std::pair<std::string, std::string> casos[] = {
        {"1949", "Este ano(1949) já está cadastrado no sistema ou ano menor que 1950"},
        {"1950", SEM_ERRO},
        {"1950", "Este ano(1950) já está cadastrado no sistema ou ano menor que 1950"},
        {atual, "Este ano(" + atual + ") já está cadastrado no sistema ou ano menor que 1950"},
        {"", "Preencha todos os campos antes de completar a operação"},
    };
    // The cases run in order against the same table: the third "1950" is refused only because the
    // second one was saved just before. The last, empty case fails the required-field rule
    // instead.
    for (const auto& [valor, mensagem] : casos)
        EXPECT_EQ(Inserir(ano, {{"ANO", TValor(valor)}}), mensagem) << valor;
    // Key 2 follows the seeded row 1, and the new year is saved with status 1 without the test
    // giving one.
    EXPECT_EQ(Valor("COD_ANO", "ID_COD_ANO || ';' || ID_COD_STATUS", "ANO = 1950"), "2;1");
    // On insert, the last-update address is filled with the same value as the registration
    // address.
    EXPECT_EQ(Valor("COD_ANO", "ENDERECO_IP_ULTIMA_ATUALIZACAO", "ANO = 1950"),
              Valor("COD_ANO", "ENDERECO_IP_CADASTRO", "ANO = 1950"));
}

TEST_F(Regras, PalavraChaveRepetidaSemAcentosCaixaOuBrancosERecusada)
{
    TClientDataSet& palCha = Cds("cdsPalCha");
    Abrir(palCha);
    // Saving the existing one again with its own text.
    palCha.Edit();
    palCha.FieldByName("DESCRICAO_PALAVRA_CHAVE").SetAsString("Nome de quem requer");
    // No refusal here shows that the record being edited is not counted as a repetition of itself.
    EXPECT_EQ(MensagemDe([&] { palCha.Post(); }), SEM_ERRO);
    // The other required fields are filled so that the only possible refusal in the loop is the
    // repetition of PALAVRA_CHAVE.
    const Valores resto = {{"DESCRICAO_PALAVRA_CHAVE", "d"}, {"QUERY_ASSOCIADA", "q"}, {"QUANTIDADE_CAMPOS", 1}};
    // Each variant differs from the seeded identifier only by surrounding blanks, case or accents,
    // and all are folded before comparing. The message still echoes the text exactly as typed.
    for (const char* repetida : {"nome_requerente", "  NOME_REQUERENTE ", "NÔME_REQUÉRENTE", "Nõme_requerente"}) {
        Valores valores = resto;
        valores.push_back({"PALAVRA_CHAVE", repetida});
        EXPECT_EQ(Inserir(palCha, valores),
                  "Este identificador(" + std::string(repetida) + ") já está cadastrado no sistema")
            << repetida;
    }
    Valores nova = resto;
    nova.push_back({"PALAVRA_CHAVE", "NOME_REQUERENTE_2"});
    // A suffix makes the identifier distinct after folding, so it is saved.
    EXPECT_EQ(Inserir(palCha, nova), SEM_ERRO);
    // With only the key word set, the missing fields are reported before any repetition test is
    // made.
    EXPECT_EQ(Inserir(palCha, {{"PALAVRA_CHAVE", "X"}}), PREENCHA_ACIMA);
}

TEST_F(Regras, DuplicataRecusadaGuardaSuaChaveEGravaComElaDepoisDeCorrigida)
{
    TClientDataSet& palCha = Cds("cdsPalCha");
    Abrir(palCha);
    palCha.Append();
    palCha.FieldByName("PALAVRA_CHAVE").SetAsString("nome_requerente");
    palCha.FieldByName("DESCRICAO_PALAVRA_CHAVE").SetAsString("d");
    palCha.FieldByName("QUERY_ASSOCIADA").SetAsString("q");
    palCha.FieldByName("QUANTIDADE_CAMPOS").SetAsInteger(1);
    // The refused record stays in the dataset instead of being given up, so it can be fixed in
    // place like a screen would let the user do.
    EXPECT_EQ(MensagemDe([&] { palCha.Post(); }), "Este identificador(nome_requerente) já está cadastrado no sistema");
    EXPECT_EQ(palCha.State(), dsInsert);
    // The key was assigned during the refused post and is kept: 2, the next one after the seeded
    // row.
    EXPECT_EQ(palCha.FieldByName("ID_COD_PALAVRA_CHAVE").AsInteger(), 2);
    palCha.FieldByName("PALAVRA_CHAVE").SetAsString("NUMERO_PROTOCOLO");
    EXPECT_EQ(MensagemDe([&] { palCha.Post(); }), SEM_ERRO);
    // The corrected record is saved under that same key 2, not a new one.
    EXPECT_EQ(Valor("COD_PALAVRA_CHAVE", "PALAVRA_CHAVE", "ID_COD_PALAVRA_CHAVE = 2"), "NUMERO_PROTOCOLO");
}

TEST_F(Regras, DocumentosComparamNomeComNomeEDescricaoComDescricao)
{
    // Document 1: "Requerimento geral" / "Requerimento dirigido ao Prefeito".
    TClientDataSet& doc = Cds("cdsDoc");
    // The cases below compare each column only with its own column, after folding case and accents
    // but not blanks.
    Abrir(doc);
    struct Caso {
        const char* nome;
        const char* descricao;
        bool recusado;
    };
    const Caso casos[] = {
        {"REQUERIMENTO GERAL", "Outra", true},
        {"Outro", "requerimento dirigido ao prefeito", true},
        {"Requerimento dirigido ao Prefeito", "Requerimento geral", false}, // crossed: not a repetition
        {" Requerimento geral", "Mais uma", false},                         // blanks count
        {"Réquerimento gerál", "E outra", true},
    };
    for (const Caso& caso : casos) {
        // The expected refusal quotes both values as typed, e.g. "Este nome(Outro) ou esta
        // descrição(requerimento dirigido ao prefeito) …".
        const std::string esperado = caso.recusado ? "Este nome(" + std::string(caso.nome) + ") ou esta descrição(" +
                                                         caso.descricao + ") já está cadastrado no sistema"
                                                   : SEM_ERRO;
        // The loop keeps inserting into one table, so accepted cases become rows that later cases
        // could repeat. No case here repeats an earlier accepted one.
        EXPECT_EQ(Inserir(doc, {{"NOME_DOCUMENTO", caso.nome}, {"DESCRICAO_DOCUMENTO", caso.descricao}}), esperado)
            << caso.nome << " / " << caso.descricao;
    }
    // A name without a description fails the required-field rule instead.
    EXPECT_EQ(Inserir(doc, {{"NOME_DOCUMENTO", "Só nome"}}), PREENCHA_ACIMA);
}

TEST_F(Regras, UnidadeMonetariaRecusadaQuandoQualquerColunaSeRepete)
{
    // Unit 1: Real / Reais / R$.
    TClientDataSet& uniMon = Cds("cdsUniMon");
    // Each case below repeats exactly one of the three columns of the seeded unit, folded for case
    // and surrounding blanks (" REAIS "), and any single repetition refuses the record.
    Abrir(uniMon);
    struct Caso {
        const char* nome;
        const char* plural;
        const char* simbolo;
        bool recusado;
    };
    const Caso casos[] = {
        {"real", "Dólares", "US$", true},
        {"Dólar", " REAIS ", "US$", true},
        {"Dólar", "Dólares", "r$", true},
        {"Dólar", "Dólares", "US$", false},
    };
    for (const Caso& caso : casos) {
        // The expected text is matched literally, including "ouSimbolo" and the trailing blank, so
        // any change to the rule's message breaks this test.
        const std::string esperado = caso.recusado ? "Descrição(" + std::string(caso.nome) + "),Plural(" + caso.plural +
                                                         "), ouSimbolo(" + caso.simbolo +
                                                         ") já foram cadastrados anteriormente no sistema "
                                                   : SEM_ERRO;
        EXPECT_EQ(Inserir(uniMon, {{"NOME_UNIDADE_MONETARIA", caso.nome},
                                   {"PLURAL_UNIDADE_MONETARIA", caso.plural},
                                   {"SIMBOLO_UNIDADE_MONETARIA", caso.simbolo}}),
                  esperado)
            << caso.nome;
    }
    // The one accepted unit is stored with ORDEM_CLASSIFICACAO 1, although the test never sets it.
    EXPECT_EQ(Valor("COD_UNIDADE_MONETARIA", "ORDEM_CLASSIFICACAO", "SIMBOLO_UNIDADE_MONETARIA = 'US$'"), "1");
}

TEST_F(Regras, TaxaEPrazoRepetidos)
{
    TClientDataSet& taxa = Cds("cdsTaxa");
    Abrir(taxa);
    // The sigla keeps its blanks and lower case in the message, yet still matches as a repetition.
    EXPECT_EQ(Inserir(taxa, {{"NOME_TAXA", "Taxa de licença"}, {"SIGLA_TAXA", " txe "}, {"RECEITA", "1"}}),
              "Esta Descrição(Taxa de licença ou esta sigla( txe ) já está cadastrada no sistema");
    // Only the sigla differs between this insert and the refused one above, so here the sigla
    // alone decides between refusal and saving.
    EXPECT_EQ(Inserir(taxa, {{"NOME_TAXA", "Taxa de licença"}, {"SIGLA_TAXA", "TXL"}, {"RECEITA", "1"}}), SEM_ERRO);
    TClientDataSet& pra = Cds("cdsPra");
    Abrir(pra);
    // The number of days is the repeated value tested for deadlines: 15 is refused and 30 is
    // saved.
    EXPECT_EQ(Inserir(pra, {{"QUANTIDADE_DIAS_UTEIS", 15}}), "Este dia útil(15) já está cadastrado no sistema");
    EXPECT_EQ(Inserir(pra, {{"QUANTIDADE_DIAS_UTEIS", 30}}), SEM_ERRO);
}

TEST_F(Regras, DataDeVigenciaRepetidaERecusada)
{
    TClientDataSet& datVig = Cds("cdsDatVig");
    Abrir(datVig);
    // 7 March and its mirror 3 July: a day and month read the other way round would take one for the other.
    const std::pair<TDateTime, std::string> casos[] = {
        {EncodeDate(2024, 1, 1), "Esta Data de Vigência(01/01/2024) já está cadastrada no sistema "},
        {EncodeDate(2024, 3, 7), SEM_ERRO},
        {EncodeDate(2024, 7, 3), SEM_ERRO},
        {EncodeDate(2024, 3, 7), "Esta Data de Vigência(07/03/2024) já está cadastrada no sistema "},
        {EncodeDate(2024, 7, 3), "Esta Data de Vigência(03/07/2024) já está cadastrada no sistema "},
    };
    // Each date is saved or refused in order. The repeated 7 March and 3 July are refused only
    // because their first insert was saved just before. The message shows day/month/year.
    for (const auto& [data, mensagem] : casos)
        EXPECT_EQ(Inserir(datVig, {{"DATA_VIGENCIA", TValor(data)}}), mensagem) << FormatarDataHora("yyyy-mm-dd", data);
    // The two dates are saved as separate rows in insertion order, keys 2 and 3, so neither was
    // mistaken for the other.
    EXPECT_EQ(Valor("COD_VIGENCIA", "ID_COD_VIGENCIA", "DATA_VIGENCIA = '2024-03-07'"), "2");
    EXPECT_EQ(Valor("COD_VIGENCIA", "ID_COD_VIGENCIA", "DATA_VIGENCIA = '2024-07-03'"), "3");
}

TEST_F(Regras, ValorDeTaxaComValorEPercentualERecusado)
{
    Abrir(Cds("cdsTaxa"));
    TClientDataSet& valTax = Cds("cdsValTax");
    // The value dataset is opened for tax 1 after the tax dataset itself, with the unit and start
    // validity set in base for every case.
    Abrir(valTax, {{"ID_COD_TAXA", 1}});
    const Valores base = {{"ID_COD_UNIDADE_MONETARIA", 1}, {"ID_COD_VIGENCIA_INICIO", 1}};
    struct Caso {
        TValor valor, percentual;
        const char* mensagem;
    };
    // TDecimal(500, 2) and TDecimal(1000, 2) are 5.00 and 10.00 (compare 412, 2 read back as 4.12
    // later). Only the case that fills both is refused, and an empty TValor leaves the field null.
    const Caso casos[] = {
        {TValor(TDecimal(500, 2)), TValor(TDecimal(1000, 2)),
         "Informe somente o \"VALOR\" da Taxa ou o \"PERCENTUAL\""},
        {TValor(TDecimal(500, 2)), TValor(), SEM_ERRO},
        {TValor(), TValor(TDecimal(1000, 2)), SEM_ERRO},
        {TValor(), TValor(), SEM_ERRO},
    };
    for (const Caso& caso : casos) {
        Valores valores = base;
        valores.push_back({"VALOR_TAXA", caso.valor});
        valores.push_back({"PERCENTUAL", caso.percentual});
        EXPECT_EQ(Inserir(valTax, valores), caso.mensagem);
    }
    // Three cases are saved, so 4 means exactly one value row for tax 1 was there before this
    // test.
    EXPECT_EQ(Valor("COD_TAXA_VALOR", "COUNT(*)", "ID_COD_TAXA = 1"), "4");
}

TEST_F(Regras, SegundaVigenciaFinalRecusadaEAPropriaNaoSeRepete)
{
    // A second validity date gives the final-validity rows a value other than 1 to point to.
    Sql("INSERT INTO COD_VIGENCIA (ID_COD_VIGENCIA, DATA_VIGENCIA, ID_COD_STATUS) VALUES (2, '2030-12-31', 1)");
    Abrir(Cds("cdsDatVig"), {});
    // The validity-date selection chain is opened before the detail that references those dates.
    m.modulos->selGeral->Cadeias["DatVig"].cds.Open();
    Abrir(Cds("cdsTaxa"));
    TClientDataSet& valTax = Cds("cdsValTax");
    Abrir(valTax, {{"ID_COD_TAXA", 1}});
    TClientDataSet& vigencia = Cds("cdsTaxValVig");
    Abrir(vigencia, {{"ID_COD_TAXA_VALOR", 1}});
    // The first final validity for value 1 is saved. The next insert is refused because one
    // already exists for that tax value, whichever date it names.
    EXPECT_EQ(Inserir(vigencia, {{"ID_COD_VIGENCIA_FINAL", 2}}), SEM_ERRO);
    EXPECT_EQ(Inserir(vigencia, {{"ID_COD_VIGENCIA_FINAL", 1}}),
              "Já existe uma data de vigência final para o valor de taxa corrente");
    vigencia.First();
    vigencia.Edit();
    vigencia.FieldByName("ID_COD_VIGENCIA_FINAL").SetAsInteger(1);
    // Editing the one that exists to another date is allowed: the rule does not count the edited
    // record against itself.
    EXPECT_EQ(MensagemDe([&] { vigencia.Post(); }), SEM_ERRO);
    // An empty record fails the required-field rule first.
    EXPECT_EQ(Inserir(vigencia, {}), PREENCHA_ACIMA);
}

// A record refused as a repetition keeps the key it was given and is no longer new at its next save: saving it
// again unchanged is refused again, and once corrected it is saved, with that key, as exactly one more row.
TEST_F(Regras, RepeticaoRecusadaContinuaRecusadaNaSegundaGravacao)
{
    // These seeds give every case below a row to repeat: validity 2, a second tax value (2) for
    // tax 1 with value 1's final validity already set, a level-1 path step for document 1, and
    // CPF/CNPJ checking switched on.
    Sql("INSERT INTO COD_VIGENCIA (ID_COD_VIGENCIA, DATA_VIGENCIA, ID_COD_STATUS) VALUES (2, '2030-12-31', 1)");
    Sql("INSERT INTO COD_TAXA_VALOR (ID_COD_TAXA_VALOR, ID_COD_TAXA, ID_COD_UNIDADE_MONETARIA, "
        "ID_COD_VIGENCIA_INICIO, VALOR_TAXA, ID_COD_STATUS) VALUES (2, 1, 1, 1, 20.00, 1)");
    Sql("INSERT INTO COD_TAXA_VALOR_VIGENCIA (ID_COD_TAXA_VALOR_VIGENCIA, ID_COD_TAXA_VALOR, ID_COD_VIGENCIA_FINAL, "
        "ID_COD_STATUS) VALUES (1, 1, 2, 1)");
    Sql("INSERT INTO PRO_CAMINHO_DOCUMENTO (ID_PRO_CAMINHO_DOCUMENTO, ID_COD_DOCUMENTO, ID_COD_SETOR, NIVEL, "
        "FLAG_SETOR_ALTERNATIVO, ID_COD_STATUS) VALUES (100, 1, 1, 1, 0, 1)");
    Sql("UPDATE PRO_PARAMETRO SET HABILITA_CPFCNPJ = 'S'");
    m.modulos->selGeral->Cadeias["DatVig"].cds.Open();
    Abrir(Cds("cdsTaxa"));
    Abrir(Cds("cdsValTax"), {{"ID_COD_TAXA", 1}});
    Abrir(Cds("cdsDoc"));

    // corrigir changes the refused record (or its master) so that the third post must succeed. Its
    // effect is checked through the row count of tabela.
    struct Caso {
        const char* dataSet;
        const char* tabela;
        Valores parametros, valores;
        std::string mensagem;
        std::function<void()> corrigir;
    };
    const Caso casos[] = {
        {"cdsTaxValVig",
         "COD_TAXA_VALOR_VIGENCIA",
         {{"ID_COD_TAXA_VALOR", 1}},
         {{"ID_COD_VIGENCIA_FINAL", 1}},
         "Já existe uma data de vigência final para o valor de taxa corrente",
         [&] { ASSERT_TRUE(Cds("cdsValTax").Locate("ID_COD_TAXA_VALOR", TValor(2))); }},
        {"cdsPalCha",
         "COD_PALAVRA_CHAVE",
         {},
         {{"PALAVRA_CHAVE", "Nome_Requerente"},
          {"DESCRICAO_PALAVRA_CHAVE", "d"},
          {"QUERY_ASSOCIADA", "q"},
          {"QUANTIDADE_CAMPOS", 1}},
         "Este identificador(Nome_Requerente) já está cadastrado no sistema",
         [&] { Cds("cdsPalCha").FieldByName("PALAVRA_CHAVE").SetAsString("DATA_ABERTURA"); }},
        {"cdsDatVig",
         "COD_VIGENCIA",
         {},
         {{"DATA_VIGENCIA", TValor(EncodeDate(2030, 12, 31))}},
         "Esta Data de Vigência(31/12/2030) já está cadastrada no sistema ",
         [&] { Cds("cdsDatVig").FieldByName("DATA_VIGENCIA").SetAsDateTime(EncodeDate(2031, 12, 31)); }},
        {"cdsProCamDoc",
         "PRO_CAMINHO_DOCUMENTO",
         {{"ID_COD_DOCUMENTO", 1}},
         {{"ID_COD_SETOR", 1}, {"NIVEL", 1}},
         "Esse nível já se encontra cadastrado neste documento",
         [&] { Cds("cdsProCamDoc").FieldByName("NIVEL").SetAsInteger(2); }},
        // Tested only while inserting, which a refused record still is.
        {"cdsPes",
         "PAD_CONTRIBUINTE",
         {},
         {{"NOME", "Fulano"},
          {"LOGRADOURO", "Rua A"},
          {"NUMERO", "1"},
          {"CEP", "12345000"},
          {"BAIRRO", "Centro"},
          {"CIDADE", "Vespera"},
          {"ESTADO", "SP"},
          {"NATUREZA", "F"},
          {"CNPJCPF", "52998224725"}},
         "CNPJ/CPF já cadastrado.",
         [&] { Cds("cdsPes").FieldByName("CNPJCPF").SetAsString("11144477735"); }},
    };
    for (const Caso& caso : casos) {
        // Labels each failure with the dataset name, since every case runs through the same
        // assertions.
        SCOPED_TRACE(caso.dataSet);
        TClientDataSet& cds = Cds(caso.dataSet);
        Abrir(cds, caso.parametros);
        // Counting the whole table before and after, with an empty filter, catches a refused post
        // that still wrote a row.
        const std::string antes = Valor(caso.tabela, "COUNT(*)", "");
        cds.Append();
        for (const auto& [campo, valor] : caso.valores)
            cds.FieldByName(campo).SetValue(valor);
        EXPECT_EQ(MensagemDe([&] { cds.Post(); }), caso.mensagem);
        // The same post again with nothing changed: the record is no longer new, and the rule must
        // still refuse it with the same message.
        EXPECT_EQ(MensagemDe([&] { cds.Post(); }), caso.mensagem);
        EXPECT_EQ(Valor(caso.tabela, "COUNT(*)", ""), antes);
        caso.corrigir();
        EXPECT_EQ(MensagemDe([&] { cds.Post(); }), SEM_ERRO);
        // Exactly one more row, e.g. a count of "1" before must read "2" after, so neither refused
        // post left a row behind.
        EXPECT_EQ(Valor(caso.tabela, "COUNT(*)", ""), std::to_string(std::stoi(antes) + 1));
        // Leaves the dataset browsing before the next case, in case the corrected record were
        // still being edited.
        if (cds.State() != dsBrowse)
            cds.Cancel();
    }
    // The corrected validity went to the other tax value; the first keeps its one final validity.
    EXPECT_EQ(
        Valor("COD_TAXA_VALOR_VIGENCIA", "COUNT(*) || ';' || MIN(ID_COD_VIGENCIA_FINAL)", "ID_COD_TAXA_VALOR = 1"),
        "1;2");
    // Value 2 now holds the corrected row, pointing to final validity 1, which was the one refused
    // under value 1.
    EXPECT_EQ(
        Valor("COD_TAXA_VALOR_VIGENCIA", "COUNT(*) || ';' || MIN(ID_COD_VIGENCIA_FINAL)", "ID_COD_TAXA_VALOR = 2"),
        "1;1");
    // No case, refused or saved, went through a message box. Every refusal came back as the post's
    // error.
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST_F(Regras, SetorEUnidadeSemPaiSaoSeusPropriosPais)
{
    TDmSelGeral& sel = *m.modulos->selGeral;
    // The unit and sector selection chains are opened before the datasets that save into those
    // tables.
    sel.Cadeias["UniGes"].cds.Open();
    sel.Cadeias["Setor"].cds.Open();
    TClientDataSet& uniGes = Cds("cdsUniGes");
    Abrir(uniGes);
    EXPECT_EQ(Inserir(uniGes, {{"NOME_UNIDADE_GESTORA", "Câmara"}}), SEM_ERRO);
    // With no parent given, the new unit is saved as its own parent: key 2, parent 2.
    EXPECT_EQ(Valor("COD_UNIDADE_GESTORA", "ID_COD_UNIDADE_GESTORA_PAI", "ID_COD_UNIDADE_GESTORA = 2"), "2");
    // An empty record names the missing STATUS and description in this dataset's own message,
    // rather than the generic one.
    EXPECT_EQ(Inserir(uniGes, {}),
              "Preencha os campos STATUS e DESCRIÇÃO DA UNIDADE GESTORA antes de completar operação");

    TClientDataSet& setor = Cds("cdsSetor");
    Abrir(setor);
    EXPECT_EQ(Inserir(setor, {{"NOME_SETOR", "Arquivo"}, {"ID_COD_UNIDADE_GESTORA", 1}}), SEM_ERRO);
    // The new sector is its own parent (2) and keeps the unit it was given.
    EXPECT_EQ(Valor("COD_SETOR", "ID_COD_SETOR_PAI || ';' || ID_COD_UNIDADE_GESTORA", "ID_COD_SETOR = 2"), "2;1");
    // A sector without a unit is refused with the message that adds UNIDADE GESTORA.
    EXPECT_EQ(Inserir(setor, {{"NOME_SETOR", "Sem unidade"}}),
              "Preencha os campos STATUS e DESCRIÇÃO e UNIDADE GESTORA antes de completar operação");

    TClientDataSet& set = Cds("cdsSet");
    Abrir(set);
    // The second sector dataset saves with only a name: parent is itself (3) and the unit is 1,
    // though none was given.
    EXPECT_EQ(Inserir(set, {{"NOME_SETOR", "Almoxarifado"}}), SEM_ERRO);
    EXPECT_EQ(Valor("COD_SETOR", "ID_COD_SETOR_PAI || ';' || ID_COD_UNIDADE_GESTORA", "ID_COD_SETOR = 3"), "3;1");
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST_F(Regras, SetorDeReferenciaDeOutraUnidadeDaASuaUnidadeDepoisDoAviso)
{
    // Unit 2 is added so a sector can be given a unit different from its reference sector's.
    Sql("INSERT INTO COD_UNIDADE_GESTORA (ID_COD_UNIDADE_GESTORA, ID_COD_UNIDADE_GESTORA_PAI, NOME_UNIDADE_GESTORA, "
        "ID_COD_STATUS) VALUES (2, 2, 'Câmara', 1)");
    TDmSelGeral& sel = *m.modulos->selGeral;
    sel.Cadeias["UniGes"].cds.Open();
    sel.Cadeias["Setor"].cds.Open();
    TClientDataSet& setor = Cds("cdsSetor");
    Abrir(setor);
    // Sector 1 belongs to unit 1.
    EXPECT_EQ(Inserir(setor, {{"NOME_SETOR", "Plenário"}, {"ID_COD_UNIDADE_GESTORA", 2}, {"ID_COD_SETOR_PAI", 1}}),
              SEM_ERRO);
    // The mismatch does not refuse the post. It shows one box with just an Ok button, then saves.
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].texto, "Unidade Gestora Inválida para setor de referência cadastrado");
    EXPECT_EQ(caixas.caixas[0].botoes, BotoesMensagem::Ok);
    // After the box, the new sector takes unit 1 from its reference sector 1, replacing the unit 2
    // it was given.
    EXPECT_EQ(Valor("COD_SETOR", "ID_COD_SETOR_PAI || ';' || ID_COD_UNIDADE_GESTORA", "ID_COD_SETOR = 2"), "1;1");
    // A reference of the same unit: no box.
    EXPECT_EQ(Inserir(setor, {{"NOME_SETOR", "Gabinete"}, {"ID_COD_UNIDADE_GESTORA", 1}, {"ID_COD_SETOR_PAI", 1}}),
              SEM_ERRO);
    // Still one box: when the reference has the same unit, none is shown.
    EXPECT_EQ(caixas.caixas.size(), 1u);
}

TEST_F(Regras, PrimeiroProtocoloDoAnoCriaOAnoEGanhaNumeroUm)
{
    // Moving the seeded year away ensures the server's current year has no row, so the first
    // protocol must create it.
    Sql("UPDATE COD_ANO SET ANO = 2000 WHERE ID_COD_ANO = 1");
    // The year comes from the server's date and time, the same source the rule is expected to use,
    // so the test does not depend on the local clock.
    const std::string ano = std::to_string(DecodeDateTime(conexao().DataHoraServidor()).ano);
    TClientDataSet& pro = Cds("cdsPro");
    Abrir(pro);
    const Valores protocolo = {{"ID_PRO_MODELO", 1}, {"ID_COD_PESSOA", 4}, {"ID_PRO_SITUACAO", 1}};
    EXPECT_EQ(Inserir(pro, protocolo), SEM_ERRO);
    // The created year row is key 2, status 1, and records this workstation's address as text.
    EXPECT_EQ(Valor("COD_ANO", "ID_COD_ANO || ';' || ID_COD_STATUS || ';' || ENDERECO_IP_CADASTRO", "ANO = " + ano),
              "2;1;" + EnderecoIPTexto(true));
    // The first protocol of that year points to year 2 and takes number 1, with unit 1.
    EXPECT_EQ(Valor("PRO_PROTOCOLO", "ID_COD_ANO || ';' || NUMERO_PROTOCOLO || ';' || ID_COD_UNIDADE_GESTORA",
                    "ID_PRO_PROTOCOLO = 2"),
              "2;1;1");
    EXPECT_EQ(Inserir(pro, protocolo), SEM_ERRO);
    // Numbering continues within the year: the next protocol is number 2, and the count below
    // shows no second year row was made.
    EXPECT_EQ(Valor("PRO_PROTOCOLO", "NUMERO_PROTOCOLO", "ID_PRO_PROTOCOLO = 3"), "2");
    EXPECT_EQ(Valor("COD_ANO", "COUNT(*)", "ANO = " + ano), "1");
    // A later edit keeps number and year.
    ASSERT_TRUE(pro.Locate("ID_PRO_PROTOCOLO", TValor(2)));
    pro.Edit();
    pro.FieldByName("ID_COD_PESSOA").SetAsInteger(5);
    EXPECT_EQ(MensagemDe([&] { pro.Post(); }), SEM_ERRO);
    // Editing changes only the person. Year 2 and number 1 are kept, so numbering runs on insert
    // only.
    EXPECT_EQ(
        Valor("PRO_PROTOCOLO", "ID_COD_ANO || ';' || NUMERO_PROTOCOLO || ';' || ID_COD_PESSOA", "ID_PRO_PROTOCOLO = 2"),
        "2;1;5");
    // A protocol with only its model fails the required-field rule.
    EXPECT_EQ(Inserir(pro, {{"ID_PRO_MODELO", 1}}), "Preencha todos os campos antes de completar a operação");
}

TEST_F(Regras, ContribuinteCPFCNPJConformeOParametro)
{
    TClientDataSet& pes = Cds("cdsPes");
    Abrir(pes);
    struct Caso {
        const char* habilita;
        const char* natureza;
        const char* documento;
        const char* mensagem;
    };
    // The demo holds contributor 1 with CPF 52998224725.
    const Caso casos[] = {
        {"S", "F", "12345678900", "CPF inválido."},
        {"S", "F", "5299822472a", "CPF inválido."},
        {"S", "J", "11222333000180", "CNPJ inválido."},
        {"S", "F", "52998224725", "CNPJ/CPF já cadastrado."},
        {"S", "F", "11144477735", SEM_ERRO},
        {"S", "J", "11222333000181", SEM_ERRO},
        {"S", "X", "qualquer", SEM_ERRO},
        {"S", "f", "12345678900", SEM_ERRO},
        {"N", "F", "12345678900", SEM_ERRO},
        {"N", "F", "52998224725", SEM_ERRO},
        {"N", "J", "texto", SEM_ERRO},
    };
    // The address fields every case needs, so each outcome depends only on the parameter, the
    // nature and the document.
    const Valores endereco = {{"NOME", "Fulano"},   {"LOGRADOURO", "Rua A"}, {"NUMERO", "1"}, {"CEP", "12345000"},
                              {"BAIRRO", "Centro"}, {"CIDADE", "Vespera"},   {"ESTADO", "SP"}};
    for (const Caso& caso : casos) {
        // The parameter is rewritten before every case and each case's result follows it, so the
        // rule reads it from the database at each save. With 'N', even an invalid or repeated
        // document is saved.
        Sql(std::string("UPDATE PRO_PARAMETRO SET HABILITA_CPFCNPJ = '") + caso.habilita + "'");
        Valores valores = endereco;
        valores.push_back({"NATUREZA", caso.natureza});
        valores.push_back({"CNPJCPF", caso.documento});
        // With 'S', "F" checks a CPF and "J" a CNPJ. A nature of "X", or a lowercase "f", is
        // checked as neither and saved.
        EXPECT_EQ(Inserir(pes, valores), caso.mensagem)
            << caso.habilita << " " << caso.natureza << " " << caso.documento;
    }
    // An existing contributor may keep a document another one has.
    Sql("UPDATE PRO_PARAMETRO SET HABILITA_CPFCNPJ = 'S'");
    // Contributor 1 is edited to the document the "11144477735" case saved for another
    // contributor. No refusal follows, since the repetition is only tested while inserting.
    ASSERT_TRUE(pes.Locate("CONTRIBUINTE", TValor(1)));
    pes.Edit();
    pes.FieldByName("CNPJCPF").SetAsString("11144477735");
    EXPECT_EQ(MensagemDe([&] { pes.Post(); }), SEM_ERRO);
}

TEST_F(Regras, ContribuinteExigeCadaCampoComSuaMensagem)
{
    TClientDataSet& pes = Cds("cdsPes");
    Abrir(pes);
    const std::pair<const char*, const char*> campos[] = {
        {"NOME", "Nome do Contribuinte deve estar Preenchido!"},
        {"LOGRADOURO", "Nome do Logradouro deve estar Preenchido!"},
        {"NUMERO", "O Numero do Logradouro deve estar Preenchido!"},
        {"CEP", "O Cep deve estar Preenchido!"},
        {"BAIRRO", "O Bairro deve estar Preenchido!"},
        {"CNPJCPF", "O CNPJCPF deve estar Preenchido!"},
        {"CIDADE", "O nome da Cidade deve estar Preenchido!"},
        {"ESTADO", "O Estado deve estar Preenchido!"},
    };
    // Each pass fills one more field, so every insert lacks exactly the next field in the list.
    // The expected message therefore shows the rule reports the first empty field in this order.
    Valores preenchidos;
    for (const auto& [campo, mensagem] : campos) {
        EXPECT_EQ(Inserir(pes, preenchidos), mensagem) << campo;
        // CNPJCPF gets a document-shaped value while the others get "x".
        preenchidos.push_back({campo, campo == std::string("CNPJCPF") ? "11144477735" : "x"});
    }
}

TEST_F(Regras, NovoContribuinteAvancaOGeradorUmaVez)
{
    // Turning document checks off lets the short CEP and CNPJCPF values below be saved.
    Sql("UPDATE PRO_PARAMETRO SET HABILITA_CPFCNPJ = 'N'");
    TClientDataSet& pes = Cds("cdsPes");
    Abrir(pes);
    // The contributor generator is read before and after the insert with 0 as the second argument.
    const int antes = conexao().ValorGerador("GEN_PAD_CONTRIBUINTE", 0);
    EXPECT_EQ(Inserir(pes, {{"NOME", "Beltrano"},
                            {"LOGRADOURO", "Rua B"},
                            {"NUMERO", "2"},
                            {"CEP", "1"},
                            {"BAIRRO", "Centro"},
                            {"CNPJCPF", "1"},
                            {"CIDADE", "Vespera"},
                            {"ESTADO", "SP"}}),
              SEM_ERRO);
    // One insert moves the generator by exactly one, and that value is the new contributor's key,
    // e.g. 10 before means key 11.
    EXPECT_EQ(conexao().ValorGerador("GEN_PAD_CONTRIBUINTE", 0), antes + 1);
    EXPECT_EQ(Valor("PAD_CONTRIBUINTE", "NOME", "CONTRIBUINTE = " + std::to_string(antes + 1)), "Beltrano");
}

TEST_F(Regras, ConversaoExigeAUnidadeRealEmQualquerCaixa)
{
    TClientDataSet& uniMon = Cds("cdsUniMon");
    Abrir(uniMon);
    // The unit being quoted is selected in the master, and the conversions are opened for it
    // through UNIDADE 2.
    ASSERT_TRUE(uniMon.Locate("ID_COD_UNIDADE_MONETARIA", TValor(2))); // the unit being quoted
    TClientDataSet& con = Cds("cdsCon");
    Abrir(con, {{"UNIDADE", 2}});
    const Valores cotacao = {{"CONVERSAO", TValor(TDecimal(412, 2))}, {"DATA_COTACAO", TValor(EncodeDate(2025, 1, 2))}};
    // The symbol is changed after the datasets are open, and the outcome still follows it, so the
    // rule looks up the Real unit in the database at save time.
    Sql("UPDATE COD_UNIDADE_MONETARIA SET SIMBOLO_UNIDADE_MONETARIA = 'BRL' WHERE ID_COD_UNIDADE_MONETARIA = 1");
    EXPECT_EQ(Inserir(con, cotacao),
              "Unidade Monetária Real não está cadastrada ou o Símbolo desta unidade está incorreto");
    // A lower-case "r$" is accepted as that unit's symbol: the match ignores case.
    Sql("UPDATE COD_UNIDADE_MONETARIA SET SIMBOLO_UNIDADE_MONETARIA = 'r$' WHERE ID_COD_UNIDADE_MONETARIA = 1");
    EXPECT_EQ(Inserir(con, cotacao), SEM_ERRO);
    // The quoted unit is the index (2), the Real unit the indexed one (1), and TDecimal(412, 2) is
    // stored as 4.12.
    EXPECT_EQ(Valor("COD_CONVERSAO_MONETARIA",
                    "ID_COD_UNIDADE_INDICE || ';' || ID_COD_UNIDADE_INDEXADA || ';' || CAST(CONVERSAO AS VARCHAR(20))",
                    "ID_COD_CONVERSAO_MONETARIA = 1"),
              "2;1;4.12");
    // The rule's lookup leaves the selection module's unit dataset closed.
    EXPECT_FALSE(m.modulos->selGeral->cdsUniMon.Active());
    EXPECT_EQ(Inserir(con, {{"CONVERSAO", TValor(TDecimal(1, 0))}}), PREENCHA_ACIMA);
}

// Rows of a master: the master's key goes into the row, the repetition is tested within the master only.
TEST_F(Regras, LinhasDeUmMestreRepetidasSoDentroDele)
{
    // A second document with its own key, so the same rows can be tried under two masters.
    Sql("INSERT INTO COD_DOCUMENTO (ID_COD_DOCUMENTO, NOME_DOCUMENTO, DESCRICAO_DOCUMENTO) VALUES (2, 'B', 'B')");
    TClientDataSet& doc = Cds("cdsDoc");
    Abrir(doc);
    TClientDataSet& docTax = Cds("cdsDocTax");
    TClientDataSet& camDoc = Cds("cdsProCamDoc");
    for (int documento : {1, 2}) {
        ASSERT_TRUE(doc.Locate("ID_COD_DOCUMENTO", TValor(documento)));
        // Reopening the detail for each document makes the master's key go into every row saved
        // there.
        Abrir(docTax, {{"DOCUMENTO", documento}});
        EXPECT_EQ(Inserir(docTax, {{"ID_COD_TAXA", 1}}), SEM_ERRO) << documento;
        // Repeating the tax within the same document is refused. The same tax under document 2 is
        // saved in the next pass.
        EXPECT_EQ(Inserir(docTax, {{"ID_COD_TAXA", 1}}), "Essa taxa já se encontra cadastrada neste documento");
        Abrir(camDoc, {{"ID_COD_DOCUMENTO", documento}});
        // FLAG_SETOR_ALTERNATIVO is given as 1 here, but the final check reads MAX 0, so the saved
        // row does not keep that value.
        EXPECT_EQ(Inserir(camDoc, {{"ID_COD_SETOR", 1}, {"NIVEL", 1}, {"FLAG_SETOR_ALTERNATIVO", 1}}), SEM_ERRO);
        EXPECT_EQ(Inserir(camDoc, {{"ID_COD_SETOR", 1}, {"NIVEL", 1}}),
                  "Esse nível já se encontra cadastrado neste documento");
        // A step without a level fails the required-field rule.
        EXPECT_EQ(Inserir(camDoc, {{"ID_COD_SETOR", 1}}), PREENCHA_ACIMA);
    }
    // One tax row per document, each carrying its master's key.
    EXPECT_EQ(Valor("PRO_DOCUMENTO_TAXA", "LIST(ID_COD_DOCUMENTO)", ""), "1,2");
    // Two path steps in all, one per document, both stored with the flag 0.
    EXPECT_EQ(Valor("PRO_CAMINHO_DOCUMENTO", "MAX(FLAG_SETOR_ALTERNATIVO) || ';' || COUNT(*)", ""), "0;2");
}

TEST_F(Regras, LinhasComStatusAtivoAoInserirELigadasAoMestre)
{
    TClientDataSet& pessoa = Cds("cdsPessoa");
    Abrir(pessoa);
    EXPECT_EQ(Inserir(pessoa, {{"NOME_PESSOA", "Carla"}}), SEM_ERRO);
    // The new person is saved with status 1 and key 7, the next free key in the seeded table.
    EXPECT_EQ(Valor("COD_PESSOA", "ID_COD_PESSOA || ';' || ID_COD_STATUS", "NOME_PESSOA = 'Carla'"), "7;1");
    ASSERT_TRUE(pessoa.Locate("ID_COD_PESSOA", TValor(7)));
    TClientDataSet& endereco = Cds("cdsEndPes");
    // Addresses are opened for person 7, so the new address takes that person as its master.
    Abrir(endereco, {{"ID_COD_PESSOA", 7}});
    EXPECT_EQ(Inserir(endereco, {{"NOME_LOGRADOURO", "Rua A"},
                                 {"NUMERO", "1"},
                                 {"BAIRRO", "Centro"},
                                 {"MUNICIPIO", "Vespera"},
                                 {"ESTADO", "SP"},
                                 {"DDD", "11"},
                                 {"TELEFONE", "5555"},
                                 {"CEP", "12345000"}}),
              SEM_ERRO);
    // The address and street types are stored as 1 without being given.
    EXPECT_EQ(Valor("COD_ENDERECO_PESSOA",
                    "ID_COD_PESSOA || ';' || ID_COD_TIPO_ENDERECO || ';' || ID_COD_TIPO_LOGRADOURO", ""),
              "7;1;1");
    TClientDataSet& lote = Cds("cdsCadLote");
    // The lots are opened for the same year and month the new lot carries.
    Abrir(lote, {{"ANO", 2025}, {"MES", 3}});
    EXPECT_EQ(Inserir(lote, {{"ANO", 2025},
                             {"MES", 3},
                             {"DT_LOTE", TValor(EncodeDate(2025, 3, 1))},
                             {"VALOR", TValor(TDecimal(100030, 2))},
                             {"DIGITADO", TValor(TDecimal(99999, 2))},
                             {"IDENTIFICADOR", "L1"}}),
              SEM_ERRO);
    // The difference is derived on save: VALOR 1000.30 minus DIGITADO 999.99 gives 0.31. The lot
    // number 1 is also filled in without being given.
    EXPECT_EQ(Valor("COD_LOTE", "LOTE || ';' || CAST(DIFERENCA AS VARCHAR(20))", ""), "1;0.31");
    TClientDataSet& dep = Cds("cdsDep");
    Abrir(dep);
    // An empty record in the dataset opened just before fails the generic required-field rule.
    EXPECT_EQ(Inserir(dep, {}), "Preencha todos os campos antes de completar a operação");
}

// Texts that look like SQL, quotes, accents and control characters reach the database as they are.
TEST_F(Regras, ValoresHostisChegamAoBancoSoComoParametros)
{
    // Quotes, statement separators, comment marks, a tab and a control byte, backslashes, and
    // parameter markers: each must be stored and compared as plain text.
    const std::string hostis[] = {
        "O'Brien", "x' OR '1'='1", "'; DELETE FROM COD_TAXA; --", "Ação\t\x01ç", "\\' \"aspas\"", ":P1 ?",
    };
    TClientDataSet& taxa = Cds("cdsTaxa");
    Abrir(taxa);
    TClientDataSet& palCha = Cds("cdsPalCha");
    Abrir(palCha);
    int i = 0;
    for (const std::string& hostil : hostis) {
        // Each tax gets a distinct sigla S1, S2, … so that the repetition rule never refuses these
        // inserts and only the text's handling is tested. RECEITA takes only the text's first 8
        // characters.
        const std::string sigla = "S" + std::to_string(++i);
        EXPECT_EQ(Inserir(taxa, {{"NOME_TAXA", hostil}, {"SIGLA_TAXA", sigla}, {"RECEITA", hostil.substr(0, 8)}}),
                  SEM_ERRO)
            << hostil;
        EXPECT_EQ(Inserir(palCha, {{"PALAVRA_CHAVE", hostil},
                                   {"DESCRICAO_PALAVRA_CHAVE", hostil},
                                   {"QUERY_ASSOCIADA", hostil},
                                   {"QUANTIDADE_CAMPOS", 1}}),
                  SEM_ERRO)
            << hostil;
        // The same text again is a repetition, found through the parameter.
        EXPECT_EQ(Inserir(palCha, {{"PALAVRA_CHAVE", hostil},
                                   {"DESCRICAO_PALAVRA_CHAVE", "d"},
                                   {"QUERY_ASSOCIADA", "q"},
                                   {"QUANTIDADE_CAMPOS", 1}}),
                  "Este identificador(" + hostil + ") já está cadastrado no sistema")
            << hostil;
    }
    // Reopening reads back from the database, so Locate finds each text only if it was stored
    // unchanged.
    Abrir(taxa);
    for (const std::string& hostil : hostis)
        EXPECT_TRUE(taxa.Locate("NOME_TAXA", TValor(hostil))) << hostil;
    // One seeded tax plus one per text, i.e. 7 rows: no text removed or duplicated rows.
    EXPECT_EQ(Valor("COD_TAXA", "COUNT(*)", ""), std::to_string(1 + std::size(hostis)));
    // The quoted text goes in as the value of :NOME, so it is compared as a name that no tax has,
    // and no row is found.
    EXPECT_FALSE(m.modulos->selGeral->ExisteRegistro("COD_TAXA", "NOME_TAXA = :NOME", [] {
        TParams p;
        p.CreateParam("NOME", TipoCampo::Texto).valor = TValor("x' OR '1'='1' OR NOME_TAXA <> '");
        return p;
    }()));
}

TEST_F(Regras, TabelaDeRelacaoNomeadaPeloBancoETestadaNoCatalogoDeRelacoes)
{
    // The protocol documents are opened for protocol 1 before the relation table that the rule
    // ties to the current document.
    Abrir(Cds("cdsProDoc"), {{"ID_PRO_PROTOCOLO", 1}});
    TCadeiaDataSet& tabRel = cad().Cadeias["TabRel"];
    // The relation dataset is pointed at PRO_IMOVEL before it opens.
    tabRel.qry.SQL.SetText("SELECT * FROM PRO_IMOVEL");
    tabRel.cds.Open();
    TSQLQuery& metadados = m.modulos->selGeral->qryGenerica;
    // Loads the generic query with a single row naming a table and a column, passed as parameters.
    // This row is where the rule reads which relation table and key column to test.
    auto metadado = [&](const std::string& tabela, const std::string& coluna) {
        metadados.Close();
        metadados.SQL.SetText("SELECT CAST(:T AS VARCHAR(64)) AS NOME_TABELA, CAST(:C AS VARCHAR(64)) AS "
                              "COLUNA_QUERY_ASSOCIADA FROM RDB$DATABASE");
        metadados.ParamByName("T").valor = TValor(tabela);
        metadados.ParamByName("C").valor = TValor(coluna);
        metadados.Open();
    };
    // Property 1 already belongs to protocol document 1.
    metadado(" PRO_IMOVEL ", " IMOVEL ");
    EXPECT_EQ(Inserir(tabRel.cds, {{"IMOVEL", 99}}),
              "Já existe um imóvel solicitante para este documento. Caso queira alterá-lo, clique em  CANCELAR "
              "ENTRADAS e logo após em GRAVAR REGISTRO");
    metadado("PRO_IMOVEL", "IMOVEL");
    // With no property given, the required-field rule refuses first.
    EXPECT_EQ(Inserir(tabRel.cds, {}), PREENCHA_ACIMA);
    for (const auto& [tabela, coluna] :
         std::vector<std::pair<std::string, std::string>>{{"PRO_IMOVEL; DELETE FROM PRO_IMOVEL", "IMOVEL"},
                                                          {"PRO_IMOVEL", "IMOVEL FROM PRO_IMOVEL --"},
                                                          {"RDB$RELATIONS", "RDB$RELATION_NAME"},
                                                          {"VW_COD_STATUS", "NOME_STATUS"}}) {
        // A name with extra statement text, a system table and a view are each reported as not
        // existing, so names are checked against the relation catalog before any query is built
        // from them.
        metadado(tabela, coluna);
        EXPECT_EQ(Inserir(tabRel.cds, {{"IMOVEL", 99}}),
                  "A tabela " + tabela + " ou a coluna " + coluna + " não existe no banco de dados");
    }
    // Still the one seeded property: none of the refused names ran a statement against the table.
    EXPECT_EQ(Valor("PRO_IMOVEL", "COUNT(*)", ""), "1");
    // Once the existing one is gone, a new one is saved under the current document.
    Sql("DELETE FROM PRO_INFO_IMOVEL");
    // The info rows are removed first, then the properties, leaving document 1 without one.
    Sql("DELETE FROM PRO_IMOVEL");
    metadado("PRO_IMOVEL", "IMOVEL");
    EXPECT_EQ(Inserir(tabRel.cds, {{"IMOVEL", 99}}), SEM_ERRO);
    // The new property takes key 1, the current protocol document 1, and the 99 it was given.
    EXPECT_EQ(Valor("PRO_IMOVEL", "ID_PRO_IMOVEL || ';' || ID_PRO_PROTOCOLO_DOCUMENTO || ';' || IMOVEL", ""), "1;1;99");
}

TEST_F(Regras, TabelasSemRegraDaSuiteTemSeusObrigatoriosPreenchidos)
{
    TClientDataSet& tipUti = Cds("cdsTipUti");
    Abrir(tipUti);
    EXPECT_EQ(
        Inserir(tipUti,
                {{"DESC_TIPO_UTILIZACAO", "Tributos"}, {"SIGLA_TIPO_UTILIZACAO", "TRB"}, {"IND_TIPO_UTILIZACAO", 2}}),
        SEM_ERRO);
    // A new usage type is saved with key 2 and status 1, the status filled in on insert.
    EXPECT_EQ(
        Valor("COD_TIPO_UTILIZACAO", "ID_COD_TIPO_UTILIZACAO || ';' || ID_COD_STATUS", "SIGLA_TIPO_UTILIZACAO = 'TRB'"),
        "2;1");
    // A usage type with only its sigla fails the generic required-field rule.
    EXPECT_EQ(Inserir(tipUti, {{"SIGLA_TIPO_UTILIZACAO", "X"}}),
              "Preencha todos os campos antes de completar a operação");
}

// Two workstations save the same new key word at the same moment: both compute the same key and find no
// repetition; the second to apply is refused by the database through the save cycle's box, and only one row
// exists.
TEST_F(Regras, DuasEstacoesGravandoOMesmoRegistroNoMesmoMomento)
{
    // A second set of modules on the same database file acts as another workstation with its own
    // connection and data modules.
    ModulosDados outra(m.banco.Caminho());
    TDmCadGeral cadOutra(*outra.conexao, *outra.seguranca, *outra.selGeral);
    TClientDataSet& palCha = Cds("cdsPalCha");
    TClientDataSet& palChaOutra = cadOutra.ClientDataSet("cdsPalCha");
    Abrir(palCha);
    palChaOutra.Open();
    const Valores valores = {{"PALAVRA_CHAVE", "DATA_ABERTURA"},
                             {"DESCRICAO_PALAVRA_CHAVE", "Data de abertura"},
                             {"QUERY_ASSOCIADA", "q"},
                             {"QUANTIDADE_CAMPOS", 1}};
    std::string mensagemOutra;
    // The other workstation saves while this one has passed its rules and is about to apply.
    cad().Cadeias["PalCha"].dsp.BeforeUpdateRecord = [&](TDataSetProvider&, TDataSet&, TRegistroDelta&, TUpdateKind,
                                                         bool&) {
        // The first run sets the message to SEM_ERRO, no longer empty, so the third insert below
        // does not trigger another save from the other station.
        if (mensagemOutra.empty())
            mensagemOutra = Inserir(palChaOutra, valores);
    };
    const std::string mensagem = Inserir(palCha, valores);

    EXPECT_EQ(mensagemOutra, SEM_ERRO);
    EXPECT_EQ(mensagem, SEM_ERRO); // the refusal comes back through the box, not as an error of the post
    ASSERT_EQ(caixas.caixas.size(), 1u);
    // rfind at position 0 returning 0 means the box text starts with this prefix, whatever the
    // database error text after it says.
    EXPECT_EQ(caixas.caixas[0].texto.rfind("Atenção: o Registro não pode ser gravado! Mensagem: \r", 0), 0u);
    // The box quotes the primary-key constraint, showing both stations computed the same key.
    EXPECT_NE(caixas.caixas[0].texto.find("PK_COD_PALAVRA_CHAVE"), std::string::npos);
    // No change is left pending after the refused apply, so a later apply would not retry it.
    EXPECT_EQ(palCha.ChangeCount(), 0);
    // One row with key 2: the other station's save is the one kept.
    EXPECT_EQ(
        Valor("COD_PALAVRA_CHAVE", "COUNT(*) || ';' || MIN(ID_COD_PALAVRA_CHAVE)", "PALAVRA_CHAVE = 'DATA_ABERTURA'"),
        "1;2");
    // A third attempt now finds the repetition before the database does.
    EXPECT_EQ(Inserir(palCha, valores), "Este identificador(DATA_ABERTURA) já está cadastrado no sistema");
}

// ---- helpers ------------------------------------------------------------------------------------------------

TEST(Raw, DobraPelasTabelasAnsiEOem)
{
    // oem chooses which character table Raw folds with, and upper also turns letters to upper
    // case.
    struct Caso {
        std::string texto;
        bool oem, upper;
        std::string esperado;
    };
    const Caso casos[] = {
        {"Ação Índio ÿ", false, true, "ACAO INDIO Y"},
        {"Ação", false, false, "Acao"},
        {"\x80\x81\x82\x9f\xa0\xbf\xd7\xf7\xff", false, false, "\x80O,y ?x+y"},
        {"\x80\x81\x82\x9f\xa0\xbf\xd7\xf7\xff", true, false, "\x80uefa++= "},
        {"\x87\x8e\x99\x9a\xa4\xe1", true, true, "CAOUNB"},
        {"abc xyz {}~", false, true, "ABC XYZ {}~"},
        {std::string("a\0b", 3), false, true, std::string("A\0B", 3)},
    };
    // Each case is reported with its input text when it fails.
    for (const Caso& caso : casos)
        EXPECT_EQ(TDmCadGeral::Raw(caso.texto, caso.oem, caso.upper), caso.esperado) << caso.texto;
}

TEST(DataParaSQL, MesDiaAnoSemZerosAEsquerda)
{
    // Month/day/year without leading zeros: 7 March 2009 gives "3/7/2009".
    EXPECT_EQ(TDmCadGeral::DataParaSQL(EncodeDate(2009, 3, 7)), "3/7/2009");
    EXPECT_EQ(TDmCadGeral::DataParaSQL(EncodeDate(1999, 12, 31)), "12/31/1999");
    // The time of day is dropped. Only the date part is written.
    EXPECT_EQ(TDmCadGeral::DataParaSQL(EncodeDateTime({2024, 1, 5, 23, 59, 0, 0})), "1/5/2024");
}

// The database's raw folds every one of the 256 single characters as Raw does: one query over all of them.
TEST_F(Regras, RawDoBancoIgualARawParaOs256Caracteres)
{
    TSQLQuery consulta;
    // The query runs on the fixture's own connection, so it sees the database function RAW that
    // the seed provides.
    consulta.SQLConnection = &conexao().SqlCon;
    // The recursive query yields codes 0 to 255, each folded by the database's RAW as a
    // one-character string, in code order.
    consulta.SQL.SetText("WITH RECURSIVE C (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM C "
                         "WHERE N < 255) SELECT N, RAW(ASCII_CHAR(N)) AS DOBRADO FROM C ORDER BY N");
    consulta.Open();
    // All 256 codes must come back before comparing, or the loop would pass on a shorter set.
    ASSERT_EQ(consulta.RecordCount(), 256);
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const int codigo = consulta.FieldByName("N").AsInteger();
        // The cast to char keeps the byte value for codes above 127 as well. Each is compared with
        // Raw's ANSI table and upper case.
        EXPECT_EQ(consulta.FieldByName("DOBRADO").AsString(),
                  TDmCadGeral::Raw(std::string(1, static_cast<char>(codigo)), false, true))
            << codigo;
    }
}

TEST_F(Regras, CNPJCPFCadastradoEIdTipoUtilizacao)
{
    // The document seeded for contributor 1 is found.
    EXPECT_TRUE(cad().CNPJCPFCadastrado("52998224725"));
    // A quoted text is treated as a document value and matches nothing.
    EXPECT_FALSE(cad().CNPJCPFCadastrado("' OR ''='"));
    // A known sigla gives its usage type's key 1, and an unknown one gives 0 rather than an error.
    EXPECT_EQ(cad().IdTipoUtilizacao("PAD"), 1);
    EXPECT_EQ(cad().IdTipoUtilizacao("XYZ"), 0);
}

} // namespace
