#pragma once
// Files that tests make once and share: database templates kept in the build folder.
#include <functional>
#include <string>

// A file kept in the build folder under a name derived from `chave`, made once by `criar` even when several
// test programs ask at the same time; returns its path. `criar` writes the file at its first argument, which
// then takes the final name (its second argument, beside which it may leave companion files).
std::string ArquivoEmCache(const std::string& prefixo, const std::string& chave,
                           const std::function<void(const std::string&, const std::string&)>& criar);

// Today's date as yyyymmdd, for the key of a file whose content depends on the day it was made.
std::string Hoje();
