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
