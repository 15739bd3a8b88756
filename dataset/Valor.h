#pragma once
// The value of a field or parameter: null, or one typed value (the system's variant).
#include <cstdint>
#include <string>
#include <variant>

#include "dataset/Decimal.h"
#include "platform/DataHora.h"

enum class TipoCampo {
    Desconhecido,
    Inteiro,  // INTEGER (32 bits)
    Smallint, // SMALLINT
    Bigint,   // BIGINT
    Decimal,  // NUMERIC/DECIMAL with a scale, held exactly as a TDecimal
    Duplo,    // DOUBLE PRECISION / FLOAT
    Texto,    // CHAR (not trimmed) and VARCHAR, CP1252 bytes
    Data,     // DATE
    Hora,     // TIME
    DataHora, // TIMESTAMP
    Memo,     // text blob, CP1252 bytes
    Binario,  // binary blob
};

class TValor {
  public:
    TValor() = default; // null
    TValor(std::int64_t v) : m_v(v) {}
    TValor(int v) : m_v(std::int64_t{v}) {}
    TValor(double v) : m_v(v) {}
    TValor(TDecimal v) : m_v(v) {}
    TValor(std::string v) : m_v(std::move(v)) {}
    TValor(const char* v) : m_v(std::string(v)) {}
    TValor(TDateTime v) : m_v(v) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool EhInteiro() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool EhReal() const { return std::holds_alternative<double>(m_v); }
    bool EhDecimal() const { return std::holds_alternative<TDecimal>(m_v); }
    bool EhTexto() const { return std::holds_alternative<std::string>(m_v); }
    bool EhDataHora() const { return std::holds_alternative<TDateTime>(m_v); }

    // Conversions as the dataset fields make them; a text that is not a number raises EConvertError.
    // Null gives 0, 0.0, the empty text and the zero date-time.
    std::int64_t AsInt64() const;
    int AsInteger() const;
    double AsFloat() const;
    // Exact for integers, decimals and number texts; a double becomes the decimal of its shortest text.
    TDecimal AsDecimal() const;
    std::string AsString() const; // numbers with "." as decimal separator; dates dd/mm/yyyy [hh:nn:ss]
    TDateTime AsDateTime() const;

    bool operator==(const TValor& outro) const = default;

  private:
    std::variant<std::monostate, std::int64_t, double, TDecimal, std::string, TDateTime> m_v;
};
