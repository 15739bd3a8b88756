/*
 * Declares this general module's chains and stand-alone statements as static tables and builds the
 * module from them. Definicoes joins this file's dataset rows with the selection module's FTP row.
 * The constructor turns each row into a query, provider and client dataset chain, declares its
 * fields, and hands the insert statements to Consultas. Fields are declared only after every chain
 * exists, because a field may take another chain of the module as its list. Every instance is
 * built from the same definitions.
 */
#include "datamodules/uDmGeral.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "datamodules/uDmSelGeral.h"

// Starts null; the constructor does not set it.
TDmGeral* DmGeral = nullptr;

namespace {

constexpr TipoCampo INT = TipoCampo::Inteiro;
constexpr TipoCampo TXT = TipoCampo::Texto;
constexpr TipoCampo DEC = TipoCampo::Decimal;
constexpr TipoCampo DATA = TipoCampo::Data;
constexpr TipoCampo HORA = TipoCampo::Hora;
constexpr TipoCampo TS = TipoCampo::DataHora;
constexpr TipoCampo MEMO = TipoCampo::Memo;

// clang-format off
const TDefinicaoDataSet DATASETS[] = {
    {{"UltVerMod", "SELECT MAX(VM.VERSAO_MODULO) AS ULTIMA_VERSAO, MAX(BV.BUILD_VERSAO) AS ULTIMO_BUILD\n"
                   "FROM SYS_MODULO_PLATAFORMA MP\n"
                   "  INNER JOIN SYS_VERSAO_MODULO VM ON VM.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA\n"
                   "  LEFT JOIN SYS_BUILD_VERSAO BV ON BV.ID_SYS_VERSAO_MODULO = VM.ID_SYS_VERSAO_MODULO\n"
                   "WHERE MP.ID_SYS_MODULO = :ID_SYS_MODULO AND MP.ID_SYS_PLATAFORMA = :ID_SYS_PLATAFORMA",
      {{"ID_SYS_MODULO", INT}, {"ID_SYS_PLATAFORMA", INT}}}},
    // cdsFTP follows, with the definition of the selection module's (see Definicoes).
    {{"LibSaldo", "SELECT RI.*, CAST(COALESCE(RI.QUANTIDADE, 0) - COALESCE(RI.QUANTIDADE_ATENDIDA, 0)\n"
                  "                   AS NUMERIC(15,2)) AS SALDO\n"
                  "FROM ALC_REQUISICAO_ITEM RI\n"
                  "WHERE RI.ANO = :ANO\n"
                  "  AND COALESCE(RI.QUANTIDADE, 0) - COALESCE(RI.QUANTIDADE_ATENDIDA, 0) > 0\n"
                  "ORDER BY RI.REQUISICAO, RI.ITEM",
      {{"ANO", INT}}}},
    {{"ElementoTipo", "SELECT * FROM PAD_ELEMENTO_TIPO WHERE TIPO = :TIPO AND TIPO_ORCAMENTO = :TIPO_ORCAMENTO\n"
                      "ORDER BY CONTA",
      {{"TIPO", TXT}, {"TIPO_ORCAMENTO", TXT}}},
     {{"TIPO", TXT, 2}, {"TIPO_ORCAMENTO", TXT, 2}, {"CONTA", TXT, 11, false, nullptr, "9.9.99.99.99.99;0;_"},
      {"DESCRICAO", TXT, 128}}},
    {{"Guia", "SELECT G.*, C.NOME, C.LOGRADOURO, C.NUMERO, C.COMPLEMENTO, C.BAIRRO, C.CEP, C.CIDADE, C.ESTADO,\n"
              "       COALESCE(G.RECEITA, G.CONTA_PLANO) AS CONTA\n"
              "FROM CTB_GUIA G\n"
              "  LEFT JOIN PAD_CONTRIBUINTE C ON C.CONTRIBUINTE = G.CONTRIBUINTE\n"
              "WHERE G.ANUENIO = :ANUENIO AND G.GUIA = :GUIA",
      {{"ANUENIO", INT}, {"GUIA", INT}}}},
};

// Stand-alone statements given to Consultas by name. Every key column is a parameter, so the
// caller supplies each new ID. The three health-stock inserts write ID_COD_STATUS as the literal
// 1. The detail insert stamps DATA_CADASTRO with CURRENT_TIMESTAMP, so its parameter list has no
// DATA_CADASTRO.
const TDefinicaoConsulta CONSULTAS[] = {
    {"qryInsLog",
     "INSERT INTO SYS_LOG (SISTEMA, ROTINA, TABELA, CHAVE, USUARIO, DATA, HORA, IP, OPERACAO, CONTEUDO)\n"
     "VALUES (:SISTEMA, :ROTINA, :TABELA, :CHAVE, :USUARIO, :DATA, :HORA, :IP, :OPERACAO, :CONTEUDO)",
     {{"SISTEMA", TXT}, {"ROTINA", TXT}, {"TABELA", TXT}, {"CHAVE", TXT}, {"USUARIO", TXT}, {"DATA", DATA},
      {"HORA", HORA}, {"IP", TXT}, {"OPERACAO", TXT}, {"CONTEUDO", MEMO}}},
    {"qryInsEstoqueSaude",
     "INSERT INTO SAU_ESTOQUE (ID_SAU_ESTOQUE, ITEM, DESCRICAO, QUANTIDADE, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO,\n"
     "  ENDERECO_IP_CADASTRO, DATA_CADASTRO)\n"
     "VALUES (:ID_SAU_ESTOQUE, :ITEM, :DESCRICAO, :QUANTIDADE, 1, :ID_SYS_USUARIO_CADASTRO, :ENDERECO_IP_CADASTRO,\n"
     "  :DATA_CADASTRO)",
     {{"ID_SAU_ESTOQUE", INT}, {"ITEM", TXT}, {"DESCRICAO", TXT}, {"QUANTIDADE", DEC},
      {"ID_SYS_USUARIO_CADASTRO", INT}, {"ENDERECO_IP_CADASTRO", TXT}, {"DATA_CADASTRO", TS}}},
    {"qryInsEstoqueDetalheSaude",
     "INSERT INTO SAU_ESTOQUE_DETALHE (ID_SAU_ESTOQUE_DETALHE, ID_SAU_ESTOQUE, LOTE, DATA_VALIDADE, QUANTIDADE,\n"
     "  ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO)\n"
     "VALUES (:ID_SAU_ESTOQUE_DETALHE, :ID_SAU_ESTOQUE, :LOTE, :DATA_VALIDADE, :QUANTIDADE, 1,\n"
     "  :ID_SYS_USUARIO_CADASTRO, :ENDERECO_IP_CADASTRO, CURRENT_TIMESTAMP)",
     {{"ID_SAU_ESTOQUE_DETALHE", INT}, {"ID_SAU_ESTOQUE", INT}, {"LOTE", TXT}, {"DATA_VALIDADE", DATA},
      {"QUANTIDADE", DEC}, {"ID_SYS_USUARIO_CADASTRO", INT}, {"ENDERECO_IP_CADASTRO", TXT}}},
    {"qryInsEstoqueUtilizadoSaude",
     "INSERT INTO SAU_ESTOQUE_UTILIZADO (ID_SAU_ESTOQUE_UTILIZADO, ID_SAU_ESTOQUE_DETALHE, QUANTIDADE,\n"
     "  DATA_UTILIZACAO, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO)\n"
     "VALUES (:ID_SAU_ESTOQUE_UTILIZADO, :ID_SAU_ESTOQUE_DETALHE, :QUANTIDADE, :DATA_UTILIZACAO, 1,\n"
     "  :ID_SYS_USUARIO_CADASTRO, :ENDERECO_IP_CADASTRO, :DATA_CADASTRO)",
     {{"ID_SAU_ESTOQUE_UTILIZADO", INT}, {"ID_SAU_ESTOQUE_DETALHE", INT}, {"QUANTIDADE", DEC},
      {"DATA_UTILIZACAO", TS}, {"ID_SYS_USUARIO_CADASTRO", INT}, {"ENDERECO_IP_CADASTRO", TXT},
      {"DATA_CADASTRO", TS}}},
};
// clang-format on

} // namespace

// Built once, on the first call, and kept for the program's life, so the returned span stays
// valid. Only the FTP row is borrowed; this module keeps its own UltVerMod query, which reads the
// maximum version and build of one module on one platform.
std::span<const TDefinicaoDataSet> TDmGeral::Definicoes()
{
    static const std::vector<TDefinicaoDataSet> definicoes = [] {
        // Among this file's rows, LibSaldo computes SALDO as QUANTIDADE minus QUANTIDADE_ATENDIDA,
        // with nulls read as 0, and keeps positive balances only: 10 and null give 10 and the row
        // stays, while 10 and 10 give 0 and the row is dropped.
        std::vector<TDefinicaoDataSet> todas(std::begin(DATASETS), std::end(DATASETS));
        // Each selection row with suffix FTP goes in at index 1, right after UltVerMod. With one
        // such row, the order is UltVerMod, FTP, LibSaldo, ElementoTipo, Guia.
        for (const TDefinicaoDataSet& definicao : TDmSelGeral::Definicoes())
            if (std::string_view(definicao.cadeia.sufixo) == "FTP")
                todas.insert(todas.begin() + 1, definicao);
        return todas;
    }();
    return definicoes;
}

std::span<const TDefinicaoConsulta> TDmGeral::DefinicoesConsultas()
{
    // The array has static storage, so the span outlives the call.
    return CONSULTAS;
}

TDmGeral::TDmGeral(TConexaoSQL& conexao) : Cadeias(conexao, CadeiasDe(Definicoes())), Consultas(conexao, CONSULTAS)
{
    // The lambda resolves a list name to the client dataset of this module's chain with that
    // suffix. A name that no row declares raises Exception from operator[].
    for (const TDefinicaoDataSet& definicao : Definicoes())
        DeclararCampos(Cadeias[definicao.cadeia.sufixo].cds, definicao,
                       [this](std::string_view lista) -> TDataSet& { return Cadeias[lista].cds; });
}
