#pragma once
// The system's texts are Windows-1252 bytes; a terminal here reads UTF-8. The support tools and the benchmarks
// convert what they print with these, at the point where it leaves the program.
#include <cstdio>
#include <string>

// The UTF-8 form of a Windows-1252 text (bytes the code page leaves undefined stay the C1 controls they were).
std::string Cp1252ParaUtf8(const std::string& texto);

// printf into `saida`, the formatted text converted from Windows-1252 to UTF-8.
void ImprimirNoTerminal(std::FILE* saida, const char* formato, ...) __attribute__((format(printf, 2, 3)));
