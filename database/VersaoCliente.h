#pragma once
// The version of the database client library, as the library itself reports it.
#include <optional>
#include <string>

// Loads the client library by name and asks it for its version text (for example
// "LI-V6.3.11.33637 Firebird 3.0"). Nothing when the library cannot be loaded; the empty text when it loads
// but cannot tell its version (a client too old to have the function).
std::optional<std::string> VersaoBibliotecaCliente(const std::string& biblioteca);
