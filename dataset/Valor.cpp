/*
 * Converts the value held in TValor's variant to each requested type. Null yields a zero or empty
 * result in every conversion. Numeric alternatives convert among themselves, and a date-time
 * counts as its number of days. Text is parsed by the local readers LerInteiro, LerReal and
 * LerDataHora, and any failure raises EConvertError quoting the text. RealComoTexto writes doubles
 * with 15 significant digits, both for AsString and in error messages.
 */
#include "dataset/Valor.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Excecoes.h"

namespace {

// Trims spaces, tabs, carriage returns and line feeds from both ends; all-blank text becomes
// empty.
std::string SemBrancos(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return texto.substr(inicio, fim - inicio + 1);
}

bool LerInteiro(const std::string& texto, std::int64_t& valor)
{
    const std::string limpo = SemBrancos(texto);
    if (limpo.empty())
        return false;
    // errno is cleared first so that an ERANGE from strtoll on an out-of-range number can be
    // detected. Any unread tail, as in "12.0" or "12a", also fails.
    errno = 0;
    char* fim = nullptr;
    const long long lido = std::strtoll(limpo.c_str(), &fim, 10);
    if (errno != 0 || fim == limpo.c_str() || *fim != '\0')
        return false;
    valor = lido;
    return true;
}

// Accepts "." or "," as the decimal separator (the workstation writes ",").
bool LerReal(const std::string& texto, double& valor)
{
    std::string limpo = SemBrancos(texto);
    if (limpo.empty())
        return false;
    // Every comma becomes a point, so "1,5" reads as 1.5, but "1.234,5" becomes "1.234.5" and
    // fails on its unread tail.
    for (char& c : limpo)
        if (c == ',')
            c = '.';
    char* fim = nullptr;
    const double lido = std::strtod(limpo.c_str(), &fim);
    // Text that overflows reads as infinity and is rejected, as are texts of infinity or NaN.
    if (fim == limpo.c_str() || *fim != '\0' || !std::isfinite(lido))
        return false;
    valor = lido;
    return true;
}

// "dd/mm/yyyy" as the workstation writes dates, or "yyyy-mm-dd" as the server does, optionally followed by
// blanks and "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz".
bool LerDataHora(const std::string& texto, TDateTime& valor)
{
    const std::string limpo = SemBrancos(texto);
    int dia = 0, mes = 0, ano = 0, hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
    int consumidos = 0;
    // %n stores how many characters the date used and is not counted in sscanf's return value,
    // hence the test for exactly 3.
    if (std::sscanf(limpo.c_str(), "%2d/%2d/%4d%n", &dia, &mes, &ano, &consumidos) != 3 &&
        std::sscanf(limpo.c_str(), "%4d-%2d-%2d%n", &ano, &mes, &dia, &consumidos) != 3)
        return false;
    std::string resto = limpo.substr(static_cast<std::size_t>(consumidos));
    if (!resto.empty()) {
        // A time must be separated from the date by a blank.
        if (resto[0] != ' ')
            return false;
        resto = SemBrancos(resto);
        int lidos = 0;
        char sobra = 0;
        // lidos is written after the minutes and again after the seconds when they are present, so
        // it marks where a fraction would begin. campos counts only hours, minutes and seconds.
        const int campos = std::sscanf(resto.c_str(), "%2d:%2d%n:%2d%n", &hora, &minuto, &lidos, &segundo, &lidos);
        if (campos < 2)
            return false;
        std::string fracao = resto.substr(static_cast<std::size_t>(lidos));
        if (!fracao.empty()) {
            // A fraction needs seconds and one to four digits after the point.
            if (campos < 3 || fracao[0] != '.' || fracao.size() < 2 || fracao.size() > 5)
                return false;
            for (std::size_t i = 1; i < fracao.size(); ++i)
                if (fracao[i] < '0' || fracao[i] > '9')
                    return false;
            fracao = fracao.substr(1);
            // The digits are padded or cut to three, giving milliseconds: ".5" becomes 500 and
            // ".1234" becomes 123.
            fracao.resize(3, '0');
            if (std::sscanf(fracao.c_str(), "%3d%c", &milissegundo, &sobra) != 1)
                return false;
        }
    }
    using namespace std::chrono;
    // year_month_day::ok rejects months outside 1 to 12 and days past the month's end, such as
    // 29/02/2023.
    if (ano < 1 || ano > 9999 || mes < 1 || dia < 1 ||
        !year_month_day{year{ano}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}}.ok())
        return false;
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59)
        return false;
    PartesDataHora partes;
    partes.ano = ano;
    partes.mes = mes;
    partes.dia = dia;
    partes.hora = hora;
    partes.minuto = minuto;
    partes.segundo = segundo;
    partes.milissegundo = milissegundo;
    valor = EncodeDateTime(partes);
    return true;
}

std::string RealComoTexto(double v)
{
    char buf[64];
    // %.15g keeps 15 significant digits: 0.1 prints "0.1" and 1e20 prints "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace

std::int64_t TValor::AsInt64() const
{
    if (IsNull())
        return 0;
    if (auto i = std::get_if<std::int64_t>(&m_v))
        return *i;
    if (auto d = std::get_if<double>(&m_v)) {
        // nearbyint rounds in the current rounding mode, which by default is to nearest with ties
        // to even, so 2.5 gives 2. The ±9.2e18 bound keeps the cast inside the int64 range.
        const double arredondado = std::nearbyint(*d);
        if (arredondado < -9.2e18 || arredondado > 9.2e18)
            throw EConvertError("'" + RealComoTexto(*d) + "' não é um valor inteiro válido");
        return static_cast<std::int64_t>(arredondado);
    }
    if (auto x = std::get_if<TDecimal>(&m_v))
        return x->Arredondado();
    if (auto t = std::get_if<TDateTime>(&m_v))
        return static_cast<std::int64_t>(std::nearbyint(t->dias));
    const auto& texto = std::get<std::string>(m_v);
    std::int64_t valor = 0;
    // The text must be a plain integer, so "12.0" or "1,5" raise.
    if (!LerInteiro(texto, valor))
        throw EConvertError("'" + texto + "' não é um valor inteiro válido");
    return valor;
}

int TValor::AsInteger() const
{
    const std::int64_t valor = AsInt64();
    // The 64-bit result must also fit in an int.
    if (valor < std::numeric_limits<int>::min() || valor > std::numeric_limits<int>::max())
        throw EConvertError("'" + std::to_string(valor) + "' não é um valor inteiro válido");
    return static_cast<int>(valor);
}

double TValor::AsFloat() const
{
    if (IsNull())
        return 0.0;
    if (auto i = std::get_if<std::int64_t>(&m_v))
        return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&m_v))
        return *d;
    if (auto x = std::get_if<TDecimal>(&m_v))
        return x->ParaDouble();
    if (auto t = std::get_if<TDateTime>(&m_v))
        return t->dias;
    const auto& texto = std::get<std::string>(m_v);
    double valor = 0.0;
    // Unlike the integer path, this one accepts a comma as the decimal separator.
    if (!LerReal(texto, valor))
        throw EConvertError("'" + texto + "' não é um valor numérico válido");
    return valor;
}

TDecimal TValor::AsDecimal() const
{
    if (IsNull())
        return TDecimal();
    if (auto x = std::get_if<TDecimal>(&m_v))
        return *x;
    if (auto i = std::get_if<std::int64_t>(&m_v))
        return TDecimal(*i, 0);
    // Doubles and date-time day counts go through DeDouble, so 0.1 becomes exactly 0.1 rather than
    // its binary value.
    if (auto d = std::get_if<double>(&m_v))
        return TDecimal::DeDouble(*d);
    if (auto t = std::get_if<TDateTime>(&m_v))
        return TDecimal::DeDouble(t->dias);
    const auto& texto = std::get<std::string>(m_v);
    const auto lido = TDecimal::LerTexto(texto);
    if (!lido)
        throw EConvertError("'" + texto + "' não é um valor numérico válido");
    return *lido;
}

std::string TValor::AsString() const
{
    if (IsNull())
        return {};
    if (auto i = std::get_if<std::int64_t>(&m_v))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&m_v))
        return RealComoTexto(*d);
    if (auto x = std::get_if<TDecimal>(&m_v))
        return x->Texto();
    if (auto t = std::get_if<TDateTime>(&m_v)) {
        // Whole-day values print only the date. Any time part adds hh:nn:ss, and milliseconds are
        // not written.
        const double fracao = t->dias - std::floor(t->dias);
        return FormatarDataHora(fracao == 0.0 ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss", *t);
    }
    return std::get<std::string>(m_v);
}

TDateTime TValor::AsDateTime() const
{
    if (IsNull())
        return TDateTime{};
    if (auto t = std::get_if<TDateTime>(&m_v))
        return *t;
    // Numbers are taken as day counts.
    if (auto i = std::get_if<std::int64_t>(&m_v))
        return TDateTime{static_cast<double>(*i)};
    if (auto d = std::get_if<double>(&m_v))
        return TDateTime{*d};
    if (auto x = std::get_if<TDecimal>(&m_v))
        return TDateTime{x->ParaDouble()};
    const auto& texto = std::get<std::string>(m_v);
    TDateTime valor;
    if (!LerDataHora(texto, valor))
        throw EConvertError("'" + texto + "' não é uma data e hora válida");
    return valor;
}
