#pragma once
// The program's connection to the central Firebird database, on the Firebird client library.
//
// Every connection works in SQL dialect 3 with the WIN1252 character set. Each statement runs in a
// read-committed transaction (newest committed version of a row, waiting on locks): the one of the user action
// in course (IniciarAcao), or one of its own, committed when the statement ends. A statement that fails leaves
// nothing behind (the server undoes it). A closed connection opens itself again with its parameters when a
// statement next needs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataset/ConexaoSQL.h"

// Connection parameters by name ("DATABASE", "USER_NAME", "PASSWORD"...), names without regard to case.
class TParametrosConexao {
  public:
    // The value of a name, created empty when absent.
    std::string& operator[](const std::string& nome);
    // The value of a name; empty when absent.
    std::string Valor(const std::string& nome) const;
    void Clear() { m_itens.clear(); }
    int Count() const { return static_cast<int>(m_itens.size()); }

  private:
    std::vector<std::pair<std::string, std::string>> m_itens;
};

// Seconds a connection waits for a server that does not answer before it fails.
inline constexpr int TEMPO_LIMITE_CONEXAO_PADRAO = 20;

// On a server, every wait of a connection (the attach, each statement with its transaction, the work in the
// background) is bounded by its time-out and watched from the calling thread: a wait that lasts shows
// TEXTO_ESPERA_BANCO with a way to give it up (see AvisoEspera.h). A wait that runs out fails with
// MensagemServidorSemResposta, one given up with MENSAGEM_ESPERA_CANCELADA, and a termination signal ends it at
// once (ETerminoSolicitado); the attachment is then cut on this side and closed, and the next statement opens it
// again.
inline constexpr const char* TEXTO_ESPERA_BANCO = "Aguardando a resposta do servidor do banco de dados ...";
inline constexpr const char* MENSAGEM_ESPERA_CANCELADA =
    "A espera pela resposta do servidor do banco de dados foi cancelada.";
inline constexpr const char* MENSAGEM_CONEXAO_OCUPADA =
    "A conexão com o banco de dados ainda aguarda a resposta do servidor.";
inline std::string MensagemServidorSemResposta(int segundos)
{
    return "O servidor do banco de dados não respondeu em " + std::to_string(segundos) + " segundos.";
}

// True while an attach that a wait gave up is still running: the client library's own end would wait for it
// (up to the time-out), so a program that ends then leaves without its libraries' clean-up.
bool AnexacoesAbandonadas();

class TSQLConnection : public TConexaoSQL {
  public:
    TSQLConnection();
    ~TSQLConnection() override;
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // DATABASE: a file path (embedded engine), "host:path" or "host/port:path" (server);
    // USER_NAME and PASSWORD: the credentials; CONNECT_TIMEOUT: seconds to wait for the server's first answer
    // (TEMPO_LIMITE_CONEXAO_PADRAO when absent). Other names are kept and have no effect: dialect,
    // character set and transaction settings are fixed for the whole suite.
    TParametrosConexao Params;
    std::string DriverName = "Interbase";
    // The client library the settings name. This build links the Firebird client library directly.
    std::string VendorLib = "fbclient.dll";
    // Whether stored connection definitions would be read on connect; there are none here, only Params count.
    bool LoadParamsOnConnect = false;
    bool LoginPrompt = false;

    // Attaches with the current Params; raises Exception with the server's message on failure.
    // Does nothing when already connected. After an attach that let its whole time-out pass, a statement that
    // finds the connection closed fails at once with the same message (the server is not waited for twice in a
    // row); Open itself tries again.
    void Open();
    // Detaches; never raises.
    void Close();
    bool Connected() const override;
    void SetConnected(bool conectar);

    // Takes over the attachment that `outra` opened (with its credentials in Params, set by the caller), leaving
    // `outra` closed; an attachment of this connection is closed first.
    void AssumirConexao(TSQLConnection& outra);
    // Runs the statements (texts without parameters) on a thread of its own, each as Abrir runs it (in the open
    // action's transaction, or in one of its own), and keeps what they return; only plain SELECTs run, any other text
    // waits for its turn. When the next statement of the connection is one of them without parameters, Abrir answers it
    // with those rows at once, as if it had run a moment earlier with nothing in between; any other statement, Close
    // and another background task let the rows go. A statement that fails in the background is left for Abrir to run
    // and report.
    void LerAoFundo(std::vector<std::string> textos);
    // True when Abrir(sql) without parameters will answer from LerAoFundo's rows, with no wait for the database.
    bool LidoAoFundo(const std::string& sql);
    // Closes the connection at once for its users and detaches on a thread of its own (a detach that closes the
    // database file takes a while); the next use of the connection waits for that detach to end.
    void FecharAoFundo();

    // Named parameters ":NOME" are bound by name; in a text with only "?" the parameters are bound by position.
    // Without parameters the text goes to the server as it stands. The statement stays prepared for its next run
    // (unless it changes the database's structure or calls a procedure).
    TResultadoSQL Abrir(const std::string& sql, const TParams& params) override;
    std::int64_t Executar(const std::string& sql, const TParams& params) override;

    // A query that gives exactly one row (an aggregate without grouping, or a select from RDB$DATABASE), run in
    // one exchange with the server: prepared, run and its row returned at once, nothing kept prepared. The
    // columns are given, in the order of the select list (names, types, sizes of texts: the server converts its
    // values to them); parameters go with their declared types, or the types of their values, and each must stand
    // where the server can tell its type from the statement (compared with a column, or in a CAST).
    TResultadoSQL AbrirLinha(const std::string& sql, const TParams& params, const std::vector<TColunaSQL>& colunas);
    // A command run in one exchange with the server; the number of rows it changed is not asked.
    void ExecutarImediato(const std::string& sql, const TParams& params);

    // The statements of one user action share one read-committed transaction (each sees what other
    // workstations committed before it runs, as a statement in a transaction of its own does), started by the
    // first of them and committed when the action ends; outside an action each statement has its own. Actions
    // nest: the outermost one commits. Closing the attachment commits an open action's work; the attachment
    // handed over by AssumirConexao brings its open transaction along, and its statements go on in it.
    void IniciarAcao();
    // Commits the action's transaction (raises Exception with the server's message when it fails). In the
    // background on a server (aoFundo): the next use of the connection waits for it, and a failure is not
    // reported, so only for actions that wrote nothing.
    void ConcluirAcao(bool aoFundo = false);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One user action's statements in one transaction (TSQLConnection::IniciarAcao): committed by Concluir, or when
// the object goes (then a failure to commit is not reported: the action already ends with an error of its own).
class TAcaoBanco {
  public:
    explicit TAcaoBanco(TSQLConnection& conexao);
    ~TAcaoBanco();
    TAcaoBanco(const TAcaoBanco&) = delete;
    TAcaoBanco& operator=(const TAcaoBanco&) = delete;

    void Concluir(bool aoFundo = false);

  private:
    TSQLConnection& m_conexao;
    bool m_concluida = false;
};
