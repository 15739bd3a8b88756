#pragma once
// The connection data module: the program's one connection to the central database and the shared
// statement objects that the query operations run on.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "configuracao/Lib_Variaveis.h"

#include "database/SQLConnection.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "dataset/SQLQuery.h"

class TApplication;

// The connection begun in the background as soon as the connection settings are known, so that the database
// client loads and the server answers while the start-up goes on. It connects as TDmConexao would, with the
// settings DadosConexao held when it began, and changes no global; TDmConexao takes it over (or, when the
// settings changed since, lets it go) and only then reports its outcome. Letting it go waits for the attempt
// to end and closes what it opened.
class TConexaoAntecipada {
  public:
    TConexaoAntecipada();
    ~TConexaoAntecipada();
    TConexaoAntecipada(const TConexaoAntecipada&) = delete;
    TConexaoAntecipada& operator=(const TConexaoAntecipada&) = delete;

    // Waits at most `limite` for the attempt to end (connected or failed); true when it has ended.
    bool Esperar(std::chrono::milliseconds limite);

  private:
    friend class TDmConexao;
    // Waits for the attempt; true when it was made with the settings DadosConexao holds now.
    bool Concluir();

    TDadosConexao m_dados;
    TSQLConnection m_conexao;
    std::string m_usuario, m_senha; // the pair that opened it
    std::exception_ptr m_falha;     // why it did not open
    std::mutex m_guarda;
    std::condition_variable m_fim;
    bool m_terminou = false;
    std::thread m_tarefa;
};

class TDmConexao {
  public:
    // Connects with the credentials of DadosConexao: the plain pair, or the enciphered pair deciphered with
    // each connection passphrase in turn. Never raises on a connection failure: it shows one error dialog
    // and returns with SqlCon closed (the caller looks at SqlCon.Connected()). An attachment kept by GuardarConexao
    // with these same settings is taken over; given the connection begun in the background, it takes that one's
    // outcome instead of connecting again.
    explicit TDmConexao(TApplication* owner = nullptr, std::unique_ptr<TConexaoAntecipada> antecipada = nullptr);
    TDmConexao(const TDmConexao&) = delete;
    TDmConexao& operator=(const TDmConexao&) = delete;

    TSQLConnection SqlCon;
    TSQLQuery qryAux;
    TSQLQuery qryGenerica;
    TClientDataSet cdsGenerica;
    TDataSetProvider dspGenerica;

    // (Re)opens SqlCon on the database with the user and password. Never raises: on failure returns false
    // with the database's message in `mensagem`. On success DadosConexao.Usuario and .Senha take the pair.
    bool Conectar(const std::string& bancoDados, const std::string& usuario, const std::string& senha, bool& conectado,
                  std::string& mensagem);

    // Query operations. The text-building ones concatenate their arguments unchanged: a value typed by a user
    // enters as a literal made by QuotedStr.

    // A text whose first six characters, blanks trimmed, are "SELECT" opens its rows in the client dataset;
    // any other text runs as a command on the statement. Errors come back as Exception with the same text.
    bool ExecutarSQL(const std::string& sql, TSQLQuery* qry = nullptr, TClientDataSet* cds = nullptr);
    // Highest value of the field (with the filter, when given) plus 1; 1 for no rows.
    int ProximoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro = {});
    TDateTime DataHoraServidor();
    // The field of the first row; null when no row matches.
    TValor BuscarCampo(const std::string& tabela, const std::string& campo, const std::string& filtro = {});
    // The generator's value after adding the step (0 reads it without change).
    int ValorGerador(const std::string& gerador, int passo);
    int ProximoValorGerador(const std::string& gerador);
    // Applies a client dataset's pending changes (every record tried; refused ones go through its
    // OnReconcileError). Shows "Erro: " + message and returns false when applying raises; true otherwise.
    bool AplicarAtualizacoes(TDataSet& dataSet);
    // As AplicarAtualizacoes, but true only when no record failed.
    bool GravarAlteracoes(TDataSet& dataSet);
    // The reconcile-error handler of the registry datasets: reports the refused record and cancels its change.
    void ReportarErroGravacao(TClientDataSet& dataSet, EReconcileError& e, TUpdateKind updateKind,
                              TReconcileAction& action);
    void ReportarErroGravacao(const std::string& mensagem, TReconcileAction& action);
};

// The program's connection data module (owned by whoever created it).
extern TDmConexao* DmConexao;

// Keeps the attachment of a connection data module about to be freed (the component update's), with the action
// it is in, for the next connection data module made with the same connection settings: that one takes it over
// instead of attaching again. A kept attachment nobody takes is closed by DescartarConexaoGuardada.
void GuardarConexao(TDmConexao& dm);
// True while a kept attachment waits to be taken over.
bool ConexaoGuardada();
// Closes a kept attachment nobody took over (committing its action).
void DescartarConexaoGuardada();

// A text as an SQL string literal: enclosed in single quotes, each inner single quote doubled.
std::string QuotedStr(const std::string& texto);

// Whether a connection value counts as absent: empty, or a placeholder that begins with "<" and ends with ">".
bool ValorConexaoAusente(const std::string& valor);

// The connection passphrases: the setting lives in the file named by the connection file with the extension
// ".frases" (Conexao.ini -> Conexao.frases), three lines, one passphrase each, readable by its owner only.
std::string ArquivoFrasesConexao(const std::string& arquivoConexao);
// Reads the three passphrases; raises Exception (never quoting the content) when the file is missing,
// is open to other users, or holds fewer than three lines.
std::vector<std::string> FrasesConexao(const std::string& arquivoConexao);
