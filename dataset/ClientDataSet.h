#pragma once
// The client dataset: its rows come through a provider (or from its own field definitions), it is edited in
// memory and keeps a change log that ApplyUpdates sends back through the provider record by record; each
// change the database refuses goes through OnReconcileError.
#include <functional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/DataSetProvider.h"
#include "dataset/RegistroDelta.h"

class TClientDataSet : public TDataSet {
  public:
    // Parameters whose values travel to the query's parameters of the same names on Open.
    TParams Params;

    void SetProvider(TDataSetProvider* provider) { m_provider = provider; }
    TDataSetProvider* Provider() const { return m_provider; }
    std::string ProviderName() const { return m_provider ? m_provider->Name : std::string(); }

    // Opens an empty dataset made of the declared data fields, without a provider.
    void CreateDataSet();

    // The number of records with a change not yet applied (a record counts once however often it changed).
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    // Sends the change log through the provider, in the order the changes were made. MaxErrors -1 tries every
    // record; otherwise the sending stops once more than MaxErrors records have failed, and the untried ones
    // stay in the log. Each failed record then goes through OnReconcileError (action raSkip unless the
    // handler says otherwise). Returns the number of records that failed.
    int ApplyUpdates(int MaxErrors);
    // Drops every pending change: records return to what was read.
    void CancelUpdates();
    // Takes the current values as read: the change log empties without sending anything.
    void MergeChangeLog();

    TEvento<void(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action)>
        OnReconcileError;

  protected:
    TResultadoSQL BuscarDados() override;
    void RegistroExcluido(PRegistro registro) override;
    void DadosFechados() override { m_excluidos.clear(); }

  private:
    TRegistroDelta MontarDelta(const TRegistro& registro) const;
    void Aceitar(const PRegistro& registro);
    void Desfazer(const PRegistro& registro);
    void Reconciliar(const PRegistro& registro, TRegistroDelta& delta, TReconcileAction acao);
    void RetirarVisivel(const PRegistro& registro);
    std::vector<PRegistro> Pendentes() const;

    TDataSetProvider* m_provider = nullptr; // not owned
    std::vector<PRegistro> m_excluidos;
};
