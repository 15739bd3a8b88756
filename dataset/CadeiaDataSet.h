#pragma once
// The query -> provider -> client dataset chain of a data module, declared from one row of the module's table:
//
//     {"FTP", SQL_FTP, {{"ID_COD_TIPO_FTP", TipoCampo::Inteiro}}},
//
// gives qryFTP (the statement, on the connection the module was given), dspFTP (its provider) and cdsFTP (the
// client dataset), with the row's parameters declared on the query and on the client dataset. The module owns
// its chains in a TCadeiasDataSet and names the client datasets that its own code opens.
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/ClientDataSet.h"
#include "dataset/ConexaoSQL.h"
#include "dataset/DataSetProvider.h"
#include "dataset/SQLQuery.h"

struct TParametroCadeia {
    const char* nome;
    TipoCampo tipo;
};

// What a row may set on the provider.
struct TOpcoesProvider {
    TUpdateMode UpdateMode = upWhereAll;
};

struct TDefinicaoCadeia {
    const char* sufixo; // qry<sufixo>, dsp<sufixo>, cds<sufixo>
    const char* sql;
    std::vector<TParametroCadeia> parametros = {};
    TOpcoesProvider opcoes = {};
};

// A statement of a data module that no provider reads (commands, stand-alone queries): its name, text and the
// declared parameter types, on the connection.
void DeclararConsulta(TSQLQuery& qry, TConexaoSQL& conexao, const std::string& nome, const char* sql,
                      const std::vector<TParametroCadeia>& parametros = {});

class TCadeiaDataSet {
  public:
    TCadeiaDataSet(TConexaoSQL& conexao, const TDefinicaoCadeia& definicao);
    TCadeiaDataSet(const TCadeiaDataSet&) = delete;
    TCadeiaDataSet& operator=(const TCadeiaDataSet&) = delete;

    const std::string& Sufixo() const { return m_sufixo; }

    TSQLQuery qry;
    TDataSetProvider dsp;
    TClientDataSet cds;

  private:
    std::string m_sufixo;
};

// The chains of one data module, in the order of its table.
class TCadeiasDataSet {
  public:
    TCadeiasDataSet(TConexaoSQL& conexao, std::span<const TDefinicaoCadeia> definicoes);
    TCadeiasDataSet(const TCadeiasDataSet&) = delete;
    TCadeiasDataSet& operator=(const TCadeiasDataSet&) = delete;

    // The chain of a suffix; raises Exception when the table declares none.
    TCadeiaDataSet& operator[](std::string_view sufixo);
    std::size_t Count() const { return m_cadeias.size(); }

  private:
    std::deque<TCadeiaDataSet> m_cadeias; // a deque keeps each chain where it was built
};
