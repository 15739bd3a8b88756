// The four shared data modules as the catalogue declares them: every statement runs on the schema, the persistent
// fields match the columns, the chains are named as the suite names them and nothing is open after creation.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ApoioModulos.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmCnsGeral.h"
#include "datamodules/uDmGeral.h"
#include "datamodules/uDmSelGeral.h"

namespace {

// A value for a parameter of a sample opening: keys of the seeded rows, unless a statement needs its own.
TValor ValorAmostra(const TParam& parametro)
{
    // Each parameter gets one fixed value by its type. Integers and any type not listed fall to 1,
    // the key the seeded rows share (model, situation, protocol, document and property 1), so a
    // filter on an id finds a row.
    switch (parametro.tipo) {
    case TipoCampo::Texto:
        return TValor("A");
    case TipoCampo::Memo:
        return TValor("observação");
    case TipoCampo::Decimal:
        // TDecimal(1250, 2) is 12.50, since TDecimal(0, 2) below stands for 0.00.
        return TValor(TDecimal(1250, 2));
    case TipoCampo::Data:
    // Dates and date-times get the same value, so a date-time parameter is compared against that
    // day with no time of day.
    case TipoCampo::DataHora:
        return TValor(EncodeDate(2025, 3, 7));
    case TipoCampo::Hora:
        // A time alone is a date-time on 1899-12-30, the zero day of the date-time scale, so only
        // the 10:30 part counts.
        return TValor(EncodeDateTime({1899, 12, 30, 10, 30, 0, 0}));
    default:
        return TValor(1);
    }
}

// The keys the insert statements of the catalogue write, so that each inserts a row of its own.
const std::map<std::string, std::map<std::string, TValor>> CHAVES_INSERCAO = {
    {"qryAnoAuxIns", {{"ID_COD_ANO", 900}, {"ANO", 1999}}},
    {"qryInsIptGui", {{"ID_COD_GUIA", 900}}},
    {"qryInsIptGuiReq", {{"ID_COD_GUIA", 901}}},
    {"qryInsIptGuiDet", {{"ID_COD_GUIA", 900}}},
    {"qryInsEstoqueSaude", {{"ID_SAU_ESTOQUE", 900}}},
    {"qryInsEstoqueDetalheSaude", {{"ID_SAU_ESTOQUE_DETALHE", 900}, {"ID_SAU_ESTOQUE", 900}}},
    {"qryInsEstoqueUtilizadoSaude", {{"ID_SAU_ESTOQUE_UTILIZADO", 900}, {"ID_SAU_ESTOQUE_DETALHE", 900}}},
};

// Every parameter first gets the sample for its type. When the statement's name is a key of
// CHAVES_INSERCAO, the listed parameters are then overwritten. With consulta "" nothing is
// overwritten, since no entry has that name. For qryInsEstoqueDetalheSaude, for example,
// ID_SAU_ESTOQUE_DETALHE and ID_SAU_ESTOQUE both become 900, and every other parameter keeps its
// sample.
void PreencherAmostra(TParams& params, const std::string& consulta)
{
    const auto chaves = CHAVES_INSERCAO.find(consulta);
    for (int i = 0; i < params.Count(); ++i) {
        TParam& parametro = params[i];
        parametro.valor = ValorAmostra(parametro);
        // A parameter that is missing from the statement's entry keeps the value for its type.
        if (chaves != CHAVES_INSERCAO.end())
            if (const auto chave = chaves->second.find(parametro.nome); chave != chaves->second.end())
                parametro.valor = chave->second;
    }
}

// Joins a module's static definitions to the chains and statements of the live instance. The
// pointers point into the fixture's ModulosCatalogo, so they only hold while that fixture lives.
struct ModuloCatalogo {
    const char* nome;
    std::span<const TDefinicaoDataSet> definicoes;
    std::span<const TDefinicaoConsulta> consultas;
    TCadeiasDataSet* cadeias;
    TConsultasModulo* statements;
};

// Google Test builds a new fixture for each test, so each test gets its own ModulosCatalogo, with
// its own database and data modules.
class Catalogo : public ::testing::Test {
  protected:
    ModulosCatalogo m;
    // Rebuilt on each call. The selection module is reached through m.modulos, and the other three
    // through the raw pointers ModulosCatalogo holds.
    std::vector<ModuloCatalogo> Modulos()
    {
        return {
            {"TDmSelGeral", TDmSelGeral::Definicoes(), TDmSelGeral::DefinicoesConsultas(),
             &m.modulos->selGeral->Cadeias, &m.modulos->selGeral->Consultas},
            {"TDmCadGeral", TDmCadGeral::Definicoes(), TDmCadGeral::DefinicoesConsultas(), &m.cadGeral->Cadeias,
             &m.cadGeral->Consultas},
            {"TDmCnsGeral", TDmCnsGeral::Definicoes(), TDmCnsGeral::DefinicoesConsultas(), &m.cnsGeral->Cadeias,
             &m.cnsGeral->Consultas},
            {"TDmGeral", TDmGeral::Definicoes(), TDmGeral::DefinicoesConsultas(), &m.geral->Cadeias,
             &m.geral->Consultas},
        };
    }
};

TEST_F(Catalogo, QuatroModulosComOsConjuntosDoCatalogoENadaAberto)
{
    struct Esperado {
        std::size_t clientDataSets, consultas;
    };
    // Chain and statement counts per module. TDmCadGeral has 58 chains here, yet 59 client
    // datasets below.
    const std::map<std::string, Esperado> esperados = {
        {"TDmSelGeral", {66, 6}}, {"TDmCadGeral", {58, 5}}, {"TDmCnsGeral", {31, 13}}, {"TDmGeral", {5, 4}}};
    for (const ModuloCatalogo& modulo : Modulos()) {
        const Esperado& esperado = esperados.at(modulo.nome);
        EXPECT_EQ(modulo.cadeias->Count(), esperado.clientDataSets) << modulo.nome;
        EXPECT_EQ(modulo.statements->Count(), esperado.consultas) << modulo.nome;
        std::set<std::string> nomes;
        for (const TDefinicaoDataSet& definicao : modulo.definicoes) {
            // The chain is found by the suffix of its definition, so a definition whose chain is
            // missing fails here.
            TCadeiaDataSet& cadeia = (*modulo.cadeias)[definicao.cadeia.sufixo];
            EXPECT_FALSE(cadeia.cds.Active()) << cadeia.cds.Name;
            // Each query must run on the one shared connection, and its provider must read that
            // same query.
            EXPECT_EQ(cadeia.qry.SQLConnection, &m.modulos->conexao->SqlCon) << cadeia.qry.Name;
            EXPECT_EQ(cadeia.dsp.DataSet, &cadeia.qry) << cadeia.dsp.Name;
            // insert returns false when the name is already in the set, so a client dataset listed
            // twice fails.
            EXPECT_TRUE(nomes.insert(cadeia.cds.Name).second) << "repetido: " << cadeia.cds.Name;
        }
    }
    // With ClientDataSet2, the registry module has 59 client datasets over 58 providers.
    EXPECT_EQ(m.cadGeral->ClientDataSets().size(), 59u);
    // There is one fewer provider than client datasets, because ClientDataSet2 reuses
    // dspDetProDoc, as the next test shows.
    EXPECT_EQ(m.cadGeral->Providers().size(), 58u);
    EXPECT_FALSE(m.cadGeral->ClientDataSet2.Active());
    // qryMain has no statement of its own, and dsAnoAux is left without a dataset.
    EXPECT_EQ(m.cadGeral->qryMain.SQL.Text(), "");
    EXPECT_EQ(m.cadGeral->dsAnoAux.DataSet, nullptr);
}

// Each case is a chain whose names don't follow the one-suffix pattern: differing case
// (dspProCamdoc, CdsProEmpenhoSel), default component names, and a client dataset that borrows
// another chain's provider.
TEST_F(Catalogo, CadeiasComOsNomesDeExcecao)
{
    struct Caso {
        const char* cds;
        const char* dsp;
        const char* qry;
    };
    const Caso casos[] = {
        {"cdsTipLei", "dspTipLei", "qryTipLei"},
        {"cdsProCamDoc", "dspProCamdoc", "qryProCamDoc"},
        {"CdsProEmpenhoSel", "DspProEmpenhoSel", "qryProEmpenhoSel"},
        {"ClientDataSet1", "DataSetProvider1", "SQLQuery1"},
        {"ClientDataSet2", "dspDetProDoc", "qryDetProDoc"},
        {"cdsDetProDoc", "dspDetProDoc", "qryDetProDoc"},
    };
    for (const Caso& caso : casos) {
        TClientDataSet& cds = m.cadGeral->ClientDataSet(caso.cds);
        ASSERT_NE(cds.Provider(), nullptr) << caso.cds;
        EXPECT_EQ(cds.ProviderName(), caso.dsp) << caso.cds;
        EXPECT_EQ(cds.Provider()->DataSet->Name, caso.qry) << caso.cds;
    }
    // Both client datasets must hold the very same provider object, not two providers with the
    // same name.
    EXPECT_EQ(m.cadGeral->ClientDataSet("ClientDataSet2").Provider(),
              m.cadGeral->ClientDataSet("cdsDetProDoc").Provider());
}

// Each statement of the whole catalogue runs once on the schema with sample parameters: a misspelt table or column
// fails it, and so does a persistent field the statement does not return or declares with another type or size.
TEST_F(Catalogo, CadaInstrucaoRodaNoEsquemaComParametrosDeAmostra)
{
    // Collects the chains whose query has no SQL. They are skipped, not failed, and checked as a
    // whole at the end.
    std::vector<std::string> semInstrucao;
    for (const ModuloCatalogo& modulo : Modulos()) {
        for (const TDefinicaoDataSet& definicao : modulo.definicoes) {
            TCadeiaDataSet& cadeia = (*modulo.cadeias)[definicao.cadeia.sufixo];
            const std::string onde = std::string(modulo.nome) + "." + cadeia.cds.Name;
            if (cadeia.qry.SQL.Text().empty()) {
                semInstrucao.push_back(onde);
                continue;
            }
            PreencherAmostra(cadeia.cds.Params, "");
            // A failed opening is recorded and the loop moves on, so one bad statement doesn't
            // hide the rest.
            try {
                cadeia.cds.Open();
            }
            catch (const std::exception& e) {
                ADD_FAILURE() << onde << ": " << e.what();
                continue;
            }
            // With no persistent fields there is nothing to compare, so opening was the whole
            // check.
            if (definicao.campos.empty()) {
                cadeia.cds.Close();
                continue;
            }
            // The statement's own columns, as the server describes them.
            PreencherAmostra(cadeia.qry.Params, "");
            cadeia.qry.Open();
            for (const TDefinicaoCampo& campo : definicao.campos) {
                const TField* coluna = cadeia.qry.FindField(campo.nome);
                // ASSERT ends the whole test on a missing column, so the statements after it go
                // unchecked.
                ASSERT_NE(coluna, nullptr) << onde << "." << campo.nome;
                EXPECT_EQ(coluna->DataType(), campo.tipo) << onde << "." << campo.nome;
                // Size is compared only for text and decimal columns, where the declared length or
                // precision must match.
                if (campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::Decimal) {
                    EXPECT_EQ(coluna->Size, campo.tamanho) << onde << "." << campo.nome;
                }
            }
            cadeia.qry.Close();
            cadeia.cds.Close();
        }
        // Extra statements get the keys of CHAVES_INSERCAO by their name. That lets each insert
        // write its own row, with keys of 900 and up, apart from the seeded ones.
        for (std::size_t i = 0; i < modulo.statements->Count(); ++i) {
            TSQLQuery& consulta = modulo.statements->Item(i);
            const std::string onde = std::string(modulo.nome) + "." + consulta.Name;
            PreencherAmostra(consulta.Params, consulta.Name);
            try {
                // rfind(…, 0) == 0 is a case-sensitive prefix test. A statement starting with
                // lowercase or a space would go to ExecSQL.
                if (consulta.SQL.Text().rfind("SELECT", 0) == 0) {
                    consulta.Open();
                    consulta.Close();
                }
                else {
                    // An update or insert passes only when exactly one row is affected. Zero rows,
                    // say from a key no row has, fails here.
                    EXPECT_EQ(consulta.ExecSQL(), 1) << onde;
                }
            }
            catch (const std::exception& e) {
                ADD_FAILURE() << onde << ": " << e.what();
            }
        }
    }
    // Only the query filled at run time has no statement.
    EXPECT_EQ(semInstrucao, (std::vector<std::string>{"TDmSelGeral.cdsInsSQLPalChaObr"}));
}

TEST_F(Catalogo, CamposObrigatoriosDoCadastroSegundoOCatalogo)
{
    struct Caso {
        const char* cds;
        const char* campo;
        bool obrigatorio;
    };
    const Caso casos[] = {
        {"cdsTipLei", "NOME_TIPO_LEI", true},
        {"cdsTipLei", "ENDERECO_IP_ULTIMA_ATUALIZACAO", true},
        {"cdsDoc", "FLAG_VALOR_GUIA", true},
        {"cdsDoc", "SIGLA_DOCUMENTO", false},
        {"cdsCadLote", "ID_SYS_USUARIO_CADASTRO", true},
        {"cdsCadLote", "ENDERECO_IP_CADASTRO", false},
        {"cdsCadLote", "DATA_ULTIMA_ATUALIZACAO", false},
        {"cdsProEmpenho", "PRO_SUBEMPENHO", true},
        {"cdsProEmpenho", "ID_COD_STATUS", false},
        {"cdsProEmpenho", "DATA_CADASTRO", false},
        {"cdsManutencaoStatus", "ID_COD_STATUS_PAI", true},
        {"cdsPes", "CONTRIBUINTE", true},
        {"cdsPes", "NOME", false},
        {"cdsProtoc", "LAYOUT_MODELO_PROTOCOLO", true},
    };
    // Required is compared in both directions, so a field marked required by mistake fails as
    // surely as one left optional.
    for (const Caso& caso : casos)
        EXPECT_EQ(m.cadGeral->ClientDataSet(caso.cds).FieldByName(caso.campo).Required, caso.obrigatorio)
            << caso.cds << "." << caso.campo;
    // Display settings: amounts, dates, the CPF of a natural person.
    EXPECT_EQ(m.cadGeral->ClientDataSet("cdsValTax").FieldByName("VALOR_TAXA").DisplayFormat, "###,###,###,##0.00");
    // In an edit mask the second part decides whether literals are stored: the date keeps its
    // slashes (1), while the CPF stores digits only (0) and shows blanks as spaces.
    EXPECT_EQ(m.cadGeral->ClientDataSet("cdsDatVig").FieldByName("DATA_VIGENCIA").EditMask, "99/99/0000;1;");
    EXPECT_EQ(m.cadGeral->ClientDataSet("cdsPesFis").FieldByName("CPF").EditMask, "###.###.###-##;0; ");
}

TEST_F(Catalogo, ColunaDeLookupMostraONomeDaListaAbertaEVazioComElaFechada)
{
    TClientDataSet& tipLei = m.cadGeral->ClientDataSet("cdsTipLei");
    // The list behind LK_STATUS lives in the selection module and is still closed, so the lookup
    // resolves to an empty string.
    tipLei.Open();
    ASSERT_TRUE(tipLei.Locate("ID_COD_TIPO_LEI", TValor(2)));
    EXPECT_EQ(tipLei.FieldByName("LK_STATUS").AsString(), "");
    m.modulos->selGeral->cdsStatus.Open();
    // Once cdsStatus is open, the same record resolves its status without cdsTipLei being
    // reopened.
    EXPECT_EQ(tipLei.FieldByName("LK_STATUS").AsString(), "Ativo");
    EXPECT_EQ(tipLei.FieldByName("NOME_TIPO_LEI").AsString(), "Decreto");
}

} // namespace

namespace {

// The documents of a protocol: number padded to seven digits with the year, the document with its subject, and
// the sum of its taxes (0.00 without any).
TEST_F(Catalogo, DocumentosDoProtocoloComNumeroDocumentoEValor)
{
    m.modulos->conexao->ExecutarSQL("INSERT INTO PRO_ASSUNTO (ID_PRO_ASSUNTO, DESC_ASSUNTO) VALUES (7, 'Alvará')");
    TClientDataSet& proDoc = m.cadGeral->ClientDataSet("cdsProDoc");
    // Documents are filtered by protocol, and the seeded protocol 1 has exactly one.
    proDoc.Params.ParamByName("ID_PRO_PROTOCOLO").valor = 1;
    proDoc.Open();
    ASSERT_EQ(proDoc.RecordCount(), 1);
    // The year is read from COD_ANO rather than fixed, so the expected number follows whatever
    // year row 1 holds.
    const std::string ano = m.modulos->conexao->BuscarCampo("COD_ANO", "ANO", "ID_COD_ANO = 1").AsString();
    // Protocol 1 padded to seven digits gives 0000001, followed by a slash and the year.
    EXPECT_EQ(proDoc.FieldByName("NRO_ANO_PROTOCOLO").AsString(), "0000001/" + ano);
    EXPECT_EQ(proDoc.FieldByName("DOCUMENTO").AsString(), "1 - Requerimento geral");
    // Without any tax rows the value is 0.00, not null.
    EXPECT_EQ(proDoc.FieldByName("VALOR_DOCUMENTO").Value().AsDecimal(), TDecimal(0, 2));
    // The dataset is closed before the data changes so that the next Open fetches again.
    proDoc.Close();

    // Linking document 1 to subject 7 appends ": Alvará" to the document's text.
    m.modulos->conexao->ExecutarSQL("UPDATE COD_DOCUMENTO SET ID_PRO_ASSUNTO = 7 WHERE ID_COD_DOCUMENTO = 1");
    // A single tax row, for tax 1, which yields 12.50 on reopening.
    m.modulos->conexao->ExecutarSQL(
        "INSERT INTO PRO_DOCUMENTO_TAXA (ID_PRO_DOCUMENTO_TAXA, ID_COD_DOCUMENTO, ID_COD_TAXA) VALUES (1, 1, 1)");
    proDoc.Open();
    EXPECT_EQ(proDoc.FieldByName("DOCUMENTO").AsString(), "1 - Requerimento geral: Alvará");
    EXPECT_EQ(proDoc.FieldByName("VALOR_DOCUMENTO").Value().AsDecimal(), TDecimal(1250, 2));
}

} // namespace
