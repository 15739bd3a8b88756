/*
 * Sets up a query module over one connection from two constant tables. The first gives each client
 * dataset a name suffix, its statement, its parameters and, for Fatura and DetFatura, a calculated
 * column; the second gives single named queries. The constructor builds the chains and the queries
 * from these tables, declares every dataset's fields and binds the calculated-column handlers.
 * Those handlers translate a guide's integer STATUS into a text. Several statements take
 * parameters: Usuario and Usu pick their filter by the TIPO value ('COD', 'NOM', 'ACE' or 'TOD'),
 * and ProDocVal, ProVal and Fatura use COALESCE so a row without taxes or details shows 0.
 */
#include "datamodules/uDmCnsGeral.h"

// The program's instance of the module; it stays null until it is assigned outside this file.
TDmCnsGeral* DmCnsGeral = nullptr;

namespace {

// Short aliases that keep the parameter and column lists of the tables below narrow: INT marks an
// integer, TXT a text.
constexpr TipoCampo INT = TipoCampo::Inteiro;
constexpr TipoCampo TXT = TipoCampo::Texto;

// Builds, by literal concatenation, the head of a statement that reads every column of a table
// aliased T plus the status name through a LEFT JOIN. Rows without a status are kept, with
// NOME_STATUS null. The caller appends the ORDER BY, which must use the alias T. For example,
// COM_STATUS("COD_TIPO_LEI") "ORDER BY T.NOME_TIPO_LEI" yields a single constant literal ending in
// that clause, because the head ends with a line break. It is a macro and not a function so that
// the result stays a compile-time literal inside the constant table. It is undefined after the
// tables.
#define COM_STATUS(tabela)                                                                                             \
    "SELECT T.*, S.NOME_STATUS FROM " tabela " T\n"                                                                    \
    "  LEFT JOIN COD_STATUS S ON S.ID_COD_STATUS = T.ID_COD_STATUS\n"

// clang-format off
const TDefinicaoDataSet DATASETS[] = {
    // ---- registry overviews with the status name
    {{"UniGes", "SELECT T.*, S.NOME_STATUS, PAI.NOME_UNIDADE_GESTORA AS UNIDADE_GESTORA_PAI FROM COD_UNIDADE_GESTORA T\n"
                "  LEFT JOIN COD_STATUS S ON S.ID_COD_STATUS = T.ID_COD_STATUS\n"
                "  LEFT JOIN COD_UNIDADE_GESTORA PAI ON PAI.ID_COD_UNIDADE_GESTORA = T.ID_COD_UNIDADE_GESTORA_PAI\n"
                "ORDER BY T.NOME_UNIDADE_GESTORA"}},
    {{"TipLei", COM_STATUS("COD_TIPO_LEI") "ORDER BY T.NOME_TIPO_LEI"}},
    {{"Pub", COM_STATUS("COD_TIPO_PUBLICACAO") "ORDER BY T.NOME_PUBLICACAO"}},
    {{"PalCha", COM_STATUS("COD_PALAVRA_CHAVE") "ORDER BY T.PALAVRA_CHAVE"}},
    {{"Setor", "SELECT T.*, S.NOME_STATUS, PAI.NOME_SETOR AS SETOR_PAI FROM COD_SETOR T\n"
               "  LEFT JOIN COD_STATUS S ON S.ID_COD_STATUS = T.ID_COD_STATUS\n"
               "  LEFT JOIN COD_SETOR PAI ON PAI.ID_COD_SETOR = T.ID_COD_SETOR_PAI\n"
               "ORDER BY T.NOME_SETOR"}},
    {{"UniMon", COM_STATUS("COD_UNIDADE_MONETARIA") "ORDER BY T.NOME_UNIDADE_MONETARIA"}},
    {{"LegLei", "SELECT L.*, S.NOME_STATUS, UG.NOME_UNIDADE_GESTORA, TL.NOME_TIPO_LEI, A.ANO FROM LEG_LEI L\n"
                "  LEFT JOIN COD_STATUS S ON S.ID_COD_STATUS = L.ID_COD_STATUS\n"
                "  LEFT JOIN COD_UNIDADE_GESTORA UG ON UG.ID_COD_UNIDADE_GESTORA = L.ID_COD_UNIDADE_GESTORA\n"
                "  LEFT JOIN COD_TIPO_LEI TL ON TL.ID_COD_TIPO_LEI = L.ID_COD_TIPO_LEI\n"
                "  LEFT JOIN COD_ANO A ON A.ID_COD_ANO = L.ID_COD_ANO\n"
                "ORDER BY A.ANO, L.NUMERO_LEI"}},

    // ---- lists
    {{"Rec", "SELECT * FROM CTB_RECEITA ORDER BY ANUENIO, RECEITA"}},
    {{"Pes", "SELECT * FROM COD_PESSOA ORDER BY NOME_PESSOA"}},
    {{"Taxa", "SELECT T.*, R.DESCRICAO AS DESCRICAO_RECEITA FROM COD_TAXA T\n"
              "  LEFT JOIN CTB_RECEITA R ON R.RECEITA = T.RECEITA\n"
              "    AND R.ANUENIO = (SELECT MAX(R2.ANUENIO) FROM CTB_RECEITA R2 WHERE R2.RECEITA = T.RECEITA)\n"
              "ORDER BY T.NOME_TAXA"}},
    {{"Anuenio", "SELECT * FROM CTB_ANUENIO ORDER BY ANUENIO"}},
    {{"Conta", "SELECT * FROM CTB_CONTA\n"
               "WHERE IDENTIFICADOR = :IDENTIFICADOR AND TIPO = :TIPO AND DENOMINACAO LIKE :DENOMINACAO\n"
               "ORDER BY DENOMINACAO",
      {{"IDENTIFICADOR", TXT}, {"TIPO", TXT}, {"DENOMINACAO", TXT}}}},
    {{"SetAlt", "SELECT DISTINCT S.ID_COD_SETOR, S.NOME_SETOR FROM PRO_CAMINHO_DOCUMENTO C\n"
                "  INNER JOIN COD_SETOR S ON S.ID_COD_SETOR = C.ID_COD_SETOR\n"
                "ORDER BY S.NOME_SETOR"}},
    {{"Contribuinte", "SELECT CONTRIBUINTE, NOME, LOGRADOURO, NUMERO, COMPLEMENTO, BAIRRO, CEP, CIDADE, ESTADO, CNPJCPF\n"
                      "FROM PAD_CONTRIBUINTE ORDER BY NOME"}},

    // ---- protocols
    {{"Protocolo", "SELECT P.ID_PRO_PROTOCOLO, P.NUMERO_PROTOCOLO, A.ANO, PE.NOME_PESSOA, SI.NOME_SITUACAO, U.NOME_USUARIO,\n"
                   "       P.DATA_CADASTRO\n"
                   "FROM PRO_PROTOCOLO P\n"
                   "  INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
                   "  INNER JOIN COD_PESSOA PE ON PE.ID_COD_PESSOA = P.ID_COD_PESSOA\n"
                   "  LEFT JOIN PRO_SITUACAO SI ON SI.ID_PRO_SITUACAO = P.ID_PRO_SITUACAO\n"
                   "  LEFT JOIN SYS_USUARIO_SISTEMA U ON U.ID_SYS_USUARIO_SISTEMA = P.ID_SYS_USUARIO_CADASTRO\n"
                   "ORDER BY A.ANO DESC, P.NUMERO_PROTOCOLO DESC"}},
    {{"ProDoc", "SELECT PD.*, D.NOME_DOCUMENTO, D.SIGLA_DOCUMENTO, SI.NOME_SITUACAO, ST.NOME_SETOR\n"
                "FROM PRO_PROTOCOLO_DOCUMENTO PD\n"
                "  INNER JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
                "  LEFT JOIN PRO_SITUACAO SI ON SI.ID_PRO_SITUACAO = PD.ID_PRO_SITUACAO\n"
                "  LEFT JOIN COD_SETOR ST ON ST.ID_COD_SETOR = PD.ID_COD_SETOR\n"
                "WHERE PD.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
                "ORDER BY PD.ID_PRO_PROTOCOLO_DOCUMENTO",
      {{"ID_PRO_PROTOCOLO", INT}}}},
    {{"ProDocImo", "SELECT I.ID_PRO_IMOVEL, I.ID_PRO_PROTOCOLO_DOCUMENTO, I.IMOVEL, D.NOME_DOCUMENTO\n"
                   "FROM PRO_IMOVEL I\n"
                   "  INNER JOIN PRO_PROTOCOLO_DOCUMENTO PD ON PD.ID_PRO_PROTOCOLO_DOCUMENTO = I.ID_PRO_PROTOCOLO_DOCUMENTO\n"
                   "  INNER JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
                   "WHERE PD.ID_PRO_PROTOCOLO = :id_pro_protocolo\n"
                   "ORDER BY I.ID_PRO_IMOVEL",
      {{"id_pro_protocolo", INT}}}},
    {{"ProDocVal", "SELECT PD.ID_PRO_PROTOCOLO_DOCUMENTO,\n"
                   "       CAST(COALESCE(SUM(TV.VALOR_TAXA), 0) AS NUMERIC(15,2)) AS VALOR\n"
                   "FROM PRO_PROTOCOLO_DOCUMENTO PD\n"
                   "  LEFT JOIN PRO_DOCUMENTO_TAXA DT ON DT.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
                   "  LEFT JOIN COD_TAXA_VALOR TV ON TV.ID_COD_TAXA = DT.ID_COD_TAXA\n"
                   "WHERE PD.ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO\n"
                   "GROUP BY PD.ID_PRO_PROTOCOLO_DOCUMENTO",
      {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}}},
    {{"ProVal", "SELECT PT.ID_PRO_PROTOCOLO, CAST(COALESCE(SUM(TV.VALOR_TAXA), 0) AS NUMERIC(15,2)) AS VALOR\n"
                "FROM PRO_PROTOCOLO_TAXA PT\n"
                "  LEFT JOIN COD_TAXA_VALOR TV ON TV.ID_COD_TAXA = PT.ID_COD_TAXA\n"
                "WHERE PT.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
                "GROUP BY PT.ID_PRO_PROTOCOLO",
      {{"ID_PRO_PROTOCOLO", INT}}}},
    {{"ProDetVal", "SELECT GD.*, T.NOME_TAXA FROM COD_GUIA_DETALHE GD\n"
                   "  INNER JOIN COD_GUIA G ON G.ID_COD_GUIA = GD.ID_COD_GUIA\n"
                   "  LEFT JOIN COD_TAXA T ON T.ID_COD_TAXA = GD.ID_COD_TAXA\n"
                   "WHERE G.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
                   "ORDER BY GD.ID_COD_GUIA, GD.ID_COD_GUIA_DETALHE",
      {{"ID_PRO_PROTOCOLO", INT}}}},
    {{"Fatura", "SELECT G.ID_COD_GUIA, G.ID_PRO_PROTOCOLO, G.PARCELA, G.STATUS, G.DATA_VENCIMENTO,\n"
                "       CAST(COALESCE(SUM(GD.VALOR), 0) AS NUMERIC(15,2)) AS VALOR\n"
                "FROM COD_GUIA G\n"
                "  LEFT JOIN COD_GUIA_DETALHE GD ON GD.ID_COD_GUIA = G.ID_COD_GUIA\n"
                "WHERE G.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
                "GROUP BY G.ID_COD_GUIA, G.ID_PRO_PROTOCOLO, G.PARCELA, G.STATUS, G.DATA_VENCIMENTO\n"
                "ORDER BY G.ID_COD_GUIA",
      {{"ID_PRO_PROTOCOLO", INT}}},
     {}, {}, {{"C_SITUACAO_GUIA", TXT, 7}}},
    {{"DetFatura", "SELECT GD.ID_COD_GUIA_DETALHE, GD.ID_COD_GUIA, GD.ID_COD_TAXA, T.NOME_TAXA, GD.STATUS, GD.VALOR,\n"
                   "       GD.VALOR_CORRECAO, GD.VALOR_MULTA, GD.VALOR_JUROS\n"
                   "FROM COD_GUIA_DETALHE GD\n"
                   "  LEFT JOIN COD_TAXA T ON T.ID_COD_TAXA = GD.ID_COD_TAXA\n"
                   "WHERE GD.ID_COD_GUIA = :FATURA\n"
                   "ORDER BY GD.ID_COD_GUIA_DETALHE",
      {{"FATURA", INT}}},
     {}, {}, {{"C_SITUACAO_GUIA", TXT, 7}}},
    {{"ResDoc", "SELECT DM.ID_PRO_DOCUMENTO_MODELO, DM.ID_COD_DOCUMENTO, DM.ID_PRO_MODELO, M.NOME_MODELO\n"
                "FROM PRO_DOCUMENTO_MODELO DM\n"
                "  INNER JOIN PRO_MODELO M ON M.ID_PRO_MODELO = DM.ID_PRO_MODELO\n"
                "WHERE DM.ID_COD_DOCUMENTO = :ID_COD_DOCUMENTO\n"
                "ORDER BY M.NOME_MODELO",
      {{"ID_COD_DOCUMENTO", INT}}}},

    // ---- screens that change the statement at run time (this is where they start)
    {{"Imovel", "SELECT I.*, C.NOME FROM PAD_IMOVEL I\n"
                "  LEFT JOIN PAD_CONTRIBUINTE C ON C.CONTRIBUINTE = I.CONTRIBUINTE\n"
                "ORDER BY I.IMOVEL"}},
    {{"Estabel", "SELECT E.*, C.NOME FROM ISS_ESTABELECIMENTO E\n"
                 "  LEFT JOIN PAD_CONTRIBUINTE C ON C.CONTRIBUINTE = E.CONTRIBUINTE\n"
                 "ORDER BY E.ESTABELECIMENTO"}},
    {{"Dependencia", COM_STATUS("COD_DEPENDENCIA") "ORDER BY T.DESC_DEPENDENCIA"}},
    {{"Assunto", COM_STATUS("PRO_ASSUNTO") "ORDER BY T.DESC_ASSUNTO"}},
    {{"Logradouro", "SELECT L.LOGRADOURO, L.NOME, L.TIPO, T.NOME AS NOME_TIPO FROM PAD_LOGRADOURO L\n"
                    "  LEFT JOIN PAD_TIPO T ON T.TIPO = L.TIPO\n"
                    "ORDER BY L.NOME"}},
    {{"Log", "SELECT L.ID_LOG_SISTEMA, L.NOME_TABELA, L.OPERACAO, L.DATA_HORA, L.ENDERECO_IP, U.NOME_USUARIO,\n"
             "       D.NOME_COLUNA, D.VALOR_ANTERIOR, D.VALOR_NOVO\n"
             "FROM LOG_SISTEMA L\n"
             "  LEFT JOIN LOG_DML_SISTEMA D ON D.ID_LOG_SISTEMA = L.ID_LOG_SISTEMA\n"
             "  LEFT JOIN SYS_USUARIO_SISTEMA U ON U.ID_SYS_USUARIO_SISTEMA = L.ID_SYS_USUARIO_SISTEMA\n"
             "ORDER BY L.DATA_HORA DESC, L.ID_LOG_SISTEMA, D.ID_LOG_DML_SISTEMA"}},

    // ---- users
    {{"Usuario", "SELECT U.ID_SYS_USUARIO_SISTEMA, U.NOME_USUARIO FROM SYS_USUARIO_SISTEMA U\n"
                 "WHERE (:TIPO = 'COD' AND CAST(U.ID_SYS_USUARIO_SISTEMA AS VARCHAR(12)) = :VALOR)\n"
                 "   OR (:TIPO = 'NOM' AND UPPER(U.NOME_USUARIO) LIKE UPPER(:VALOR))\n"
                 "ORDER BY U.NOME_USUARIO",
      {{"TIPO", TXT}, {"VALOR", TXT}}}},
    {{"Usu", "SELECT U.ID_SYS_USUARIO_SISTEMA, U.NOME_USUARIO, P.NOME_PESSOA, S.NOME_STATUS\n"
             "FROM SYS_USUARIO_SISTEMA U\n"
             "  LEFT JOIN COD_PESSOA P ON P.ID_COD_PESSOA = U.ID_COD_PESSOA\n"
             "  LEFT JOIN COD_STATUS S ON S.ID_COD_STATUS = U.ID_COD_STATUS\n"
             "WHERE (:TIPO = 'COD' AND CAST(U.ID_SYS_USUARIO_SISTEMA AS VARCHAR(12)) = :VALOR)\n"
             "   OR (:TIPO = 'ACE' AND UPPER(U.NOME_USUARIO) LIKE UPPER(:VALOR))\n"
             "   OR (:TIPO = 'NOM' AND UPPER(P.NOME_PESSOA) LIKE UPPER(:VALOR))\n"
             "   OR :TIPO = 'TOD'\n"
             "ORDER BY U.NOME_USUARIO",
      {{"TIPO", TXT}, {"VALOR", TXT}}}},
};

// Each entry gives a query name, its statement and the type of each parameter, and the parameter
// names match the markers in the statement, as P1 in qryAno. qryGenerica takes no parameter.
// qryCnsImovel and qryCnsEstabel return one row with a QUANTIDADE count, so 0 means the number is
// not registered. qryProTax takes the FIRST row after ordering by initial validity descending, so
// among the values still in force the newest one wins.
const TDefinicaoConsulta CONSULTAS[] = {
    {"qryCnsUsuario", "SELECT * FROM VW_SYS_USUARIO_SISTEMA WHERE ID_SYS_USUARIO_SISTEMA = :ID_SYS_USUARIO_SISTEMA",
     {{"ID_SYS_USUARIO_SISTEMA", INT}}},
    {"qryAno", "SELECT * FROM COD_ANO WHERE ANO = :P1", {{"P1", INT}}},
    {"qryGenerica", "SELECT * FROM COD_ANO ORDER BY ANO"},
    {"qryPubLei", "SELECT * FROM leg_publicacao_lei WHERE ID_LEG_LEI = :ID_LEG_LEI ORDER BY DATA_PUBLICACAO",
     {{"ID_LEG_LEI", INT}}},
    {"qryModPro", "SELECT M.* FROM PRO_MODELO M\n"
                  "  INNER JOIN PRO_DOCUMENTO_MODELO DM ON DM.ID_PRO_MODELO = M.ID_PRO_MODELO\n"
                  "WHERE DM.ID_PRO_DOCUMENTO_MODELO = :ID_PRO_DOCUMENTO_MODELO",
     {{"ID_PRO_DOCUMENTO_MODELO", INT}}},
    {"qryRequer", "SELECT * FROM PAD_CONTRIBUINTE WHERE CONTRIBUINTE = :CONTRIBUINTE", {{"CONTRIBUINTE", INT}}},
    // The amount in force of a tax: among its values whose final validity is today or later or absent, the one
    // with the latest initial validity; a percentage is applied to the unit's latest conversion.
    {"qryProTax",
     "SELECT FIRST 1 TV.ID_COD_TAXA, TV.ID_COD_TAXA_VALOR,\n"
     "       CAST(CASE\n"
     "              WHEN CM.CONVERSAO IS NULL THEN TV.VALOR_TAXA\n"
     "              WHEN TV.VALOR_TAXA IS NULL THEN TV.PERCENTUAL * CM.CONVERSAO / 100\n"
     "              ELSE TV.VALOR_TAXA * CM.CONVERSAO\n"
     "            END AS NUMERIC(15,2)) AS VALOR,\n"
     "       VI.DATA_VIGENCIA AS DATA_VIGENCIA_INICIO, VF.DATA_VIGENCIA AS DATA_VIGENCIA_FINAL\n"
     "FROM COD_TAXA_VALOR TV\n"
     "  INNER JOIN COD_VIGENCIA VI ON VI.ID_COD_VIGENCIA = TV.ID_COD_VIGENCIA_INICIO\n"
     "  LEFT JOIN COD_TAXA_VALOR_VIGENCIA TVV ON TVV.ID_COD_TAXA_VALOR = TV.ID_COD_TAXA_VALOR\n"
     "  LEFT JOIN COD_VIGENCIA VF ON VF.ID_COD_VIGENCIA = TVV.ID_COD_VIGENCIA_FINAL\n"
     "  LEFT JOIN COD_CONVERSAO_MONETARIA CM ON CM.ID_COD_UNIDADE_INDICE = TV.ID_COD_UNIDADE_MONETARIA\n"
     "    AND CM.DATA_COTACAO = (SELECT MAX(C2.DATA_COTACAO) FROM COD_CONVERSAO_MONETARIA C2\n"
     "                           WHERE C2.ID_COD_UNIDADE_INDICE = TV.ID_COD_UNIDADE_MONETARIA)\n"
     "WHERE TV.ID_COD_TAXA = :ID_COD_TAXA\n"
     "  AND (VF.DATA_VIGENCIA IS NULL OR VF.DATA_VIGENCIA >= CURRENT_DATE)\n"
     "ORDER BY VI.DATA_VIGENCIA DESC",
     {{"ID_COD_TAXA", INT}}},
    {"qryCnsDoc", "SELECT * FROM COD_DOCUMENTO WHERE ID_COD_DOCUMENTO = :ID_COD_DOCUMENTO", {{"ID_COD_DOCUMENTO", INT}}},
    {"qryGuiSit", "SELECT DISTINCT G.STATUS FROM COD_GUIA G WHERE G.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO",
     {{"ID_PRO_PROTOCOLO", INT}}},
    {"qryCnsNumeroProtocolo",
     "SELECT istrzero(P.NUMERO_PROTOCOLO, 5) || '/' || A.ANO AS NUMERO_PROTOCOLO\n"
     "FROM PRO_PROTOCOLO P INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
     "WHERE P.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO",
     {{"ID_PRO_PROTOCOLO", INT}}},
    {"qryCnsImovel", "SELECT COUNT(*) AS QUANTIDADE FROM PAD_IMOVEL WHERE IMOVEL = :IMOVEL", {{"IMOVEL", INT}}},
    {"qryCnsEstabel", "SELECT COUNT(*) AS QUANTIDADE FROM ISS_ESTABELECIMENTO WHERE ESTABELECIMENTO = :ESTABELECIMENTO",
     {{"ESTABELECIMENTO", INT}}},
    {"qryCnsAssunto", "SELECT * FROM PRO_ASSUNTO WHERE ID_PRO_ASSUNTO = :ID_PRO_ASSUNTO", {{"ID_PRO_ASSUNTO", INT}}},
};
// clang-format on

#undef COM_STATUS

// Fills the C_SITUACAO_GUIA text column of the current row from its STATUS. For example, STATUS 1
// gives "Pago", while a null STATUS or any code other than 0, 1 or 2 gives an empty text. The 7
// declared with C_SITUACAO_GUIA in the Fatura and DetFatura entries equals the length of the
// longest text, "Anulado".
void SituacaoGuia(TDataSet& dataSet)
{
    // The value is read first so that a null can be told apart before it is converted to an
    // integer.
    const TValor status = dataSet.FieldByName("STATUS").Value();
    // The text starts empty, so null and unknown codes write an empty text rather than leave
    // whatever the column held before.
    const char* situacao = "";
    if (!status.IsNull()) {
        switch (status.AsInteger()) {
        case 0:
            situacao = "Aberto";
            break;
        case 1:
            situacao = "Pago";
            break;
        case 2:
            situacao = "Anulado";
            break;
        default:
            break;
        }
    }
    // The column is written on every call, so each row shows the text of its own STATUS.
    dataSet.FieldByName("C_SITUACAO_GUIA").SetAsString(situacao);
}

} // namespace

// Returns a view of the static dataset table, which lives for the whole program, so the view never
// dangles and can be read without an instance.
std::span<const TDefinicaoDataSet> TDmCnsGeral::Definicoes()
{
    return DATASETS;
}

// Returns a view of the static table of named queries, which is valid for the whole program, like
// Definicoes.
std::span<const TDefinicaoConsulta> TDmCnsGeral::DefinicoesConsultas()
{
    return CONSULTAS;
}

// Both Cadeias and Consultas are built over the same connection. Cadeias gets one chain per suffix
// of the dataset table, and Consultas gets one query per entry of the query table.
TDmCnsGeral::TDmCnsGeral(TConexaoSQL& conexao) : Cadeias(conexao, CadeiasDe(DATASETS)), Consultas(conexao, CONSULTAS)
{
    // For every definition, declares the fields on the client dataset of the chain with the same
    // suffix. The lambda resolves any list that a definition names by looking up a suffix among
    // this module's own chains, so such a list must be one of the suffixes in the dataset table.
    // This step runs after Cadeias has been built by the initializer list, which it depends on.
    for (const TDefinicaoDataSet& definicao : DATASETS)
        DeclararCampos(Cadeias[definicao.cadeia.sufixo].cds, definicao,
                       [this](std::string_view lista) -> TDataSet& { return Cadeias[lista].cds; });
    // Only Fatura and DetFatura declare C_SITUACAO_GUIA, so only they get a calculated-column
    // handler. The lambdas capture this, so they are valid only while this object lives at this
    // address.
    cdsFatura.OnCalcFields = [this](TDataSet& d) { cdsFaturaCalcFields(d); };
    cdsDetFatura.OnCalcFields = [this](TDataSet& d) { cdsDetFaturaCalcFields(d); };
}

// Fatura's STATUS comes from the guide itself (G.STATUS), so each row shows the situation of a
// whole guide.
void TDmCnsGeral::cdsFaturaCalcFields(TDataSet& DataSet)
{
    SituacaoGuia(DataSet);
}

// DetFatura's STATUS comes from the detail line (GD.STATUS), so each row shows the situation of
// one tax line of the guide passed as FATURA.
void TDmCnsGeral::cdsDetFaturaCalcFields(TDataSet& DataSet)
{
    SituacaoGuia(DataSet);
}
