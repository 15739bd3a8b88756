/*
 * Maps each Windows-1252 byte to one UTF-16 unit and back, and turns the system's line breaks into
 * single line feeds for display.
 */
#include "platform/qt/Cp1252.h"

#include "platform/TabelaCp1252.h"

QString ParaQString(const std::string& texto)
{
    QString r;
    r.reserve(static_cast<qsizetype>(texto.size()));
    for (unsigned char c : texto)
        r.append(QChar(UnicodeDeCp1252(c)));
    return r;
}

std::string DeQString(const QString& texto)
{
    std::string r;
    r.reserve(static_cast<std::size_t>(texto.size()));
    for (QChar qc : texto) {
        char16_t u = qc.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r += static_cast<char>(u);
            continue;
        }
        // Outside ASCII and 0xA0..0xFF the byte is searched for among 0x80..0x9F; an undefined
        // byte, kept as its C1 code, maps back as well, so U+0081 gives 0x81.
        char achado = '?';
        for (int i = 0; i < 32; ++i)
            if (UnicodeDeCp1252(static_cast<unsigned char>(0x80 + i)) == u) {
                achado = static_cast<char>(0x80 + i);
                break;
            }
        r += achado;
    }
    return r;
}

QString ParaQStringExibicao(const std::string& texto)
{
    std::string t;
    t.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        if (c == '\n' || c == '\r') {
            // Two different break characters make one break, and two equal ones make two: "\n\r"
            // and "\r\n" each give "\n", while "\n\n" stays "\n\n".
            if (i + 1 < texto.size() && (texto[i + 1] == '\n' || texto[i + 1] == '\r') && texto[i + 1] != c)
                ++i;
            t += '\n';
        }
        else {
            t += c;
        }
    }
    return ParaQString(t);
}
