#pragma once
// The registry data module: the editable registries of the suite, their validation rules (BeforePost) and
// their save cycle: defaults of a new record, every post and deletion sent to the database at once, the deletion
// mark saved just before a record is deleted, each applied change handed to the change-log hook, refused changes
// reported and cancelled, and the calculated columns.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datamodules/CatalogoDataSet.h"

class TDmConexao;
class TDmSeguranca;
class TDmSelGeral;

// One event of the save cycle as the module binds it: the shared handler goes to every client dataset but those
// with a handler of their own and those without any.
struct TLigacaoEvento {
    const char* evento;                // "OnNewRecord", "AfterPost", ... or, for providers, "OnGetTableName"...
    const char* compartilhado;         // the shared handler
    std::vector<const char*> proprios; // datasets (providers) with their own handler
    std::vector<const char*> sem;      // datasets (providers) with none
};

// A data source of the module that no dataset is bound to (the screens bind it).
struct TDataSourceModulo {
    std::string Name;
    TDataSet* DataSet = nullptr; // not owned
};

class TDmCadGeral {
  public:
    // Lookup columns show lists of selGeral, which must outlive this module.
    TDmCadGeral(TDmConexao& conexao, TDmSeguranca& seguranca, TDmSelGeral& selGeral);
    TDmCadGeral(const TDmCadGeral&) = delete;
    TDmCadGeral& operator=(const TDmCadGeral&) = delete;

    static std::span<const TDefinicaoDataSet> Definicoes();
    static std::span<const TDefinicaoConsulta> DefinicoesConsultas();
    // The save-cycle events of the client datasets and of the providers.
    static std::span<const TLigacaoEvento> LigacoesDataSets();
    static std::span<const TLigacaoEvento> LigacoesProviders();

    TCadeiasDataSet Cadeias;
    TConsultasModulo Consultas;
    // A second client dataset over dspDetProDoc.
    TClientDataSet ClientDataSet2;
    // A query with no statement and a data source bound to nothing.
    TSQLQuery qryMain;
    TDataSourceModulo dsAnoAux;

    // A client dataset by its name ("cdsTipLei", "ClientDataSet2", "CdsProEmpenhoSel"...); raises when absent.
    TClientDataSet& ClientDataSet(std::string_view nome);
    // Every client dataset, in the order of the module's table (ClientDataSet2 after cdsDetProDoc).
    const std::vector<TClientDataSet*>& ClientDataSets() const { return m_clientDataSets; }
    // Every provider, in the same order.
    std::vector<TDataSetProvider*> Providers();
    // The handler bound to an event of a client dataset or provider, by names; empty when none.
    std::string Manipulador(const std::string& componente, const std::string& evento) const;

    // The change-log hook each applied change is handed to: the security module's, unless replaced.
    std::function<void(const std::string& tabela, int tipoAtualizacao, int operacaoPendente, TDataSet* dataSet)>
        RegistrarLogDML;

    // The key of the usage type of a code ("PAD").
    int IdTipoUtilizacao(const std::string& codigo);

    // The pending change-log state, shared by all the datasets.
    const std::string& TabelaLog() const { return m_tabelaLog; }
    TDataSet* DataSetLog() const { return m_dataSetLog; }
    int OperacaoLog() const { return m_operacaoLog; }

    // Shared handlers of the save cycle.
    void cdsTipLeiNewRecord(TDataSet& DataSet);
    void cdsTipLeiAfterPost(TDataSet& DataSet);
    void cdsTipLeiBeforeDelete(TDataSet& DataSet);
    void cdsTipLeiAfterDelete(TDataSet& DataSet);
    void cdsTipLeiReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                 TReconcileAction& Action);
    void dspTipLeiGetTableName(TDataSetProvider& Sender, TDataSet& DataSet, std::string& TableName);
    void dspTipLeiAfterUpdateRecord(TDataSetProvider& Sender, TDataSet& SourceDS, TRegistroDelta& DeltaDS,
                                    TUpdateKind UpdateKind);

    // Own handlers.
    void cdsDocNewRecord(TDataSet& DataSet);
    void ClientDataSet1NewRecord(TDataSet& DataSet);
    void cdsModeloNewRecord(TDataSet& DataSet);
    void cdsDocDepNewRecord(TDataSet& DataSet);
    void cdsConvMonNewRecord(TDataSet& DataSet);
    void cdsSituacaoNewRecord(TDataSet& DataSet);
    void cdsDocImoBeforeDelete(TDataSet& DataSet);
    void cdsDPDAfterPost(TDataSet& DataSet);
    void cdsObsDocAfterPost(TDataSet& DataSet);
    void cdsObsDocReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                 TReconcileAction& Action);
    void cdsProEmpenhoAfterPost(TDataSet& DataSet);
    void cdsProEmpenhoAfterDelete(TDataSet& DataSet);
    void cdsProEmpenhoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                     TReconcileAction& Action);
    void dspDetProDocBeforeUpdateRecord(TDataSetProvider& Sender, TDataSet& SourceDS, TRegistroDelta& DeltaDS,
                                        TUpdateKind UpdateKind, bool& Applied);
    void dspObsDocBeforeUpdateRecord(TDataSetProvider& Sender, TDataSet& SourceDS, TRegistroDelta& DeltaDS,
                                     TUpdateKind UpdateKind, bool& Applied);
    void cdsDocDepCalcFields(TDataSet& DataSet);
    void cdsProDocDepCalcFields(TDataSet& DataSet);
    void cdsPesCalcFields(TDataSet& DataSet);

    // Validation rules.
    void cdsTipLeiBeforePost(TDataSet& DataSet);
    void cdsBaiBeforePost(TDataSet& DataSet);
    void cdsDocImoBeforePost(TDataSet& DataSet);

  private:
    void LigarEventos();
    void LimparEstadoLog();

    TDmConexao& m_conexao;
    TDmSeguranca& m_seguranca;
    std::vector<TClientDataSet*> m_clientDataSets;
    std::map<std::pair<std::string, std::string>, std::string> m_manipuladores;
    std::string m_tabelaLog;
    TDataSet* m_dataSetLog = nullptr;
    int m_operacaoLog = 0;
};

// The program's instance, owned by the application (null until it is created).
extern TDmCadGeral* DmCadGeral;

// The pending operation of a deletion mark being saved.
inline constexpr int OPERACAO_MARCA_EXCLUSAO = 4;
