#pragma once
// Conventions of the system's texts (single-byte Windows-1252) used all over the program.
#include <algorithm>
#include <string>
#include <string_view>

// The line break of the messages shown to the user: a line feed followed by a carriage return.
inline constexpr const char* QUEBRA = "\n\r";

// Case of the letters A to Z only, whatever the locale: every other byte, accented letters included, stays.
inline char MinusculaAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char MaiusculaAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline std::string MinusculasAscii(std::string s)
{
    std::ranges::transform(s, s.begin(), MinusculaAscii);
    return s;
}
inline std::string MaiusculasAscii(std::string s)
{
    std::ranges::transform(s, s.begin(), MaiusculaAscii);
    return s;
}
// Equal but for the case of A to Z.
inline bool IguaisSemCaixaAscii(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, MinusculaAscii, MinusculaAscii);
}

// A control character: the C0 codes, DEL, and the five bytes that Windows-1252 leaves unassigned (converted for a
// screen they become C1 codes, which a terminal may act on).
inline bool CaractereDeControle(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}
inline bool TemCaractereDeControle(std::string_view texto)
{
    return std::ranges::any_of(texto, CaractereDeControle);
}

// A text that came from outside (a server's reply, a database value) as it may be shown in a box, written to the
// log or to a terminal: each control character becomes "\x" and two hexadecimal digits, so that it is seen and
// never acted on (a terminal's escape sequences, a bell, a forged line). With `manterQuebras` line feeds and
// carriage returns stay, for a whole message whose own lines they break.
inline std::string EscaparControles(std::string_view texto, bool manterQuebras = false)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        if (!CaractereDeControle(c) || (manterQuebras && (c == '\n' || c == '\r'))) {
            r += c;
            continue;
        }
        const auto b = static_cast<unsigned char>(c);
        r += "\\x";
        r += hex[b >> 4];
        r += hex[b & 0x0F];
    }
    return r;
}
