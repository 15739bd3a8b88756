/*
 * Builds the test databases: the template is made by running scripts/criar-banco, cached through
 * ArquivoEmCache under content that joins a marker for the asynchronous-write option, the creating
 * script, the schema and, with the demo seed, the seed and today's date, and each BancoTeste
 * copies it into a fresh temporary folder. With the demo seed, the copy's first entity path is
 * rewritten over an embedded connection before any test opens it. RodarScript feeds SQL to
 * isql-fb. It counts either a nonzero exit or the text "Statement failed" in the output as
 * failure.
 */
#include "support/BancoTeste.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "database/SQLConnection.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string LerArquivo(const fs::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Fontes()
{
    return ATIVADOR_FONTES;
}

} // namespace

void RodarScript(const std::string& banco, const std::string& sql, const std::string& usuario, const std::string& senha)
{
    // -b stops at the first failing statement and -e echoes statements, so the thrown message
    // shows what isql ran.
    std::vector<std::string> argumentos = {"isql-fb", "-q", "-b", "-e", "-ch", "WIN1252", "-user", usuario};
    if (!senha.empty()) {
        argumentos.push_back("-password");
        argumentos.push_back(senha);
    }
    argumentos.push_back(banco);
    // COMMIT is appended so the script's changes persist, and the leading newline keeps it apart
    // from a final line without one.
    const auto r = ExecutarProcesso(argumentos, {}, {}, sql + "\nCOMMIT;\n");
    if (r.codigo != 0 || (r.saida + r.erros).find("Statement failed") != std::string::npos)
        throw std::runtime_error("isql-fb falhou em " + banco + ":\n" + r.saida + r.erros);
}

std::string BancoTeste::Modelo(bool comDemo)
{
    const fs::path fontes = Fontes();
    const fs::path criador = fontes / "scripts" / "criar-banco";
    // A wrong source path must fail the tests, not turn them into tests of an empty database.
    for (const fs::path& necessario : {criador, fontes / "db" / "schema.sql"})
        if (!fs::exists(necessario))
            throw std::runtime_error(necessario.string() + " não existe");
    // The demo seed dates passwords from the day it runs: a new day, a new template.
    const std::string conteudo = "escrita assíncrona\n" + LerArquivo(criador) +
                                 LerArquivo(fontes / "db" / "schema.sql") +
                                 (comDemo ? LerArquivo(fontes / "db" / "demo.sql") + Hoje() : std::string());
    return ArquivoEmCache(
        comDemo ? "demo" : "modelo", conteudo, [&](const std::string& provisorio, const std::string&) {
            std::vector<std::string> argumentos = {criador.string(), provisorio, "--escrita-assincrona"};
            if (comDemo)
                argumentos.push_back("--demo");
            const auto r = ExecutarProcesso(argumentos);
            // An exit status of 0 is not enough: the template file must also exist.
            if (r.codigo != 0 || !fs::exists(provisorio))
                throw std::runtime_error("scripts/criar-banco falhou:\n" + r.saida + r.erros);
        });
}

BancoTeste::BancoTeste(bool comDemo) : m_pasta("ativador-banco")
{
    // The copy always has the same file name, inside a folder of its own.
    m_caminho = (fs::path(m_pasta.Raiz()) / "teste.fdb").string();
    fs::copy_file(Modelo(comDemo), m_caminho);
    if (comDemo)
        ApontarEntidadeDemo(m_caminho, m_caminho);
}

void ApontarEntidadeDemo(const std::string& arquivo, const std::string& caminhoConexao)
{
    TSQLConnection con;
    con.Params["DATABASE"] = arquivo;
    TParams params;
    params.CreateParam("NOVO").valor = caminhoConexao;
    // Matched exactly: only a row holding the template path with ".novo" appended changes; when no
    // row matches, the UPDATE changes nothing and raises no error.
    params.CreateParam("MODELO").valor = BancoTeste::Modelo(true) + ".novo";
    con.Executar("UPDATE SYS_CAMINHO_ROOT SET CAMINHO_ROOT = :NOVO WHERE CAMINHO_ROOT = :MODELO", params);
}

BancoTeste::~BancoTeste() = default;

void BancoTeste::Script(const std::string& sql) const
{
    RodarScript(m_caminho, sql);
}
