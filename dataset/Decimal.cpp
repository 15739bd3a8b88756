/*
 * Implements exact decimal arithmetic on a 64-bit unit count plus a scale of 0 to 18 decimals.
 * Each operation widens to a 128-bit integer, works there, and narrows back through Estreitar,
 * which raises EConvertError when the result leaves the 64-bit range. Scales change by multiplying
 * or dividing by entries of the powers-of-ten table, so every exponent used must lie between 0 and
 * 18. Text is the common route: LerTexto parses, DeDouble goes through the double's shortest fixed
 * text, and ParaDouble falls back to parsing Texto for large unit counts.
 */
#include "dataset/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Excecoes.h"

namespace {

__extension__ typedef __int128 Inteiro128;

// POTENCIAS[k] is 10^k for k from 0 to 18, and 10^18 is the largest power of ten that fits in
// int64.
constexpr std::int64_t POTENCIAS[] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000};

// Precondition: expoente is between 0 and 18. There is no bounds check, and callers pass
// differences of scales already validated by the constructor.
Inteiro128 Potencia(int expoente)
{
    return POTENCIAS[expoente];
}

bool Cabe(Inteiro128 v)
{
    return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

// Called after each widened computation, so overflow surfaces as EConvertError instead of a
// wrapped value.
std::int64_t Estreitar(Inteiro128 v)
{
    if (!Cabe(v))
        throw EConvertError("Valor decimal fora do intervalo");
    return static_cast<std::int64_t>(v);
}

// Both values brought to the larger scale (exact in 128 bits: at most 19 + 18 digits).
void Alinhar(const TDecimal& a, const TDecimal& b, Inteiro128& x, Inteiro128& y, int& escala)
{
    escala = std::max(a.Escala(), b.Escala());
    x = Inteiro128{a.Unidades()} * Potencia(escala - a.Escala());
    y = Inteiro128{b.Unidades()} * Potencia(escala - b.Escala());
}

} // namespace

TDecimal::TDecimal(std::int64_t unidades, int escala) : m_unidades(unidades), m_escala(escala)
{
    // Only the scale is validated and the unit count is stored as given, so TDecimal(150, 2) and
    // TDecimal(15, 1) both hold 1.5 at different scales.
    if (escala < 0 || escala > ESCALA_MAXIMA)
        throw EConvertError("Escala decimal inválida: " + std::to_string(escala));
}

std::optional<TDecimal> TDecimal::LerTexto(const std::string& texto)
{
    // Empty or blank-only text yields nothing before any character is indexed.
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return std::nullopt;
    const auto fim = texto.find_last_not_of(" \t\r\n") + 1;
    std::size_t i = inicio;
    bool negativo = false;
    // At most one sign is taken. A lone "-" reaches the end with no digits and is rejected.
    if (texto[i] == '-' || texto[i] == '+')
        negativo = texto[i++] == '-';
    Inteiro128 unidades = 0;
    int escala = 0;
    bool separador = false;
    bool digitos = false;
    for (; i < fim; ++i) {
        const char c = texto[i];
        // Either separator is accepted, but only once, so "1.2,3" fails.
        if (c == '.' || c == ',') {
            if (separador)
                return std::nullopt;
            separador = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digitos = true;
        if (separador) {
            // Past 18 decimals only zeros may follow, and they are dropped without changing the
            // value. A 19th decimal of 0 parses at scale 18, while a 19th decimal of 5 yields
            // nothing.
            if (escala == ESCALA_MAXIMA) {
                if (c != '0')
                    return std::nullopt; // more decimals than a value can hold
                continue;
            }
            ++escala;
        }
        // Digits before and after the separator build one integer, so "-12,34" accumulates 1234 at
        // scale 2 and is negated after the loop.
        unidades = unidades * 10 + (c - '0');
        // The bound is int64 max plus one so that the magnitude of the int64 minimum still parses.
        // It also keeps the 128-bit accumulator from overflowing; a positive value of max plus one
        // is caught by Cabe after the sign is applied.
        if (unidades > Inteiro128{std::numeric_limits<std::int64_t>::max()} + 1)
            return std::nullopt;
    }
    if (!digitos)
        return std::nullopt;
    if (negativo)
        unidades = -unidades;
    if (!Cabe(unidades))
        return std::nullopt;
    return TDecimal(static_cast<std::int64_t>(unidades), escala);
}

TDecimal TDecimal::DeDouble(double valor)
{
    if (!std::isfinite(valor))
        throw EConvertError("Valor decimal fora do intervalo");
    char buf[64];
    // Fixed format without a precision writes the shortest digits that read back as the same
    // double, so 0.1 gives "0.1". Text too long for the buffer, or with a nonzero digit past the
    // 18th decimal, leaves lido empty and raises.
    const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
    std::optional<TDecimal> lido;
    if (r.ec == std::errc())
        lido = LerTexto(std::string(buf, r.ptr));
    if (!lido)
        throw EConvertError("Valor decimal fora do intervalo");
    return *lido;
}

TDecimal TDecimal::ComEscala(int escala) const
{
    if (escala < 0 || escala > ESCALA_MAXIMA)
        throw EConvertError("Escala decimal inválida: " + std::to_string(escala));
    if (escala >= m_escala)
        return TDecimal(Estreitar(Inteiro128{m_unidades} * Potencia(escala - m_escala)), escala);
    const Inteiro128 divisor = Potencia(m_escala - escala);
    Inteiro128 q = m_unidades / divisor;
    const Inteiro128 resto = m_unidades % divisor;
    // Twice the remainder's magnitude is compared with the divisor, so halves round away from
    // zero. Example: -1.25 (-125) to scale 1 gives q -12 and remainder -5; since 10 >= 10, q
    // becomes -13, which is -1.3.
    if ((resto < 0 ? -resto : resto) * 2 >= divisor)
        q += m_unidades < 0 ? -1 : 1;
    return TDecimal(Estreitar(q), escala);
}

std::int64_t TDecimal::Arredondado() const
{
    if (m_escala == 0)
        return m_unidades;
    const Inteiro128 divisor = Potencia(m_escala);
    Inteiro128 q = m_unidades / divisor;
    const Inteiro128 resto = m_unidades % divisor;
    const Inteiro128 dobro = (resto < 0 ? -resto : resto) * 2;
    // Ties go to the even quotient. For 2.5 (25 at scale 1), q is 2 and dobro equals the divisor
    // 10; q is even, so the result stays 2. For 3.5, q is 3, so the result becomes 4.
    if (dobro > divisor || (dobro == divisor && q % 2 != 0))
        q += m_unidades < 0 ? -1 : 1;
    // When the scale is above zero the divisor is at least 10, so the quotient always fits in 64
    // bits and needs no Estreitar.
    return static_cast<std::int64_t>(q);
}

double TDecimal::ParaDouble() const
{
    // Both sides exact in a double: the quotient is then the nearest double to the value.
    constexpr std::int64_t EXATO = std::int64_t{1} << 53;
    if (m_unidades > -EXATO && m_unidades < EXATO)
        return static_cast<double>(m_unidades) / static_cast<double>(POTENCIAS[m_escala]);
    // Larger counts would lose digits when converted to a double, so the exact decimal text is
    // handed to strtod instead.
    return std::strtod(Texto().c_str(), nullptr);
}

std::string TDecimal::Texto(int decimais) const
{
    // ComEscala validates decimais and rounds half away from zero, so Texto(1) of 0.25 is "0.3".
    const TDecimal arredondado = ComEscala(decimais);
    const bool negativo = arredondado.m_unidades < 0;
    // The value is negated in 128 bits so that the int64 minimum has a representable magnitude.
    Inteiro128 absoluto = arredondado.m_unidades;
    if (negativo)
        absoluto = -absoluto;
    std::string digitos;
    do {
        digitos.insert(digitos.begin(), static_cast<char>('0' + static_cast<int>(absoluto % 10)));
        absoluto /= 10;
    } while (absoluto != 0);
    const auto casas = static_cast<std::size_t>(decimais);
    // Zeros are padded on the left so at least one digit precedes the point: 5 units at 2 decimals
    // become "005", then "0.05".
    if (digitos.size() <= casas)
        digitos.insert(0, casas + 1 - digitos.size(), '0');
    if (casas > 0)
        digitos.insert(digitos.size() - casas, ".");
    return negativo ? "-" + digitos : digitos;
}

std::string TDecimal::Texto() const
{
    std::string texto = Texto(m_escala);
    // Trimming runs only when a point was written, so "100" at scale 0 keeps its zeros, while
    // 1.500 gives "1.5" and 2.00 gives "2".
    if (texto.find('.') != std::string::npos) {
        while (texto.back() == '0')
            texto.pop_back();
        if (texto.back() == '.')
            texto.pop_back();
    }
    return texto;
}

TDecimal operator+(const TDecimal& a, const TDecimal& b)
{
    Inteiro128 x, y;
    int escala;
    Alinhar(a, b, x, y, escala);
    // Two aligned values cannot overflow 128 bits when added, so only the narrowing can fail.
    return TDecimal(Estreitar(x + y), escala);
}

TDecimal operator-(const TDecimal& a, const TDecimal& b)
{
    Inteiro128 x, y;
    int escala;
    Alinhar(a, b, x, y, escala);
    return TDecimal(Estreitar(x - y), escala);
}

bool operator==(const TDecimal& a, const TDecimal& b)
{
    return (a <=> b) == 0;
}

std::strong_ordering operator<=>(const TDecimal& a, const TDecimal& b)
{
    Inteiro128 x, y;
    int escala;
    Alinhar(a, b, x, y, escala);
    return x <=> y;
}
