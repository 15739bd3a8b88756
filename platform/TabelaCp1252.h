#pragma once
// Windows-1252, the code page of the system's texts, as Unicode: Latin-1 but for 0x80..0x9F.

// 0x80..0x9F of Windows-1252; 0 where the code page leaves the byte undefined (kept as the C1 control).
inline constexpr char16_t TABELA_CP1252_80_9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Unicode character of one Windows-1252 byte.
inline char16_t UnicodeDeCp1252(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F && TABELA_CP1252_80_9F[c - 0x80] != 0 ? TABELA_CP1252_80_9F[c - 0x80] : c;
}
