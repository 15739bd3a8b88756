#pragma once
// What the datasets need of a database connection: run SQL text with named parameters and return rows,
// or run a command. The Firebird connection of database/ implements it.
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/Valor.h"
#include "platform/TextoSistema.h"

// Names of parameters, fields and columns match without regard to the case of a to z.
inline bool MesmoNome(const std::string& a, const std::string& b)
{
    return IguaisSemCaixaAscii(a, b);
}

struct TParam {
    std::string nome;                         // without the leading ':'
    TipoCampo tipo = TipoCampo::Desconhecido; // Desconhecido: taken from the value
    TValor valor;
};

// A statement's parameters, matched by name without regard to case. In SQL text a parameter is written
// ":NOME"; a ':' inside a string literal, a quoted name or a comment is not a parameter.
class TParams {
  public:
    TParam& ParamByName(const std::string& nome); // raises Exception when absent
    TParam* FindParam(const std::string& nome);
    TParam& CreateParam(const std::string& nome, TipoCampo tipo = TipoCampo::Desconhecido);
    void Clear() { m_itens.clear(); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    TParam& operator[](int i) { return m_itens.at(static_cast<std::size_t>(i)); }
    const TParam& operator[](int i) const { return m_itens.at(static_cast<std::size_t>(i)); }

  private:
    std::vector<TParam> m_itens;
};

// The SQL text with every parameter ":NOME" replaced by "?", and the names in the order they occur (a name
// used twice appears twice). Literals, quoted names and comments are copied unchanged.
struct TSQLPosicional {
    std::string sql;
    std::vector<std::string> nomes;
};
TSQLPosicional TraduzirParametros(const std::string& sql);
// The distinct parameter names of an SQL text, in order of first use.
std::vector<std::string> NomesParametros(const std::string& sql);

struct TColunaSQL {
    std::string nome;   // the column's alias, as the server names it
    std::string tabela; // the table it comes from, when the server says
    std::string coluna; // the column's own name in that table, when the server says (empty: same as nome)
    TipoCampo tipo = TipoCampo::Desconhecido;
    int tamanho = 0; // characters for texts
    int escala = 0;  // decimals for NUMERIC/DECIMAL
    bool anulavel = true;
};

struct TResultadoSQL {
    std::vector<TColunaSQL> colunas;
    std::vector<std::vector<TValor>> linhas;
};

class TConexaoSQL {
  public:
    virtual ~TConexaoSQL() = default;
    // Runs a statement that returns rows; every row is fetched. Each statement is committed on its own.
    // A closed connection opens itself again with its last parameters first.
    virtual TResultadoSQL Abrir(const std::string& sql, const TParams& params) = 0;
    // Runs a command; returns the number of rows it changed.
    virtual std::int64_t Executar(const std::string& sql, const TParams& params) = 0;
    virtual bool Connected() const = 0;
};
