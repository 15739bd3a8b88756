/*
 * Holds the security module's queries: status and platform lookups, the opening-log insert, and
 * two datasets that Cadeias builds from DATASETS. Other code uses it to fill the audit fields of
 * any dataset, mark a row as deleted, check a password's expiry against the server's clock and
 * look up a module's application file. The status and platform lookups yield 0 when no row
 * matches.
 */
#include "security/uDmSeguranca.h"

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "platform/Mensagens.h"
#include "workstation/Lib_Geral.h"

// Set elsewhere; null before that.
TDmSeguranca* DmSeguranca = nullptr;

namespace {

constexpr const char* SQL_STATUS = "SELECT * FROM COD_STATUS WHERE SIGLA_STATUS = :SIGLA_STATUS";

constexpr const char* SQL_PLATAFORMA =
    "SELECT * FROM SYS_PLATAFORMA WHERE IDENTIFICACAO_PLATAFORMA = :IDENTIFICACAO_PLATAFORMA";

// Each registered database with the legal entity that owns it and the root and relative paths of
// its file; it takes no parameter.
constexpr const char* SQL_ENTIDADE =
    "SELECT DISTINCT B.ID_SYS_BANCO, B.NOME_ARQUIVO_BANCO_DADOS, P.ID_COD_PESSOA, P.NOME_PESSOA,\n"
    "       R.CAMINHO_ROOT, C.CAMINHO_RELATIVO, PJ.CNPJ\n"
    "FROM COD_PESSOA P\n"
    "INNER JOIN COD_PESSOA_JURIDICA PJ ON PJ.ID_COD_PESSOA = P.ID_COD_PESSOA\n"
    "INNER JOIN SYS_BANCO B ON B.ID_COD_PESSOA_JURIDICA = PJ.ID_COD_PESSOA_JURIDICA\n"
    "INNER JOIN SYS_CAMINHO_BANCO C ON C.ID_SYS_CAMINHO_BANCO = B.ID_SYS_CAMINHO_BANCO\n"
    "INNER JOIN SYS_CAMINHO_ROOT R ON R.ID_SYS_CAMINHO_ROOT = C.ID_SYS_CAMINHO_ROOT";

// The domains and modules that one user reaches through their groups, with each module's
// application file; DISTINCT keeps one row for a pair reached through several groups.
constexpr const char* SQL_DOMINIO_MODULO =
    "SELECT DISTINCT SDG.ID_SYS_MODULO, DMN.ID_SYS_DOMINIO, DMN.NOME_DOMINIO, M.IDENTIFICACAO_MODULO,\n"
    "       MA.NOME_ARQUIVO_APLICACAO\n"
    "FROM SYS_DOMINIO DMN, SYS_MODULO M, SYS_DOMINIO_GRUPO SDG, SYS_DOMINIO_GRUPO_USUARIO DGU,\n"
    "     SYS_MODULO_ARQUIVO MA, SYS_MODULO_PLATAFORMA MP\n"
    "WHERE DMN.ID_SYS_DOMINIO = SDG.ID_SYS_DOMINIO\n"
    "  AND SDG.ID_SYS_MODULO = M.ID_SYS_MODULO\n"
    "  AND SDG.ID_SYS_DOMINIO_GRUPO = DGU.ID_SYS_DOMINIO_GRUPO\n"
    "  AND MP.ID_SYS_MODULO = M.ID_SYS_MODULO\n"
    "  AND MP.ID_SYS_MODULO_PLATAFORMA = MA.ID_SYS_MODULO_PLATAFORMA\n"
    "  AND MP.ID_SYS_PLATAFORMA = 1\n"
    "  AND DGU.ID_SYS_USUARIO_SISTEMA = :ID_SYS_USUARIO_SISTEMA\n"
    "ORDER BY DMN.NOME_DOMINIO";

// These must match the placeholders of SQL_LOG_ABERTURA name for name, since the constructor types
// each parameter as text by these names.
constexpr const char* PARAMETROS_LOG_ABERTURA[] = {
    "ENDERECO_IP", "MAC_ADRESS", "NOME_HOST",    "NOME_COMPUTADOR", "USUARIO_LOGADO",
    "SERIAL_HD",   "EXECUTAVEL", "MENSAGEM_LOG", "FORA_ATIVADOR",   "DATA_HORA",
};

// Every value travels as text; the server reads the date and time from its text ("yyyy-mm-dd  hh:nn:ss").
constexpr const char* SQL_LOG_ABERTURA =
    "INSERT INTO SYS_LOG_ABERTURA (ENDERECO_IP, MAC_ADRESS, NOME_HOST, NOME_COMPUTADOR, USUARIO_LOGADO,\n"
    "  SERIAL_HD, EXECUTAVEL, MENSAGEM_LOG, FORA_ATIVADOR, DATA_HORA)\n"
    "VALUES (:ENDERECO_IP, :MAC_ADRESS, :NOME_HOST, :NOME_COMPUTADOR, :USUARIO_LOGADO,\n"
    "  :SERIAL_HD, :EXECUTAVEL, :MENSAGEM_LOG, :FORA_ATIVADOR, CAST(:DATA_HORA AS VARCHAR(32)))";

// The module's datasets, one row each: suffix, statement, parameters.
const TDefinicaoCadeia DATASETS[] = {
    {"Entidade", SQL_ENTIDADE},
    {"DomMod", SQL_DOMINIO_MODULO, {{"ID_SYS_USUARIO_SISTEMA", TipoCampo::Inteiro}}},
};

} // namespace

// Cadeias builds the datasets of DATASETS on the main connection; the queries below are declared
// with their parameters and the fields they expose, text fields with their sizes.
TDmSeguranca::TDmSeguranca(TDmConexao& conexao) : Cadeias(conexao.SqlCon, DATASETS), m_conexao(conexao)
{
    DeclararConsulta(qryStatus, conexao.SqlCon, "qryStatus", SQL_STATUS, {{"SIGLA_STATUS", TipoCampo::Texto}});
    qryStatus.CreateField("ID_COD_STATUS", TipoCampo::Inteiro);
    qryStatus.CreateField("NOME_STATUS", TipoCampo::Texto, 16);
    qryStatus.CreateField("SIGLA_STATUS", TipoCampo::Texto, 1);

    DeclararConsulta(qryPlataforma, conexao.SqlCon, "qryPlataforma", SQL_PLATAFORMA,
                     {{"IDENTIFICACAO_PLATAFORMA", TipoCampo::Texto}});
    qryPlataforma.CreateField("ID_SYS_PLATAFORMA", TipoCampo::Inteiro);
    qryPlataforma.CreateField("NOME_PLATAFORMA", TipoCampo::Texto, 32);
    qryPlataforma.CreateField("IDENTIFICACAO_PLATAFORMA", TipoCampo::Texto, 5);

    DeclararConsulta(qryInsSisLogAber, conexao.SqlCon, "qryInsSisLogAber", SQL_LOG_ABERTURA);
    for (const char* nome : PARAMETROS_LOG_ABERTURA)
        qryInsSisLogAber.ParamByName(nome).tipo = TipoCampo::Texto;
}

int TDmSeguranca::IdStatusPorSigla(const std::string& sigla)
{
    // The query is closed before the parameter changes, so Open runs the statement again, and
    // closed afterwards, so no result stays open between calls.
    qryStatus.Close();
    qryStatus.ParamByName("SIGLA_STATUS").valor = TValor(sigla);
    qryStatus.Open();
    const int id = qryStatus.IsEmpty() ? 0 : qryStatus.FieldByName("ID_COD_STATUS").AsInteger();
    qryStatus.Close();
    return id;
}

int TDmSeguranca::IdPlataforma(const std::string& identificacao)
{
    // The query is closed first so that Open reruns the statement with the new identification; no
    // match gives 0.
    qryPlataforma.Close();
    qryPlataforma.ParamByName("IDENTIFICACAO_PLATAFORMA").valor = TValor(identificacao);
    qryPlataforma.Open();
    return qryPlataforma.IsEmpty() ? 0 : qryPlataforma.FieldByName("ID_SYS_PLATAFORMA").AsInteger();
}

void TDmSeguranca::PreencherAuditoria(TDataSet& dataSet, const char* campoEndereco, const char* campoData,
                                      const char* campoUsuario)
{
    // The numeric IP address is stored as decimal text, the time comes from the server's clock
    // rather than the workstation's, and the user is IdUsuarioAtual.
    dataSet.FieldByName(campoEndereco).SetAsString(std::to_string(EnderecoIPNumero()));
    dataSet.FieldByName(campoData).SetAsDateTime(m_conexao.DataHoraServidor());
    dataSet.FieldByName(campoUsuario).SetAsInteger(IdUsuarioAtual);
}

void TDmSeguranca::PreencherAuditoriaInclusao(TDataSet& dataSet)
{
    PreencherAuditoria(dataSet, "ENDERECO_IP_CADASTRO", "DATA_CADASTRO", "ID_SYS_USUARIO_CADASTRO");
}

void TDmSeguranca::PreencherAuditoriaAlteracao(TDataSet& dataSet)
{
    PreencherAuditoria(dataSet, "ENDERECO_IP_ULTIMA_ATUALIZACAO", "DATA_ULTIMA_ATUALIZACAO",
                       "ID_SYS_USUARIO_ATUALIZACAO");
}

void TDmSeguranca::MarcarExclusao(TDataSet& dataSet)
{
    // What a failure undoes depends on whether the caller already had the row in edit or insert.
    const bool editava = dataSet.State() == dsEdit || dataSet.State() == dsInsert;
    dataSet.Edit();
    TField* endereco = dataSet.FindField("ENDERECO_IP_CADASTRO");
    // The address field's value from before the mark is kept so it can be put back if Post fails;
    // a dataset without the field keeps an empty TValor.
    const TValor anterior = endereco ? endereco->Value() : TValor();
    try {
        // The deletion is marked by overwriting ENDERECO_IP_CADASTRO with MARCA_EXCLUSAO and
        // posting at once.
        dataSet.FieldByName("ENDERECO_IP_CADASTRO").SetAsString(MARCA_EXCLUSAO);
        dataSet.Post();
    }
    catch (...) {
        // A row that entered edit here is cancelled whole; in both cases the exception is
        // rethrown.
        if (!editava)
            dataSet.Cancel();
        else if (endereco && (dataSet.State() == dsEdit || dataSet.State() == dsInsert))
            endereco->SetValue(anterior); // the caller's own changes stay; only the mark goes
        throw;
    }
}

void TDmSeguranca::RegistrarLogDML(const std::string& /*tabela*/, int /*tipoAtualizacao*/, int /*operacaoPendente*/,
                                   TDataSet* /*dataSet*/)
{
}

// Returns true when the login may go on: there is no expiry row, or the last day has not yet
// passed. Days are whole days of the server's clock, so a last day of N+2 seen on day N gives 2,
// which warns when DIAS_AVISO_EXPIRACAO is at least 2. On the last day itself the message says the
// password expires today, and the result is still true.
bool TDmSeguranca::VerificarExpiracaoSenha(int idUsuario)
{
    // The expiry day (null when the user has none) with the server's clock, in one exchange with the server.
    TParams params;
    params.CreateParam("ID_SYS_USUARIO_SISTEMA", TipoCampo::Inteiro).valor = idUsuario;
    // Selecting from RDB$DATABASE gives exactly one row even when the user has no expiry, so row 0
    // always exists.
    const TResultadoSQL r = m_conexao.SqlCon.AbrirLinha(
        "SELECT (SELECT FIRST 1 E.DATA_EXPIRACAO FROM SYS_EXPIRACAO_SENHA E "
        "WHERE E.ID_SYS_USUARIO_SISTEMA = :ID_SYS_USUARIO_SISTEMA) AS DATA_EXPIRACAO, "
        "CURRENT_TIMESTAMP AS DATA_HORA FROM RDB$DATABASE",
        params, {{"DATA_EXPIRACAO", "", "", TipoCampo::Data}, {"DATA_HORA", "", "", TipoCampo::DataHora}});
    const TValor& expiracao = r.linhas.at(0).at(0);
    if (expiracao.IsNull())
        return true;
    const int hoje = DiasInteiros(r.linhas.at(0).at(1).AsDateTime());
    const int ultimoDia = DiasInteiros(expiracao.AsDateTime());
    // By the day after the last one, the password has already expired.
    if (hoje > ultimoDia)
        return false;
    const int dias = ultimoDia - hoje;
    if (dias <= DIAS_AVISO_EXPIRACAO)
        MostrarMensagem("Informação",
                        dias == 0 ? std::string("Sua Senha expira hoje!")
                                  : "Sua Senha expira em " + std::to_string(dias) + " dia(s).",
                        TipoIcone::Informacao, BotoesMensagem::Ok);
    return true;
}

// Returns the first file, ordered by ID_SYS_MODULO_ARQUIVO, of the module on the platform whose
// identification is 'DEL', and also stores that name in NomeAplicativo.NomeArquivo.
std::string TDmSeguranca::NomeArquivoModulo(int idModulo)
{
    // The desktop platform's id (0 when none is registered) is looked up in the same statement, which gives one
    // row in one exchange with the server.
    TParams params;
    params.CreateParam("ID_SYS_MODULO", TipoCampo::Inteiro).valor = idModulo;
    const TResultadoSQL r = m_conexao.SqlCon.AbrirLinha(
        "SELECT (SELECT FIRST 1 MA.NOME_ARQUIVO_APLICACAO FROM SYS_MODULO_PLATAFORMA MP "
        "JOIN SYS_MODULO_ARQUIVO MA ON MA.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
        "WHERE MP.ID_SYS_PLATAFORMA = COALESCE((SELECT FIRST 1 P.ID_SYS_PLATAFORMA FROM SYS_PLATAFORMA P "
        "WHERE P.IDENTIFICACAO_PLATAFORMA = 'DEL'), 0) AND MP.ID_SYS_MODULO = :ID_SYS_MODULO "
        "ORDER BY MA.ID_SYS_MODULO_ARQUIVO) AS NOME_ARQUIVO_APLICACAO FROM RDB$DATABASE",
        params, {{"NOME_ARQUIVO_APLICACAO", "", "", TipoCampo::Texto, 128}});
    const std::string nome = r.linhas.at(0).at(0).AsString();
    NomeAplicativo.NomeArquivo = nome;
    return nome;
}
