/*
 * Checks and joins names registered in the database. NomeDentroDaPasta refuses absolute names,
 * drive prefixes, ".." parts and control characters. CaminhoNaPasta only joins and converts
 * separators, so callers check first.
 */
#include "update/CaminhoSeguro.h"

#include <cctype>

bool NomeDentroDaPasta(const std::string& nome)
{
    if (nome.empty() || nome.front() == '\\' || nome.front() == '/')
        return false;
    if (nome.size() >= 2 && nome[1] == ':' && std::isalpha(static_cast<unsigned char>(nome[0])))
        return false;
    std::string parte;
    for (std::size_t i = 0; i <= nome.size(); ++i) {
        // A separator is appended at the end so a trailing part, as in "a/..", is tested.
        const char c = i < nome.size() ? nome[i] : '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c == '\\' || c == '/') {
            if (parte == "..")
                return false;
            parte.clear();
        }
        else
            parte += c;
    }
    return true;
}

std::string CaminhoNaPasta(const std::string& pasta, const std::string& nome)
{
    std::string caminho = pasta;
    caminho.reserve(pasta.size() + nome.size());
    for (char c : nome)
        caminho += c == '\\' ? '/' : c;
    return caminho;
}
