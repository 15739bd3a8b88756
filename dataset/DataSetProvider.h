#pragma once
// The provider between a query and a client dataset: it fetches the query's rows, and applies the client
// dataset's changes one record at a time with INSERT, UPDATE and DELETE statements that it generates for
// the table it resolves. Values always travel as bound parameters.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dataset/Evento.h"
#include "dataset/RegistroDelta.h"
#include "dataset/SQLQuery.h"

class TDataSetProvider {
  public:
    std::string Name;
    TSQLQuery* DataSet = nullptr; // not owned
    TUpdateMode UpdateMode = upWhereAll;

    // May replace the table the statements are written for (by default the first table after FROM).
    TEvento<void(TDataSetProvider& Sender, TDataSet& DataSet, std::string& TableName)> OnGetTableName;
    // Runs before each record is applied; may change the flags, or apply the record itself and set Applied.
    TEvento<void(TDataSetProvider& Sender, TDataSet& SourceDS, TRegistroDelta& DeltaDS, TUpdateKind UpdateKind,
                 bool& Applied)>
        BeforeUpdateRecord;
    // Runs after each record the database accepted.
    TEvento<void(TDataSetProvider& Sender, TDataSet& SourceDS, TRegistroDelta& DeltaDS, TUpdateKind UpdateKind)>
        AfterUpdateRecord;

    // The query's rows, with the client dataset's parameter values given to the query's parameters of the
    // same names.
    TResultadoSQL Buscar(const TParams& params);
    // The flags a column starts with: those of the query's persistent field of that name, if any.
    TProviderFlags FlagsIniciais(const std::string& campo) const;
    // Applies one change; raises Exception with the database's message, or when the row to change or delete
    // is no longer found as it was read.
    void AplicarRegistro(TRegistroDelta& delta);
    // The row as it is now in the database, located by key: one value per delta column (empty for the columns
    // that do not belong to the table); nothing when the row is gone.
    std::optional<std::vector<std::optional<TValor>>> LerRegistroAtual(TRegistroDelta& delta);

  private:
    TSQLQuery& Consulta() const;
    std::string ResolverTabela();
    std::vector<std::string> ChavePrimaria(const std::string& tabela);
    std::vector<TCampoDelta*> CamposChave(TRegistroDelta& delta, const std::string& tabela);
    std::map<std::string, std::vector<std::string>> m_chaves;
};
