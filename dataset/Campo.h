#pragma once
// A field of a dataset: a column read from the database (fkData), a value computed in OnCalcFields
// (fkCalculated) or a value looked up in another dataset by key (fkLookup).
#include <functional>
#include <string>

#include "dataset/Evento.h"
#include "dataset/TiposDataSet.h"
#include "dataset/Valor.h"

class TDataSet;

class TField {
  public:
    TField(TDataSet& dataSet, std::string nome, TipoCampo tipo, int tamanho, TFieldKind tipoCampo);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return m_nome; }
    TipoCampo DataType() const { return m_tipo; }
    TFieldKind FieldKind() const { return m_kind; }
    TDataSet& DataSet() const { return m_dataSet; }
    // The label used in messages: DisplayLabel when set, otherwise the field name.
    std::string DisplayName() const { return DisplayLabel.empty() ? m_nome : DisplayLabel; }

    // The value of the current record (or of the record being edited or computed).
    TValor Value() const;
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const;
    int AsInteger() const { return Value().AsInteger(); }
    std::int64_t AsLargeInt() const { return Value().AsInt64(); }
    double AsFloat() const { return Value().AsFloat(); }
    TDateTime AsDateTime() const { return Value().AsDateTime(); }
    // The text shown on screen and in messages: DisplayFormat applied to numbers, dates as dd/mm/yyyy.
    std::string DisplayText() const;

    // Writing needs the dataset in edit or insert state (calculated fields: also while computing).
    // The value is converted to the field's type; an empty text makes the field null.
    void SetValue(const TValor& valor);
    void SetAsString(const std::string& valor) { SetValue(TValor(valor)); }
    void SetAsInteger(int valor) { SetValue(TValor(valor)); }
    void SetAsLargeInt(std::int64_t valor) { SetValue(TValor(valor)); }
    void SetAsFloat(double valor) { SetValue(TValor(valor)); }
    void SetAsDateTime(TDateTime valor) { SetValue(TValor(valor)); }
    void Clear() { SetValue(TValor{}); }

    // The value the field would take, converted as SetValue converts it.
    TValor Converter(const TValor& valor) const;

    std::string DisplayLabel;
    bool Required = false;
    bool ReadOnly = false;
    int Size = 0;              // characters of a text field (0: no limit); decimals of a decimal field
    std::string DisplayFormat; // for numbers, e.g. "###,###,##0.00"
    std::string EditMask;      // kept for the screens
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    bool Visible = true;

    // Lookup fields: KeyFields of this dataset -> LookupKeyFields of LookupDataSet -> LookupResultField.
    // Several key fields are separated by ';'.
    std::string KeyFields;
    TDataSet* LookupDataSet = nullptr;
    std::string LookupKeyFields;
    std::string LookupResultField;

    // OnValidate runs with the new value in place; raising refuses it and the old value returns.
    TEvento<void(TField& Sender)> OnValidate;
    TEvento<void(TField& Sender)> OnChange;

  private:
    friend class TDataSet;
    TDataSet& m_dataSet;
    std::string m_nome;
    TipoCampo m_tipo;
    TFieldKind m_kind;
    int m_indice = -1; // column of the record (data fields) or slot of the computed values (calculated)
};
