#pragma once
#include <string>

// The folder of the running executable, with its trailing separator (read from the system, not from the
// working directory or the arguments).
std::string PastaPrograma();

// Tests stand the program in another folder; the empty text goes back to the executable's folder.
void DefinirPastaPrograma(const std::string& pasta);
