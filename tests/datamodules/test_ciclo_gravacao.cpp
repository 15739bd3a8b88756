// The life cycle of the registry records: defaults of a new record, every post and deletion sent at once, the
// deletion mark saved first, each applied change handed to the change-log hook, refusals reported and undone,
// calculated columns and exact amounts.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "ApoioModulos.h"
#include "comum/MensagemDe.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmCnsGeral.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/Excecoes.h"
#include "platform/MensagensGravadas.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Geral.h"

namespace {

// One recorded call to the change-log hook. The defaulted == lets EXPECT_EQ compare whole vectors
// of calls field by field, in order.
struct ChamadaLog {
    std::string tabela;
    int tipo;
    int operacao;
    // Compared by address: the expected calls give &dataset for the calls that carry it and
    // nullptr for deletions.
    TDataSet* dataSet;
    bool operator==(const ChamadaLog&) const = default;
};

// Lets gtest print a mismatched call as its four fields, with the dataset shown as its address.
std::ostream& operator<<(std::ostream& os, const ChamadaLog& c)
{
    return os << "{" << c.tabela << ", " << c.tipo << ", " << c.operacao << ", " << c.dataSet << "}";
}

class CicloGravacao : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Each applied change is recorded before aoRegistrar runs. A test's callback can therefore
        // read chamadas.back() as the current call, and can query the database while that call is
        // still being handled.
        m.cadGeral->RegistrarLogDML = [this](const std::string& tabela, int tipo, int operacao, TDataSet* dataSet) {
            chamadas.push_back({tabela, tipo, operacao, dataSet});
            if (aoRegistrar)
                aoRegistrar();
        };
        m.modulos->selGeral->cdsStatus.Open();
    }

    TDmConexao& conexao() { return *m.modulos->conexao; }
    TClientDataSet& Cds(const char* nome) { return m.cadGeral->ClientDataSet(nome); }
    // Reads one value straight from the database, apart from any dataset. campo may be an SQL
    // expression such as COUNT(*) or a concatenation, and filtro may be empty. NULL becomes
    // "(nulo)", so a null never compares equal to an empty string.
    std::string Valor(const std::string& tabela, const std::string& campo, const std::string& filtro)
    {
        const TValor valor = conexao().BuscarCampo(tabela, campo, filtro);
        return valor.IsNull() ? "(nulo)" : valor.AsString();
    }
    // Closes first so that Open runs the query again with the new parameter value.
    void Abrir(TClientDataSet& cds, const std::string& parametro, int valor)
    {
        cds.Close();
        cds.Params.ParamByName(parametro).valor = valor;
        cds.Open();
    }

    ModulosCatalogo m;
    // Message boxes are recorded here rather than shown, so tests check how many appeared and what
    // they said.
    MensagensGravadas caixas;
    std::vector<ChamadaLog> chamadas;
    // Empty unless a test sets it; the hook checks for that before calling it.
    std::function<void()> aoRegistrar;
};

TEST_F(CicloGravacao, NovoTipoDeLeiGanhaAuditoriaDeInclusaoESeGravaAoPostar)
{
    TClientDataSet& tipLei = Cds("cdsTipLei");
    tipLei.Open();
    // Server time is read before Append, so the default DATA_CADASTRO must be at or after it.
    const TDateTime antes = conexao().DataHoraServidor();
    tipLei.Append();
    // Append fills the creation audit: this workstation's numeric address as text, user id 0, and
    // the server time.
    EXPECT_EQ(tipLei.FieldByName("ENDERECO_IP_CADASTRO").AsString(), std::to_string(EnderecoIPNumero()));
    EXPECT_EQ(tipLei.FieldByName("ID_SYS_USUARIO_CADASTRO").AsInteger(), 0);
    EXPECT_GE(tipLei.FieldByName("DATA_CADASTRO").AsDateTime(), antes);
    tipLei.FieldByName("NOME_TIPO_LEI").SetAsString("Portaria");
    tipLei.FieldByName("ID_COD_STATUS").SetAsInteger(1);
    // Post alone writes the row: afterwards ChangeCount is 0 and the database holds the new row
    // under key 3.
    tipLei.Post();

    EXPECT_EQ(tipLei.ChangeCount(), 0);
    EXPECT_EQ(Valor("COD_TIPO_LEI", "NOME_TIPO_LEI", "ID_COD_TIPO_LEI = 3"), "Portaria");
    EXPECT_EQ(Valor("COD_TIPO_LEI", "ENDERECO_IP_CADASTRO", "ID_COD_TIPO_LEI = 3"), std::to_string(EnderecoIPNumero()));
    // Exactly one hook call for the insert: kind ukInsert, operation 0, and the dataset itself.
    EXPECT_EQ(chamadas, (std::vector<ChamadaLog>{{"COD_TIPO_LEI", ukInsert, 0, &tipLei}}));
    // After the call, the module's log table name and log dataset are empty again, so nothing
    // carries over to the next save.
    EXPECT_EQ(m.cadGeral->TabelaLog(), "");
    EXPECT_EQ(m.cadGeral->DataSetLog(), nullptr);
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST_F(CicloGravacao, ExcluirSalvaAntesAMarcaComAuditoriaNovaEDepoisExclui)
{
    // The last-update audit is set to an old date and the value '1', so a value read at mark time
    // can only match if the mark rewrote it.
    m.modulos->conexao->ExecutarSQL("UPDATE COD_TIPO_LEI SET DATA_ULTIMA_ATUALIZACAO = '2001-01-01 00:00:00', "
                                    "ENDERECO_IP_ULTIMA_ATUALIZACAO = '1' WHERE ID_COD_TIPO_LEI = 2");
    TClientDataSet& tipLei = Cds("cdsTipLei");
    tipLei.Open();
    ASSERT_TRUE(tipLei.Locate("ID_COD_TIPO_LEI", TValor(2)));
    // What the database holds when the mark is handed over.
    std::vector<std::string> marcaNoBanco;
    // Runs inside the hook, while the mark call is handled. What it reads shows the database state
    // at that moment, so a missing mark would show up as the old values.
    aoRegistrar = [&] {
        if (chamadas.back().operacao == OPERACAO_MARCA_EXCLUSAO) {
            marcaNoBanco.push_back(Valor("COD_TIPO_LEI", "ENDERECO_IP_CADASTRO", "ID_COD_TIPO_LEI = 2"));
            marcaNoBanco.push_back(Valor("COD_TIPO_LEI", "ENDERECO_IP_ULTIMA_ATUALIZACAO", "ID_COD_TIPO_LEI = 2"));
            marcaNoBanco.push_back(
                Valor("COD_TIPO_LEI", "EXTRACT(YEAR FROM DATA_ULTIMA_ATUALIZACAO)", "ID_COD_TIPO_LEI = 2"));
        }
    };
    // The year is computed before Delete; the check assumes the server's year does not change
    // during the test.
    const std::string ano = std::to_string(DecodeDateTime(conexao().DataHoraServidor()).ano);

    // One Delete produces two hook calls. The first is a modify with OPERACAO_MARCA_EXCLUSAO that
    // carries the dataset; the second is the delete itself, with no dataset.
    tipLei.Delete();

    EXPECT_EQ(marcaNoBanco, (std::vector<std::string>{"100.000.000.000", std::to_string(EnderecoIPNumero()), ano}));
    EXPECT_EQ(chamadas, (std::vector<ChamadaLog>{{"COD_TIPO_LEI", ukModify, OPERACAO_MARCA_EXCLUSAO, &tipLei},
                                                 {"COD_TIPO_LEI", ukDelete, 0, nullptr}}));
    EXPECT_EQ(Valor("COD_TIPO_LEI", "COUNT(*)", "ID_COD_TIPO_LEI = 2"), "0");
    // The operation code in the module is back to 0 once the deletion is done.
    EXPECT_EQ(m.cadGeral->OperacaoLog(), 0);
    EXPECT_TRUE(caixas.caixas.empty());
}

// The refused deletion leaves the record as it was, in the dataset and in the database: the next save of the
// record (its name filled in again) does not write the deletion mark for good.
TEST_F(CicloGravacao, RegraQueRecusaAMarcaImpedeAExclusaoEDeixaORegistroComoEra)
{
    // A null name makes saving the mark fail the required-fields rule.
    m.modulos->conexao->ExecutarSQL("UPDATE COD_TIPO_LEI SET NOME_TIPO_LEI = NULL WHERE ID_COD_TIPO_LEI = 2");
    // The creation address is kept so the test can show that the mark did not stay in the dataset
    // or in the database.
    const std::string criacao = Valor("COD_TIPO_LEI", "ENDERECO_IP_CADASTRO", "ID_COD_TIPO_LEI = 2");
    TClientDataSet& tipLei = Cds("cdsTipLei");
    tipLei.Open();
    ASSERT_TRUE(tipLei.Locate("ID_COD_TIPO_LEI", TValor(2)));
    // MensagemDe returns the text of the exception raised by Delete: the required-fields message.
    EXPECT_EQ(MensagemDe([&] { tipLei.Delete(); }), "Erro! Preencha os campos acima antes de completar a operação");
    // After the refusal the dataset is back in browse with the original creation address, no
    // pending change, no hook call and the operation code reset.
    EXPECT_EQ(tipLei.State(), dsBrowse);
    EXPECT_EQ(tipLei.FieldByName("ENDERECO_IP_CADASTRO").AsString(), criacao);
    EXPECT_EQ(tipLei.ChangeCount(), 0);
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(m.cadGeral->OperacaoLog(), 0);

    // A later ordinary save writes the name but keeps the original creation address, so no mark
    // was left pending in the change buffer.
    tipLei.Edit();
    tipLei.FieldByName("NOME_TIPO_LEI").SetAsString("Decreto");
    tipLei.Post();
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(Valor("COD_TIPO_LEI", "NOME_TIPO_LEI || ';' || ENDERECO_IP_CADASTRO", "ID_COD_TIPO_LEI = 2"),
              "Decreto;" + criacao);
}

// The documents of a protocol, listed with their names and totals, carry no creation address to mark: a row is
// not deleted from that list, with a box that says where it is, and nothing changes.
TEST_F(CicloGravacao, DocumentoDaListaDoProtocoloNaoEExcluidoPorEla)
{
    // The protocol documents list, opened on protocol 1, has one row.
    TClientDataSet& lista = Cds("ClientDataSet1");
    Abrir(lista, "ID_PRO_PROTOCOLO", 1);
    ASSERT_EQ(lista.RecordCount(), 1);
    // The deletion is refused with this text, and the list, its pending changes and the database
    // row all stay as they were.
    EXPECT_EQ(MensagemDe([&] { lista.Delete(); }),
              "Este registro não pode ser excluído nesta lista: exclua-o no seu próprio cadastro.");
    EXPECT_EQ(lista.State(), dsBrowse);
    EXPECT_EQ(lista.RecordCount(), 1);
    EXPECT_EQ(lista.ChangeCount(), 0);
    EXPECT_EQ(Valor("PRO_PROTOCOLO_DOCUMENTO", "COUNT(*) || ';' || MIN(ENDERECO_IP_CADASTRO)",
                    "ID_PRO_PROTOCOLO_DOCUMENTO = 1"),
              "1;127000000001");
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(m.cadGeral->OperacaoLog(), 0);
    // It is the only list bound to the deletion mark without the column (the relation rows of cdsTabRel have the
    // columns of the table they are opened on).
    std::vector<std::string> semColuna;
    // Finds every registry dataset that uses the shared cdsTipLeiBeforeDelete but has no
    // ENDERECO_IP_CADASTRO field. cdsTabRel is left out because its fields come from whatever
    // table it is opened on.
    for (TClientDataSet* cds : m.cadGeral->ClientDataSets())
        if (m.cadGeral->Manipulador(cds->Name, "BeforeDelete") == "cdsTipLeiBeforeDelete" &&
            !cds->FindField("ENDERECO_IP_CADASTRO") && cds->Name != "cdsTabRel")
            semColuna.push_back(cds->Name);
    EXPECT_EQ(semColuna, std::vector<std::string>{"ClientDataSet1"});
}

TEST_F(CicloGravacao, RecusaDoBancoApareceNumaCaixaEORegistroVoltaAoQueEra)
{
    TClientDataSet& tipLei = Cds("cdsTipLei");
    tipLei.Open();
    ASSERT_TRUE(tipLei.Locate("ID_COD_TIPO_LEI", TValor(2)));
    // Another workstation removes the row meanwhile.
    m.modulos->conexao->ExecutarSQL("DELETE FROM COD_TIPO_LEI WHERE ID_COD_TIPO_LEI = 2");
    tipLei.Edit();
    tipLei.FieldByName("NOME_TIPO_LEI").SetAsString("Decreto-lei");
    // Post does not throw. The refusal becomes one box titled "Erro" whose lines are separated by
    // \r.
    tipLei.Post();

    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro");
    EXPECT_EQ(caixas.caixas[0].texto, "Atenção: o Registro não pode ser gravado! Mensagem: \r"
                                      "O registro não foi encontrado ou foi alterado por outro usuário\r"
                                      "Operação Cancelada. ");
    // The edit is undone: the name returns to its value before the edit ("Decreto"), and nothing
    // is left pending.
    EXPECT_EQ(tipLei.FieldByName("NOME_TIPO_LEI").AsString(), "Decreto");
    EXPECT_EQ(tipLei.ChangeCount(), 0);
    // Nothing was applied, so the hook was never called.
    EXPECT_TRUE(chamadas.empty());
}

TEST_F(CicloGravacao, ExcluirBairroAplicaNaHoraSemMarca)
{
    TClientDataSet& bai = Cds("cdsBai");
    bai.Open();
    ASSERT_TRUE(bai.Locate("BAIRRO", TValor(1)));
    // The neighbourhood table gets no deletion mark: a single delete call with no dataset, applied
    // at once.
    bai.Delete();
    EXPECT_EQ(chamadas, (std::vector<ChamadaLog>{{"PAD_BAIRRO", ukDelete, 0, nullptr}}));
    EXPECT_EQ(Valor("PAD_BAIRRO", "COUNT(*)", "BAIRRO = 1"), "0");
}

TEST_F(CicloGravacao, ExcluirImovelRemoveAntesSuasInformacoes)
{
    // The documents of protocol 1 are opened before cdsDocImo is opened on document 1.
    Abrir(Cds("cdsProDoc"), "ID_PRO_PROTOCOLO", 1);
    TClientDataSet& docImo = Cds("cdsDocImo");
    Abrir(docImo, "ID_PRO_PROTOCOLO_DOCUMENTO", 1);
    ASSERT_EQ(docImo.RecordCount(), 1);
    // Deleting the property also removes its PRO_INFO_IMOVEL rows. The hook sees only PRO_IMOVEL:
    // the mark as a modify, then the delete.
    docImo.Delete();
    EXPECT_EQ(Valor("PRO_INFO_IMOVEL", "COUNT(*)", "ID_PRO_IMOVEL = 1"), "0");
    EXPECT_EQ(Valor("PRO_IMOVEL", "COUNT(*)", "ID_PRO_IMOVEL = 1"), "0");
    EXPECT_EQ(chamadas, (std::vector<ChamadaLog>{{"PRO_IMOVEL", ukModify, OPERACAO_MARCA_EXCLUSAO, &docImo},
                                                 {"PRO_IMOVEL", ukDelete, 0, nullptr}}));
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST_F(CicloGravacao, GanchoDeLogDoModuloDeSegurancaNaoGravaNada)
{
    // The hook is sent to the security module, which then receives a full insert, edit and delete
    // cycle.
    m.cadGeral->RegistrarLogDML = [this](const std::string& t, int k, int o, TDataSet* d) {
        m.modulos->seguranca->RegistrarLogDML(t, k, o, d);
    };
    TClientDataSet& tipLei = Cds("cdsTipLei");
    tipLei.Open();
    tipLei.Append();
    tipLei.FieldByName("NOME_TIPO_LEI").SetAsString("Resolução");
    tipLei.FieldByName("ID_COD_STATUS").SetAsInteger(1);
    tipLei.Post();
    tipLei.Edit();
    tipLei.FieldByName("NOME_TIPO_LEI").SetAsString("Resolução normativa");
    tipLei.Post();
    tipLei.Delete();
    EXPECT_EQ(Valor("COD_TIPO_LEI", "COUNT(*)", "ID_COD_TIPO_LEI = 3"), "0");
    // Neither log table gains a row, so this hook writes nothing for any of the three operations.
    EXPECT_EQ(Valor("LOG_SISTEMA", "COUNT(*)", ""), "0");
    EXPECT_EQ(Valor("LOG_DML_SISTEMA", "COUNT(*)", ""), "0");
}

TEST_F(CicloGravacao, FaturasMostramASituacaoDaGuia)
{
    TClientDataSet& fatura = m.cnsGeral->cdsFatura;
    Abrir(fatura, "ID_PRO_PROTOCOLO", 1);
    std::map<int, std::string> situacoes;
    for (fatura.First(); !fatura.Eof(); fatura.Next())
        situacoes[fatura.FieldByName("ID_COD_GUIA").AsInteger()] = fatura.FieldByName("C_SITUACAO_GUIA").AsString();
    EXPECT_EQ(situacoes, (std::map<int, std::string>{{1, "Aberto"}, {2, "Pago"}, {3, "Anulado"}, {4, ""}}));
    ASSERT_TRUE(fatura.Locate("ID_COD_GUIA", TValor(1)));
    // The amount is compared as an exact decimal: TDecimal(1250, 2) is 12.50.
    EXPECT_EQ(fatura.FieldByName("VALOR").Value().AsDecimal(), TDecimal(1250, 2));

    TClientDataSet& detalhe = m.cnsGeral->cdsDetFatura;
    Abrir(detalhe, "FATURA", 1);
    std::vector<std::string> detalhes;
    for (detalhe.First(); !detalhe.Eof(); detalhe.Next())
        detalhes.push_back(detalhe.FieldByName("C_SITUACAO_GUIA").AsString());
    EXPECT_EQ(detalhes, (std::vector<std::string>{"Aberto", "Pago"}));
}

TEST_F(CicloGravacao, ValoresMonetariosSaoGravadosELidosExatos)
{
    // The taxes dataset is opened before its values are opened on tax 1.
    Cds("cdsTaxa").Open();
    TClientDataSet& valTax = Cds("cdsValTax");
    Abrir(valTax, "ID_COD_TAXA", 1);
    // The largest amount tested: digits 999999999999999 at scale 2 give 9999999999999.99.
    const TDecimal maximo(999999999999999, 2);
    // 0.10 + 0.20 must be exactly 0.30, a sum that binary floating point cannot hold exactly.
    const TDecimal soma = TDecimal(10, 2) + TDecimal(20, 2);
    int chave = 10;
    for (const TDecimal& valor : {maximo, soma}) {
        valTax.Append();
        // Keys are given explicitly: ++chave makes them 11 and 12.
        valTax.FieldByName("ID_COD_TAXA_VALOR").SetAsInteger(++chave);
        valTax.FieldByName("ID_COD_TAXA").SetAsInteger(1);
        valTax.FieldByName("ID_COD_UNIDADE_MONETARIA").SetAsInteger(1);
        valTax.FieldByName("ID_COD_VIGENCIA_INICIO").SetAsInteger(1);
        valTax.FieldByName("ID_COD_STATUS").SetAsInteger(1);
        valTax.FieldByName("VALOR_TAXA").SetValue(TValor(valor));
        valTax.Post();
    }
    ASSERT_TRUE(caixas.caixas.empty());
    // The database cast shows both amounts exactly as they were sent, including the trailing zero
    // of 0.30.
    EXPECT_EQ(Valor("COD_TAXA_VALOR", "CAST(VALOR_TAXA AS VARCHAR(20))", "ID_COD_TAXA_VALOR = 11"), "9999999999999.99");
    EXPECT_EQ(Valor("COD_TAXA_VALOR", "CAST(VALOR_TAXA AS VARCHAR(20))", "ID_COD_TAXA_VALOR = 12"), "0.30");

    // Reopening reads the amounts back from the database, not from the dataset's cache.
    Abrir(valTax, "ID_COD_TAXA", 1);
    ASSERT_TRUE(valTax.Locate("ID_COD_TAXA_VALOR", TValor(11)));
    EXPECT_EQ(valTax.FieldByName("VALOR_TAXA").Value().AsDecimal().Texto(2), "9999999999999.99");
    // The display form uses dots to group thousands and a comma for decimals.
    EXPECT_EQ(valTax.FieldByName("VALOR_TAXA").DisplayText(), "9.999.999.999.999,99");
    ASSERT_TRUE(valTax.Locate("ID_COD_TAXA_VALOR", TValor(12)));
    // The 0.30 read back equals TDecimal(3, 1), so equality does not depend on the scale.
    EXPECT_EQ(valTax.FieldByName("VALOR_TAXA").Value().AsDecimal(), TDecimal(3, 1));
}

TEST_F(CicloGravacao, NovosRegistrosComValoresPadrao)
{
    TClientDataSet& doc = Cds("cdsDoc");
    doc.Open();
    doc.Append();
    EXPECT_EQ(doc.FieldByName("ID_COD_TIPO_UTILIZACAO").AsInteger(), 1); // the usage type "PAD"
    // Each flag starts at 0, and the streamed name shows which flag failed.
    for (const char* flag : {"FLAG_PERMITE_DIGITACAO", "FLAG_CAMINHO_DEFINIDO", "FLAG_VALOR_GUIA"})
        EXPECT_EQ(doc.FieldByName(flag).Value(), TValor(0)) << flag;
    EXPECT_FALSE(doc.FieldByName("DATA_CADASTRO").IsNull());
    doc.Cancel();

    struct Caso {
        const char* cds;
        const char* campo;
        TValor valor;
    };
    const Caso casos[] = {{"cdsModelo", "IND_RETORNO", TValor(0)}, {"cdsDocDep", "IND_ATIVO", TValor(1)}};
    for (const Caso& caso : casos) {
        TClientDataSet& cds = Cds(caso.cds);
        // Every parameter is set to 1, so each dataset can be opened without naming its
        // parameters.
        for (int i = 0; i < cds.Params.Count(); ++i)
            cds.Params[i].valor = TValor(1);
        cds.Open();
        cds.Append();
        EXPECT_EQ(cds.FieldByName(caso.campo).Value(), caso.valor) << caso.cds;
        // These datasets also get a creation address on Append.
        EXPECT_FALSE(cds.FieldByName("ENDERECO_IP_CADASTRO").IsNull()) << caso.cds;
        cds.Cancel();
    }
    TClientDataSet& convMon = Cds("cdsConvMon");
    convMon.Open();
    const TDateTime antes = conexao().DataHoraServidor();
    convMon.Append();
    // The quote date defaults to a time no earlier than the server time read just before Append.
    EXPECT_GE(convMon.FieldByName("DATA_COTACAO").AsDateTime(), antes);
    EXPECT_FALSE(convMon.FieldByName("DATA_CADASTRO").IsNull());
    convMon.Cancel();
    // Tables without audit columns start empty.
    TClientDataSet& bai = Cds("cdsBai");
    bai.Open();
    bai.Append();
    // With no audit defaults, the new row's key stays null.
    EXPECT_TRUE(bai.FieldByName("BAIRRO").IsNull());
    bai.Cancel();
}

TEST_F(CicloGravacao, ColunasCalculadas)
{
    // Two dependencies of document 1: one active (1) and one inactive (0).
    m.modulos->conexao->ExecutarSQL(
        "INSERT INTO COD_DOCUMENTO_DEPENDENCIA (ID_COD_DOCUMENTO_DEPENDENCIA, ID_COD_DOCUMENTO, ID_COD_DEPENDENCIA, "
        "IND_ATIVO, ID_COD_STATUS) VALUES (1, 1, 1, 1, 1)");
    m.modulos->conexao->ExecutarSQL(
        "INSERT INTO COD_DOCUMENTO_DEPENDENCIA (ID_COD_DOCUMENTO_DEPENDENCIA, ID_COD_DOCUMENTO, ID_COD_DEPENDENCIA, "
        "IND_ATIVO, ID_COD_STATUS) VALUES (2, 1, 1, 0, 1)");
    // Two delivery rows for protocol document 1, with IND_DOCUMENTO_ENTREGUE values 0 and 2.
    for (int entregue : {0, 2})
        m.modulos->conexao->ExecutarSQL(
            "INSERT INTO PRO_PROT_DOC_DEPENDENCIA (ID_PRO_PROTOCOLO_DOCUMENTO, ID_COD_DOCUMENTO_DEPENDENCIA, "
            "IND_DOCUMENTO_ENTREGUE, ID_COD_STATUS) VALUES (1, 1, " +
            std::to_string(entregue) + ", 1)");

    TClientDataSet& docDep = Cds("cdsDocDep");
    Abrir(docDep, "ID_COD_DOCUMENTO", 1);
    std::vector<std::string> situacoes;
    for (docDep.First(); !docDep.Eof(); docDep.Next())
        situacoes.push_back(docDep.FieldByName("C_SITUACAO").AsString());
    // The calculated C_SITUACAO reads IND_ATIVO: 1 shows "Ativo" and 0 shows "Inativo".
    EXPECT_EQ(situacoes, (std::vector<std::string>{"Ativo", "Inativo"}));

    TClientDataSet& proDocDep = Cds("cdsProDocDep");
    Abrir(proDocDep, "ID_PRO_PROTOCOLO_DOCUMENTO", 1);
    situacoes.clear();
    for (proDocDep.First(); !proDocDep.Eof(); proDocDep.Next())
        situacoes.push_back(proDocDep.FieldByName("C_SITUACAO").AsString());
    // A delivery value of 0 shows "Não Entregue" and 2 shows "Entregue".
    EXPECT_EQ(situacoes, (std::vector<std::string>{"Não Entregue", "Entregue"}));

    // The contributor's document mask follows its nature, case-sensitively (documents not validated here).
    m.modulos->conexao->ExecutarSQL("UPDATE PRO_PARAMETRO SET HABILITA_CPFCNPJ = 'N'");
    TClientDataSet& pes = Cds("cdsPes");
    pes.Open();
    // Only upper-case "F" and "J" get a mask; lower-case "f" and an empty nature get none.
    const std::pair<const char*, const char*> mascaras[] = {
        {"F", "999.999.999-99;0;_"}, {"J", "99.999.999/9999-99;0;_"}, {"f", ""}, {"", ""}};
    for (const auto& [natureza, mascara] : mascaras) {
        // Each pass edits the same first person, so each nature replaces the last.
        pes.First();
        pes.Edit();
        pes.FieldByName("NATUREZA").SetAsString(natureza);
        pes.Post();
        EXPECT_EQ(pes.FieldByName("CNPJCPF").EditMask, mascara) << natureza;
        // C_NATUREZA stays empty for every nature tried.
        EXPECT_EQ(pes.FieldByName("C_NATUREZA").AsString(), "");
    }

    TDmSelGeral& sel = *m.modulos->selGeral;
    // The ProDoc chain is opened on the same protocol before the guide list.
    Abrir(sel.Cadeias["ProDoc"].cds, "ID_PRO_PROTOCOLO", 1);
    Abrir(sel.cdsEmiGuia, "ID_PRO_PROTOCOLO", 1);
    // On protocol 1, the calculated sequence is "1 - 1" and the document lookup gives its name.
    EXPECT_EQ(sel.cdsEmiGuia.FieldByName("C_SEQUENCIA").AsString(), "1 - 1");
    EXPECT_EQ(sel.cdsEmiGuia.FieldByName("LK_DOCUMENTO").AsString(), "Requerimento geral");
}

TEST_F(CicloGravacao, ListasDoFormularioDeGuiaRecusamRegistroNovoEmSilencio)
{
    TDmSelGeral& sel = *m.modulos->selGeral;
    for (TClientDataSet* lista : {&sel.cdsEmiGuia, &sel.cdsProTax}) {
        Abrir(*lista, "ID_PRO_PROTOCOLO", 1);
        // Append on either list is aborted without a message: MensagemDe reports "(abortado)", the
        // state stays browse, and the row count stays 1.
        EXPECT_EQ(MensagemDe([&] { lista->Append(); }), "(abortado)") << lista->Name;
        EXPECT_EQ(lista->State(), dsBrowse) << lista->Name;
        EXPECT_EQ(lista->RecordCount(), 1) << lista->Name;
    }
    // Neither refusal showed a box.
    EXPECT_TRUE(caixas.caixas.empty());
}

// The events of the save cycle, held against the counts and exception lists of the registry module.
TEST_F(CicloGravacao, LigacoesDosManipuladores)
{
    TDmCadGeral& cad = *m.cadGeral;
    struct Contagem {
        const char* evento;
        const char* compartilhado;
        int esperados;
    };
    // For each event, the number of registry datasets that share the cdsTipLei handler.
    const Contagem contagens[] = {
        {"OnNewRecord", "cdsTipLeiNewRecord", 41},           {"AfterPost", "cdsTipLeiAfterPost", 53},
        {"BeforeDelete", "cdsTipLeiBeforeDelete", 49},       {"AfterDelete", "cdsTipLeiAfterDelete", 54},
        {"OnReconcileError", "cdsTipLeiReconcileError", 54},
    };
    for (const Contagem& c : contagens) {
        int compartilhados = 0;
        for (TClientDataSet* cds : cad.ClientDataSets())
            compartilhados += cad.Manipulador(cds->Name, c.evento) == c.compartilhado;
        EXPECT_EQ(compartilhados, c.esperados) << c.evento;
    }
    for (const char* evento : {"OnGetTableName", "AfterUpdateRecord"}) {
        int ligados = 0;
        for (TDataSetProvider* dsp : cad.Providers())
            ligados += !cad.Manipulador(dsp->Name, evento).empty();
        // Each of these two events has a handler on 52 providers.
        EXPECT_EQ(ligados, 52) << evento;
    }

    using Ligacao = std::tuple<std::string, std::string, std::string>;
    // Each entry gives a component, an event and the handler name expected for it; an empty name
    // means no handler.
    const Ligacao proprias[] = {
        {"cdsDoc", "OnNewRecord", "cdsDocNewRecord"},
        {"ClientDataSet1", "OnNewRecord", "ClientDataSet1NewRecord"},
        {"cdsModelo", "OnNewRecord", "cdsModeloNewRecord"},
        {"cdsDocDep", "OnNewRecord", "cdsDocDepNewRecord"},
        {"cdsConvMon", "OnNewRecord", "cdsConvMonNewRecord"},
        {"cdsSituacao", "OnNewRecord", "cdsSituacaoNewRecord"},
        {"cdsDocImo", "BeforeDelete", "cdsDocImoBeforeDelete"},
        {"cdsDPD", "AfterPost", "cdsDPDAfterPost"},
        {"cdsObsDoc", "AfterPost", "cdsObsDocAfterPost"},
        {"cdsObsDoc", "OnReconcileError", "cdsObsDocReconcileError"},
        {"cdsProEmpenho", "AfterPost", "cdsProEmpenhoAfterPost"},
        {"cdsProEmpenho", "AfterDelete", "cdsProEmpenhoAfterDelete"},
        {"cdsProEmpenho", "OnReconcileError", "cdsProEmpenhoReconcileError"},
        {"dspDetProDoc", "BeforeUpdateRecord", "dspDetProDocBeforeUpdateRecord"},
        {"dspObsDoc", "BeforeUpdateRecord", "dspObsDocBeforeUpdateRecord"},
        {"cdsDocDep", "OnCalcFields", "cdsDocDepCalcFields"},
        {"cdsProDocDep", "OnCalcFields", "cdsProDocDepCalcFields"},
        {"cdsPes", "OnCalcFields", "cdsPesCalcFields"},
        // Without any handler.
        {"cdsTipLog", "OnNewRecord", ""},
        {"cdsPes", "BeforeDelete", ""},
        {"cdsObsDoc", "AfterDelete", ""},
        {"cdsProEmpenho", "BeforeDelete", ""},
        {"dspManutencaoStatus", "OnGetTableName", ""},
        {"DspProEmpenhoSel", "AfterUpdateRecord", ""},
    };
    // The streamed component and event name the binding that failed.
    for (const auto& [componente, evento, manipulador] : proprias)
        EXPECT_EQ(cad.Manipulador(componente, evento), manipulador) << componente << "." << evento;
    // The three datasets without handlers.
    for (const char* nome : {"cdsProDoc", "cdsUsuario", "CdsProEmpenhoSel"})
        for (const char* evento : {"OnNewRecord", "AfterPost", "BeforeDelete", "AfterDelete", "OnReconcileError"})
            EXPECT_EQ(cad.Manipulador(nome, evento), "") << nome << "." << evento;

    // What is named is what is bound.
    for (TClientDataSet* cds : cad.ClientDataSets()) {
        // The name the module reports and the actual event binding must agree both ways: a name
        // with no bound function fails, and so does a bound function with no name.
        EXPECT_EQ(static_cast<bool>(cds->OnNewRecord), !cad.Manipulador(cds->Name, "OnNewRecord").empty()) << cds->Name;
        EXPECT_EQ(static_cast<bool>(cds->AfterPost), !cad.Manipulador(cds->Name, "AfterPost").empty()) << cds->Name;
        EXPECT_EQ(static_cast<bool>(cds->BeforeDelete), !cad.Manipulador(cds->Name, "BeforeDelete").empty())
            << cds->Name;
        EXPECT_EQ(static_cast<bool>(cds->AfterDelete), !cad.Manipulador(cds->Name, "AfterDelete").empty()) << cds->Name;
        EXPECT_EQ(static_cast<bool>(cds->OnReconcileError), !cad.Manipulador(cds->Name, "OnReconcileError").empty())
            << cds->Name;
        EXPECT_EQ(static_cast<bool>(cds->OnCalcFields), !cad.Manipulador(cds->Name, "OnCalcFields").empty())
            << cds->Name;
    }
    // The same agreement is checked for the three provider events.
    for (TDataSetProvider* dsp : cad.Providers()) {
        EXPECT_EQ(static_cast<bool>(dsp->OnGetTableName), !cad.Manipulador(dsp->Name, "OnGetTableName").empty())
            << dsp->Name;
        EXPECT_EQ(static_cast<bool>(dsp->AfterUpdateRecord), !cad.Manipulador(dsp->Name, "AfterUpdateRecord").empty())
            << dsp->Name;
        EXPECT_EQ(static_cast<bool>(dsp->BeforeUpdateRecord), !cad.Manipulador(dsp->Name, "BeforeUpdateRecord").empty())
            << dsp->Name;
    }
}

} // namespace
