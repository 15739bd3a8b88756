/*
 * Declares the general registry datasets as data tables and builds and wires them when the module
 * is constructed. The constructor turns each DATASETS entry into a chain of query, provider and
 * client dataset, and renames the chains listed in NOMES_EXCECAO. It declares their fields,
 * resolving lookups in the selection module, and adds ClientDataSet2 as a second client on the
 * DetProDoc provider. LigarEventos then binds shared or own handlers by name from the LIGACOES
 * tables and records each binding for Manipulador. During a save, the client events and the
 * provider hooks share three log fields: AfterPost or BeforeDelete set the dataset and the
 * operation, OnGetTableName stores the table, and AfterUpdateRecord passes all three to the
 * security module and clears them.
 */
#include "datamodules/uDmCadGeral.h"

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "security/uDmSeguranca.h"

// Module-wide instance pointer; it starts null and nothing in this file assigns it, so code using
// it must not assume it has been set.
TDmCadGeral* DmCadGeral = nullptr;

namespace {

// Short aliases for the field types so each field row in the tables below fits on one line; each
// one only renames a TipoCampo member.
constexpr TipoCampo INT = TipoCampo::Inteiro;
constexpr TipoCampo SMALL = TipoCampo::Smallint;
constexpr TipoCampo TXT = TipoCampo::Texto;
constexpr TipoCampo DEC = TipoCampo::Decimal;
constexpr TipoCampo DATA = TipoCampo::Data;
constexpr TipoCampo TS = TipoCampo::DataHora;
constexpr TipoCampo MEMO = TipoCampo::Memo;
constexpr TipoCampo BLOB = TipoCampo::Binario;
constexpr bool REQ = true;  // required: refused empty after BeforePost
constexpr bool OPC = false; // may stay empty
// Display format given as the fifth element of a field row; rows that need only an edit mask pass
// nullptr in that place instead.
constexpr const char* FMT_VALOR = FORMATO_VALOR;
// Used only as the sixth element of field rows, each time after a nullptr display format, so date
// columns get an input mask but no display format.
constexpr const char* MASC_DATA = MASCARA_DATA;

// Each entry: the chain (suffix, statement, parameters, provider options), the persistent fields (name, type, size,
// required, display format, edit mask), the lookup columns (name, type, size, key, list of the selection module,
// list key, shown field) and the calculated columns. Registries select the table's columns, ordered by the key
// unless said.
// clang-format off
const TDefinicaoDataSet DATASETS[] = {
    // cdsTipLei (COD_TIPO_LEI)
    {{"TipLei",
     "SELECT * FROM COD_TIPO_LEI ORDER BY ID_COD_TIPO_LEI"},
     ComAuditoria({{"ID_COD_TIPO_LEI", INT, 0, REQ},
                   {"NOME_TIPO_LEI", TXT, 64, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"LK_STATUS", TXT, 16, "ID_COD_STATUS", "Status", "ID_COD_STATUS", "NOME_STATUS"}}},
    // cdsAno (COD_ANO)
    {{"Ano",
     "SELECT * FROM COD_ANO ORDER BY ID_COD_ANO"},
     ComAuditoria({{"ID_COD_ANO", INT, 0, REQ},
                   {"ANO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsUniGes (COD_UNIDADE_GESTORA)
    {{"UniGes",
     "SELECT * FROM COD_UNIDADE_GESTORA ORDER BY ID_COD_UNIDADE_GESTORA"},
     ComAuditoria({{"ID_COD_UNIDADE_GESTORA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_GESTORA_PAI", INT, 0, REQ},
                   {"NOME_UNIDADE_GESTORA", TXT, 128, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsSetor (COD_SETOR)
    {{"Setor",
     "SELECT * FROM COD_SETOR ORDER BY ID_COD_SETOR"},
     ComAuditoria({{"ID_COD_SETOR", INT, 0, REQ},
                   {"ID_COD_SETOR_PAI", INT, 0, REQ},
                   {"ID_COD_UNIDADE_GESTORA", INT, 0, REQ},
                   {"NOME_SETOR", TXT, 64, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"LK_UNIDADE_GESTORA", TXT, 128, "ID_COD_UNIDADE_GESTORA", "UniGes", "ID_COD_UNIDADE_GESTORA", "NOME_UNIDADE_GESTORA"}, {"LK_SETOR_REFERENCIA", TXT, 64, "ID_COD_SETOR_PAI", "Setor", "ID_COD_SETOR", "NOME_SETOR"}}},
    // cdsSet (COD_SETOR)
    {{"Set",
     "SELECT * FROM COD_SETOR ORDER BY ID_COD_SETOR"},
     ComAuditoria({{"ID_COD_SETOR", INT, 0, REQ},
                   {"ID_COD_SETOR_PAI", INT, 0, REQ},
                   {"ID_COD_UNIDADE_GESTORA", INT, 0, REQ},
                   {"NOME_SETOR", TXT, 64, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPub (COD_TIPO_PUBLICACAO)
    {{"Pub",
     "SELECT * FROM COD_TIPO_PUBLICACAO ORDER BY ID_COD_TIPO_PUBLICACAO"},
     ComAuditoria({{"ID_COD_TIPO_PUBLICACAO", INT, 0, REQ},
                   {"NOME_PUBLICACAO", TXT, 64, REQ},
                   {"SIGLA_PUBLICACAO", TXT, 8, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"LK_STATUS", TXT, 16, "ID_COD_STATUS", "Status", "ID_COD_STATUS", "NOME_STATUS"}}},
    // cdsDatVig (COD_VIGENCIA)
    {{"DatVig",
     "SELECT * FROM COD_VIGENCIA ORDER BY ID_COD_VIGENCIA"},
     ComAuditoria({{"ID_COD_VIGENCIA", INT, 0, REQ},
                   {"DATA_VIGENCIA", DATA, 0, REQ, nullptr, MASC_DATA},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPalCha (COD_PALAVRA_CHAVE)
    {{"PalCha",
     "SELECT * FROM COD_PALAVRA_CHAVE ORDER BY ID_COD_PALAVRA_CHAVE"},
     ComAuditoria({{"ID_COD_PALAVRA_CHAVE", INT, 0, REQ},
                   {"PALAVRA_CHAVE", TXT, 64, REQ},
                   {"DESCRICAO_PALAVRA_CHAVE", TXT, 128, REQ},
                   {"QUERY_ASSOCIADA", TXT, 1024, REQ},
                   {"QUANTIDADE_CAMPOS", INT, 0, REQ},
                   {"ID_SYS_TABELA_SISTEMA", INT, 0, OPC},
                   {"COLUNA_QUERY_ASSOCIADA", TXT, 64, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDoc (COD_DOCUMENTO)
    {{"Doc",
     "SELECT * FROM COD_DOCUMENTO ORDER BY ID_COD_DOCUMENTO"},
     ComAuditoria({{"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"NOME_DOCUMENTO", TXT, 128, REQ},
                   {"DESCRICAO_DOCUMENTO", TXT, 255, REQ},
                   {"SIGLA_DOCUMENTO", TXT, 8, OPC},
                   {"ID_COD_TIPO_UTILIZACAO", INT, 0, REQ},
                   {"ID_PRO_ASSUNTO", INT, 0, OPC},
                   {"FLAG_PERMITE_DIGITACAO", SMALL, 0, REQ},
                   {"FLAG_CAMINHO_DEFINIDO", SMALL, 0, REQ},
                   {"FLAG_VALOR_GUIA", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsTaxa (COD_TAXA)
    {{"Taxa",
     "SELECT * FROM COD_TAXA ORDER BY ID_COD_TAXA"},
     ComAuditoria({{"ID_COD_TAXA", INT, 0, REQ},
                   {"NOME_TAXA", TXT, 64, REQ},
                   {"SIGLA_TAXA", TXT, 8, REQ},
                   {"RECEITA", TXT, 8, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsUniMon (COD_UNIDADE_MONETARIA)
    {{"UniMon",
     "SELECT * FROM COD_UNIDADE_MONETARIA ORDER BY ID_COD_UNIDADE_MONETARIA"},
     ComAuditoria({{"ID_COD_UNIDADE_MONETARIA", INT, 0, REQ},
                   {"NOME_UNIDADE_MONETARIA", TXT, 64, REQ},
                   {"PLURAL_UNIDADE_MONETARIA", TXT, 64, REQ},
                   {"SIMBOLO_UNIDADE_MONETARIA", TXT, 8, REQ},
                   {"ORDEM_CLASSIFICACAO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsValTax (COD_TAXA_VALOR)
    {{"ValTax",
     "SELECT * FROM COD_TAXA_VALOR WHERE ID_COD_TAXA = :ID_COD_TAXA ORDER BY ID_COD_TAXA_VALOR",
     {{"ID_COD_TAXA", INT}}},
     ComAuditoria({{"ID_COD_TAXA_VALOR", INT, 0, REQ},
                   {"ID_COD_TAXA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_MONETARIA", INT, 0, REQ},
                   {"ID_COD_VIGENCIA_INICIO", INT, 0, REQ},
                   {"VALOR_TAXA", DEC, 2, OPC, FMT_VALOR},
                   {"PERCENTUAL", DEC, 2, OPC, FMT_VALOR},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsTaxValVig (COD_TAXA_VALOR_VIGENCIA)
    {{"TaxValVig",
     "SELECT * FROM COD_TAXA_VALOR_VIGENCIA WHERE ID_COD_TAXA_VALOR = :ID_COD_TAXA_VALOR ORDER BY ID_COD_TAXA_VALOR_VIGENCIA",
     {{"ID_COD_TAXA_VALOR", INT}}},
     ComAuditoria({{"ID_COD_TAXA_VALOR_VIGENCIA", INT, 0, REQ},
                   {"ID_COD_TAXA_VALOR", INT, 0, REQ},
                   {"ID_COD_VIGENCIA_FINAL", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"LK_VIGENCIA", DATA, 0, "ID_COD_VIGENCIA_FINAL", "DatVig", "ID_COD_VIGENCIA", "DATA_VIGENCIA"}}},
    // cdsCon (COD_CONVERSAO_MONETARIA)
    {{"Con",
     "SELECT * FROM COD_CONVERSAO_MONETARIA WHERE ID_COD_UNIDADE_INDICE = :UNIDADE ORDER BY DATA_COTACAO",
     {{"UNIDADE", INT}}},
     ComAuditoria({{"ID_COD_CONVERSAO_MONETARIA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_INDICE", INT, 0, REQ},
                   {"ID_COD_UNIDADE_INDEXADA", INT, 0, REQ},
                   {"CONVERSAO", DEC, 2, OPC, FMT_VALOR},
                   {"DATA_COTACAO", TS, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsConvMon (COD_CONVERSAO_MONETARIA)
    {{"ConvMon",
     "SELECT * FROM COD_CONVERSAO_MONETARIA ORDER BY ID_COD_CONVERSAO_MONETARIA"},
     ComAuditoria({{"ID_COD_CONVERSAO_MONETARIA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_INDICE", INT, 0, REQ},
                   {"ID_COD_UNIDADE_INDEXADA", INT, 0, REQ},
                   {"CONVERSAO", DEC, 2, OPC, FMT_VALOR},
                   {"DATA_COTACAO", TS, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPra (COD_PRAZO)
    {{"Pra",
     "SELECT * FROM COD_PRAZO ORDER BY ID_COD_PRAZO"},
     ComAuditoria({{"ID_COD_PRAZO", INT, 0, REQ},
                   {"QUANTIDADE_DIAS_UTEIS", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDep (COD_DEPENDENCIA)
    {{"Dep",
     "SELECT * FROM COD_DEPENDENCIA ORDER BY ID_COD_DEPENDENCIA"},
     ComAuditoria({{"ID_COD_DEPENDENCIA", INT, 0, REQ},
                   {"DESC_DEPENDENCIA", TXT, 128, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDocDep (COD_DOCUMENTO_DEPENDENCIA)
    {{"DocDep",
     "SELECT * FROM COD_DOCUMENTO_DEPENDENCIA WHERE ID_COD_DOCUMENTO = :ID_COD_DOCUMENTO ORDER BY ID_COD_DOCUMENTO_DEPENDENCIA",
     {{"ID_COD_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_COD_DOCUMENTO_DEPENDENCIA", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_DEPENDENCIA", INT, 0, REQ},
                   {"IND_ATIVO", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {},
     {{"C_SITUACAO", TXT, 7}}},
    // cdsCadLote (COD_LOTE)
    {{"CadLote",
     "SELECT * FROM COD_LOTE WHERE ANO = :ANO AND MES = :MES",
     {{"ANO", INT}, {"MES", SMALL}}},
     ComAuditoriaSoDosUsuarios({{"LOTE", INT, 0, REQ},
                                {"ANO", INT, 0, REQ},
                                {"MES", SMALL, 0, REQ},
                                {"DT_LOTE", DATA, 0, REQ, nullptr, MASC_DATA},
                                {"VALOR", DEC, 2, REQ, FMT_VALOR},
                                {"DIGITADO", DEC, 2, REQ, FMT_VALOR},
                                {"DIFERENCA", DEC, 2, REQ, FMT_VALOR},
                                {"IDENTIFICADOR", TXT, 32, REQ},
                                {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPessoa (COD_PESSOA)
    {{"Pessoa",
     "SELECT * FROM COD_PESSOA ORDER BY ID_COD_PESSOA"},
     ComAuditoria({{"ID_COD_PESSOA", INT, 0, REQ},
                   {"NOME_PESSOA", TXT, 128, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPesJur (COD_PESSOA_JURIDICA)
    {{"PesJur",
     "SELECT * FROM COD_PESSOA_JURIDICA WHERE ID_COD_PESSOA = :ID_COD_PESSOA ORDER BY ID_COD_PESSOA",
     {{"ID_COD_PESSOA", INT}}},
     ComAuditoria({{"ID_COD_PESSOA_JURIDICA", INT, 0, REQ},
                   {"ID_COD_PESSOA", INT, 0, REQ},
                   {"CNPJ", TXT, 15, REQ},
                   {"INSCRICAO_ESTADUAL", TXT, 20, REQ},
                   {"INSCRICAO_MUNICIPAL", TXT, 20, REQ},
                   {"NOME_FANTASIA", TXT, 128, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPesFis (COD_PESSOA_FISICA)
    {{"PesFis",
     "SELECT * FROM COD_PESSOA_FISICA WHERE ID_COD_PESSOA = :ID_COD_PESSOA ORDER BY ID_COD_PESSOA",
     {{"ID_COD_PESSOA", INT}}},
     ComAuditoria({{"ID_COD_PESSOA_FISICA", INT, 0, REQ},
                   {"ID_COD_PESSOA", INT, 0, REQ},
                   {"CPF", TXT, 11, OPC, nullptr, "###.###.###-##;0; "},
                   {"RG", TXT, 20, OPC},
                   {"DATA_NASCIMENTO", DATA, 0, REQ, nullptr, MASC_DATA},
                   {"FILIACAO_MATERNA", TXT, 128, REQ},
                   {"FILIACAO_PATERNA", TXT, 128, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsEndPes (COD_ENDERECO_PESSOA)
    {{"EndPes",
     "SELECT * FROM COD_ENDERECO_PESSOA WHERE ID_COD_PESSOA = :ID_COD_PESSOA ORDER BY ID_COD_PESSOA",
     {{"ID_COD_PESSOA", INT}}},
     ComAuditoria({{"ID_COD_ENDERECO_PESSOA", INT, 0, REQ},
                   {"ID_COD_PESSOA", INT, 0, REQ},
                   {"ID_COD_TIPO_ENDERECO", INT, 0, REQ},
                   {"ID_COD_TIPO_LOGRADOURO", INT, 0, REQ},
                   {"NOME_LOGRADOURO", TXT, 128, REQ},
                   {"NUMERO", TXT, 10, REQ},
                   {"COMPLEMENTO", TXT, 64, OPC},
                   {"BAIRRO", TXT, 64, REQ},
                   {"MUNICIPIO", TXT, 64, REQ},
                   {"ESTADO", TXT, 2, REQ},
                   {"DDD", TXT, 3, REQ},
                   {"TELEFONE", TXT, 10, REQ},
                   {"CEP", TXT, 8, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsLogo (COD_LOGOMARCA)
    {{"Logo",
     "SELECT * FROM COD_LOGOMARCA WHERE ID_COD_PESSOA_JURIDICA = :ID_COD_PESSOA_JURIDICA ORDER BY ID_COD_LOGOMARCA",
     {{"ID_COD_PESSOA_JURIDICA", INT}}},
     ComAuditoria({{"ID_COD_LOGOMARCA", INT, 0, REQ},
                   {"ID_COD_PESSOA_JURIDICA", INT, 0, REQ},
                   {"DESCRICAO_LOGOMARCA", TXT, 64, REQ},
                   {"SIGLA_LOGOMARCA", TXT, 8, REQ},
                   {"LOGOMARCA", BLOB, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsTipUti (COD_TIPO_UTILIZACAO)
    {{"TipUti",
     "SELECT * FROM COD_TIPO_UTILIZACAO ORDER BY ID_COD_TIPO_UTILIZACAO"},
     ComAuditoria({{"ID_COD_TIPO_UTILIZACAO", INT, 0, REQ},
                   {"DESC_TIPO_UTILIZACAO", TXT, 64, REQ},
                   {"SIGLA_TIPO_UTILIZACAO", TXT, 3, REQ},
                   {"IND_TIPO_UTILIZACAO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsManutencaoStatus (COD_STATUS)
    {{"ManutencaoStatus",
     "SELECT * FROM COD_STATUS ORDER BY NOME_STATUS"},
     ComAuditoria({{"ID_COD_STATUS", INT, 0, REQ},
                   {"ID_COD_STATUS_PAI", INT, 0, REQ},
                   {"NOME_STATUS", TXT, 16, REQ},
                   {"SIGLA_STATUS", TXT, 1, REQ}})},
    // cdsTipoMensagem (COD_TIPO_MENSAGEM)
    {{"TipoMensagem",
     "SELECT * FROM COD_TIPO_MENSAGEM ORDER BY ID_COD_TIPO_MENSAGEM"},
     ComAuditoria({{"ID_COD_TIPO_MENSAGEM", INT, 0, REQ},
                   {"NOME_TIPO_MENSAGEM", TXT, 64, REQ},
                   {"APELIDO_TIPO_MENSAGEM", TXT, 32, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"LK_SITUACAO", TXT, 16, "ID_COD_STATUS", "Status", "ID_COD_STATUS", "NOME_STATUS"}}},
    // cdsProCamDoc (PRO_CAMINHO_DOCUMENTO)
    {{"ProCamDoc",
     "SELECT * FROM PRO_CAMINHO_DOCUMENTO WHERE ID_COD_DOCUMENTO = :ID_COD_DOCUMENTO AND NIVEL <> 0 ORDER BY NIVEL",
     {{"ID_COD_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_CAMINHO_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_SETOR", INT, 0, REQ},
                   {"NIVEL", INT, 0, REQ},
                   {"FLAG_SETOR_ALTERNATIVO", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDocTax (PRO_DOCUMENTO_TAXA)
    {{"DocTax",
     "SELECT * FROM PRO_DOCUMENTO_TAXA WHERE ID_COD_DOCUMENTO = :DOCUMENTO ORDER BY ID_PRO_DOCUMENTO_TAXA",
     {{"DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_DOCUMENTO_TAXA", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_TAXA", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDocPra (PRO_DOCUMENTO_PRAZO)
    {{"DocPra",
     "SELECT * FROM PRO_DOCUMENTO_PRAZO WHERE ID_COD_DOCUMENTO = :DOCUMENTO ORDER BY ID_PRO_DOCUMENTO_PRAZO",
     {{"DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_DOCUMENTO_PRAZO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_PRAZO", INT, 0, REQ},
                   {"ID_COD_VIGENCIA_INICIO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPraVig (PRO_PRAZO_VIGENCIA)
    {{"PraVig",
     "SELECT * FROM PRO_PRAZO_VIGENCIA WHERE ID_PRO_DOCUMENTO_PRAZO = :PRAZO_DOCUMENTO ORDER BY ID_PRO_PRAZO_VIGENCIA",
     {{"PRAZO_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_PRAZO_VIGENCIA", INT, 0, REQ},
                   {"ID_PRO_DOCUMENTO_PRAZO", INT, 0, REQ},
                   {"ID_COD_VIGENCIA", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsModPro (PRO_MODELO)
    {{"ModPro",
     "SELECT * FROM PRO_MODELO ORDER BY ID_PRO_MODELO"},
     ComAuditoria({{"ID_PRO_MODELO", INT, 0, REQ},
                   {"NOME_MODELO", TXT, 64, OPC},
                   {"MODELO_PROTOCOLO", SMALL, 0, REQ},
                   {"LAYOUT_MODELO", MEMO, 0, OPC},
                   {"ID_COD_TIPO_UTILIZACAO", INT, 0, OPC},
                   {"ID_COD_TIPO_MODELO", INT, 0, OPC},
                   {"IND_RETORNO", SMALL, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsModelo (PRO_MODELO)
    {{"Modelo",
     "SELECT * FROM PRO_MODELO ORDER BY ID_PRO_MODELO"},
     ComAuditoria({{"ID_PRO_MODELO", INT, 0, REQ},
                   {"NOME_MODELO", TXT, 64, REQ},
                   {"MODELO_PROTOCOLO", SMALL, 0, OPC},
                   {"LAYOUT_MODELO", MEMO, 0, REQ},
                   {"ID_COD_TIPO_UTILIZACAO", INT, 0, REQ},
                   {"ID_COD_TIPO_MODELO", INT, 0, REQ},
                   {"IND_RETORNO", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPalChaModPro (PRO_PALAVRA_MODELO)
    {{"PalChaModPro",
     "SELECT * FROM PRO_PALAVRA_MODELO WHERE ID_PRO_MODELO = :ID_PRO_MODELO ORDER BY ID_PRO_PALAVRA_MODELO",
     {{"ID_PRO_MODELO", INT}}},
     ComAuditoria({{"ID_PRO_PALAVRA_MODELO", INT, 0, REQ},
                   {"ID_PRO_MODELO", INT, 0, REQ},
                   {"ID_COD_PALAVRA_CHAVE", INT, 0, REQ},
                   {"IND_RETORNO", SMALL, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPalMod (PRO_PALAVRA_MODELO)
    {{"PalMod",
     "SELECT * FROM PRO_PALAVRA_MODELO WHERE ID_PRO_MODELO = :ID_PRO_MODELO ORDER BY ID_PRO_PALAVRA_MODELO",
     {{"ID_PRO_MODELO", INT}}},
     ComAuditoria({{"ID_PRO_PALAVRA_MODELO", INT, 0, REQ},
                   {"ID_PRO_MODELO", INT, 0, REQ},
                   {"ID_COD_PALAVRA_CHAVE", INT, 0, REQ},
                   {"IND_RETORNO", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDocMod (PRO_DOCUMENTO_MODELO)
    {{"DocMod",
     "SELECT * FROM PRO_DOCUMENTO_MODELO WHERE ID_COD_DOCUMENTO = :ID_COD_DOCUMENTO ORDER BY ID_PRO_MODELO",
     {{"ID_COD_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO", INT, 0, REQ},
                   {"ID_PRO_MODELO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPalObr (PRO_PALAVRA_OBRIGATORIA)
    {{"PalObr",
     "SELECT * FROM PRO_PALAVRA_OBRIGATORIA WHERE ID_PRO_MODELO_PALAVRA_MODELO = :ID_PRO_MODELO_PALAVRA_MODELO ORDER BY ID_PRO_PALAVRA_OBRIGATORIA",
     {{"ID_PRO_MODELO_PALAVRA_MODELO", INT}}},
     ComAuditoria({{"ID_PRO_PALAVRA_OBRIGATORIA", INT, 0, REQ},
                   {"ID_PRO_PALAVRA_MODELO", INT, 0, REQ},
                   {"ID_SYS_TABELA_SISTEMA", INT, 0, REQ},
                   {"ID_PRO_MODELO_PALAVRA_MODELO", INT, 0, REQ},
                   {"COLUNA_QUERY_ASSOCIADA", TXT, 64, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsSituacao (PRO_SITUACAO)
    {{"Situacao",
     "SELECT * FROM PRO_SITUACAO ORDER BY ID_PRO_SITUACAO"},
     ComAuditoria({{"ID_PRO_SITUACAO", INT, 0, REQ},
                   {"ID_COD_TIPO_UTILIZACAO", INT, 0, REQ},
                   {"NOME_SITUACAO", TXT, 64, REQ},
                   {"SIGLA_SITUACAO", TXT, 8, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsAssunto (PRO_ASSUNTO)
    {{"Assunto",
     "SELECT * FROM PRO_ASSUNTO ORDER BY ID_PRO_ASSUNTO"},
     ComAuditoria({{"ID_PRO_ASSUNTO", INT, 0, REQ},
                   {"DESC_ASSUNTO", TXT, 128, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsPro (PRO_PROTOCOLO)
    {{"Pro",
     "SELECT * FROM PRO_PROTOCOLO ORDER BY ID_PRO_PROTOCOLO"},
     ComAuditoria({{"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_MODELO", INT, 0, REQ},
                   {"ID_COD_PESSOA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_GESTORA", INT, 0, REQ},
                   {"ID_COD_ANO", INT, 0, REQ},
                   {"NUMERO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_SITUACAO", INT, 0, OPC},
                   {"OBSERVACAO", MEMO, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {{"lk_modelo_protocolo", TXT, 64, "ID_PRO_MODELO", "Modelo", "ID_PRO_MODELO", "NOME_MODELO"}}},
    // cdsProtoc
    {{"Protoc",
     "SELECT P.ID_PRO_PROTOCOLO, P.ID_PRO_MODELO, P.ID_COD_PESSOA, P.ID_COD_UNIDADE_GESTORA, P.ID_COD_ANO,\n"
     "       P.NUMERO_PROTOCOLO, P.ID_PRO_SITUACAO, P.OBSERVACAO, P.ID_COD_STATUS, P.ID_SYS_USUARIO_CADASTRO,\n"
     "       P.ENDERECO_IP_CADASTRO, P.DATA_CADASTRO, P.ID_SYS_USUARIO_ATUALIZACAO, P.ENDERECO_IP_ULTIMA_ATUALIZACAO,\n"
     "       P.DATA_ULTIMA_ATUALIZACAO, A.ANO, PE.NOME_PESSOA, M.NOME_MODELO, M.LAYOUT_MODELO, U.NOME_USUARIO,\n"
     "       S.NOME_SITUACAO, DM.ID_PRO_DOCUMENTO_MODELO, MP.LAYOUT_MODELO AS LAYOUT_MODELO_PROTOCOLO, D.SIGLA_DOCUMENTO,\n"
     "       CAST(COALESCE((SELECT SUM(TV.VALOR_TAXA) FROM PRO_PROTOCOLO_TAXA PT\n"
     "                      INNER JOIN COD_TAXA_VALOR TV ON TV.ID_COD_TAXA = PT.ID_COD_TAXA\n"
     "                      WHERE PT.ID_PRO_PROTOCOLO = P.ID_PRO_PROTOCOLO), 0) AS NUMERIC(15,2)) AS VALOR_TAXAS\n"
     "FROM PRO_PROTOCOLO P\n"
     "  INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
     "  INNER JOIN COD_PESSOA PE ON PE.ID_COD_PESSOA = P.ID_COD_PESSOA\n"
     "  INNER JOIN PRO_MODELO M ON M.ID_PRO_MODELO = P.ID_PRO_MODELO\n"
     "  INNER JOIN PRO_SITUACAO S ON S.ID_PRO_SITUACAO = P.ID_PRO_SITUACAO\n"
     "  LEFT JOIN SYS_USUARIO_SISTEMA U ON U.ID_SYS_USUARIO_SISTEMA = P.ID_SYS_USUARIO_CADASTRO\n"
     "  LEFT JOIN PRO_DOCUMENTO_MODELO DM ON DM.ID_PRO_MODELO = P.ID_PRO_MODELO\n"
     "  LEFT JOIN PRO_MODELO MP ON MP.ID_PRO_MODELO = DM.ID_PRO_MODELO\n"
     "  LEFT JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = DM.ID_COD_DOCUMENTO\n"
     "WHERE P.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO",
     {{"ID_PRO_PROTOCOLO", INT}}},
     ComAuditoria({{"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_MODELO", INT, 0, REQ},
                   {"ID_COD_PESSOA", INT, 0, REQ},
                   {"ID_COD_UNIDADE_GESTORA", INT, 0, REQ},
                   {"ID_COD_ANO", INT, 0, REQ},
                   {"NUMERO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_SITUACAO", INT, 0, REQ},
                   {"OBSERVACAO", MEMO, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}},
                  {{"ANO", INT, 0, REQ},
                   {"NOME_PESSOA", TXT, 128, OPC},
                   {"NOME_MODELO", TXT, 64, REQ},
                   {"LAYOUT_MODELO", MEMO, 0, REQ},
                   {"NOME_USUARIO", TXT, 32, REQ},
                   {"NOME_SITUACAO", TXT, 64, REQ},
                   {"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
                   {"LAYOUT_MODELO_PROTOCOLO", MEMO, 0, REQ},
                   {"SIGLA_DOCUMENTO", TXT, 8, OPC},
                   {"VALOR_TAXAS", DEC, 2, OPC, FMT_VALOR}})},
    // cdsProTax (PRO_PROTOCOLO_TAXA)
    {{"ProTax",
     "SELECT * FROM PRO_PROTOCOLO_TAXA WHERE ID_PRO_PROTOCOLO = :PROTOCOLO ORDER BY ID_PRO_PROTOCOLO_TAXA",
     {{"PROTOCOLO", INT}}},
     ComAuditoria({{"ID_PRO_PROTOCOLO_TAXA", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_COD_TAXA", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsProDoc
    {{"ProDoc",
     "SELECT D.ID_COD_DOCUMENTO, D.NOME_DOCUMENTO,\n"
     "       CAST(ISTRZERO(P.NUMERO_PROTOCOLO, 7) || '/' || A.ANO AS VARCHAR(12)) AS NRO_ANO_PROTOCOLO,\n"
     "       CAST(D.ID_COD_DOCUMENTO || ' - ' || D.NOME_DOCUMENTO\n"
     "            || COALESCE(': ' || S.DESC_ASSUNTO, '') AS VARCHAR(280)) AS DOCUMENTO,\n"
     "       PD.ID_PRO_DOCUMENTO_MODELO, PD.ID_COD_DOCUMENTO_PROTOCOLO, PD.ID_PRO_PROTOCOLO_DOCUMENTO, PD.ID_PRO_SITUACAO,\n"
     "       SI.NOME_SITUACAO, D.FLAG_PERMITE_DIGITACAO, D.FLAG_CAMINHO_DEFINIDO, D.FLAG_VALOR_GUIA, PD.ID_PRO_PROTOCOLO,\n"
     "       A.ANO,\n"
     "       CAST(COALESCE((SELECT SUM(TV.VALOR_TAXA) FROM PRO_DOCUMENTO_TAXA DT\n"
     "                      INNER JOIN COD_TAXA_VALOR TV ON TV.ID_COD_TAXA = DT.ID_COD_TAXA\n"
     "                      WHERE DT.ID_COD_DOCUMENTO = D.ID_COD_DOCUMENTO), 0) AS NUMERIC(15,2)) AS VALOR_DOCUMENTO\n"
     "FROM PRO_PROTOCOLO_DOCUMENTO PD\n"
     "  INNER JOIN PRO_PROTOCOLO P ON P.ID_PRO_PROTOCOLO = PD.ID_PRO_PROTOCOLO\n"
     "  INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
     "  INNER JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
     "  LEFT JOIN PRO_ASSUNTO S ON S.ID_PRO_ASSUNTO = D.ID_PRO_ASSUNTO\n"
     "  LEFT JOIN PRO_SITUACAO SI ON SI.ID_PRO_SITUACAO = PD.ID_PRO_SITUACAO\n"
     "WHERE PD.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
     "ORDER BY PD.ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO", INT}}},
     {{"ID_COD_DOCUMENTO", INT, 0, REQ},
      {"NOME_DOCUMENTO", TXT, 128, REQ},
      {"NRO_ANO_PROTOCOLO", TXT, 12, OPC},
      {"DOCUMENTO", TXT, 280, OPC},
      {"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
      {"ID_COD_DOCUMENTO_PROTOCOLO", INT, 0, REQ},
      {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
      {"ID_PRO_SITUACAO", INT, 0, OPC},
      {"NOME_SITUACAO", TXT, 64, OPC},
      {"FLAG_PERMITE_DIGITACAO", SMALL, 0, REQ},
      {"FLAG_CAMINHO_DEFINIDO", SMALL, 0, REQ},
      {"FLAG_VALOR_GUIA", SMALL, 0, OPC},
      {"ID_PRO_PROTOCOLO", INT, 0, REQ},
      {"ANO", INT, 0, REQ},
      {"VALOR_DOCUMENTO", DEC, 2, OPC, FMT_VALOR}}},
    // cdsDetProDoc (PRO_PROTOCOLO_DOCUMENTO)
    {{"DetProDoc",
     "SELECT * FROM PRO_PROTOCOLO_DOCUMENTO WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}},
     {upWhereKeyOnly}},
     ComAuditoria({{"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_SITUACAO", INT, 0, REQ},
                   {"ID_COD_SETOR", INT, 0, OPC},
                   {"OBSERVACAO", MEMO, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDPD (PRO_PROTOCOLO_DOCUMENTO)
    {{"DPD",
     "SELECT * FROM PRO_PROTOCOLO_DOCUMENTO WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_SITUACAO", INT, 0, REQ},
                   {"ID_COD_SETOR", INT, 0, OPC},
                   {"OBSERVACAO", MEMO, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsObsDoc (PRO_PROTOCOLO_DOCUMENTO)
    {{"ObsDoc",
     "SELECT * FROM PRO_PROTOCOLO_DOCUMENTO WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}},
     {upWhereKeyOnly}},
     ComAuditoria({{"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_DOCUMENTO_MODELO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO_PROTOCOLO", INT, 0, REQ},
                   {"ID_PRO_SITUACAO", INT, 0, REQ},
                   {"ID_COD_SETOR", INT, 0, OPC},
                   {"OBSERVACAO", MEMO, 0, OPC},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // ClientDataSet1
    {{"1",
     "SELECT D.ID_COD_DOCUMENTO, D.NOME_DOCUMENTO,\n"
     "       CAST(ISTRZERO(P.NUMERO_PROTOCOLO, 7) || '/' || A.ANO AS VARCHAR(12)) AS NRO_ANO_PROTOCOLO,\n"
     "       CAST(D.ID_COD_DOCUMENTO || ' - ' || D.NOME_DOCUMENTO\n"
     "            || COALESCE(': ' || S.DESC_ASSUNTO, '') AS VARCHAR(280)) AS DOCUMENTO,\n"
     "       PD.ID_PRO_DOCUMENTO_MODELO, PD.ID_COD_DOCUMENTO_PROTOCOLO, PD.ID_PRO_PROTOCOLO_DOCUMENTO, PD.ID_PRO_SITUACAO,\n"
     "       SI.NOME_SITUACAO, D.FLAG_PERMITE_DIGITACAO, D.FLAG_CAMINHO_DEFINIDO, D.FLAG_VALOR_GUIA, PD.ID_PRO_PROTOCOLO,\n"
     "       A.ANO, PD.ID_COD_SETOR,\n"
     "       CAST(COALESCE((SELECT SUM(TV.VALOR_TAXA) FROM PRO_DOCUMENTO_TAXA DT\n"
     "                      INNER JOIN COD_TAXA_VALOR TV ON TV.ID_COD_TAXA = DT.ID_COD_TAXA\n"
     "                      WHERE DT.ID_COD_DOCUMENTO = D.ID_COD_DOCUMENTO), 0) AS NUMERIC(15,2)) AS VALOR_DOCUMENTO\n"
     "FROM PRO_PROTOCOLO_DOCUMENTO PD\n"
     "  INNER JOIN PRO_PROTOCOLO P ON P.ID_PRO_PROTOCOLO = PD.ID_PRO_PROTOCOLO\n"
     "  INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
     "  INNER JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
     "  LEFT JOIN PRO_ASSUNTO S ON S.ID_PRO_ASSUNTO = D.ID_PRO_ASSUNTO\n"
     "  LEFT JOIN PRO_SITUACAO SI ON SI.ID_PRO_SITUACAO = PD.ID_PRO_SITUACAO\n"
     "WHERE PD.ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO\n"
     "ORDER BY PD.ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO", INT}}},
     {{"ID_COD_DOCUMENTO", INT, 0, OPC},
      {"NOME_DOCUMENTO", TXT, 128, OPC},
      {"NRO_ANO_PROTOCOLO", TXT, 12, OPC},
      {"DOCUMENTO", TXT, 280, OPC},
      {"ID_PRO_DOCUMENTO_MODELO", INT, 0, OPC},
      {"ID_COD_DOCUMENTO_PROTOCOLO", INT, 0, OPC},
      {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, OPC},
      {"ID_PRO_SITUACAO", INT, 0, OPC},
      {"NOME_SITUACAO", TXT, 64, OPC},
      {"FLAG_PERMITE_DIGITACAO", SMALL, 0, OPC},
      {"FLAG_CAMINHO_DEFINIDO", SMALL, 0, OPC},
      {"FLAG_VALOR_GUIA", SMALL, 0, OPC},
      {"ID_PRO_PROTOCOLO", INT, 0, OPC},
      {"ANO", INT, 0, OPC},
      {"VALOR_DOCUMENTO", DEC, 2, OPC, FMT_VALOR},
      {"ID_COD_SETOR", INT, 0, OPC}}},
    // cdsDocImo (PRO_IMOVEL)
    {{"DocImo",
     "SELECT * FROM PRO_IMOVEL WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_IMOVEL", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"IMOVEL", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsDocEst (PRO_ESTABELECIMENTO)
    {{"DocEst",
     "SELECT * FROM PRO_ESTABELECIMENTO WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO ORDER BY ID_PRO_ESTABELECIMENTO",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_ESTABELECIMENTO", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"ESTABELECIMENTO", INT, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}})},
    // cdsProDocDep (PRO_PROT_DOC_DEPENDENCIA)
    {{"ProDocDep",
     "SELECT * FROM PRO_PROT_DOC_DEPENDENCIA WHERE ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO ORDER BY ID_PRO_PROT_DOC_DEPENDENCIA",
     {{"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}},
     ComAuditoria({{"ID_PRO_PROT_DOC_DEPENDENCIA", INT, 0, REQ},
                   {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
                   {"ID_COD_DOCUMENTO_DEPENDENCIA", INT, 0, REQ},
                   {"IND_DOCUMENTO_ENTREGUE", SMALL, 0, REQ},
                   {"ID_COD_STATUS", INT, 0, REQ}}),
     {},
     {{"C_SITUACAO", TXT, 12}}},
    // cdsProEmpenho (PRO_EMPENHO)
    {{"ProEmpenho",
     "SELECT DISTINCT PRO_ANUENIO, PRO_EMPENHO, PRO_SUBEMPENHO, ID_PRO_PROTOCOLO, ID_PRO_PROTOCOLO_DOCUMENTO,\n"
     "       ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO\n"
     "FROM PRO_EMPENHO\n"
     "WHERE ID_PRO_PROTOCOLO = :ID_PRO_PROTOCOLO AND ID_PRO_PROTOCOLO_DOCUMENTO = :ID_PRO_PROTOCOLO_DOCUMENTO",
     {{"ID_PRO_PROTOCOLO", INT}, {"ID_PRO_PROTOCOLO_DOCUMENTO", INT}}},
     {{"PRO_ANUENIO", INT, 0, REQ},
      {"PRO_EMPENHO", INT, 0, REQ},
      {"PRO_SUBEMPENHO", INT, 0, REQ},
      {"ID_PRO_PROTOCOLO", INT, 0, REQ},
      {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, REQ},
      {"ID_COD_STATUS", INT, 0, OPC},
      {"ID_SYS_USUARIO_CADASTRO", INT, 0, OPC},
      {"ENDERECO_IP_CADASTRO", TXT, 15, OPC},
      {"DATA_CADASTRO", TS, 0, OPC}}},
    // cdsProEmpenhoSel
    {{"ProEmpenhoSel",
     "SELECT E.PRO_ANUENIO, E.PRO_EMPENHO, E.PRO_SUBEMPENHO, E.ID_PRO_PROTOCOLO, E.ID_PRO_PROTOCOLO_DOCUMENTO,\n"
     "       CAST(ISTRZERO(P.NUMERO_PROTOCOLO, 7) || '/' || A.ANO AS VARCHAR(12)) AS NRO_ANO_PROTOCOLO, D.NOME_DOCUMENTO,\n"
     "       ST.NOME_SETOR, CAST(PD.DATA_CADASTRO + COALESCE(PZ.QUANTIDADE_DIAS_UTEIS, 0) AS DATE) AS DATA_PRAZO,\n"
     "       I.IMOVEL\n"
     "FROM PRO_EMPENHO E\n"
     "  INNER JOIN PRO_PROTOCOLO P ON P.ID_PRO_PROTOCOLO = E.ID_PRO_PROTOCOLO\n"
     "  INNER JOIN COD_ANO A ON A.ID_COD_ANO = P.ID_COD_ANO\n"
     "  INNER JOIN PRO_PROTOCOLO_DOCUMENTO PD ON PD.ID_PRO_PROTOCOLO_DOCUMENTO = E.ID_PRO_PROTOCOLO_DOCUMENTO\n"
     "  INNER JOIN COD_DOCUMENTO D ON D.ID_COD_DOCUMENTO = PD.ID_COD_DOCUMENTO_PROTOCOLO\n"
     "  LEFT JOIN COD_SETOR ST ON ST.ID_COD_SETOR = PD.ID_COD_SETOR\n"
     "  LEFT JOIN PRO_DOCUMENTO_PRAZO DP ON DP.ID_COD_DOCUMENTO = D.ID_COD_DOCUMENTO\n"
     "  LEFT JOIN COD_PRAZO PZ ON PZ.ID_COD_PRAZO = DP.ID_COD_PRAZO\n"
     "  LEFT JOIN PRO_IMOVEL I ON I.ID_PRO_PROTOCOLO_DOCUMENTO = E.ID_PRO_PROTOCOLO_DOCUMENTO\n"
     "ORDER BY E.PRO_ANUENIO, E.PRO_EMPENHO, E.PRO_SUBEMPENHO"},
     {{"PRO_ANUENIO", INT, 0, OPC},
      {"PRO_EMPENHO", INT, 0, OPC},
      {"PRO_SUBEMPENHO", INT, 0, OPC},
      {"ID_PRO_PROTOCOLO", INT, 0, REQ},
      {"ID_PRO_PROTOCOLO_DOCUMENTO", INT, 0, OPC},
      {"NRO_ANO_PROTOCOLO", TXT, 12, OPC},
      {"NOME_DOCUMENTO", TXT, 128, OPC},
      {"NOME_SETOR", TXT, 64, OPC},
      {"DATA_PRAZO", DATA, 0, OPC, nullptr, MASC_DATA},
      {"IMOVEL", INT, 0, OPC}}},
    // cdsTabRel
    {{"TabRel",
     "SELECT * FROM COD_ANO"},
     {}},
    // cdsTipLog (PAD_TIPO)
    {{"TipLog",
     "SELECT * FROM PAD_TIPO ORDER BY TIPO"},
     {{"TIPO", INT, 0, REQ},
      {"NOME", TXT, 32, OPC},
      {"ABREVIATURA", TXT, 8, OPC}}},
    // cdsLog (PAD_LOGRADOURO)
    {{"Log",
     "SELECT LOGRADOURO, NOME, TIPO FROM PAD_LOGRADOURO ORDER BY LOGRADOURO"},
     {{"LOGRADOURO", INT, 0, REQ},
      {"NOME", TXT, 128, OPC},
      {"TIPO", INT, 0, OPC}}},
    // cdsBai (PAD_BAIRRO)
    {{"Bai",
     "SELECT BAIRRO, NOME FROM PAD_BAIRRO ORDER BY BAIRRO"},
     {{"BAIRRO", INT, 0, REQ},
      {"NOME", TXT, 64, OPC}}},
    // cdsPes (PAD_CONTRIBUINTE)
    {{"Pes",
     "SELECT * FROM PAD_CONTRIBUINTE ORDER BY CONTRIBUINTE"},
     {{"CONTRIBUINTE", INT, 0, REQ},
      {"NOME", TXT, 128, OPC},
      {"LOGRADOURO", TXT, 128, OPC},
      {"NUMERO", TXT, 10, OPC},
      {"COMPLEMENTO", TXT, 64, OPC},
      {"CEP", TXT, 8, OPC},
      {"BAIRRO", TXT, 64, OPC},
      {"TELEFONE", TXT, 16, OPC},
      {"CELULAR", TXT, 16, OPC},
      {"FAX", TXT, 16, OPC},
      {"EMAIL", TXT, 128, OPC},
      {"NATUREZA", TXT, 1, OPC},
      {"HOME_PAGE", TXT, 128, OPC},
      {"INSCRICAO_RG", TXT, 20, OPC},
      {"CNPJCPF", TXT, 14, OPC},
      {"CIDADE", TXT, 64, OPC},
      {"ESTADO", TXT, 2, OPC},
      {"OBSERVACAO", MEMO, 0, OPC}},
     {},
     {{"C_NATUREZA", TXT, 8}}},
    // cdsUsuario
    {{"Usuario",
     "SELECT U.ID_SYS_USUARIO_SISTEMA, U.NOME_USUARIO, P.NOME_PESSOA, U.ID_COD_PESSOA, E.DATA_EXPIRACAO\n"
     "FROM SYS_USUARIO_SISTEMA U\n"
     "  INNER JOIN COD_PESSOA P ON P.ID_COD_PESSOA = U.ID_COD_PESSOA\n"
     "  LEFT JOIN SYS_EXPIRACAO_SENHA E ON E.ID_SYS_USUARIO_SISTEMA = U.ID_SYS_USUARIO_SISTEMA\n"
     "WHERE (:TIPO = 'COD' AND CAST(U.ID_SYS_USUARIO_SISTEMA AS VARCHAR(12)) = :VALOR)\n"
     "   OR (:TIPO = 'ACE' AND UPPER(U.NOME_USUARIO) LIKE UPPER(:VALOR))\n"
     "   OR (:TIPO = 'NOM' AND UPPER(P.NOME_PESSOA) LIKE UPPER(:VALOR))\n"
     "ORDER BY U.NOME_USUARIO",
     {{"TIPO", TXT}, {"VALOR", TXT}}},
     {{"ID_SYS_USUARIO_SISTEMA", INT, 0, REQ},
      {"NOME_USUARIO", TXT, 32, REQ},
      {"NOME_PESSOA", TXT, 128, REQ},
      {"ID_COD_PESSOA", INT, 0, REQ},
      {"DATA_EXPIRACAO", DATA, 0, OPC, nullptr, MASC_DATA}}},
};

// Statements run outside the dataset chains; each entry is a name, the SQL and its typed
// parameters. ID_COD_STATUS, and in the guide inserts PARCELA, STATUS, TIPO and FLAG, are written
// as literals, and both timestamps come from CURRENT_TIMESTAMP, so callers bind only the listed
// parameters. qryInsIptGuiDet draws its key from GEN_ID on a database generator and qryInsModPal
// lists no key column at all, while qryAnoAuxIns and both COD_GUIA inserts take the key as a
// parameter the caller must supply.
const TDefinicaoConsulta CONSULTAS[] = {
    // A year created on the spot by the protocol rule.
    {"qryAnoAuxIns",
     "INSERT INTO COD_ANO (ID_COD_ANO, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ANO, ENDERECO_IP_CADASTRO,\n"
     "  DATA_CADASTRO, DATA_ULTIMA_ATUALIZACAO, ENDERECO_IP_ULTIMA_ATUALIZACAO, ID_SYS_USUARIO_ATUALIZACAO)\n"
     "VALUES (:ID_COD_ANO, 1, :ID_SYS_USUARIO_CADASTRO, :ANO, :ENDERECO_IP_CADASTRO, CURRENT_TIMESTAMP,\n"
     "  CURRENT_TIMESTAMP, :ENDERECO_IP_ULTIMA_ATUALIZACAO, :ID_SYS_USUARIO_ATUALIZACAO)",
     {{"ID_COD_ANO", INT}, {"ID_SYS_USUARIO_CADASTRO", INT}, {"ANO", INT}, {"ENDERECO_IP_CADASTRO", TXT},
      {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TXT}, {"ID_SYS_USUARIO_ATUALIZACAO", INT}}},
    {"qryInsModPal",
     "INSERT INTO PRO_PALAVRA_MODELO (ID_PRO_MODELO, ID_COD_PALAVRA_CHAVE, IND_RETORNO, ID_COD_STATUS,\n"
     "  ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO, ID_SYS_USUARIO_ATUALIZACAO,\n"
     "  ENDERECO_IP_ULTIMA_ATUALIZACAO, DATA_ULTIMA_ATUALIZACAO)\n"
     "VALUES (:ID_PRO_MODELO, :ID_COD_PALAVRA_CHAVE, :IND_RETORNO, 1, :ID_SYS_USUARIO_CADASTRO, :ENDERECO_IP_CADASTRO,\n"
     "  CURRENT_TIMESTAMP, :ID_SYS_USUARIO_ATUALIZACAO, :ENDERECO_IP_ULTIMA_ATUALIZACAO, CURRENT_TIMESTAMP)",
     {{"ID_PRO_MODELO", INT}, {"ID_COD_PALAVRA_CHAVE", INT}, {"IND_RETORNO", SMALL}, {"ID_SYS_USUARIO_CADASTRO", INT},
      {"ENDERECO_IP_CADASTRO", TXT}, {"ID_SYS_USUARIO_ATUALIZACAO", INT}, {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TXT}}},
    // A payment guide for a property of a protocol document.
    {"qryInsIptGui",
     "INSERT INTO COD_GUIA (ID_COD_GUIA, ID_PRO_PROTOCOLO, ID_PRO_PROTOCOLO_DOCUMENTO, IMOVEL, PARCELA, STATUS, TIPO,\n"
     "  FLAG, DATA_VENCIMENTO, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO,\n"
     "  ID_SYS_USUARIO_ATUALIZACAO, ENDERECO_IP_ULTIMA_ATUALIZACAO, DATA_ULTIMA_ATUALIZACAO)\n"
     "VALUES (:ID_COD_GUIA, :ID_PRO_PROTOCOLO, :ID_PRO_PROTOCOLO_DOCUMENTO, :IMOVEL, 0, 0, 15, 0, :DATA_VENCIMENTO, 1,\n"
     "  :ID_SYS_USUARIO_CADASTRO, :ENDERECO_IP_CADASTRO, CURRENT_TIMESTAMP, :ID_SYS_USUARIO_ATUALIZACAO,\n"
     "  :ENDERECO_IP_ULTIMA_ATUALIZACAO, CURRENT_TIMESTAMP)",
     {{"ID_COD_GUIA", INT}, {"ID_PRO_PROTOCOLO", INT}, {"ID_PRO_PROTOCOLO_DOCUMENTO", INT}, {"IMOVEL", INT},
      {"DATA_VENCIMENTO", DATA}, {"ID_SYS_USUARIO_CADASTRO", INT}, {"ENDERECO_IP_CADASTRO", TXT},
      {"ID_SYS_USUARIO_ATUALIZACAO", INT}, {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TXT}}},
    // A payment guide for the requester of a protocol.
    {"qryInsIptGuiReq",
     "INSERT INTO COD_GUIA (ID_COD_GUIA, ID_PRO_PROTOCOLO, PARCELA, STATUS, TIPO, FLAG, DATA_VENCIMENTO, ID_COD_STATUS,\n"
     "  ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO, ID_SYS_USUARIO_ATUALIZACAO,\n"
     "  ENDERECO_IP_ULTIMA_ATUALIZACAO, DATA_ULTIMA_ATUALIZACAO)\n"
     "VALUES (:ID_COD_GUIA, :ID_PRO_PROTOCOLO, 0, 0, 15, 0, :DATA_VENCIMENTO, 1, :ID_SYS_USUARIO_CADASTRO,\n"
     "  :ENDERECO_IP_CADASTRO, CURRENT_TIMESTAMP, :ID_SYS_USUARIO_ATUALIZACAO, :ENDERECO_IP_ULTIMA_ATUALIZACAO,\n"
     "  CURRENT_TIMESTAMP)",
     {{"ID_COD_GUIA", INT}, {"ID_PRO_PROTOCOLO", INT}, {"DATA_VENCIMENTO", DATA}, {"ID_SYS_USUARIO_CADASTRO", INT},
      {"ENDERECO_IP_CADASTRO", TXT}, {"ID_SYS_USUARIO_ATUALIZACAO", INT}, {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TXT}}},
    {"qryInsIptGuiDet",
     "INSERT INTO COD_GUIA_DETALHE (ID_COD_GUIA_DETALHE, ID_COD_GUIA, ID_COD_TAXA, STATUS, VALOR, ID_COD_STATUS,\n"
     "  ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO, ID_SYS_USUARIO_ATUALIZACAO,\n"
     "  ENDERECO_IP_ULTIMA_ATUALIZACAO, DATA_ULTIMA_ATUALIZACAO)\n"
     "VALUES (GEN_ID(gen_cod_guia_det, 1), :ID_COD_GUIA, :ID_COD_TAXA, 0, :VALOR, 1, :ID_SYS_USUARIO_CADASTRO,\n"
     "  :ENDERECO_IP_CADASTRO, CURRENT_TIMESTAMP, :ID_SYS_USUARIO_ATUALIZACAO, :ENDERECO_IP_ULTIMA_ATUALIZACAO,\n"
     "  CURRENT_TIMESTAMP)",
     {{"ID_COD_GUIA", INT}, {"ID_COD_TAXA", INT}, {"VALOR", DEC}, {"ID_SYS_USUARIO_CADASTRO", INT},
      {"ENDERECO_IP_CADASTRO", TXT}, {"ID_SYS_USUARIO_ATUALIZACAO", INT}, {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TXT}}},
};

// The save cycle. Client datasets: the shared handler everywhere but the own ones and those without any.
const TLigacaoEvento LIGACOES_DATASETS[] = {
    {"OnNewRecord", "cdsTipLeiNewRecord",
     {"cdsDoc", "ClientDataSet1", "cdsModelo", "cdsDocDep", "cdsConvMon", "cdsSituacao"},
     {"cdsTipLog", "cdsLog", "cdsBai", "cdsPes", "cdsProDoc", "cdsDetProDoc", "ClientDataSet2", "cdsUsuario", "cdsDPD",
      "cdsObsDoc", "cdsProEmpenho", "CdsProEmpenhoSel"}},
    {"AfterPost", "cdsTipLeiAfterPost",
     {"cdsDPD", "cdsObsDoc", "cdsProEmpenho"},
     {"cdsProDoc", "cdsUsuario", "CdsProEmpenhoSel"}},
    {"BeforeDelete", "cdsTipLeiBeforeDelete",
     {"cdsDocImo"},
     {"cdsTipLog", "cdsLog", "cdsBai", "cdsPes", "cdsObsDoc", "cdsProEmpenho", "cdsProDoc", "cdsUsuario",
      "CdsProEmpenhoSel"}},
    {"AfterDelete", "cdsTipLeiAfterDelete",
     {"cdsProEmpenho"},
     {"cdsObsDoc", "cdsProDoc", "cdsUsuario", "CdsProEmpenhoSel"}},
    {"OnReconcileError", "cdsTipLeiReconcileError",
     {"cdsObsDoc", "cdsProEmpenho"},
     {"cdsProDoc", "cdsUsuario", "CdsProEmpenhoSel"}},
};

// Providers: the two log hooks on all but six; the key-only ones mark their key before each record.
const TLigacaoEvento LIGACOES_PROVIDERS[] = {
    {"OnGetTableName", "dspTipLeiGetTableName",
     {},
     {"dspManutencaoStatus", "dspUsuario", "dspDPD", "dspObsDoc", "dspProEmpenho", "DspProEmpenhoSel"}},
    {"AfterUpdateRecord", "dspTipLeiAfterUpdateRecord",
     {},
     {"dspManutencaoStatus", "dspUsuario", "dspDPD", "dspObsDoc", "dspProEmpenho", "DspProEmpenhoSel"}},
};
// clang-format on

// The chains named otherwise than qry/dsp/cds + suffix.
struct TNomesCadeia {
    // Key of the chain in Cadeias, equal to the first element of the chain's DATASETS entry.
    const char* sufixo;
    // Component names assigned in place of the usual prefix-plus-suffix names.
    const char* qry;
    const char* dsp;
    const char* cds;
};
// Applied first in the constructor, before fields are declared and handlers bound, because the
// event lists, ClientDataSet() and the provider exclusions all compare these exact names; the
// comparison is case-sensitive, so "CdsProEmpenhoSel", "DspProEmpenhoSel" and "dspProCamdoc" must
// keep this spelling wherever they are listed.
const TNomesCadeia NOMES_EXCECAO[] = {
    {"ProCamDoc", "qryProCamDoc", "dspProCamdoc", "cdsProCamDoc"},
    {"ProEmpenhoSel", "qryProEmpenhoSel", "DspProEmpenhoSel", "CdsProEmpenhoSel"},
    {"1", "SQLQuery1", "DataSetProvider1", "ClientDataSet1"},
};

// Exact, case-sensitive membership test for the name lists of the handler tables; an empty list
// gives false, so a row with no exclusions binds every component.
bool Contem(const std::vector<const char*>& nomes, const std::string& nome)
{
    for (const char* n : nomes)
        if (nome == n)
            return true;
    return false;
}

void MostrarMensagemSimples(const std::string& texto)
{
    // Shows the text under the application title, or under an empty title when Application is
    // null, with no icon; only the two reporting reconcile handlers use it.
    MostrarMensagem(Application ? Application->Title() : std::string(), texto, TipoIcone::Nenhum);
}

} // namespace

// Returns a view over the static table, valid for the whole run; entries come in declaration
// order, the order in which the constructor declares fields and Providers() lists providers.
std::span<const TDefinicaoDataSet> TDmCadGeral::Definicoes()
{
    return DATASETS;
}

// View over the static statement table handed to Consultas in the constructor.
std::span<const TDefinicaoConsulta> TDmCadGeral::DefinicoesConsultas()
{
    return CONSULTAS;
}

// View over the client dataset binding rows that LigarEventos walks.
std::span<const TLigacaoEvento> TDmCadGeral::LigacoesDataSets()
{
    return LIGACOES_DATASETS;
}

// View over the provider binding rows; both rows exclude the same six providers.
std::span<const TLigacaoEvento> TDmCadGeral::LigacoesProviders()
{
    return LIGACOES_PROVIDERS;
}

// Cadeias builds one chain per DATASETS entry and Consultas prepares the CONSULTAS statements,
// both on the shared SqlCon; the three module references are kept for the handlers. The steps
// below run in a fixed order: rename, declare fields, then bind events.
TDmCadGeral::TDmCadGeral(TDmConexao& conexao, TDmSeguranca& seguranca, TDmSelGeral& selGeral)
    : Cadeias(conexao.SqlCon, CadeiasDe(DATASETS)), Consultas(conexao.SqlCon, CONSULTAS), m_conexao(conexao),
      m_seguranca(seguranca), m_selGeral(selGeral)
{
    // Renames run before anything reads the names, since the field loop, m_clientDataSets lookups
    // and LigarEventos all go by Name.
    for (const TNomesCadeia& nomes : NOMES_EXCECAO) {
        TCadeiaDataSet& cadeia = Cadeias[nomes.sufixo];
        cadeia.qry.Name = nomes.qry;
        cadeia.dsp.Name = nomes.dsp;
        cadeia.cds.Name = nomes.cds;
    }
    // Fields are declared per entry in table order; lookup columns go through the resolver lambda,
    // which maps a list name such as "Status" or "UniGes" to that chain's client dataset in the
    // selection module, not to one in this module.
    for (const TDefinicaoDataSet& definicao : DATASETS) {
        TCadeiaDataSet& cadeia = Cadeias[definicao.cadeia.sufixo];
        DeclararCampos(cadeia.cds, definicao,
                       [&selGeral](std::string_view lista) -> TDataSet& { return selGeral.Cadeias[lista].cds; });
        // m_clientDataSets is the list LigarEventos walks and ClientDataSet() searches, so a
        // client dataset not pushed here gets no handlers and cannot be found by name.
        m_clientDataSets.push_back(&cadeia.cds);
        // DetProDoc gets a second client dataset on the same provider, with the same parameters
        // and fields, pushed right after the first so that both receive handlers.
        if (std::string_view(definicao.cadeia.sufixo) == "DetProDoc") {
            ClientDataSet2.Name = "ClientDataSet2";
            ClientDataSet2.SetProvider(&cadeia.dsp);
            // Only each parameter's name and type are copied, not its value, so ClientDataSet2's
            // ID_PRO_PROTOCOLO_DOCUMENTO is set apart from the first client's.
            for (int i = 0; i < cadeia.cds.Params.Count(); ++i)
                ClientDataSet2.Params.CreateParam(cadeia.cds.Params[i].nome, cadeia.cds.Params[i].tipo);
            DeclararCampos(ClientDataSet2, definicao,
                           [&selGeral](std::string_view lista) -> TDataSet& { return selGeral.Cadeias[lista].cds; });
            // Pushed here so the handler loop treats it like the other datasets; it appears only
            // in the OnNewRecord exclusion list, so it gets the shared handlers for every other
            // event.
            m_clientDataSets.push_back(&ClientDataSet2);
        }
    }
    // qryMain and dsAnoAux are not in DATASETS, so they get their names and connection here and no
    // handlers.
    qryMain.Name = "qryMain";
    qryMain.SQLConnection = &conexao.SqlCon;
    dsAnoAux.Name = "dsAnoAux";

    // The log hook reaches the security module through this std::function;
    // dspTipLeiAfterUpdateRecord tests it before calling, so emptying it turns logging off without
    // unbinding any provider.
    RegistrarLogDML = [this](const std::string& tabela, int tipo, int operacao, TDataSet* dataSet) {
        m_seguranca.RegistrarLogDML(tabela, tipo, operacao, dataSet);
    };
    // Bound last, once every client dataset and provider has its final name and fields.
    LigarEventos();
}

// Linear search by exact name over the declared client datasets, ClientDataSet2 included; an
// unknown name throws an Exception that quotes the name.
TClientDataSet& TDmCadGeral::ClientDataSet(std::string_view nome)
{
    for (TClientDataSet* cds : m_clientDataSets)
        if (cds->Name == nome)
            return *cds;
    throw Exception("Conjunto de dados '" + std::string(nome) + "' não declarado");
}

// Builds a new list on each call, with one provider per DATASETS entry in table order;
// ClientDataSet2 adds none because it shares the DetProDoc provider, so that provider is bound
// only once.
std::vector<TDataSetProvider*> TDmCadGeral::Providers()
{
    std::vector<TDataSetProvider*> providers;
    for (const TDefinicaoDataSet& definicao : DATASETS)
        providers.push_back(&Cadeias[definicao.cadeia.sufixo].dsp);
    return providers;
}

// Reports the handler name that LigarEventos recorded for a component and event, or an empty
// string when nothing was bound; e.g. ("cdsDoc", "OnNewRecord") gives "cdsDocNewRecord" and
// ("cdsTipLog", "OnNewRecord") gives "".
std::string TDmCadGeral::Manipulador(const std::string& componente, const std::string& evento) const
{
    const auto achado = m_manipuladores.find({componente, evento});
    return achado == m_manipuladores.end() ? std::string() : achado->second;
}

// Binds every event, from the tables and from the fixed cases below, and records each binding in
// m_manipuladores for Manipulador. The name maps must hold every name the tables can produce,
// because lookups use at() and a missing name throws std::out_of_range during construction.
void TDmCadGeral::LigarEventos()
{
    using Notificacao = std::function<void(TDataSet&)>;
    using Reconciliacao = std::function<void(TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&)>;
    // Wraps a member-function pointer in a std::function bound to this object, so one method can
    // be stored on many datasets.
    auto notificacao = [this](void (TDmCadGeral::*metodo)(TDataSet&)) -> Notificacao {
        return [this, metodo](TDataSet& d) { (this->*metodo)(d); };
    };
    // The same wrapping for the four-argument reconcile signature.
    auto reconciliacao = [this](void (TDmCadGeral::*metodo)(TClientDataSet&, EReconcileError&, TUpdateKind,
                                                            TReconcileAction&)) -> Reconciliacao {
        return [this, metodo](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            (this->*metodo)(d, e, k, a);
        };
    };
    // Every handler by its name.
    const std::map<std::string, Notificacao> notificacoes = {
        {"cdsTipLeiNewRecord", notificacao(&TDmCadGeral::cdsTipLeiNewRecord)},
        {"cdsTipLeiAfterPost", notificacao(&TDmCadGeral::cdsTipLeiAfterPost)},
        {"cdsTipLeiBeforeDelete", notificacao(&TDmCadGeral::cdsTipLeiBeforeDelete)},
        {"cdsTipLeiAfterDelete", notificacao(&TDmCadGeral::cdsTipLeiAfterDelete)},
        {"cdsDocNewRecord", notificacao(&TDmCadGeral::cdsDocNewRecord)},
        {"ClientDataSet1NewRecord", notificacao(&TDmCadGeral::ClientDataSet1NewRecord)},
        {"cdsModeloNewRecord", notificacao(&TDmCadGeral::cdsModeloNewRecord)},
        {"cdsDocDepNewRecord", notificacao(&TDmCadGeral::cdsDocDepNewRecord)},
        {"cdsConvMonNewRecord", notificacao(&TDmCadGeral::cdsConvMonNewRecord)},
        {"cdsSituacaoNewRecord", notificacao(&TDmCadGeral::cdsSituacaoNewRecord)},
        {"cdsDocImoBeforeDelete", notificacao(&TDmCadGeral::cdsDocImoBeforeDelete)},
        {"cdsDPDAfterPost", notificacao(&TDmCadGeral::cdsDPDAfterPost)},
        {"cdsObsDocAfterPost", notificacao(&TDmCadGeral::cdsObsDocAfterPost)},
        {"cdsProEmpenhoAfterPost", notificacao(&TDmCadGeral::cdsProEmpenhoAfterPost)},
        {"cdsProEmpenhoAfterDelete", notificacao(&TDmCadGeral::cdsProEmpenhoAfterDelete)},
    };
    // Only three reconcile handlers exist: the shared one and the two for the datasets listed as
    // own in the OnReconcileError row.
    const std::map<std::string, Reconciliacao> reconciliacoes = {
        {"cdsTipLeiReconcileError", reconciliacao(&TDmCadGeral::cdsTipLeiReconcileError)},
        {"cdsObsDocReconcileError", reconciliacao(&TDmCadGeral::cdsObsDocReconcileError)},
        {"cdsProEmpenhoReconcileError", reconciliacao(&TDmCadGeral::cdsProEmpenhoReconcileError)},
    };

    // For each client dataset, each LIGACOES_DATASETS row gives an event, its shared handler, the
    // datasets with an own handler and the datasets left without one.
    for (TClientDataSet* cds : m_clientDataSets) {
        for (const TLigacaoEvento& ligacao : LIGACOES_DATASETS) {
            // An excluded dataset gets neither a handler nor a map entry for that event, so
            // Manipulador returns an empty string for it.
            if (Contem(ligacao.sem, cds->Name))
                continue;
            const std::string evento = ligacao.evento;
            // An own handler is named after its dataset and its event ("NewRecord" for OnNewRecord).
            std::string nome = ligacao.compartilhado;
            // An own handler's name is the dataset name plus the event without a leading "On";
            // e.g. cdsDoc with "OnNewRecord" gives "cdsDocNewRecord", and cdsDocImo with
            // "BeforeDelete" gives "cdsDocImoBeforeDelete".
            if (Contem(ligacao.proprios, cds->Name))
                nome = cds->Name + (evento.rfind("On", 0) == 0 ? evento.substr(2) : evento);
            // Recorded for shared handlers as well, so Manipulador reports the name actually
            // bound.
            m_manipuladores[{cds->Name, evento}] = nome;
            // An event other than these five would be recorded but bound to nothing, so a new row
            // needs its own branch here.
            if (evento == "OnReconcileError")
                cds->OnReconcileError = reconciliacoes.at(nome);
            else if (evento == "OnNewRecord")
                cds->OnNewRecord = notificacoes.at(nome);
            else if (evento == "AfterPost")
                cds->AfterPost = notificacoes.at(nome);
            else if (evento == "BeforeDelete")
                cds->BeforeDelete = notificacoes.at(nome);
            else if (evento == "AfterDelete")
                cds->AfterDelete = notificacoes.at(nome);
        }
    }
    // Provider names here are the final ones, so exclusions must use them, e.g.
    // "DspProEmpenhoSel".
    for (TDataSetProvider* dsp : Providers()) {
        for (const TLigacaoEvento& ligacao : LIGACOES_PROVIDERS) {
            if (Contem(ligacao.sem, dsp->Name))
                continue;
            m_manipuladores[{dsp->Name, ligacao.evento}] = ligacao.compartilhado;
            // Any row other than OnGetTableName is wired as AfterUpdateRecord, so a third provider
            // event needs a branch of its own.
            if (std::string_view(ligacao.evento) == "OnGetTableName")
                dsp->OnGetTableName = [this](TDataSetProvider& s, TDataSet& d, std::string& t) {
                    // Stores the table name for the next log call.
                    dspTipLeiGetTableName(s, d, t);
                };
            else
                dsp->AfterUpdateRecord = [this](TDataSetProvider& s, TDataSet& d, TRegistroDelta& r, TUpdateKind k) {
                    // Passes the stored state to the security log, then clears it.
                    dspTipLeiAfterUpdateRecord(s, d, r, k);
                };
        }
    }
    // The two providers with upWhereKeyOnly get a BeforeUpdateRecord hook that marks their key in
    // each delta record; they are bound by name here rather than from a table.
    TDataSetProvider& detProDoc = Cadeias["DetProDoc"].dsp;
    detProDoc.BeforeUpdateRecord = [this](TDataSetProvider& s, TDataSet& d, TRegistroDelta& r, TUpdateKind k, bool& a) {
        dspDetProDocBeforeUpdateRecord(s, d, r, k, a);
    };
    // Recorded like the table-driven bindings so that Manipulador reports it.
    m_manipuladores[{detProDoc.Name, "BeforeUpdateRecord"}] = "dspDetProDocBeforeUpdateRecord";
    TDataSetProvider& obsDoc = Cadeias["ObsDoc"].dsp;
    obsDoc.BeforeUpdateRecord = [this](TDataSetProvider& s, TDataSet& d, TRegistroDelta& r, TUpdateKind k, bool& a) {
        dspObsDocBeforeUpdateRecord(s, d, r, k, a);
    };
    m_manipuladores[{obsDoc.Name, "BeforeUpdateRecord"}] = "dspObsDocBeforeUpdateRecord";

    // Calculated columns.
    struct Calculo {
        // Found through ClientDataSet(), so a misspelled name throws here.
        const char* dataSet;
        const char* nome;
        void (TDmCadGeral::*metodo)(TDataSet&);
    };
    // Each listed dataset declares the calculated column its method writes: C_SITUACAO for
    // cdsDocDep and cdsProDocDep; the cdsPes method changes the CNPJCPF mask instead.
    const Calculo calculos[] = {
        {"cdsDocDep", "cdsDocDepCalcFields", &TDmCadGeral::cdsDocDepCalcFields},
        {"cdsProDocDep", "cdsProDocDepCalcFields", &TDmCadGeral::cdsProDocDepCalcFields},
        {"cdsPes", "cdsPesCalcFields", &TDmCadGeral::cdsPesCalcFields},
    };
    for (const Calculo& calculo : calculos) {
        ClientDataSet(calculo.dataSet).OnCalcFields = notificacao(calculo.metodo);
        m_manipuladores[{calculo.dataSet, "OnCalcFields"}] = calculo.nome;
    }

    // Runs after every event above is bound.
    LigarRegras();
}

// Finds the id whose SIGLA_TIPO_UTILIZACAO equals the code; QuotedStr quotes the code before it is
// joined into the condition. Each call queries the database.
int TDmCadGeral::IdTipoUtilizacao(const std::string& codigo)
{
    return m_conexao
        .BuscarCampo("COD_TIPO_UTILIZACAO", "ID_COD_TIPO_UTILIZACAO", "SIGLA_TIPO_UTILIZACAO = " + QuotedStr(codigo))
        .AsInteger();
}

// ---- save cycle ------------------------------------------------------------------------------------------------

void TDmCadGeral::LimparEstadoLog()
{
    // Resets the three values shared by the client events and the provider hooks: the table from
    // OnGetTableName, the dataset being saved and the operation code passed to the log.
    m_tabelaLog.clear();
    m_dataSetLog = nullptr;
    m_operacaoLog = 0;
}

// Shared OnNewRecord for every dataset neither excluded nor listed as own; it only fills the
// inclusion audit columns.
void TDmCadGeral::cdsTipLeiNewRecord(TDataSet& DataSet)
{
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// Shared AfterPost: keeps the dataset for the log and applies the change at once, so the provider
// hooks fired by that apply read this dataset and any operation left by BeforeDelete.
void TDmCadGeral::cdsTipLeiAfterPost(TDataSet& DataSet)
{
    // A table left by a save whose apply never reached the provider's hook is not handed over with this one;
    // the pending operation stays, as the deletion mark's own save needs it.
    m_tabelaLog.clear();
    m_dataSetLog = &DataSet;
    m_conexao.AplicarAtualizacoes(DataSet);
}

// Shared BeforeDelete: the security module first marks the row, with m_operacaoLog set so that the
// save of the mark is logged with OPERACAO_MARCA_EXCLUSAO.
void TDmCadGeral::cdsTipLeiBeforeDelete(TDataSet& DataSet)
{
    // A list whose rows do not carry the creation address (ClientDataSet1, the documents of a protocol read with
    // their names and totals) cannot mark a row before deleting it: its rows are deleted where they are registered.
    if (!DataSet.FindField("ENDERECO_IP_CADASTRO"))
        throw Exception(MENSAGEM_EXCLUSAO_SEM_MARCA);
    LimparEstadoLog();
    // Set after the reset and before the mark, so the AfterPost and provider hooks run by the save
    // of the mark log this operation.
    m_operacaoLog = OPERACAO_MARCA_EXCLUSAO;
    try {
        m_seguranca.MarcarExclusao(DataSet);
    }
    catch (...) {
        // Also cleared on the error path, so the operation code cannot carry into an unrelated
        // later save.
        LimparEstadoLog();
        throw;
    }
    // The mark's save is complete (handed over, or reported when the database refused it).
    LimparEstadoLog();
}

// Shared AfterDelete: clears the log state and applies the deletion, so the log call for the
// deletion gets operation 0 and a null dataset unless something sets them in between.
void TDmCadGeral::cdsTipLeiAfterDelete(TDataSet& DataSet)
{
    LimparEstadoLog();
    m_conexao.AplicarAtualizacoes(DataSet);
}

// Shared reconcile handler; Action is passed on so that the connection module decides it.
void TDmCadGeral::cdsTipLeiReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                          TReconcileAction& Action)
{
    m_conexao.ReportarErroGravacao(DataSet, E, UpdateKind, Action);
}

// Runs when the provider resolves its table; the name is kept for the log call that follows the
// record.
void TDmCadGeral::dspTipLeiGetTableName(TDataSetProvider& /*Sender*/, TDataSet& /*DataSet*/, std::string& TableName)
{
    m_tabelaLog = TableName;
}

// Runs after each applied record. It passes the table, the update kind as an int, the operation
// and the dataset to the log, then clears them so the next record or save starts empty.
void TDmCadGeral::dspTipLeiAfterUpdateRecord(TDataSetProvider& /*Sender*/, TDataSet& /*SourceDS*/,
                                             TRegistroDelta& /*DeltaDS*/, TUpdateKind UpdateKind)
{
    if (RegistrarLogDML)
        RegistrarLogDML(m_tabelaLog, static_cast<int>(UpdateKind), m_operacaoLog, m_dataSetLog);
    LimparEstadoLog();
}

// Own OnNewRecord for cdsDoc. It sets defaults for four required columns, the usage type (the id
// whose code is "PAD") and the three flags (0), then fills the audit columns.
void TDmCadGeral::cdsDocNewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName("ID_COD_TIPO_UTILIZACAO").SetAsInteger(IdTipoUtilizacao("PAD"));
    DataSet.FieldByName("FLAG_PERMITE_DIGITACAO").SetAsInteger(0);
    DataSet.FieldByName("FLAG_CAMINHO_DEFINIDO").SetAsInteger(0);
    DataSet.FieldByName("FLAG_VALOR_GUIA").SetAsInteger(0);
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// Its rows carry no audit columns: a new one starts empty.
void TDmCadGeral::ClientDataSet1NewRecord(TDataSet& /*DataSet*/)
{
}

// IND_RETORNO is required in cdsModelo, so a new model starts with 0 rather than empty.
void TDmCadGeral::cdsModeloNewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName("IND_RETORNO").SetAsInteger(0);
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// IND_ATIVO is required and drives C_SITUACAO, so a new row is shown as "Ativo".
void TDmCadGeral::cdsDocDepNewRecord(TDataSet& DataSet)
{
    DataSet.FieldByName("IND_ATIVO").SetAsInteger(1); // a dependency is active when created
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// Audit columns first, then the required DATA_COTACAO, filled with the value DataHoraServidor
// returns.
void TDmCadGeral::cdsConvMonNewRecord(TDataSet& DataSet)
{
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
    DataSet.FieldByName("DATA_COTACAO").SetAsDateTime(m_conexao.DataHoraServidor());
}

// Own handler whose body matches the shared one.
void TDmCadGeral::cdsSituacaoNewRecord(TDataSet& DataSet)
{
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// Deletes the PRO_INFO_IMOVEL rows that reference this property, then runs the shared
// BeforeDelete, whose check and mark still apply.
void TDmCadGeral::cdsDocImoBeforeDelete(TDataSet& DataSet)
{
    // The key is an integer of the record: it enters the statement as a number.
    m_conexao.ExecutarSQL("DELETE FROM PRO_INFO_IMOVEL WHERE ID_PRO_IMOVEL = " +
                          std::to_string(DataSet.FieldByName("ID_PRO_IMOVEL").AsLargeInt()));
    cdsTipLeiBeforeDelete(DataSet);
}

// Own AfterPost for cdsDPD: the same log setup as the shared one, but saved through
// GravarAlteracoes. dspDPD has neither log hook, so m_dataSetLog stays set until a later step
// clears it.
void TDmCadGeral::cdsDPDAfterPost(TDataSet& DataSet)
{
    m_tabelaLog.clear();
    m_dataSetLog = &DataSet;
    m_conexao.GravarAlteracoes(DataSet);
}

// Defers to the shared AfterPost; dspObsDoc has no log hooks, so this save never reaches
// RegistrarLogDML.
void TDmCadGeral::cdsObsDocAfterPost(TDataSet& DataSet)
{
    cdsTipLeiAfterPost(DataSet);
}

// Shows only the error text; Action stays as it came in.
void TDmCadGeral::cdsObsDocReconcileError(TClientDataSet& /*DataSet*/, EReconcileError& E, TUpdateKind /*UpdateKind*/,
                                          TReconcileAction& /*Action*/)
{
    MostrarMensagemSimples(E.Message());
}

// Applies every pending change of the ProEmpenho chain, whichever dataset fired the event; no log
// state is set, and dspProEmpenho has no log hooks.
void TDmCadGeral::cdsProEmpenhoAfterPost(TDataSet& /*DataSet*/)
{
    Cadeias["ProEmpenho"].cds.ApplyUpdates(-1);
}

// Deletions go to the database the same way; this dataset is excluded from the shared
// BeforeDelete, so its rows get no deletion mark.
void TDmCadGeral::cdsProEmpenhoAfterDelete(TDataSet& /*DataSet*/)
{
    Cadeias["ProEmpenho"].cds.ApplyUpdates(-1);
}

// Same reporting as cdsObsDocReconcileError.
void TDmCadGeral::cdsProEmpenhoReconcileError(TClientDataSet& /*DataSet*/, EReconcileError& E,
                                              TUpdateKind /*UpdateKind*/, TReconcileAction& /*Action*/)
{
    MostrarMensagemSimples(E.Message());
}

namespace {

// Flags the key for update, WHERE and key; under upWhereKeyOnly the WHERE clause is built from key
// fields, so the statement finds the row by ID_PRO_PROTOCOLO_DOCUMENTO. |= keeps any flags already
// set.
void MarcarChave(TRegistroDelta& delta)
{
    delta.FieldByName("ID_PRO_PROTOCOLO_DOCUMENTO").ProviderFlags |= pfInUpdate | pfInWhere | pfInKey;
}

} // namespace

// Runs before each DetProDoc record is applied, whatever its update kind; Applied is left
// unchanged.
void TDmCadGeral::dspDetProDocBeforeUpdateRecord(TDataSetProvider& /*Sender*/, TDataSet& /*SourceDS*/,
                                                 TRegistroDelta& DeltaDS, TUpdateKind /*UpdateKind*/, bool& /*Applied*/)
{
    MarcarChave(DeltaDS);
}

// The same key marking for the ObsDoc provider.
void TDmCadGeral::dspObsDocBeforeUpdateRecord(TDataSetProvider& /*Sender*/, TDataSet& /*SourceDS*/,
                                              TRegistroDelta& DeltaDS, TUpdateKind /*UpdateKind*/, bool& /*Applied*/)
{
    MarcarChave(DeltaDS);
}

// C_SITUACAO reads "Ativo" only when IND_ATIVO is exactly 1; 0, 2 or any other value gives
// "Inativo", whose 7 characters fill the column.
void TDmCadGeral::cdsDocDepCalcFields(TDataSet& DataSet)
{
    DataSet.FieldByName("C_SITUACAO")
        .SetAsString(DataSet.FieldByName("IND_ATIVO").AsInteger() == 1 ? "Ativo" : "Inativo");
}

// Any non-zero IND_DOCUMENTO_ENTREGUE counts as delivered: 1 or 2 give "Entregue", 0 gives "Não
// Entregue", which is sized to the 12-character column.
void TDmCadGeral::cdsProDocDepCalcFields(TDataSet& DataSet)
{
    DataSet.FieldByName("C_SITUACAO")
        .SetAsString(DataSet.FieldByName("IND_DOCUMENTO_ENTREGUE").AsInteger() != 0 ? "Entregue" : "Não Entregue");
}

// Switches the CNPJCPF edit mask according to the row's NATUREZA each time the calculated fields
// are computed, so the mask follows the current record.
void TDmCadGeral::cdsPesCalcFields(TDataSet& DataSet)
{
    const std::string natureza = DataSet.FieldByName("NATUREZA").AsString();
    TField& documento = DataSet.FieldByName("CNPJCPF");
    // "F" picks the 11-digit mask and "J" the 14-digit one; the ";0" part keeps literals out of
    // the stored value, so 14 digits fill the 14-character column. Any other value, empty
    // included, removes the mask.
    if (natureza == "F")
        documento.EditMask = "999.999.999-99;0;_";
    else if (natureza == "J")
        documento.EditMask = "99.999.999/9999-99;0;_";
    else
        documento.EditMask.clear();
}
