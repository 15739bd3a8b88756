#pragma once
// File names registered in the database are relative to the program folder, with "\" separating folders.
// Only a name that stays inside the folder may be written or deleted by the update.
#include <string>

// True when the name is relative and no part of it climbs out of the folder: not empty, no leading "\" or "/",
// no drive ("C:"), no ".." part (either separator counts), no control character.
bool NomeDentroDaPasta(const std::string& nome);

// The local path of a registered name under a folder (which ends with its separator): every "\" becomes "/".
std::string CaminhoNaPasta(const std::string& pasta, const std::string& nome);
