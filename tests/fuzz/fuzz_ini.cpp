// Fuzz target: the INI profile reader over arbitrary file contents and names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/PerfilIni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    std::string_view conteudo(reinterpret_cast<const char*>(dados), tamanho);
    // The first bytes, up to a NUL, name the section and the key; the whole input is the file.
    std::string_view nomes = conteudo.substr(0, conteudo.find('\0'));
    std::string_view secao = nomes.substr(0, nomes.size() / 2);
    std::string_view chave = nomes.substr(nomes.size() / 2);
    std::string valor = LerPerfilTexto(conteudo, secao, chave, "<P>");
    if (valor.size() > TAMANHO_MAXIMO_VALOR_PERFIL && valor != "<P>")
        __builtin_trap();
    LerPerfilTexto(conteudo, "CONEXAO", "DATABASE", "<P>");
    return 0;
}
