/*
 * A field holds no value of its own: it reads and writes through its dataset's LerCampo and
 * GravarCampo. Converter coerces a value to the column's type, turning blank text into null and
 * applying Size as text length or decimal scale. AsString turns the stored value into text, and
 * DisplayText does the same but formats numbers by DisplayFormat.
 */
#include "dataset/Campo.h"

#include <cmath>
#include <cstdio>

#include "dataset/DataSet.h"
#include "platform/Excecoes.h"

namespace {

// True only for a text value made of nothing but spaces, tabs and line breaks, the empty string
// included. A non-text value is never blank.
bool TextoVazio(const TValor& valor)
{
    return valor.EhTexto() && valor.AsString().find_first_not_of(" \t\r\n") == std::string::npos;
}

// Formats a number by a display pattern such as "###,###,##0.00": grouping when the pattern has ',',
// as many decimals as the pattern has after '.', written as the workstation writes them ("1.234,50").
std::string FormatarNumero(const TValor& valor, const std::string& padrao)
{
    const std::string formato = padrao.substr(0, padrao.find(';'));
    const auto ponto = formato.find('.');
    const std::string parteInteira = formato.substr(0, ponto);
    int decimais = 0;
    // Decimals are the run of '0' or '#' right after '.': "0.00" gives 2 and "#,##0" gives 0.
    if (ponto != std::string::npos)
        for (std::size_t i = ponto + 1; i < formato.size() && (formato[i] == '0' || formato[i] == '#'); ++i)
            ++decimais;
    const bool agrupar = parteInteira.find(',') != std::string::npos;
    // Decimals are rounded exactly; other numbers as a double.
    std::string digitos;
    if (valor.EhDecimal()) {
        digitos = valor.AsDecimal().Texto(decimais);
    }
    else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimais, valor.AsFloat());
        digitos = buf;
    }
    // A minus counts only if a nonzero digit follows. So -0.001 with two decimals becomes "-0.00"
    // and prints as "0,00".
    const bool negativo = digitos[0] == '-' && digitos.find_first_not_of("-0.") != std::string::npos;
    if (digitos[0] == '-')
        digitos.erase(0, 1);
    std::string inteiros = digitos.substr(0, digitos.find('.'));
    std::string fracao = decimais > 0 ? digitos.substr(digitos.find('.') + 1) : std::string();
    // A zero integer part is dropped when the pattern's integer part has no '0'. For 0.5, "#.00"
    // gives ",50" and "0.00" gives "0,50".
    if (inteiros == "0" && parteInteira.find('0') == std::string::npos)
        inteiros.clear();
    std::string agrupado;
    // Puts '.' before each group of three digits counted from the right. For 1234.5 by
    // "###,###,##0.00", a point goes before index 1 since (4 - 1) % 3 == 0, giving "1.234,50".
    for (std::size_t i = 0; i < inteiros.size(); ++i) {
        if (agrupar && i > 0 && (inteiros.size() - i) % 3 == 0)
            agrupado += '.';
        agrupado += inteiros[i];
    }
    return (negativo ? "-" : "") + agrupado + (decimais > 0 ? "," + fracao : std::string());
}

} // namespace

TField::TField(TDataSet& dataSet, std::string nome, TipoCampo tipo, int tamanho, TFieldKind tipoCampo)
    : Size(tamanho), m_dataSet(dataSet), m_nome(std::move(nome)), m_tipo(tipo), m_kind(tipoCampo)
{
}

TValor TField::Value() const
{
    return m_dataSet.LerCampo(*this);
}

std::string TField::AsString() const
{
    const TValor valor = Value();
    if (valor.IsNull())
        return {};
    // Data and Hora get a fixed layout; DataHora and every other type use the value's own text.
    switch (m_tipo) {
    case TipoCampo::Data:
        return FormatarDataHora("dd/mm/yyyy", valor.AsDateTime());
    case TipoCampo::Hora:
        return FormatarDataHora("hh:nn:ss", valor.AsDateTime());
    default:
        return valor.AsString();
    }
}

std::string TField::DisplayText() const
{
    const TValor valor = Value();
    if (valor.IsNull())
        return {};
    const bool numero = m_tipo == TipoCampo::Decimal || m_tipo == TipoCampo::Duplo || m_tipo == TipoCampo::Inteiro ||
                        m_tipo == TipoCampo::Smallint || m_tipo == TipoCampo::Bigint;
    // A pattern applies only to numeric types; anything else, or a number without a pattern, falls
    // back to AsString.
    if (numero && !DisplayFormat.empty())
        return FormatarNumero(valor, DisplayFormat);
    return AsString();
}

TValor TField::Converter(const TValor& valor) const
{
    if (valor.IsNull())
        return valor;
    // Null stays null. For numeric and date types, blank text also becomes null instead of being
    // parsed.
    switch (m_tipo) {
    case TipoCampo::Inteiro:
    case TipoCampo::Smallint:
        if (TextoVazio(valor))
            return {};
        return TValor(std::int64_t{valor.AsInteger()});
    case TipoCampo::Bigint:
        if (TextoVazio(valor))
            return {};
        return TValor(valor.AsInt64());
    case TipoCampo::Decimal: {
        if (TextoVazio(valor))
            return {};
        // Size is the number of decimals of the column (none declared: the value keeps its own).
        const TDecimal decimal = valor.AsDecimal();
        return TValor(Size > 0 ? decimal.ComEscala(Size) : decimal);
    }
    case TipoCampo::Duplo:
        if (TextoVazio(valor))
            return {};
        return TValor(valor.AsFloat());
    case TipoCampo::Texto: {
        std::string texto = valor.AsString();
        if (texto.empty())
            return {};
        // Text longer than Size is cut to Size characters; a Size of 0 or less leaves it whole.
        if (Size > 0 && texto.size() > static_cast<std::size_t>(Size))
            texto.resize(static_cast<std::size_t>(Size));
        return TValor(std::move(texto));
    }
    case TipoCampo::Memo:
    case TipoCampo::Binario: {
        std::string texto = valor.AsString();
        if (texto.empty())
            return {};
        return TValor(std::move(texto));
    }
    case TipoCampo::Data:
        if (TextoVazio(valor))
            return {};
        // Data keeps the whole days and Hora the fraction: 45000.75 becomes 45000 as a date and
        // 0.75, that is 18:00, as a time.
        return TValor(TDateTime{std::floor(valor.AsDateTime().dias)});
    case TipoCampo::Hora: {
        if (TextoVazio(valor))
            return {};
        const double dias = valor.AsDateTime().dias;
        return TValor(TDateTime{dias - std::floor(dias)});
    }
    case TipoCampo::DataHora:
        if (TextoVazio(valor))
            return {};
        return TValor(valor.AsDateTime());
    case TipoCampo::Desconhecido:
        break;
    }
    return valor;
}

void TField::SetValue(const TValor& valor)
{
    m_dataSet.GravarCampo(*this, valor);
}
