/*
 * Sets up the data module's connection and the helpers that run SQL through it. The constructor
 * fills the connection settings and chains a generic query, provider and client dataset, then
 * takes its attachment from one of three sources. It can take one kept by GuardarConexao, or one
 * made by a TConexaoAntecipada thread, each only when DadosConexao still matches the settings it
 * was made with. Otherwise it connects anew with the plain pair, or with the enciphered pair
 * deciphered by each passphrase of the ".frases" file in turn. DadosConexao then keeps the pair
 * that opened it. The remaining methods run statements, read single values and generators, and
 * apply client dataset changes, showing failures to the user.
 */
#include "database/uDmConexao.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "configuracao/Lib_Variaveis.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "workstation/Lib_Criptografia.h"

TDmConexao* DmConexao = nullptr;

namespace {

constexpr const char* TITULO_ERRO = "Erro";
constexpr const char* MENSAGEM_ERRO_CONEXAO =
    "Ocorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": \r-> ";
// The count of lines FrasesConexao reads; fewer lines fail, and lines after the third are ignored.
constexpr int QUANTIDADE_FRASES = 3;
// Conectar's message when a termination signal ends the wait (EAbort), in place of a database
// message.
constexpr const char* MENSAGEM_CONEXAO_INTERROMPIDA = "A espera pela conexão com o banco de dados foi interrompida.";

// Closes a statement when the operation ends, also on failure.
class FecharAoSair {
  public:
    explicit FecharAoSair(TDataSet& dataSet) : m_dataSet(dataSet) {}
    ~FecharAoSair() { m_dataSet.Close(); }
    FecharAoSair(const FecharAoSair&) = delete;
    FecharAoSair& operator=(const FecharAoSair&) = delete;

  private:
    TDataSet& m_dataSet;
};

} // namespace

// Each single quote is doubled and the whole is wrapped in quotes, e.g. it's gives 'it''s'; the
// empty text gives ''.
std::string QuotedStr(const std::string& texto)
{
    std::string literal = "'";
    for (char c : texto) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

bool ValorConexaoAusente(const std::string& valor)
{
    // A value counts as absent when empty or written in angle brackets, e.g. "<senha>" or "<>"; a
    // lone "<" does not, since its last character is not '>'.
    return valor.empty() || (valor.front() == '<' && valor.back() == '>');
}

std::string ArquivoFrasesConexao(const std::string& arquivoConexao)
{
    // Only the extension changes: "dados/conexao.ini" gives "dados/conexao.frases", and a path
    // without extension gets ".frases" appended.
    return std::filesystem::path(arquivoConexao).replace_extension(".frases").string();
}

std::vector<std::string> FrasesConexao(const std::string& arquivoConexao)
{
    const std::string caminho = ArquivoFrasesConexao(arquivoConexao);
    struct stat info {};
    // Must be a regular file; a directory or a missing path fails with the same message.
    if (stat(caminho.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Exception("Arquivo das frases de conexão não encontrado: \"" + caminho + "\"");
    // Any permission bit for group or others fails, so only modes such as 600 or 400 pass.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw Exception("O arquivo das frases de conexão \"" + caminho +
                        "\" está aberto a outros usuários; restrinja-o ao seu dono (chmod 600).");
    std::ifstream arquivo(caminho, std::ios::binary);
    std::vector<std::string> frases;
    std::string linha;
    // Stops after three lines; an empty line still counts as a phrase.
    while (static_cast<int>(frases.size()) < QUANTIDADE_FRASES && std::getline(arquivo, linha)) {
        // Drops the carriage return of CRLF line ends, so the phrase is the same whichever line
        // ends the file was saved with.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        frases.push_back(linha);
    }
    if (static_cast<int>(frases.size()) < QUANTIDADE_FRASES)
        throw Exception("O arquivo das frases de conexão \"" + caminho + "\" deve ter três frases, uma por linha.");
    return frases;
}

namespace {

bool MesmosDados(const TDadosConexao& a, const TDadosConexao& b)
{
    // All six fields must match; a kept attachment or a background attempt is reused only when
    // this holds against the current DadosConexao.
    return a.BancoDados == b.BancoDados && a.Usuario == b.Usuario && a.Senha == b.Senha &&
           a.UsuarioCripto == b.UsuarioCripto && a.SenhaCripto == b.SenhaCripto && a.ArquivoConexao == b.ArquivoConexao;
}

// Opens the connection on the database with the pair; false with the database's message when it fails. A wait
// ended by a termination signal comes out as it is (EAbort).
bool AbrirConexao(TSQLConnection& conexao, const std::string& bancoDados, const std::string& usuario,
                  const std::string& senha, std::string& mensagem)
{
    mensagem.clear();
    try {
        // Closed first because Open does nothing on a connection already attached, so the new
        // Params would otherwise not take effect.
        conexao.Close();
        conexao.LoadParamsOnConnect = false;
        conexao.Params["DATABASE"] = bancoDados;
        conexao.Params["USER_NAME"] = usuario;
        conexao.Params["PASSWORD"] = senha;
        conexao.VendorLib = "fbclient.dll";
        conexao.Open();
        return true;
    }
    catch (const EAbort&) {
        throw;
    }
    catch (const std::exception& erro) {
        mensagem = erro.what();
        return false;
    }
}

// Connects with the plain pair of the settings, or with the enciphered pair deciphered with each connection
// passphrase in turn; raises Exception with the last message when no pair opened it.
void ConectarComDados(TSQLConnection& conexao, const TDadosConexao& dados, std::string& usuarioUsado,
                      std::string& senhaUsada)
{
    conexao.Close();
    conexao.LoadParamsOnConnect = false;
    conexao.Params["DATABASE"] = dados.BancoDados;
    std::string mensagem;
    bool conectado = false;
    // The plain pair is used when either enciphered value is absent; the passphrases are tried
    // only when both are present.
    if (ValorConexaoAusente(dados.UsuarioCripto) || ValorConexaoAusente(dados.SenhaCripto)) {
        usuarioUsado = dados.Usuario;
        senhaUsada = dados.Senha;
        conectado = AbrirConexao(conexao, dados.BancoDados, usuarioUsado, senhaUsada, mensagem);
    }
    else {
        // Each passphrase deciphers both values and the first pair that opens ends the loop; an
        // error of FrasesConexao itself propagates before any attempt.
        for (const std::string& frase : FrasesConexao(dados.ArquivoConexao)) {
            usuarioUsado = Decifrar3DES(dados.UsuarioCripto, frase);
            senhaUsada = Decifrar3DES(dados.SenhaCripto, frase);
            conectado = AbrirConexao(conexao, dados.BancoDados, usuarioUsado, senhaUsada, mensagem);
            if (conectado)
                break;
        }
    }
    // The message is that of the last pair tried, and usuarioUsado and senhaUsada still hold that
    // pair.
    if (!conectado)
        throw Exception(mensagem);
}

} // namespace

namespace {

// The attachment kept by GuardarConexao, with the settings and the pair it was opened with.
struct ConexaoMantida {
    TDadosConexao dados;
    std::string usuario, senha;
    TSQLConnection conexao;
};
// Not destroyed with the program's statics: the database client may have ended by then. One nobody took when the
// program ends goes with the client's own end.
ConexaoMantida* g_mantida = nullptr;

} // namespace

// Any attachment kept before is dropped first; nothing is kept when the module is not connected.
// The settings recorded are the current DadosConexao, and the pair is read from the module
// connection's Params.
void GuardarConexao(TDmConexao& dm)
{
    DescartarConexaoGuardada();
    if (!dm.SqlCon.Connected())
        return;
    // Held by unique_ptr until the hand-over ends, so it is freed if a step before release raises.
    auto mantida = std::make_unique<ConexaoMantida>();
    mantida->dados = DadosConexao;
    mantida->usuario = dm.SqlCon.Params.Valor("USER_NAME");
    mantida->senha = dm.SqlCon.Params.Valor("PASSWORD");
    mantida->conexao.Params["DATABASE"] = dm.SqlCon.Params.Valor("DATABASE");
    mantida->conexao.Params["USER_NAME"] = mantida->usuario;
    mantida->conexao.Params["PASSWORD"] = mantida->senha;
    // Leaves dm.SqlCon closed; the kept connection carries on the attachment with its open
    // transaction.
    mantida->conexao.AssumirConexao(dm.SqlCon);
    g_mantida = mantida.release();
}

bool ConexaoGuardada()
{
    return g_mantida != nullptr;
}

void DescartarConexaoGuardada()
{
    // The global is cleared before the delete; with nothing kept the delete of a null pointer does
    // nothing.
    delete std::exchange(g_mantida, nullptr);
}

// m_dados is copied before the thread starts, so Concluir can tell whether DadosConexao changed
// while the attempt ran.
TConexaoAntecipada::TConexaoAntecipada() : m_dados(DadosConexao)
{
    m_tarefa = std::thread([this] {
        try {
            ConectarComDados(m_conexao, m_dados, m_usuario, m_senha);
        }
        catch (...) {
            // Written before the lock; readers see it only after Concluir has joined the thread.
            m_falha = std::current_exception();
        }
        // m_terminou is set under the lock, so Esperar cannot miss the notification between its
        // check and its wait.
        const std::lock_guard trava(m_guarda);
        m_terminou = true;
        m_fim.notify_all();
    });
}

bool TConexaoAntecipada::Esperar(std::chrono::milliseconds limite)
{
    std::unique_lock trava(m_guarda);
    // True when the attempt ended within limite; the predicate also covers an attempt that ended
    // before the wait began.
    return m_fim.wait_for(trava, limite, [this] { return m_terminou; });
}

TConexaoAntecipada::~TConexaoAntecipada()
{
    // The thread works on this object's members, so the object must not go before the thread ends.
    if (m_tarefa.joinable())
        m_tarefa.join();
}

bool TConexaoAntecipada::Concluir()
{
    // After the join the thread's results (m_falha, m_usuario, m_senha, m_conexao) are safe to
    // read.
    if (m_tarefa.joinable())
        m_tarefa.join();
    return MesmosDados(m_dados, DadosConexao);
}

TDmConexao::TDmConexao(TApplication* /*owner*/, std::unique_ptr<TConexaoAntecipada> antecipada)
{
    // The connection's settings. Dialect, isolation, lock waits, untrimmed chars and whole blobs are what
    // TSQLConnection always does; the values are kept here as the module's settings.
    SqlCon.DriverName = "Interbase";
    SqlCon.VendorLib = "fbclient.dll";
    SqlCon.LoginPrompt = false;
    SqlCon.Params["DriverName"] = "Interbase";
    SqlCon.Params["SQLDialect"] = "3";
    SqlCon.Params["Interbase TransIsolation"] = "ReadCommited";
    SqlCon.Params["WaitOnLocks"] = "True";
    SqlCon.Params["CommitRetain"] = "False";
    SqlCon.Params["BlobSize"] = "-1";
    SqlCon.Params["Trim Char"] = "False";
    SqlCon.Params["LocaleCode"] = "0000";
    SqlCon.Params["RoleName"] = "RoleName";
    SqlCon.Params["ServerCharSet"] = "";
    SqlCon.Params["ErrorResourceFile"] = "";

    // Opening cdsGenerica runs qryGenerica through dspGenerica; ExecutarSQL relies on this chain
    // for its SELECTs.
    qryAux.Name = "qryAux";
    qryAux.SQLConnection = &SqlCon;
    qryGenerica.Name = "qryGenerica";
    qryGenerica.SQLConnection = &SqlCon;
    dspGenerica.Name = "dspGenerica";
    dspGenerica.DataSet = &qryGenerica;
    cdsGenerica.Name = "cdsGenerica";
    cdsGenerica.SetProvider(&dspGenerica);

    try {
        std::string usuarioUsado, senhaUsada;
        // An attachment made before, with these settings, taken over as it is.
        auto assumir = [&](const std::string& usuario, const std::string& senha, TSQLConnection& conexao) {
            usuarioUsado = usuario;
            senhaUsada = senha;
            SqlCon.LoadParamsOnConnect = false;
            SqlCon.Params["DATABASE"] = DadosConexao.BancoDados;
            SqlCon.Params["USER_NAME"] = usuarioUsado;
            SqlCon.Params["PASSWORD"] = senhaUsada;
            SqlCon.AssumirConexao(conexao);
        };
        // Taken out of the global, so no other module can take it, and it is freed at the end of
        // the block unless its attachment was taken over.
        std::unique_ptr<ConexaoMantida> mantida(std::exchange(g_mantida, nullptr));
        // One kept with other settings is dropped, and the steps below decide.
        if (mantida && !MesmosDados(mantida->dados, DadosConexao))
            mantida.reset();
        if (mantida) {
            // The attachment a module freed before kept, with its open action: no second attach.
            antecipada.reset();
            assumir(mantida->usuario, mantida->senha, mantida->conexao);
        }
        else if (antecipada && antecipada->Concluir()) {
            // The attempt made in the background, with these same settings: its outcome is this one's.
            if (antecipada->m_falha)
                std::rethrow_exception(antecipada->m_falha);
            assumir(antecipada->m_usuario, antecipada->m_senha, antecipada->m_conexao);
        }
        else {
            // Destroying the attempt joins its thread, if one is still pending.
            antecipada.reset();
            ConectarComDados(SqlCon, DadosConexao, usuarioUsado, senhaUsada);
        }
        // DadosConexao keeps the pair that opened the connection, e.g. the deciphered one rather
        // than the enciphered texts.
        DadosConexao.Usuario = usuarioUsado;
        DadosConexao.Senha = senhaUsada;
    }
    catch (const EAbort&) {
        // The wait was ended by a termination signal: nothing to report.
    }
    catch (const std::exception& erro) {
        MostrarMensagem(TITULO_ERRO, MENSAGEM_ERRO_CONEXAO + std::string(erro.what()), TipoIcone::Erro,
                        BotoesMensagem::Ok);
    }
}

// AbrirConexao closes the current attachment first, so a failed attempt leaves the module
// disconnected; only a successful pair is stored in DadosConexao.
bool TDmConexao::Conectar(const std::string& bancoDados, const std::string& usuario, const std::string& senha,
                          bool& conectado, std::string& mensagem)
{
    try {
        conectado = AbrirConexao(SqlCon, bancoDados, usuario, senha, mensagem);
    }
    catch (const EAbort&) {
        conectado = false;
        mensagem = MENSAGEM_CONEXAO_INTERROMPIDA;
    }
    if (conectado) {
        DadosConexao.Usuario = usuario;
        DadosConexao.Senha = senha;
    }
    return conectado;
}

bool TDmConexao::ExecutarSQL(const std::string& sql, TSQLQuery* qry, TClientDataSet* cds)
{
    TSQLQuery& consulta = qry ? *qry : qryGenerica;
    TClientDataSet& dados = cds ? *cds : cdsGenerica;
    try {
        // Leading blanks are skipped; the comparison is exact, so only a text starting with
        // upper-case SELECT is opened, and any other text goes to ExecSQL.
        const auto inicio = sql.find_first_not_of(" \t\r\n\v\f");
        const bool ehConsulta = inicio != std::string::npos && sql.compare(inicio, 6, "SELECT") == 0;
        if (ehConsulta) {
            dados.Close();
            consulta.SQL.Clear();
            // Params are cleared, so the text must carry its values inline (see QuotedStr).
            consulta.Params.Clear();
            consulta.SQL.Add(sql);
            dados.Open();
        }
        else {
            consulta.Close();
            consulta.SQL.Clear();
            consulta.Params.Clear();
            consulta.SQL.Add(sql);
            consulta.ExecSQL();
        }
        return true;
    }
    catch (const std::exception& erro) {
        // Any failure is raised again as Exception with the same text; the method never returns
        // false.
        throw Exception(erro.what());
    }
}

int TDmConexao::ProximoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro)
{
    qryAux.Close();
    qryAux.SQL.Clear();
    // COALESCE turns the MAX of no rows into 0, so an empty table gives 1; a maximum of 41 gives
    // 42.
    qryAux.SQL.Add("SELECT COALESCE(MAX(" + campo + "), 0) CODIGO FROM " + tabela);
    if (!filtro.empty())
        qryAux.SQL.Add("WHERE " + filtro);
    qryAux.Open();
    // Closes qryAux after the value is read, also when FieldByName raises; a failed Open leaves
    // nothing to close.
    FecharAoSair fechar(qryAux);
    return qryAux.FieldByName("CODIGO").AsInteger() + 1;
}

TDateTime TDmConexao::DataHoraServidor()
{
    ExecutarSQL("SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM   RDB$DATABASE");
    // The row stays open in cdsGenerica until the next use of it.
    return cdsGenerica.FieldByName("DATA_HORA").AsDateTime();
}

TValor TDmConexao::BuscarCampo(const std::string& tabela, const std::string& campo, const std::string& filtro)
{
    std::string sql = " SELECT " + campo + " AS CAMPO " + " FROM   " + tabela;
    if (!filtro.empty())
        sql += " WHERE " + filtro;
    ExecutarSQL(sql);
    // With no row the empty TValor is returned; otherwise the value of the row the dataset stands
    // on after opening.
    if (cdsGenerica.IsEmpty())
        return TValor();
    return cdsGenerica.FieldByName("CAMPO").Value();
}

int TDmConexao::ValorGerador(const std::string& gerador, int passo)
{
    // GEN_ID adds passo to the generator and returns the new value; a passo of 0 reads it without
    // changing it.
    ExecutarSQL("SELECT CAST(GEN_ID( " + gerador + ", " + std::to_string(passo) + ") AS INTEGER) AS CAMPO " +
                "FROM   RDB$DATABASE");
    FecharAoSair fechar(cdsGenerica);
    return cdsGenerica.FieldByName("CAMPO").AsInteger();
}

int TDmConexao::ProximoValorGerador(const std::string& gerador)
{
    // Same as ValorGerador with a step of 1, except that cdsGenerica is left open.
    ExecutarSQL("SELECT GEN_ID(" + gerador + ", 1) AS VALOR " + "FROM   RDB$DATABASE ");
    return cdsGenerica.FieldByName("VALOR").AsInteger();
}

bool TDmConexao::AplicarAtualizacoes(TDataSet& dataSet)
{
    try {
        auto* cds = dynamic_cast<TClientDataSet*>(&dataSet);
        if (cds && cds->ChangeCount() > 0)
            cds->ApplyUpdates(-1);
        return true;
    }
    catch (const std::exception& erro) {
        MostrarMensagem(TITULO_ERRO, "Erro: " + std::string(erro.what()), TipoIcone::Erro, BotoesMensagem::Ok);
        return false;
    }
}

bool TDmConexao::GravarAlteracoes(TDataSet& dataSet)
{
    try {
        int falhas = 0;
        auto* cds = dynamic_cast<TClientDataSet*>(&dataSet);
        // A dataset that is not a TClientDataSet, or has no changes, counts as zero failures.
        if (cds && cds->ChangeCount() > 0)
            falhas = cds->ApplyUpdates(-1);
        // Unlike AplicarAtualizacoes, any record that failed to apply gives false.
        return falhas == 0;
    }
    catch (const std::exception& erro) {
        MostrarMensagem(TITULO_ERRO, "Erro: " + std::string(erro.what()), TipoIcone::Erro, BotoesMensagem::Ok);
        return false;
    }
}

void TDmConexao::ReportarErroGravacao(TClientDataSet& /*dataSet*/, EReconcileError& e, TUpdateKind /*updateKind*/,
                                      TReconcileAction& action)
{
    ReportarErroGravacao(e.Message(), action);
}

void TDmConexao::ReportarErroGravacao(const std::string& mensagem, TReconcileAction& action)
{
    MostrarMensagem(TITULO_ERRO,
                    "Atenção: o Registro não pode ser gravado! Mensagem: \r" + mensagem + "\r" + "Operação Cancelada. ",
                    TipoIcone::Erro, BotoesMensagem::Ok);
    // raCancel is the reconcile action handed back for the record that failed.
    action = raCancel;
}
