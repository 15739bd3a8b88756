#pragma once
// An SQL statement on a connection: Open reads its rows (read-only, every row fetched), ExecSQL runs a
// command. Setting the text rebuilds Params from the ":NOME" markers, keeping the values of names that stay.
#include <cstdint>
#include <string>

#include "dataset/ConexaoSQL.h"
#include "dataset/DataSet.h"
#include "dataset/LinhasSQL.h"

class TSQLQuery : public TDataSet {
  public:
    TSQLQuery();

    TConexaoSQL* SQLConnection = nullptr; // not owned
    TLinhasSQL SQL;
    TParams Params;

    TParam& ParamByName(const std::string& nome) { return Params.ParamByName(nome); }
    // Runs the text as a command; returns the number of rows it changed.
    std::int64_t ExecSQL();
    std::int64_t RowsAffected() const { return m_linhasAfetadas; }
    bool CanModify() const override { return false; }

    // Runs the statement and hands over every row without opening the query (the provider's fetch).
    TResultadoSQL Buscar();

  protected:
    TResultadoSQL BuscarDados() override;

  private:
    TConexaoSQL& Conexao();
    void AtualizarParametros();
    std::int64_t m_linhasAfetadas = 0;
};
