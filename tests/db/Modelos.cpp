/*
 * Builds test databases by running scripts/criar-banco from the source tree, caches one demo
 * template per day and per content of the scripts, and gives each test its own copy of it.
 */
#include "Modelos.h"

#include <filesystem>
#include <stdexcept>

#include "comum/ArquivoEmCache.h"

namespace fs = std::filesystem;

namespace {

// Source tree root, taken from the ATIVADOR_FONTES macro.
const fs::path kFontes = ATIVADOR_FONTES;

} // namespace

ResultadoProcesso CriarBanco(const std::vector<std::string>& argumentos)
{
    std::vector<std::string> linha = {(kFontes / "scripts" / "criar-banco").string()};
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    return ExecutarProcesso(linha);
}

std::string ModeloDemo()
{
    // The seed dates passwords from the day it runs: a new day, a new template.
    const std::string chave = PastaTemporaria::LerArquivo((kFontes / "scripts" / "criar-banco").string()) +
                              PastaTemporaria::LerArquivo((kFontes / "db" / "schema.sql").string()) +
                              PastaTemporaria::LerArquivo((kFontes / "db" / "demo.sql").string()) + Hoje();
    // ArquivoEmCache reuses a file already made under the same key; otherwise the lambda builds it
    // at a provisional path, and a nonzero exit throws with the script's output.
    return ArquivoEmCache("demo-db", chave, [](const std::string& provisorio, const std::string&) {
        const auto r = CriarBanco({provisorio, "--demo", "--escrita-assincrona"});
        if (r.codigo != 0)
            throw std::runtime_error("scripts/criar-banco falhou:\n" + r.saida + r.erros);
    });
}

// m_pasta is declared before m_caminho, so the folder exists when the path is built from it.
CopiaDemo::CopiaDemo() : m_caminho(m_pasta / "demo.fdb")
{
    fs::copy_file(ModeloDemo(), m_caminho);
}
