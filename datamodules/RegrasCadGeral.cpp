// The validation rules of the registry datasets (their BeforePost handlers), the accent folding they compare
// names with, and their small lookups. Every value that comes from a record reaches the database as a bound
// parameter; table and column names come from this code, or, for the relation table named at run time, are first
// found in the database's own catalogue of relations and fields.
#include <algorithm>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Geral.h"

// Whatever value this holds when a protocol (cdsProBeforePost) or a sector (cdsSetBeforePost) is
// saved is written into that record. It starts at 0.
int IdUnidadeGestoraAtual = 0;

namespace {

// A closed range: both de and ate are folded, so a range with de equal to ate names a single code.
struct TFaixaDobra {
    int de, ate;
    int alvo; // the character the codes de..ate become
};

// clang-format off
// ANSI
const TFaixaDobra DOBRA_ANSI[] = {
    {129, 129, 'O'}, {130, 130, 44}, {131, 131, 'f'}, {132, 132, 34}, {133, 133, 45}, {134, 134, 43},
    {135, 135, 35}, {136, 136, 94}, {137, 137, 42}, {138, 138, 'S'}, {139, 139, 60}, {140, 140, 'E'},
    {141, 144, 42}, {145, 145, 96}, {146, 148, 34}, {149, 149, 46}, {150, 151, 45}, {152, 152, 126},
    {153, 153, 42}, {154, 154, 'S'}, {155, 155, 62}, {156, 156, 'e'}, {157, 158, 42}, {159, 159, 'y'},
    {160, 160, 32}, {161, 161, 'i'}, {162, 162, 'c'}, {163, 163, 'e'}, {164, 164, 42}, {165, 165, 'Y'},
    {166, 166, 124}, {167, 167, 'S'}, {168, 168, 58}, {169, 169, 'C'}, {170, 170, 'a'}, {171, 171, 60},
    {172, 172, 43}, {173, 173, 45}, {174, 174, 'r'}, {175, 175, 45}, {176, 176, 'o'}, {177, 177, 43},
    {178, 178, '2'}, {179, 179, '3'}, {180, 180, 96}, {181, 181, 'u'}, {182, 182, 'p'}, {183, 184, 46},
    {185, 185, '1'}, {186, 186, 'o'}, {187, 187, 62}, {188, 190, 47}, {191, 191, 63}, {192, 197, 'A'},
    {198, 198, 'E'}, {199, 199, 'C'}, {200, 203, 'E'}, {204, 207, 'I'}, {208, 208, 'D'}, {209, 209, 'N'},
    {210, 214, 'O'}, {215, 215, 'x'}, {216, 216, 'O'}, {217, 220, 'U'}, {221, 221, 'y'}, {222, 222, 'p'},
    {223, 223, 'B'}, {224, 229, 'a'}, {230, 230, 'e'}, {231, 231, 'c'}, {232, 235, 'e'}, {236, 239, 'i'},
    {240, 240, 'o'}, {241, 241, 'n'}, {242, 246, 'o'}, {247, 247, 43}, {248, 248, '0'}, {249, 252, 'u'},
    {253, 253, 'y'}, {254, 254, 'b'}, {255, 255, 'y'},
};
// OEM
const TFaixaDobra DOBRA_OEM[] = {
    {129, 129, 'u'}, {130, 130, 'e'}, {131, 134, 'a'}, {135, 135, 'c'}, {136, 138, 'e'}, {139, 141, 'i'},
    {142, 143, 'A'}, {144, 144, 'E'}, {145, 145, 'e'}, {146, 146, 'E'}, {147, 149, 'o'}, {150, 151, 'u'},
    {152, 152, 'y'}, {153, 153, 'O'}, {154, 154, 'U'}, {155, 155, 'c'}, {156, 156, 'L'}, {157, 157, 'Y'},
    {158, 158, 'x'}, {159, 159, 'f'}, {160, 160, 'a'}, {161, 161, 'i'}, {162, 162, 'o'}, {163, 163, 'u'},
    {164, 164, 'n'}, {165, 165, 'N'}, {166, 166, 'a'}, {167, 167, 'o'}, {168, 168, 63}, {169, 170, 43},
    {171, 172, 47}, {173, 173, 33}, {174, 174, 60}, {175, 175, 62}, {176, 178, 42}, {179, 179, 124},
    {180, 185, 43}, {186, 186, 124}, {187, 195, 43}, {196, 196, 45}, {197, 204, 43}, {205, 205, 45},
    {206, 218, 43}, {219, 220, 42}, {221, 221, 124}, {222, 222, 'I'}, {223, 223, 42}, {224, 224, 'o'},
    {225, 225, 'B'}, {226, 226, 'I'}, {227, 227, 'n'}, {228, 228, 'E'}, {229, 229, 'o'}, {230, 230, 'u'},
    {231, 231, 't'}, {232, 232, 'o'}, {233, 233, 'O'}, {234, 234, 'n'}, {235, 237, 'o'}, {238, 238, 'E'},
    {239, 239, 'n'}, {240, 240, 45}, {241, 241, 37}, {242, 242, 61}, {243, 243, 60}, {244, 244, 124},
    {245, 245, 'j'}, {246, 246, 43}, {247, 247, 61}, {248, 248, 'o'}, {249, 250, 46}, {251, 251, 124},
    {252, 252, 'n'}, {253, 253, '2'}, {254, 254, 42}, {255, 255, 32},
};
// clang-format on

struct TTabelaDobra {
    // Indexed by the byte's unsigned value, 0 to 255, giving the byte that replaces it.
    char alvo[256];
    explicit TTabelaDobra(std::span<const TFaixaDobra> faixas)
    {
        // Identity first, so every code that no range covers passes through unchanged.
        for (int c = 0; c < 256; ++c)
            alvo[c] = static_cast<char>(c);
        // Each range overwrites its codes inclusively. A range whose ate is three above its de
        // rewrites four entries. A later range would win over an earlier one on any code they
        // share.
        for (const TFaixaDobra& faixa : faixas)
            for (int c = faixa.de; c <= faixa.ate; ++c)
                alvo[c] = static_cast<char>(faixa.alvo);
    }
};

// The two generic refusals shared by most rules below: the first is used where the form's fields
// sit above the buttons, the second where every field is demanded.
const char* const PREENCHA_ACIMA = "Preencha os campos acima antes de completar operação";
const char* const PREENCHA_TODOS = "Preencha todos os campos antes de completar a operação";

// Only an empty text counts as empty: a value made of blanks passes.
bool Vazio(TDataSet& dataSet, const char* campo)
{
    return dataSet.FieldByName(campo).AsString().empty();
}

// Refuses the record with the message when any of the fields is empty.
void ExigirPresentes(TDataSet& dataSet, std::initializer_list<const char*> campos, const char* mensagem)
{
    // Fields are checked in the order given, and the first empty one raises. The message does not
    // name the field, so callers that want one message per field call this once per field.
    for (const char* campo : campos)
        if (Vazio(dataSet, campo))
            throw Exception(mensagem);
}

// The display text, so the value in a refusal message appears as formatted for the user rather
// than as stored.
std::string Texto(TDataSet& dataSet, const char* campo)
{
    return dataSet.FieldByName(campo).DisplayText();
}

// The values of a condition, named P1, P2... in the order they are added.
class TCondicao {
  public:
    // Each value becomes a bound parameter and only its placeholder enters the SQL text. The first
    // call returns ":P1" and the second ":P2", because the name comes from the current parameter
    // count plus 1.
    std::string Valor(const TValor& valor, TipoCampo tipo = TipoCampo::Desconhecido)
    {
        const std::string nome = "P" + std::to_string(params.Count() + 1);
        params.CreateParam(nome, tipo).valor = valor;
        return ":" + nome;
    }
    TParams params;
};

} // namespace

// Folds each byte through the ANSI or OEM table and then, when upper is set, raises ASCII a to z.
// Length is kept byte for byte. The duplicate tests compare this result with RAW(column) computed
// by the database. The two tables are function-local statics, so each is built once, on first use.
std::string TDmCadGeral::Raw(const std::string& texto, bool oem, bool upper)
{
    static const TTabelaDobra ansi(DOBRA_ANSI);
    static const TTabelaDobra tabelaOem(DOBRA_OEM);
    const TTabelaDobra& tabela = oem ? tabelaOem : ansi;
    std::string dobrado = texto;
    for (char& c : dobrado) {
        // The cast to unsigned char makes bytes above 127 index entries 128 to 255 instead of a
        // negative position.
        c = tabela.alvo[static_cast<unsigned char>(c)];
        // Uppercasing runs after folding, so a folded result in a to z is raised too. For example,
        // "ab" with upper set gives "AB".
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return dobrado;
}

// Month/day/year with no leading zeros. Day 5 of month 3 gives "3/5/" followed by the year.
// cdsDatVigBeforePost casts this text to DATE in the statement.
std::string TDmCadGeral::DataParaSQL(TDateTime data)
{
    const PartesDataHora partes = DecodeDateTime(data);
    return std::to_string(partes.mes) + "/" + std::to_string(partes.dia) + "/" + std::to_string(partes.ano);
}

bool TDmCadGeral::CNPJCPFCadastrado(const std::string& cnpjcpf)
{
    TCondicao c;
    // The document number travels as a bound text parameter, never spliced into the statement.
    const std::string condicao = "CNPJCPF = " + c.Valor(cnpjcpf, TipoCampo::Texto);
    return m_selGeral.ExisteRegistro("PAD_CONTRIBUINTE", condicao, c.params);
}

// For an existing record, the condition is narrowed to rows other than its own key, so saving an
// unchanged record does not find itself. The parentheses keep an OR in the caller's condition
// whole. "A OR B" becomes "(A OR B) AND key <> :CHAVE_PROPRIA". Without them, the AND would bind
// only to B. parametros is taken by value, so the caller's set stays unchanged, and the name
// CHAVE_PROPRIA cannot clash with the P1, P2... names of TCondicao.
void TDmCadGeral::TestarDuplicidade(TDataSet& dataSet, const std::string& tabela, const std::string& campoChave,
                                    bool novo, std::string condicao, TParams parametros, const std::string& mensagem)
{
    if (!novo) {
        const std::string nome = "CHAVE_PROPRIA";
        parametros.CreateParam(nome, TipoCampo::Inteiro).valor = dataSet.FieldByName(campoChave).Value();
        condicao = "(" + condicao + ") AND " + campoChave + " <> :" + nome;
    }
    // Raising from a BeforePost handler is how every rule here refuses the record.
    if (m_selGeral.ExisteRegistro(tabela, condicao, parametros))
        throw Exception(mensagem);
}

namespace {

// The key from the next code of the column, when empty; true when the record was new (had no key).
bool ChaveProximoCodigo(TDmConexao& conexao, TDataSet& dataSet, const char* tabela, const char* campo)
{
    // Only a null key is filled, so an edited record keeps its key. The return value tells the
    // duplicate test whether to exclude the record's own row. The code is MAX plus 1 read at save
    // time, and 1 for an empty table.
    TField& chave = dataSet.FieldByName(campo);
    if (!chave.IsNull())
        return false;
    chave.SetAsInteger(conexao.ProximoCodigo(tabela, campo));
    return true;
}

// The generator is advanced by 1 for each key it fills, whether or not a later rule refuses the
// save.
bool ChaveGerador(TDmConexao& conexao, TDataSet& dataSet, const char* gerador, const char* campo)
{
    TField& chave = dataSet.FieldByName(campo);
    if (!chave.IsNull())
        return false;
    chave.SetAsInteger(conexao.ValorGerador(gerador, 1));
    return true;
}

// Same contract as ChaveGerador, with the value taken from ProximoValorGerador.
bool ChaveSequencia(TDmConexao& conexao, TDataSet& dataSet, const char* sequencia, const char* campo)
{
    TField& chave = dataSet.FieldByName(campo);
    if (!chave.IsNull())
        return false;
    chave.SetAsInteger(conexao.ProximoValorGerador(sequencia));
    return true;
}

void StatusUm(TDataSet& dataSet)
{
    // Status 1 is forced on every save, so an edit also resets any other status to 1.
    dataSet.FieldByName("ID_COD_STATUS").SetAsInteger(1);
}

} // namespace

// ---- table 1: registries tested for duplicates ------------------------------------------------------------------

void TDmCadGeral::cdsAnoBeforePost(TDataSet& DataSet)
{
    // Order matters here. The required check runs before the key is assigned, so an empty year
    // gets no key. The key comes next, and the year floor is tested before any query. For example,
    // ANO 1949 is refused by the floor test alone. The same message serves both the floor and the
    // duplicate refusal.
    ExigirPresentes(DataSet, {"ANO"}, PREENCHA_TODOS);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_ANO", "ID_COD_ANO");
    TCondicao c;
    const std::string condicao = "ANO = " + c.Valor(DataSet.FieldByName("ANO").Value(), TipoCampo::Inteiro);
    const std::string mensagem =
        "Este ano(" + Texto(DataSet, "ANO") + ") já está cadastrado no sistema ou ano menor que 1950";
    if (DataSet.FieldByName("ANO").AsInteger() < 1950)
        throw Exception(mensagem);
    // The year is compared as a bound integer.
    TestarDuplicidade(DataSet, "COD_ANO", "ID_COD_ANO", novo, condicao, c.params, mensagem);
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDatVigBeforePost(TDataSet& DataSet)
{
    // The date is required before a key is taken.
    ExigirPresentes(DataSet, {"DATA_VIGENCIA"}, PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_VIGENCIA", "ID_COD_VIGENCIA");
    TCondicao c;
    // The date travels in the month/day/year form the database reads.
    const std::string condicao =
        "DATA_VIGENCIA = CAST(" +
        c.Valor(DataParaSQL(DataSet.FieldByName("DATA_VIGENCIA").AsDateTime()), TipoCampo::Texto) + " AS DATE)";
    // The dataset's display text of the date goes into the message, while the month/day/year text
    // goes to the query.
    TestarDuplicidade(DataSet, "COD_VIGENCIA", "ID_COD_VIGENCIA", novo, condicao, c.params,
                      "Esta Data de Vigência(" + Texto(DataSet, "DATA_VIGENCIA") + ") já está cadastrada no sistema ");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPalChaBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"PALAVRA_CHAVE", "DESCRICAO_PALAVRA_CHAVE", "QUERY_ASSOCIADA"}, PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_PALAVRA_CHAVE", "ID_COD_PALAVRA_CHAVE");
    TCondicao c;
    // The typed side is trimmed and folded to uppercase, so " abc " and "ABC" give the same value.
    // The stored side is folded by RAW but is not trimmed here.
    const std::string condicao =
        "RAW(PALAVRA_CHAVE) = " + c.Valor(Raw(Trim(DataSet.FieldByName("PALAVRA_CHAVE").AsString()), false, true));
    TestarDuplicidade(DataSet, "COD_PALAVRA_CHAVE", "ID_COD_PALAVRA_CHAVE", novo, condicao, c.params,
                      "Este identificador(" + Texto(DataSet, "PALAVRA_CHAVE") + ") já está cadastrado no sistema");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDocBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_DOCUMENTO", "DESCRICAO_DOCUMENTO"}, PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_DOCUMENTO", "ID_COD_DOCUMENTO");
    // Names with names, descriptions with descriptions; blanks around them count.
    TCondicao c;
    const std::string nome = c.Valor(Raw(DataSet.FieldByName("NOME_DOCUMENTO").AsString(), false, true));
    const std::string descricao = c.Valor(Raw(DataSet.FieldByName("DESCRICAO_DOCUMENTO").AsString(), false, true));
    // Either column matching refuses the record. TestarDuplicidade adds the own-key exclusion
    // around both terms.
    const std::string condicao = "RAW(NOME_DOCUMENTO) = " + nome + " OR RAW(DESCRICAO_DOCUMENTO) = " + descricao;
    TestarDuplicidade(DataSet, "COD_DOCUMENTO", "ID_COD_DOCUMENTO", novo, condicao, c.params,
                      "Este nome(" + Texto(DataSet, "NOME_DOCUMENTO") + ") ou esta descrição(" +
                          Texto(DataSet, "DESCRICAO_DOCUMENTO") + ") já está cadastrado no sistema");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsTaxaBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_TAXA", "SIGLA_TAXA", "RECEITA"}, PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_TAXA", "ID_COD_TAXA");
    TCondicao c;
    // Name and acronym are each trimmed and folded, then bound as P1 and P2. A match on either one
    // refuses the record.
    const std::string nome = c.Valor(Raw(Trim(DataSet.FieldByName("NOME_TAXA").AsString()), false, true));
    const std::string sigla = c.Valor(Raw(Trim(DataSet.FieldByName("SIGLA_TAXA").AsString()), false, true));
    const std::string condicao = "RAW(NOME_TAXA) = " + nome + " OR RAW(SIGLA_TAXA) = " + sigla;
    TestarDuplicidade(DataSet, "COD_TAXA", "ID_COD_TAXA", novo, condicao, c.params,
                      "Esta Descrição(" + Texto(DataSet, "NOME_TAXA") + " ou esta sigla(" +
                          Texto(DataSet, "SIGLA_TAXA") + ") já está cadastrada no sistema");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsUniMonBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_UNIDADE_MONETARIA", "PLURAL_UNIDADE_MONETARIA", "SIMBOLO_UNIDADE_MONETARIA"},
                    PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_UNIDADE_MONETARIA", "ID_COD_UNIDADE_MONETARIA");
    TCondicao c;
    std::string condicao;
    // Builds one OR term per column with its own parameter, in this order. The first term opens
    // with "RAW(" and later ones with " OR RAW(". The result is "RAW(NOME_UNIDADE_MONETARIA) = :P1
    // OR RAW(PLURAL_UNIDADE_MONETARIA) = :P2 OR RAW(SIMBOLO_UNIDADE_MONETARIA) = :P3".
    for (const char* coluna : {"NOME_UNIDADE_MONETARIA", "PLURAL_UNIDADE_MONETARIA", "SIMBOLO_UNIDADE_MONETARIA"}) {
        const std::string valor = c.Valor(Raw(Trim(DataSet.FieldByName(coluna).AsString()), false, true));
        condicao += (condicao.empty() ? "RAW(" : " OR RAW(") + std::string(coluna) + ") = " + valor;
    }
    TestarDuplicidade(DataSet, "COD_UNIDADE_MONETARIA", "ID_COD_UNIDADE_MONETARIA", novo, condicao, c.params,
                      "Descrição(" + Texto(DataSet, "NOME_UNIDADE_MONETARIA") + ")," + "Plural(" +
                          Texto(DataSet, "PLURAL_UNIDADE_MONETARIA") + "), ou" + "Simbolo(" +
                          Texto(DataSet, "SIMBOLO_UNIDADE_MONETARIA") + ") já foram " +
                          "cadastrados anteriormente no sistema ");
    StatusUm(DataSet);
    // The classification order is forced to 1 on every save.
    DataSet.FieldByName("ORDEM_CLASSIFICACAO").SetAsInteger(1);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPraBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"QUANTIDADE_DIAS_UTEIS"}, PREENCHA_ACIMA);
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_PRAZO", "ID_COD_PRAZO");
    TCondicao c;
    // The number of working days is compared as a bound integer.
    const std::string condicao =
        "QUANTIDADE_DIAS_UTEIS = " + c.Valor(DataSet.FieldByName("QUANTIDADE_DIAS_UTEIS").Value(), TipoCampo::Inteiro);
    TestarDuplicidade(DataSet, "COD_PRAZO", "ID_COD_PRAZO", novo, condicao, c.params,
                      "Este dia útil(" + Texto(DataSet, "QUANTIDADE_DIAS_UTEIS") + ") já está cadastrado no sistema");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

// ---- table 2: registries without a duplicate test ----------------------------------------------------------------

void TDmCadGeral::cdsTipLeiBeforePost(TDataSet& DataSet)
{
    // The registries of this group check required fields and fill the key only. They run no
    // duplicate test, and some set no status. LK_STATUS is a lookup column, so its text is empty
    // when no status row matches the record's key.
    ExigirPresentes(DataSet, {"LK_STATUS", "NOME_TIPO_LEI"},
                    "Erro! Preencha os campos acima antes de completar a operação");
    ChaveProximoCodigo(m_conexao, DataSet, "COD_TIPO_LEI", "ID_COD_TIPO_LEI");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPubBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"LK_STATUS", "NOME_PUBLICACAO", "SIGLA_PUBLICACAO"}, PREENCHA_ACIMA);
    ChaveProximoCodigo(m_conexao, DataSet, "COD_TIPO_PUBLICACAO", "ID_COD_TIPO_PUBLICACAO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsUniGesBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_UNIDADE_GESTORA"},
                    "Preencha os campos STATUS e DESCRIÇÃO DA UNIDADE GESTORA antes de completar operação");
    // The key is filled before the parent fallback below, so a new unit's parent receives its
    // freshly allocated key.
    ChaveProximoCodigo(m_conexao, DataSet, "COD_UNIDADE_GESTORA", "ID_COD_UNIDADE_GESTORA");
    // A unit without a parent is its own parent.
    if (DataSet.FieldByName("ID_COD_UNIDADE_GESTORA_PAI").IsNull())
        DataSet.FieldByName("ID_COD_UNIDADE_GESTORA_PAI")
            .SetValue(DataSet.FieldByName("ID_COD_UNIDADE_GESTORA").Value());
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsSetorBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_SETOR", "LK_UNIDADE_GESTORA"},
                    "Preencha os campos STATUS e DESCRIÇÃO e UNIDADE GESTORA antes de completar operação");
    ChaveProximoCodigo(m_conexao, DataSet, "COD_SETOR", "ID_COD_SETOR");
    // Without a reference sector, the sector is its own parent, taking the key assigned just
    // above.
    if (Vazio(DataSet, "LK_SETOR_REFERENCIA")) {
        DataSet.FieldByName("ID_COD_SETOR_PAI").SetValue(DataSet.FieldByName("ID_COD_SETOR").Value());
    }
    else {
        // The reference sector's unit wins: the user is told and the record follows it.
        const TValor unidade = m_conexao.BuscarCampo(
            "COD_SETOR", "ID_COD_UNIDADE_GESTORA",
            "ID_COD_SETOR = " + std::to_string(DataSet.FieldByName("ID_COD_SETOR_PAI").AsLargeInt()));
        // A null result means no sector has that key, and the record is left as it is. The filter
        // text is built from an integer, not from typed text.
        if (!unidade.IsNull() && unidade.AsInt64() != DataSet.FieldByName("ID_COD_UNIDADE_GESTORA").AsLargeInt()) {
            MostrarMensagem(Application ? Application->Title() : std::string(),
                            "Unidade Gestora Inválida para setor de referência cadastrado", TipoIcone::Pergunta,
                            BotoesMensagem::Ok);
            // The message only informs the user: the save goes on with the reference sector's
            // unit.
            DataSet.FieldByName("ID_COD_UNIDADE_GESTORA").SetValue(unidade);
        }
    }
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsModProBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"MODELO_PROTOCOLO", "NOME_MODELO"}, PREENCHA_TODOS);
    // The key comes from the generator, not from MAX plus 1 on the table.
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_MODELO", "ID_PRO_MODELO");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsManutencaoStatusBeforePost(TDataSet& DataSet)
{
    // Each field gets its own call, so the user is told which one is missing. The name is checked
    // before the acronym.
    ExigirPresentes(DataSet, {"NOME_STATUS"}, "O nome status não foi preenchido");
    ExigirPresentes(DataSet, {"SIGLA_STATUS"}, "A sigla do status não foi preenchida");
    // Key from the status sequence, taken only after both fields are present.
    ChaveSequencia(m_conexao, DataSet, "SEQ_COD_STATUS", "ID_COD_STATUS");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsTipoMensagemBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"NOME_TIPO_MENSAGEM"}, "O nome do tipo da mensagem não foi preenchido");
    // The three checks run in order, and the first missing value names itself in the refusal.
    ExigirPresentes(DataSet, {"APELIDO_TIPO_MENSAGEM"}, "O apelido do tipo da mensagem não foi preenchido");
    ExigirPresentes(DataSet, {"LK_SITUACAO"}, "A situação não foi selecionada");
    ChaveSequencia(m_conexao, DataSet, "SEQ_COD_TIPO_MENSAGEM", "ID_COD_TIPO_MENSAGEM");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsBaiBeforePost(TDataSet& DataSet)
{
    // Address registries get only the key: no status and no audit stamp.
    ExigirPresentes(DataSet, {"NOME"}, PREENCHA_TODOS);
    ChaveProximoCodigo(m_conexao, DataSet, "PAD_BAIRRO", "BAIRRO");
}

void TDmCadGeral::cdsTipLogBeforePost(TDataSet& DataSet)
{
    // No field is required here, so any record is saved with the next code as its key.
    ChaveProximoCodigo(m_conexao, DataSet, "PAD_TIPO", "TIPO");
}

void TDmCadGeral::cdsLogBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "PAD_LOGRADOURO", "LOGRADOURO");
}

// ---- table 3: rows of a master record, tested within it --------------------------------------------------------

// A detail row of table 3: key, duplicate test within the master, link, status 1.
struct TDetalheMestre {
    // The table also feeds ProximoCodigo when no generator is given, and the duplicate test
    // always.
    const char* tabela;
    const char* campoChave;
    const char* gerador;       // nullptr: next code of the key
    const char* mestre;        // the master client dataset of the module
    const char* campoMestre;   // its key, copied into the row's column of the same name
    const char* campoRepetido; // the column that must not repeat within the master (nullptr: any row repeats)
    const char* mensagem;
};

// Shared steps for detail rows. First the key. Then the master's key is read from the current
// record of the named master dataset. The condition is built as master column = :P1, with AND
// repeated column = :P2 when one is given. After the duplicate test, the master key is copied into
// the row. For cdsDocTax this gives "ID_COD_DOCUMENTO = :P1 AND ID_COD_TAXA = :P2". With no
// repeated column, any other row of the same master is a duplicate, so each master holds at most
// one row.
void TDmCadGeral::RegraDetalhe(TDataSet& DataSet, const TDetalheMestre& regra)
{
    const bool novo = regra.gerador ? ChaveGerador(m_conexao, DataSet, regra.gerador, regra.campoChave)
                                    : ChaveProximoCodigo(m_conexao, DataSet, regra.tabela, regra.campoChave);
    // The master must sit on the parent record when the row is saved, because its current record
    // supplies the link.
    const TValor mestre = ClientDataSet(regra.mestre).FieldByName(regra.campoMestre).Value();
    TCondicao c;
    std::string condicao = std::string(regra.campoMestre) + " = " + c.Valor(mestre, TipoCampo::Inteiro);
    if (regra.campoRepetido) {
        // The repeated column is always bound as an integer.
        const std::string repetido = c.Valor(DataSet.FieldByName(regra.campoRepetido).Value(), TipoCampo::Inteiro);
        condicao += " AND " + std::string(regra.campoRepetido) + " = " + repetido;
    }
    TestarDuplicidade(DataSet, regra.tabela, regra.campoChave, novo, condicao, c.params, regra.mensagem);
    // The link is written only after the test passes, and the test itself uses the master's value,
    // not the row's.
    DataSet.FieldByName(regra.campoMestre).SetValue(mestre);
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsProCamDocBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_SETOR", "NIVEL"}, PREENCHA_ACIMA);
    RegraDetalhe(DataSet, {"PRO_CAMINHO_DOCUMENTO", "ID_PRO_CAMINHO_DOCUMENTO", "GEN_PRO_CAMINHO_DOCUMENTO", "cdsDoc",
                           "ID_COD_DOCUMENTO", "NIVEL", "Esse nível já se encontra cadastrado neste documento"});
    // The alternative-sector flag is reset to 0 on every save, after the shared rule.
    DataSet.FieldByName("FLAG_SETOR_ALTERNATIVO").SetAsInteger(0);
}

void TDmCadGeral::cdsDocTaxBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_TAXA"}, PREENCHA_ACIMA);
    // A tax may appear once per document.
    RegraDetalhe(DataSet, {"PRO_DOCUMENTO_TAXA", "ID_PRO_DOCUMENTO_TAXA", "GEN_PRO_DOCUMENTO_TAXA", "cdsDoc",
                           "ID_COD_DOCUMENTO", "ID_COD_TAXA", "Essa taxa já se encontra cadastrada neste documento"});
}

void TDmCadGeral::cdsDocPraBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_PRAZO"}, PREENCHA_ACIMA);
    RegraDetalhe(DataSet, {"PRO_DOCUMENTO_PRAZO", "ID_PRO_DOCUMENTO_PRAZO", "GEN_PRO_DOCUMENTO_PRAZO", "cdsDoc",
                           "ID_COD_DOCUMENTO", "ID_COD_PRAZO", "Esse prazo já se encontra cadastrado neste documento"});
}

void TDmCadGeral::cdsPraVigBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_VIGENCIA"}, PREENCHA_ACIMA);
    // With no repeated column, a prazo accepts a single validity row.
    RegraDetalhe(DataSet, {"PRO_PRAZO_VIGENCIA", "ID_PRO_PRAZO_VIGENCIA", "GEN_PRO_PRAZO_VIGENCIA", "cdsDocPra",
                           "ID_PRO_DOCUMENTO_PRAZO", nullptr,
                           "Já existe uma Data de Vigência Final cadastro para esse prazo. Caso deseje alterá-la,"
                           "clique CANCELAR ENTRADAS e logo após ALTERAR REGISTROS"});
}

void TDmCadGeral::cdsPalChaModProBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_PALAVRA_CHAVE"}, PREENCHA_ACIMA);
    // A keyword may appear once per protocol model.
    RegraDetalhe(DataSet, {"PRO_PALAVRA_MODELO", "ID_PRO_PALAVRA_MODELO", "GEN_PRO_PALAVRA_MODELO", "cdsModPro",
                           "ID_PRO_MODELO", "ID_COD_PALAVRA_CHAVE",
                           "Esta palavra chave já se encontra cadastrada para esse modelo de protocolo"});
}

void TDmCadGeral::cdsProTaxBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_COD_TAXA"}, PREENCHA_ACIMA);
    // A tax may appear once per protocol.
    RegraDetalhe(DataSet, {"PRO_PROTOCOLO_TAXA", "ID_PRO_PROTOCOLO_TAXA", "GEN_PRO_PROTOCOLO_TAXA", "cdsPro",
                           "ID_PRO_PROTOCOLO", "ID_COD_TAXA", "Essa taxa já se encontra cadastrada neste protocolo"});
}

void TDmCadGeral::cdsTaxValVigBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"LK_VIGENCIA"}, PREENCHA_ACIMA);
    // Follows the same steps as RegraDetalhe with no generator and no repeated column, on the
    // current record of cdsValTax.
    const bool novo = ChaveProximoCodigo(m_conexao, DataSet, "COD_TAXA_VALOR_VIGENCIA", "ID_COD_TAXA_VALOR_VIGENCIA");
    const TValor mestre = ClientDataSet("cdsValTax").FieldByName("ID_COD_TAXA_VALOR").Value();
    // One final validity per tax value: any other row of the tax value repeats the record, new or not (a record
    // refused once keeps the key it was given, and is no longer new at its next save).
    TCondicao c;
    // Only the master column is compared, so any other row of the same tax value counts as a
    // duplicate.
    const std::string condicao = "ID_COD_TAXA_VALOR = " + c.Valor(mestre, TipoCampo::Inteiro);
    TestarDuplicidade(DataSet, "COD_TAXA_VALOR_VIGENCIA", "ID_COD_TAXA_VALOR_VIGENCIA", novo, condicao, c.params,
                      "Já existe uma data de vigência final para o valor de taxa corrente");
    DataSet.FieldByName("ID_COD_TAXA_VALOR").SetValue(mestre);
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

// ---- table 4: rows whose status is set while inserting ----------------------------------------------------------

namespace {

// The link of a row: the key of the master's current record.
void Ligar(TDataSet& dataSet, const char* campo, TDataSet& mestre, const char* campoMestre)
{
    // Copies whatever the master's current record holds, null included, into the row's link
    // column.
    dataSet.FieldByName(campo).SetValue(mestre.FieldByName(campoMestre).Value());
}

} // namespace

// Only an inserted record gets the status whose acronym is "A", so an edit keeps its status. The
// macro uses m_seguranca, so it only works inside TDmCadGeral members. It is undefined after this
// group.
#define STATUS_AO_INSERIR(DataSet)                                                                                     \
    if ((DataSet).State() == dsInsert)                                                                                 \
    (DataSet).FieldByName("ID_COD_STATUS").SetAsInteger(m_seguranca.IdStatusPorSigla("A"))

void TDmCadGeral::cdsDocImoBeforePost(TDataSet& DataSet)
{
    // Every rule of this group keeps the same order: key, then status on insert, then link, then
    // audit stamp.
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_IMOVEL", "ID_PRO_IMOVEL");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_PRO_PROTOCOLO_DOCUMENTO", ClientDataSet("cdsProDoc"), "ID_PRO_PROTOCOLO_DOCUMENTO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDocEstBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_ESTABELECIMENTO", "ID_PRO_ESTABELECIMENTO");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_PRO_PROTOCOLO_DOCUMENTO", ClientDataSet("cdsProDoc"), "ID_PRO_PROTOCOLO_DOCUMENTO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsModeloBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_MODELO", "ID_PRO_MODELO");
    STATUS_AO_INSERIR(DataSet);
    // The model type is defaulted only on insert and only when left empty, using the usage type
    // whose code is "PAD".
    if (DataSet.State() == dsInsert && DataSet.FieldByName("ID_COD_TIPO_MODELO").IsNull())
        DataSet.FieldByName("ID_COD_TIPO_MODELO").SetAsInteger(IdTipoUtilizacao("PAD"));
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPalModBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_PALAVRA_MODELO", "ID_PRO_PALAVRA_MODELO");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_PRO_MODELO", ClientDataSet("cdsModelo"), "ID_PRO_MODELO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDocModBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_DOCUMENTO_MODELO", "ID_PRO_DOCUMENTO_MODELO");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_COD_DOCUMENTO", ClientDataSet("cdsDoc"), "ID_COD_DOCUMENTO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPalObrBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_PALAVRA_OBRIGATORIA", "ID_PRO_PALAVRA_OBRIGATORIA");
    STATUS_AO_INSERIR(DataSet);
    // The link column has a different name from the master's key: ID_PRO_MODELO_PALAVRA_MODELO
    // receives cdsModelo's ID_PRO_MODELO.
    Ligar(DataSet, "ID_PRO_MODELO_PALAVRA_MODELO", ClientDataSet("cdsModelo"), "ID_PRO_MODELO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsSituacaoBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_SITUACAO", "ID_PRO_SITUACAO");
    STATUS_AO_INSERIR(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsAssuntoBeforePost(TDataSet& DataSet)
{
    ChaveGerador(m_conexao, DataSet, "GEN_PRO_ASSUNTO", "ID_PRO_ASSUNTO");
    STATUS_AO_INSERIR(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDepBeforePost(TDataSet& DataSet)
{
    // The description is required before a key is taken.
    ExigirPresentes(DataSet, {"DESC_DEPENDENCIA"}, PREENCHA_TODOS);
    ChaveProximoCodigo(m_conexao, DataSet, "COD_DEPENDENCIA", "ID_COD_DEPENDENCIA");
    STATUS_AO_INSERIR(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsDocDepBeforePost(TDataSet& DataSet)
{
    // The dependency must be chosen before the key is taken. The link to the current document
    // follows the status.
    ExigirPresentes(DataSet, {"ID_COD_DEPENDENCIA"}, PREENCHA_TODOS);
    ChaveProximoCodigo(m_conexao, DataSet, "COD_DOCUMENTO_DEPENDENCIA", "ID_COD_DOCUMENTO_DEPENDENCIA");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_COD_DOCUMENTO", ClientDataSet("cdsDoc"), "ID_COD_DOCUMENTO");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsCadLoteBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_LOTE", "LOTE");
    STATUS_AO_INSERIR(DataSet);
    // The difference is recomputed as a decimal on every save. VALOR 100.00 with DIGITADO 80.50
    // stores 19.50.
    DataSet.FieldByName("DIFERENCA")
        .SetValue(TValor(DataSet.FieldByName("VALOR").Value().AsDecimal() -
                         DataSet.FieldByName("DIGITADO").Value().AsDecimal()));
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPessoaBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_PESSOA", "ID_COD_PESSOA");
    STATUS_AO_INSERIR(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPesJurBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_PESSOA_JURIDICA", "ID_COD_PESSOA_JURIDICA");
    STATUS_AO_INSERIR(DataSet);
    // Legal and natural persons both take their link from the current record of cdsPessoa.
    Ligar(DataSet, "ID_COD_PESSOA", ClientDataSet("cdsPessoa"), "ID_COD_PESSOA");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsPesFisBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_PESSOA_FISICA", "ID_COD_PESSOA_FISICA");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_COD_PESSOA", ClientDataSet("cdsPessoa"), "ID_COD_PESSOA");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsEndPesBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_ENDERECO_PESSOA", "ID_COD_ENDERECO_PESSOA");
    STATUS_AO_INSERIR(DataSet);
    Ligar(DataSet, "ID_COD_PESSOA", ClientDataSet("cdsPessoa"), "ID_COD_PESSOA");
    // Address type and street type are both forced to 1 on every save.
    DataSet.FieldByName("ID_COD_TIPO_ENDERECO").SetAsInteger(1);
    DataSet.FieldByName("ID_COD_TIPO_LOGRADOURO").SetAsInteger(1);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsLogoBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_LOGOMARCA", "ID_COD_LOGOMARCA");
    STATUS_AO_INSERIR(DataSet);
    // The logo links to the current legal person, not to cdsPessoa.
    Ligar(DataSet, "ID_COD_PESSOA_JURIDICA", ClientDataSet("cdsPesJur"), "ID_COD_PESSOA_JURIDICA");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsSetBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_SETOR", "ID_COD_SETOR");
    STATUS_AO_INSERIR(DataSet);
    // The unit always comes from IdUnidadeGestoraAtual. The parent falls back to the sector's own
    // key only when empty.
    DataSet.FieldByName("ID_COD_UNIDADE_GESTORA").SetAsInteger(IdUnidadeGestoraAtual);
    if (DataSet.FieldByName("ID_COD_SETOR_PAI").IsNull())
        DataSet.FieldByName("ID_COD_SETOR_PAI").SetValue(DataSet.FieldByName("ID_COD_SETOR").Value());
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsConvMonBeforePost(TDataSet& DataSet)
{
    ChaveProximoCodigo(m_conexao, DataSet, "COD_CONVERSAO_MONETARIA", "ID_COD_CONVERSAO_MONETARIA");
    STATUS_AO_INSERIR(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

#undef STATUS_AO_INSERIR

// ---- table 5: audit stamp only -------------------------------------------------------------------------------

void TDmCadGeral::cdsProDocDepBeforePost(TDataSet& DataSet)
{
    // Only the update audit columns are stamped. LigarRegras also binds this handler to
    // cdsDetProDoc and ClientDataSet2.
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

// PRO_EMPENHO has no update audit columns: every save stamps the insert ones.
void TDmCadGeral::cdsProEmpenhoBeforePost(TDataSet& DataSet)
{
    // Every save writes the insert audit columns, whether the record is new or edited.
    m_seguranca.PreencherAuditoriaInclusao(DataSet);
}

// ---- single datasets -------------------------------------------------------------------------------------------

void TDmCadGeral::cdsValTaxBeforePost(TDataSet& DataSet)
{
    // Key, link and status are set before the exclusive-amount check, so a refused record already
    // carries them.
    ChaveProximoCodigo(m_conexao, DataSet, "COD_TAXA_VALOR", "ID_COD_TAXA_VALOR");
    Ligar(DataSet, "ID_COD_TAXA", ClientDataSet("cdsTaxa"), "ID_COD_TAXA");
    StatusUm(DataSet);
    // A tax value has a fixed amount or a percentage, never both.
    if (!DataSet.FieldByName("VALOR_TAXA").IsNull() && !DataSet.FieldByName("PERCENTUAL").IsNull())
        throw Exception("Informe somente o \"VALOR\" da Taxa ou o \"PERCENTUAL\"");
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsConBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"CONVERSAO", "DATA_COTACAO"}, PREENCHA_ACIMA);
    ChaveProximoCodigo(m_conexao, DataSet, "COD_CONVERSAO_MONETARIA", "ID_COD_CONVERSAO_MONETARIA");
    // The indexed unit comes from this module's cdsUniMon, while the national one is looked up
    // below in the selection module's own list.
    Ligar(DataSet, "ID_COD_UNIDADE_INDICE", ClientDataSet("cdsUniMon"), "ID_COD_UNIDADE_MONETARIA");
    StatusUm(DataSet);
    // Every conversion quotes a unit in the national currency.
    TClientDataSet& unidades = m_selGeral.cdsUniMon;
    // Closing and reopening rereads the list, so a unit added since it was last opened is found.
    // The symbol is matched without regard to case.
    unidades.Close();
    unidades.Open();
    if (!unidades.Locate("SIMBOLO_UNIDADE_MONETARIA", TValor("R$"), loCaseInsensitive))
        throw Exception("Unidade Monetária Real não está cadastrada ou o Símbolo desta unidade está incorreto");
    DataSet.FieldByName("ID_COD_UNIDADE_INDEXADA").SetValue(unidades.FieldByName("ID_COD_UNIDADE_MONETARIA").Value());
    // The list is closed again once the key has been copied.
    unidades.Close();
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

void TDmCadGeral::cdsProBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"ID_PRO_MODELO", "ID_COD_PESSOA"}, PREENCHA_TODOS);
    // Only a record without a protocol key gets a key, a year and a number. An edit keeps all
    // three and only receives the unit, status and audit stamp.
    if (DataSet.FieldByName("ID_PRO_PROTOCOLO").IsNull()) {
        // The year is taken from the server's clock, not the workstation's.
        const int ano = DecodeDateTime(m_conexao.DataHoraServidor()).ano;
        DataSet.FieldByName("ID_PRO_PROTOCOLO").SetAsInteger(m_conexao.ValorGerador("GEN_PRO_PROTOCOLO", 1));
        TCondicao c;
        const std::string condicao = "ANO = " + c.Valor(ano, TipoCampo::Inteiro);
        int idAno = 0;
        // The existence test binds the year. The read that follows builds its filter from the same
        // integer.
        if (m_selGeral.ExisteRegistro("COD_ANO", condicao, c.params)) {
            idAno = m_conexao.BuscarCampo("COD_ANO", "ID_COD_ANO", "ANO = " + std::to_string(ano)).AsInteger();
        }
        else {
            // The year is created on the spot.
            idAno = m_conexao.ProximoCodigo("COD_ANO", "ID_COD_ANO");
            TSQLQuery& insercao = Consultas["qryAnoAuxIns"];
            // One address text fills both the creation and the update address columns.
            const std::string endereco = EnderecoIPTexto(true);
            insercao.ParamByName("ID_COD_ANO").valor = idAno;
            insercao.ParamByName("ID_SYS_USUARIO_CADASTRO").valor = IdUsuarioAtual;
            insercao.ParamByName("ANO").valor = ano;
            insercao.ParamByName("ENDERECO_IP_CADASTRO").valor = endereco;
            insercao.ParamByName("ENDERECO_IP_ULTIMA_ATUALIZACAO").valor = endereco;
            insercao.ParamByName("ID_SYS_USUARIO_ATUALIZACAO").valor = IdUsuarioAtual;
            insercao.ExecSQL();
        }
        // The year's key is set before numbering, since the number is MAX plus 1 among that year's
        // protocols. A year holding number 41 gives 42.
        DataSet.FieldByName("ID_COD_ANO").SetAsInteger(idAno);
        // Protocol numbers start again at 1 every year.
        DataSet.FieldByName("NUMERO_PROTOCOLO")
            .SetAsInteger(
                m_conexao.ProximoCodigo("PRO_PROTOCOLO", "NUMERO_PROTOCOLO", "ID_COD_ANO = " + std::to_string(idAno)));
    }
    DataSet.FieldByName("ID_COD_UNIDADE_GESTORA").SetAsInteger(IdUnidadeGestoraAtual);
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

namespace {

// Only a conversion error becomes false. Any other exception from the validator propagates and
// refuses the save.
bool DocumentoValido(bool (*validar)(const std::string&), const std::string& documento)
{
    try {
        return validar(documento);
    }
    catch (const EConvertError&) {
        return false; // a character that is not a digit
    }
}

} // namespace

void TDmCadGeral::cdsPesBeforePost(TDataSet& DataSet)
{
    // With no filter, the parameter is read from the first row of PRO_PARAMETRO. Only the exact
    // text "S" turns the document checks on.
    const std::string habilita = m_conexao.BuscarCampo("PRO_PARAMETRO", "HABILITA_CPFCNPJ").AsString();
    const std::pair<const char*, const char*> presentes[] = {
        {"NOME", "Nome do Contribuinte deve estar Preenchido!"},
        {"LOGRADOURO", "Nome do Logradouro deve estar Preenchido!"},
        {"NUMERO", "O Numero do Logradouro deve estar Preenchido!"},
        {"CEP", "O Cep deve estar Preenchido!"},
        {"BAIRRO", "O Bairro deve estar Preenchido!"},
        {"CNPJCPF", "O CNPJCPF deve estar Preenchido!"},
        {"CIDADE", "O nome da Cidade deve estar Preenchido!"},
        {"ESTADO", "O Estado deve estar Preenchido!"},
    };
    // The fields are checked in the table's order, and the first empty one raises its own message.
    for (const auto& [campo, mensagem] : presentes)
        ExigirPresentes(DataSet, {campo}, mensagem);
    // The state is read once and used for both the duplicate test and the contributor number,
    // which apply only to new records.
    const bool inserindo = DataSet.State() == dsInsert;
    if (habilita == "S") {
        const std::string natureza = DataSet.FieldByName("NATUREZA").AsString();
        const std::string documento = DataSet.FieldByName("CNPJCPF").AsString();
        // Nature "J" is validated as CNPJ and "F" as CPF. Any other non-empty nature skips the
        // format check but still gets the duplicate test on insert.
        if (natureza == "J" && !DocumentoValido(ValidarCNPJ, documento))
            throw Exception("CNPJ inválido.");
        if (natureza == "F" && !DocumentoValido(ValidarCPF, documento))
            throw Exception("CPF inválido.");
        if (inserindo && !natureza.empty() && CNPJCPFCadastrado(documento))
            throw Exception("CNPJ/CPF já cadastrado.");
    }
    // The contributor number is drawn from its generator only on insert, and only when none was
    // typed.
    if (inserindo && DataSet.FieldByName("CONTRIBUINTE").IsNull())
        DataSet.FieldByName("CONTRIBUINTE").SetAsInteger(m_conexao.ValorGerador("GEN_PAD_CONTRIBUINTE", 1));
}

void TDmCadGeral::cdsTabRelBeforePost(TDataSet& DataSet)
{
    // The metadata row, read before the duplicate test reuses the generic query.
    TSQLQuery& metadados = m_selGeral.qryGenerica;
    // Both names are trimmed and turned to ASCII uppercase, and the key column is "ID_" followed
    // by the table name. A table named "ABC" gets the key "ID_ABC".
    const std::string tabela = MaiusculasAscii(Trim(metadados.FieldByName("NOME_TABELA").AsString()));
    const std::string coluna = MaiusculasAscii(Trim(metadados.FieldByName("COLUNA_QUERY_ASSOCIADA").AsString()));
    const std::string campoChave = "ID_" + tabela;
    // Names from a row of the database enter the statements only once the database knows them as a table of its
    // own with these columns.
    for (const std::string& campo : {coluna, campoChave, std::string("ID_PRO_PROTOCOLO_DOCUMENTO")}) {
        TCondicao c;
        const std::string nomeTabela = c.Valor(tabela, TipoCampo::Texto);
        const std::string nomeCampo = c.Valor(campo, TipoCampo::Texto);
        const bool existe = m_selGeral.ExisteRegistro(
            "RDB$RELATION_FIELDS F INNER JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME",
            "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL AND TRIM(F.RDB$RELATION_NAME) = CAST(" +
                nomeTabela + " AS VARCHAR(255)) AND TRIM(F.RDB$FIELD_NAME) = CAST(" + nomeCampo + " AS VARCHAR(255))",
            c.params);
        // The first name that is not found raises, naming the table and the column that failed.
        if (!existe)
            throw Exception("A tabela " + tabela + " ou a coluna " + campo + " não existe no banco de dados");
    }
    // The associated column is tested for emptiness only after the catalogue has confirmed it.
    if (DataSet.FieldByName(coluna).AsString().empty())
        throw Exception(PREENCHA_ACIMA);
    TField& chave = DataSet.FieldByName(campoChave);
    const bool novo = chave.IsNull();
    // The key is MAX plus 1 of the table named at run time, taken only when the record has none.
    if (novo)
        chave.SetAsInteger(m_conexao.ProximoCodigo(tabela, campoChave));
    const TValor documento = ClientDataSet("cdsProDoc").FieldByName("ID_PRO_PROTOCOLO_DOCUMENTO").Value();
    TCondicao c;
    // The condition names only the document, so each document accepts a single row in that table.
    const std::string condicao = "ID_PRO_PROTOCOLO_DOCUMENTO = " + c.Valor(documento, TipoCampo::Inteiro);
    TestarDuplicidade(DataSet, tabela, campoChave, novo, condicao, c.params,
                      "Já existe um imóvel solicitante para este documento. Caso queira alterá-lo, clique em  "
                      "CANCELAR ENTRADAS e logo após em GRAVAR REGISTRO");
    // The document link is copied after the test, from the current record of cdsProDoc.
    DataSet.FieldByName("ID_PRO_PROTOCOLO_DOCUMENTO").SetValue(documento);
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

// No rule of the suite: the required columns the user does not type are filled as in the other registries.
void TDmCadGeral::cdsTipUtiBeforePost(TDataSet& DataSet)
{
    ExigirPresentes(DataSet, {"DESC_TIPO_UTILIZACAO", "SIGLA_TIPO_UTILIZACAO", "IND_TIPO_UTILIZACAO"}, PREENCHA_TODOS);
    ChaveProximoCodigo(m_conexao, DataSet, "COD_TIPO_UTILIZACAO", "ID_COD_TIPO_UTILIZACAO");
    StatusUm(DataSet);
    m_seguranca.PreencherAuditoriaAlteracao(DataSet);
}

// ---- bindings ---------------------------------------------------------------------------------------------------

void TDmCadGeral::LigarRegras()
{
    // Binds a dataset, by name, to the handler name recorded for it and to the member function
    // that runs.
    struct Regra {
        const char* dataSet;
        const char* nome;
        void (TDmCadGeral::*metodo)(TDataSet&);
    };
    // clang-format off
    const Regra regras[] = {
        {"cdsAno", "cdsAnoBeforePost", &TDmCadGeral::cdsAnoBeforePost},
        {"cdsDatVig", "cdsDatVigBeforePost", &TDmCadGeral::cdsDatVigBeforePost},
        {"cdsPalCha", "cdsPalChaBeforePost", &TDmCadGeral::cdsPalChaBeforePost},
        {"cdsDoc", "cdsDocBeforePost", &TDmCadGeral::cdsDocBeforePost},
        {"cdsTaxa", "cdsTaxaBeforePost", &TDmCadGeral::cdsTaxaBeforePost},
        {"cdsUniMon", "cdsUniMonBeforePost", &TDmCadGeral::cdsUniMonBeforePost},
        {"cdsPra", "cdsPraBeforePost", &TDmCadGeral::cdsPraBeforePost},
        {"cdsTipLei", "cdsTipLeiBeforePost", &TDmCadGeral::cdsTipLeiBeforePost},
        {"cdsPub", "cdsPubBeforePost", &TDmCadGeral::cdsPubBeforePost},
        {"cdsUniGes", "cdsUniGesBeforePost", &TDmCadGeral::cdsUniGesBeforePost},
        {"cdsSetor", "cdsSetorBeforePost", &TDmCadGeral::cdsSetorBeforePost},
        {"cdsModPro", "cdsModProBeforePost", &TDmCadGeral::cdsModProBeforePost},
        {"cdsManutencaoStatus", "cdsManutencaoStatusBeforePost", &TDmCadGeral::cdsManutencaoStatusBeforePost},
        {"cdsTipoMensagem", "cdsTipoMensagemBeforePost", &TDmCadGeral::cdsTipoMensagemBeforePost},
        {"cdsBai", "cdsBaiBeforePost", &TDmCadGeral::cdsBaiBeforePost},
        {"cdsTipLog", "cdsTipLogBeforePost", &TDmCadGeral::cdsTipLogBeforePost},
        {"cdsLog", "cdsLogBeforePost", &TDmCadGeral::cdsLogBeforePost},
        {"cdsProCamDoc", "cdsProCamDocBeforePost", &TDmCadGeral::cdsProCamDocBeforePost},
        {"cdsDocTax", "cdsDocTaxBeforePost", &TDmCadGeral::cdsDocTaxBeforePost},
        {"cdsDocPra", "cdsDocPraBeforePost", &TDmCadGeral::cdsDocPraBeforePost},
        {"cdsPraVig", "cdsPraVigBeforePost", &TDmCadGeral::cdsPraVigBeforePost},
        {"cdsPalChaModPro", "cdsPalChaModProBeforePost", &TDmCadGeral::cdsPalChaModProBeforePost},
        {"cdsProTax", "cdsProTaxBeforePost", &TDmCadGeral::cdsProTaxBeforePost},
        {"cdsTaxValVig", "cdsTaxValVigBeforePost", &TDmCadGeral::cdsTaxValVigBeforePost},
        {"cdsDocImo", "cdsDocImoBeforePost", &TDmCadGeral::cdsDocImoBeforePost},
        {"cdsDocEst", "cdsDocEstBeforePost", &TDmCadGeral::cdsDocEstBeforePost},
        {"cdsModelo", "cdsModeloBeforePost", &TDmCadGeral::cdsModeloBeforePost},
        {"cdsPalMod", "cdsPalModBeforePost", &TDmCadGeral::cdsPalModBeforePost},
        {"cdsDocMod", "cdsDocModBeforePost", &TDmCadGeral::cdsDocModBeforePost},
        {"cdsPalObr", "cdsPalObrBeforePost", &TDmCadGeral::cdsPalObrBeforePost},
        {"cdsSituacao", "cdsSituacaoBeforePost", &TDmCadGeral::cdsSituacaoBeforePost},
        {"cdsAssunto", "cdsAssuntoBeforePost", &TDmCadGeral::cdsAssuntoBeforePost},
        {"cdsDep", "cdsDepBeforePost", &TDmCadGeral::cdsDepBeforePost},
        {"cdsDocDep", "cdsDocDepBeforePost", &TDmCadGeral::cdsDocDepBeforePost},
        {"cdsCadLote", "cdsCadLoteBeforePost", &TDmCadGeral::cdsCadLoteBeforePost},
        {"cdsPessoa", "cdsPessoaBeforePost", &TDmCadGeral::cdsPessoaBeforePost},
        {"cdsPesJur", "cdsPesJurBeforePost", &TDmCadGeral::cdsPesJurBeforePost},
        {"cdsPesFis", "cdsPesFisBeforePost", &TDmCadGeral::cdsPesFisBeforePost},
        {"cdsEndPes", "cdsEndPesBeforePost", &TDmCadGeral::cdsEndPesBeforePost},
        {"cdsLogo", "cdsLogoBeforePost", &TDmCadGeral::cdsLogoBeforePost},
        {"cdsSet", "cdsSetBeforePost", &TDmCadGeral::cdsSetBeforePost},
        {"cdsConvMon", "cdsConvMonBeforePost", &TDmCadGeral::cdsConvMonBeforePost},
        {"cdsProDocDep", "cdsProDocDepBeforePost", &TDmCadGeral::cdsProDocDepBeforePost},
        {"cdsDetProDoc", "cdsProDocDepBeforePost", &TDmCadGeral::cdsProDocDepBeforePost},
        {"ClientDataSet2", "cdsProDocDepBeforePost", &TDmCadGeral::cdsProDocDepBeforePost},
        {"cdsProEmpenho", "cdsProEmpenhoBeforePost", &TDmCadGeral::cdsProEmpenhoBeforePost},
        {"cdsValTax", "cdsValTaxBeforePost", &TDmCadGeral::cdsValTaxBeforePost},
        {"cdsCon", "cdsConBeforePost", &TDmCadGeral::cdsConBeforePost},
        {"cdsPro", "cdsProBeforePost", &TDmCadGeral::cdsProBeforePost},
        {"cdsProtoc", "cdsProBeforePost", &TDmCadGeral::cdsProBeforePost},
        {"cdsPes", "cdsPesBeforePost", &TDmCadGeral::cdsPesBeforePost},
        {"cdsTabRel", "cdsTabRelBeforePost", &TDmCadGeral::cdsTabRelBeforePost},
        {"cdsTipUti", "cdsTipUtiBeforePost", &TDmCadGeral::cdsTipUtiBeforePost},
    };
    // clang-format on
    for (const Regra& regra : regras) {
        // The handler calls the member through this object and replaces any BeforePost already
        // set. Several datasets share a method: cdsProBeforePost also serves cdsProtoc.
        ClientDataSet(regra.dataSet).BeforePost = [this, metodo = regra.metodo](TDataSet& d) { (this->*metodo)(d); };
        // The handler's name is recorded per dataset and event, so datasets sharing a method
        // record the same name.
        m_manipuladores[{regra.dataSet, "BeforePost"}] = regra.nome;
    }
}
