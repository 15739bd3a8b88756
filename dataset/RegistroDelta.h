#pragma once
// One change of the change log as the provider applies it: the kind, and per column its former value,
// its new value and the flags that place it in the generated statement. The provider hooks may change
// the flags; OnReconcileError may correct the new values.
#include <string>
#include <vector>

#include "dataset/TiposDataSet.h"
#include "dataset/Valor.h"
#include "platform/Excecoes.h"

struct TCampoDelta {
    std::string FieldName;
    TipoCampo DataType = TipoCampo::Desconhecido;
    TValor OldValue; // null for an insertion
    TValor NewValue; // the value to write; the former value for a deletion
    bool Modificado = false;
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    std::string Tabela; // the table the column comes from, when the server said
    std::string Coluna; // its own name in that table (empty: FieldName)
};

class TRegistroDelta {
  public:
    TUpdateKind UpdateKind = ukModify;
    std::vector<TCampoDelta> Campos;

    TCampoDelta& FieldByName(const std::string& nome); // raises Exception when absent
    TCampoDelta* FindField(const std::string& nome);
};

// A change the database refused, as OnReconcileError receives it.
class EReconcileError : public Exception {
  public:
    EReconcileError(const std::string& mensagem, TRegistroDelta registro)
        : Exception(mensagem), Registro(std::move(registro))
    {
    }
    TRegistroDelta Registro;
};
