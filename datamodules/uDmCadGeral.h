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
struct TDetalheMestre;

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

    // Validation rules (BeforePost), in the order of the checks: presence, key, duplicate test, status and
    // links, update audit.
    void cdsAnoBeforePost(TDataSet& DataSet);
    void cdsDatVigBeforePost(TDataSet& DataSet);
    void cdsPalChaBeforePost(TDataSet& DataSet);
    void cdsDocBeforePost(TDataSet& DataSet);
    void cdsTaxaBeforePost(TDataSet& DataSet);
    void cdsUniMonBeforePost(TDataSet& DataSet);
    void cdsPraBeforePost(TDataSet& DataSet);
    void cdsTipLeiBeforePost(TDataSet& DataSet);
    void cdsPubBeforePost(TDataSet& DataSet);
    void cdsUniGesBeforePost(TDataSet& DataSet);
    void cdsSetorBeforePost(TDataSet& DataSet);
    void cdsModProBeforePost(TDataSet& DataSet);
    void cdsManutencaoStatusBeforePost(TDataSet& DataSet);
    void cdsTipoMensagemBeforePost(TDataSet& DataSet);
    void cdsBaiBeforePost(TDataSet& DataSet);
    void cdsTipLogBeforePost(TDataSet& DataSet);
    void cdsLogBeforePost(TDataSet& DataSet);
    void cdsProCamDocBeforePost(TDataSet& DataSet);
    void cdsDocTaxBeforePost(TDataSet& DataSet);
    void cdsDocPraBeforePost(TDataSet& DataSet);
    void cdsPraVigBeforePost(TDataSet& DataSet);
    void cdsPalChaModProBeforePost(TDataSet& DataSet);
    void cdsProTaxBeforePost(TDataSet& DataSet);
    void cdsTaxValVigBeforePost(TDataSet& DataSet);
    void cdsDocImoBeforePost(TDataSet& DataSet);
    void cdsDocEstBeforePost(TDataSet& DataSet);
    void cdsModeloBeforePost(TDataSet& DataSet);
    void cdsPalModBeforePost(TDataSet& DataSet);
    void cdsDocModBeforePost(TDataSet& DataSet);
    void cdsPalObrBeforePost(TDataSet& DataSet);
    void cdsSituacaoBeforePost(TDataSet& DataSet);
    void cdsAssuntoBeforePost(TDataSet& DataSet);
    void cdsDepBeforePost(TDataSet& DataSet);
    void cdsDocDepBeforePost(TDataSet& DataSet);
    void cdsCadLoteBeforePost(TDataSet& DataSet);
    void cdsPessoaBeforePost(TDataSet& DataSet);
    void cdsPesJurBeforePost(TDataSet& DataSet);
    void cdsPesFisBeforePost(TDataSet& DataSet);
    void cdsEndPesBeforePost(TDataSet& DataSet);
    void cdsLogoBeforePost(TDataSet& DataSet);
    void cdsSetBeforePost(TDataSet& DataSet);
    void cdsConvMonBeforePost(TDataSet& DataSet);
    void cdsProDocDepBeforePost(TDataSet& DataSet);
    void cdsProEmpenhoBeforePost(TDataSet& DataSet);
    void cdsValTaxBeforePost(TDataSet& DataSet);
    void cdsConBeforePost(TDataSet& DataSet);
    void cdsProBeforePost(TDataSet& DataSet);
    void cdsPesBeforePost(TDataSet& DataSet);
    void cdsTabRelBeforePost(TDataSet& DataSet);
    void cdsTipUtiBeforePost(TDataSet& DataSet);

    // The text with every character of code 129 to 255 replaced through the OEM or the ANSI folding table, then,
    // when upper, a to z upper-cased. Codes 0 to 128 stay as they are.
    static std::string Raw(const std::string& texto, bool oem, bool upper);
    // Whether PAD_CONTRIBUINTE has a row with this CNPJ or CPF (the value travels as a parameter).
    bool CNPJCPFCadastrado(const std::string& cnpjcpf);
    // The date as month/day/year without leading zeros (7 March 2009 gives "3/7/2009").
    static std::string DataParaSQL(TDateTime data);

  private:
    void LigarEventos();
    void LigarRegras();
    // A row of a master record: key, duplicate test within the master, link, status 1, update audit.
    void RegraDetalhe(TDataSet& dataSet, const TDetalheMestre& regra);
    // The duplicate test of a rule: the condition (with its parameters), for an existing record joined with its
    // key differing from the record's own; raises the message when another row matches.
    void TestarDuplicidade(TDataSet& dataSet, const std::string& tabela, const std::string& campoChave, bool novo,
                           std::string condicao, TParams parametros, const std::string& mensagem);
    void LimparEstadoLog();

    TDmConexao& m_conexao;
    TDmSeguranca& m_seguranca;
    TDmSelGeral& m_selGeral;
    std::vector<TClientDataSet*> m_clientDataSets;
    std::map<std::pair<std::string, std::string>, std::string> m_manipuladores;
    std::string m_tabelaLog;
    TDataSet* m_dataSetLog = nullptr;
    int m_operacaoLog = 0;
};

// The program's instance, owned by the application (null until it is created).
extern TDmCadGeral* DmCadGeral;

// The management unit under which protocols and sectors are recorded; the module hosting the data modules sets it
// (Ativador itself never does: it stays 0).
extern int IdUnidadeGestoraAtual;

// The pending operation of a deletion mark being saved.
inline constexpr int OPERACAO_MARCA_EXCLUSAO = 4;
// The refusal to delete a row of a list that has no creation address to mark it with.
inline constexpr const char* MENSAGEM_EXCLUSAO_SEM_MARCA =
    "Este registro não pode ser excluído nesta lista: exclua-o no seu próprio cadastro.";
