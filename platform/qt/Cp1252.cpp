#include "platform/qt/Cp1252.h"

namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page leaves the byte undefined (kept as the C1 control).
const char16_t TABELA_80_9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

QString ParaQString(const std::string& texto)
{
    QString r;
    r.reserve(static_cast<qsizetype>(texto.size()));
    for (unsigned char c : texto) {
        char16_t u = c;
        if (c >= 0x80 && c <= 0x9F && TABELA_80_9F[c - 0x80] != 0)
            u = TABELA_80_9F[c - 0x80];
        r.append(QChar(u));
    }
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
        char achado = '?';
        for (int i = 0; i < 32; ++i)
            if (TABELA_80_9F[i] == u || (TABELA_80_9F[i] == 0 && u == 0x80 + i)) {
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
