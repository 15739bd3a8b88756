/*
 * Converts Windows-1252 bytes to UTF-8, and prints printf-formatted text through that conversion
 * at the point where it leaves the program.
 */
#include "platform/TextoTerminal.h"

#include <cstdarg>
#include <vector>

#include "platform/TabelaCp1252.h"

std::string Cp1252ParaUtf8(const std::string& texto)
{
    std::string utf8;
    utf8.reserve(texto.size() + texto.size() / 8);
    for (unsigned char c : texto) {
        // Each character takes one to three UTF-8 bytes, by its code point: the byte 0x80 gives
        // U+20AC, written E2 82 AC.
        const char32_t u = UnicodeDeCp1252(c);
        if (u < 0x80)
            utf8 += static_cast<char>(u);
        else if (u < 0x800) {
            utf8 += static_cast<char>(0xC0 | u >> 6);
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
        else {
            utf8 += static_cast<char>(0xE0 | u >> 12);
            utf8 += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return utf8;
}

void ImprimirNoTerminal(std::FILE* saida, const char* formato, ...)
{
    std::va_list argumentos;
    va_start(argumentos, formato);
    std::va_list copia;
    va_copy(copia, argumentos);
    // The length is measured on a copy, since one vsnprintf consumes a va_list; the buffer then
    // gets one byte more for the terminator.
    const int tamanho = std::vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    // On a formatting error nothing is printed.
    if (tamanho < 0) {
        va_end(argumentos);
        return;
    }
    std::vector<char> texto(static_cast<std::size_t>(tamanho) + 1);
    std::vsnprintf(texto.data(), texto.size(), formato, argumentos);
    va_end(argumentos);
    std::fputs(Cp1252ParaUtf8(std::string(texto.data(), static_cast<std::size_t>(tamanho))).c_str(), saida);
}
