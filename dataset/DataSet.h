#pragma once
// The dataset: a list of records held in memory, a cursor, fields by name, the edit states and their events.
// TSQLQuery fills it from a statement (read-only); TClientDataSet fills it through a provider, edits it
// and keeps a change log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/Campo.h"
#include "dataset/ConexaoSQL.h"
#include "dataset/Evento.h"
#include "dataset/TiposDataSet.h"

class TDataSet {
  public:
    using TDataSetNotifyEvent = TEvento<void(TDataSet& DataSet)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    std::string Name;

    // Persistent fields, declared while the dataset is closed. When a dataset has data fields of its own,
    // only those columns are exposed and each must exist in the result; otherwise one field per column
    // is created at open (required when the column does not accept null) and dropped at close.
    TField& CreateField(const std::string& nome, TipoCampo tipo, int tamanho = 0, bool obrigatorio = false);
    TField& CreateCalcField(const std::string& nome, TipoCampo tipo, int tamanho = 0);
    TField& CreateLookupField(const std::string& nome, TipoCampo tipo, int tamanho, const std::string& keyFields,
                              TDataSet& lookupDataSet, const std::string& lookupKeyFields,
                              const std::string& lookupResultField);

    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool ativo);
    TDataSetState State() const { return m_state; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_registros.empty(); }
    int RecordCount() const { return static_cast<int>(m_registros.size()); }
    int RecNo() const; // 1-based; 0 when empty or inserting
    // Moves to the first record whose fields (';'-separated) hold the values; false leaves the cursor.
    bool Locate(const std::string& campos, const std::vector<TValor>& valores, TLocateOptions opcoes = 0);
    bool Locate(const std::string& campo, const TValor& valor, TLocateOptions opcoes = 0);
    // The result field of the first record whose key fields hold the values, without moving the cursor;
    // null when none matches.
    TValor Lookup(const std::string& campos, const std::vector<TValor>& valores, const std::string& resultado) const;

    TField& FieldByName(const std::string& nome); // raises Exception when absent
    TField* FindField(const std::string& nome);
    const TField* FindField(const std::string& nome) const;
    int FieldCount() const { return static_cast<int>(m_campos.size()); }
    TField& Fields(int i) { return *m_campos.at(static_cast<std::size_t>(i)); }

    // Editing. Append/Insert run BeforeInsert, OnNewRecord, AfterInsert; an error in OnNewRecord (EAbort
    // included) gives the insert up and propagates. Post runs BeforePost, then refuses a required data field
    // left null ("O campo '<DisplayLabel or name>' precisa de um valor."), stores the record, computes its
    // calculated fields and runs AfterPost; when BeforePost raises (EAbort included) the record stays in edit
    // or insert state for the caller to correct or Cancel. Edit on an empty dataset inserts. Delete while
    // inserting cancels; otherwise BeforeDelete, removal, AfterDelete.
    virtual bool CanModify() const { return true; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit when something changed, cancels it otherwise.
    void CheckBrowseMode();
    bool Modified() const { return m_modificado; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

  protected:
    struct TRegistro {
        std::vector<TValor> valores;    // one per column, as they are now
        std::vector<TValor> originais;  // as read or last applied; empty while equal to valores
        std::vector<TValor> calculados; // one per calculated field
        TUpdateStatus status = usUnmodified;
        std::uint64_t ordem = 0;         // position of the change in the change log
        std::size_t posicaoExcluido = 0; // where a deleted record stood
    };
    using PRegistro = std::shared_ptr<TRegistro>;

    // The rows and their columns, for Open of the derived classes.
    virtual TResultadoSQL BuscarDados() = 0;
    // A deleted record that was read from the database (the client dataset keeps it for the change log).
    virtual void RegistroExcluido(PRegistro /*registro*/) {}
    virtual void DadosFechados() {}
    // Opens on rows already at hand (same layout rules as Open).
    void AbrirCom(TResultadoSQL dados);
    void CalcularCampos(TRegistro& registro);
    void PosicionarEm(std::size_t indice);
    void VerificarAtivo() const;

    std::vector<TColunaSQL> m_colunas;
    std::vector<PRegistro> m_registros;
    std::size_t m_atual = 0;
    std::uint64_t m_proximaOrdem = 1;

  private:
    friend class TField;
    TValor LerCampo(const TField& campo) const;
    void GravarCampo(TField& campo, const TValor& valor);
    const TRegistro* RegistroLido() const;
    TField& NovoCampo(const std::string& nome, TipoCampo tipo, int tamanho, TFieldKind kind);
    void MontarCampos();
    void Iniciar(bool inserir, std::size_t posicao);
    std::vector<const TField*> CamposDaLista(const std::string& campos) const;
    static bool Confere(const TField& campo, const TValor& valorCampo, const TValor& procurado, TLocateOptions opcoes);

    std::vector<std::unique_ptr<TField>> m_campos;
    std::size_t m_persistentes = 0; // the first m_persistentes fields were declared, the rest came from the result
    TDataSetState m_state = dsInactive;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modificado = false;
    TRegistro m_buffer; // the record being edited or inserted
    std::size_t m_posicaoInsercao = 0;
    TRegistro* m_calculando = nullptr;
    std::size_t m_calcFields = 0;
};
