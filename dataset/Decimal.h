#pragma once
// An exact decimal number, as NUMERIC and DECIMAL columns hold it: a whole count of units of 10^-escala.
// Money (tax values, amounts) is held this way, so that 0.1 + 0.2 is 0.3 and 9999999999999.99 keeps its cents.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

class TDecimal {
  public:
    // The most decimals a value may carry (as the server's 64-bit scaled integers).
    static constexpr int ESCALA_MAXIMA = 18;

    constexpr TDecimal() = default;
    // `unidades` units of 10^-escala; raises EConvertError when escala is outside 0 to ESCALA_MAXIMA.
    TDecimal(std::int64_t unidades, int escala);

    std::int64_t Unidades() const { return m_unidades; }
    int Escala() const { return m_escala; }

    // Reads "-1234.5" or "-1234,5", blanks around it allowed; nothing when the text is not such a number or does
    // not fit in 64 bits.
    static std::optional<TDecimal> LerTexto(const std::string& texto);
    // The decimal whose shortest text gives back the double (0.1 gives 0.1); raises EConvertError when the value
    // is not finite or does not fit.
    static TDecimal DeDouble(double valor);

    // The same value with `escala` decimals, rounded half away from zero; raises EConvertError when it does not
    // fit in 64 bits.
    TDecimal ComEscala(int escala) const;
    // The nearest integer, halves to the even one (as the other numbers round).
    std::int64_t Arredondado() const;
    // The double nearest to the value.
    double ParaDouble() const;
    // "." as the decimal separator, no trailing zeros: "0.3", "12.5", "-7", "9999999999999.99".
    std::string Texto() const;
    // Rounded to `decimais` (as ComEscala) and written with exactly that many: Texto(2) of 12.5 is "12.50".
    std::string Texto(int decimais) const;

    // Sums and differences keep the larger scale; EConvertError when the result does not fit.
    friend TDecimal operator+(const TDecimal& a, const TDecimal& b);
    friend TDecimal operator-(const TDecimal& a, const TDecimal& b);
    // Values compare by what they are worth: 0.10 equals 0.1.
    friend bool operator==(const TDecimal& a, const TDecimal& b);
    friend std::strong_ordering operator<=>(const TDecimal& a, const TDecimal& b);

  private:
    std::int64_t m_unidades = 0;
    int m_escala = 0;
};
