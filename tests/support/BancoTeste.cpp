#include "support/BancoTeste.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "database/SQLConnection.h"

namespace fs = std::filesystem;

namespace {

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

// Held while the template is being made, so parallel test programs make it once.
class TravaArquivo {
  public:
    explicit TravaArquivo(const std::string& caminho) : m_fd(open(caminho.c_str(), O_RDWR | O_CREAT, 0600))
    {
        if (m_fd < 0 || flock(m_fd, LOCK_EX) != 0)
            throw std::runtime_error("não foi possível travar " + caminho);
    }
    ~TravaArquivo()
    {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }

  private:
    int m_fd;
};

std::string Aspas(const std::string& texto)
{
    std::string r = "'";
    for (char c : texto) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

} // namespace

void RodarScript(const std::string& banco, const std::string& sql, const std::string& usuario, const std::string& senha)
{
    std::vector<std::string> argumentos = {"isql-fb", "-q", "-b", "-e", "-ch", "WIN1252", "-user", usuario};
    if (!senha.empty()) {
        argumentos.push_back("-password");
        argumentos.push_back(senha);
    }
    argumentos.push_back(banco);
    const auto r = RodarProcesso(argumentos, sql + "\nCOMMIT;\n");
    if (r.codigo != 0 || r.saida.find("Statement failed") != std::string::npos)
        throw std::runtime_error("isql-fb falhou em " + banco + ":\n" + r.saida);
}

void CriarBancoVazio(const std::string& caminho)
{
    const auto r = RodarProcesso({"isql-fb", "-q", "-b"},
                                 "CREATE DATABASE " + Aspas(caminho) +
                                     " USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\nCOMMIT;\n");
    if (r.codigo != 0 || !fs::exists(caminho))
        throw std::runtime_error("isql-fb não criou " + caminho + ":\n" + r.saida);
}

bool BancoTeste::TemEsquema()
{
    return fs::exists(fs::path(Fontes()) / "db" / "schema.sql");
}

std::string BancoTeste::Modelo(bool comDemo)
{
    const fs::path fontes = Fontes();
    const fs::path criador = fontes / "scripts" / "criar-banco";
    const bool usarCriador = TemEsquema() && fs::exists(criador);
    std::string conteudo = "escrita assíncrona\n";
    if (usarCriador)
        conteudo += LerArquivo(criador) + LerArquivo(fontes / "db" / "schema.sql") +
                    (comDemo ? LerArquivo(fontes / "db" / "demo.sql") : std::string());
    return ArquivoEmCache(
        comDemo ? "demo" : "modelo", conteudo, [&](const std::string& provisorio, const std::string&) {
            if (usarCriador) {
                std::vector<std::string> argumentos = {criador.string(), provisorio, "--escrita-assincrona"};
                if (comDemo)
                    argumentos.push_back("--demo");
                const auto r = RodarProcesso(argumentos);
                if (r.codigo != 0 || !fs::exists(provisorio))
                    throw std::runtime_error("scripts/criar-banco falhou:\n" + r.saida);
            }
            else {
                CriarBancoVazio(provisorio);
            }
        });
}

std::string ArquivoEmCache(const std::string& prefixo, const std::string& chave,
                           const std::function<void(const std::string&, const std::string&)>& criar)
{
    const fs::path pasta = fs::path(ATIVADOR_BINARIOS) / "banco-teste";
    fs::create_directories(pasta);
    const std::string nome = prefixo + "-" + std::to_string(std::hash<std::string>{}(chave)) + ".fdb";
    const fs::path arquivo = pasta / nome;
    if (fs::exists(arquivo))
        return arquivo.string();
    TravaArquivo trava((pasta / "criacao.trava").string());
    if (fs::exists(arquivo))
        return arquivo.string();
    const fs::path provisorio = pasta / (nome + ".novo");
    fs::remove(provisorio);
    criar(provisorio.string(), arquivo.string());
    fs::rename(provisorio, arquivo);
    return arquivo.string();
}

BancoTeste::BancoTeste(bool comDemo) : m_pasta("ativador-banco")
{
    m_caminho = (fs::path(m_pasta.Raiz()) / "teste.fdb").string();
    fs::copy_file(Modelo(comDemo), m_caminho);
    if (comDemo)
        ApontarEntidadeDemo(m_caminho, m_caminho);
}

void ApontarEntidadeDemo(const std::string& arquivo, const std::string& caminhoConexao)
{
    if (!BancoTeste::TemEsquema())
        return;
    TSQLConnection con;
    con.Params["DATABASE"] = arquivo;
    TParams params;
    params.CreateParam("NOVO").valor = caminhoConexao;
    params.CreateParam("MODELO").valor = BancoTeste::Modelo(true) + ".novo";
    con.Executar("UPDATE SYS_CAMINHO_ROOT SET CAMINHO_ROOT = :NOVO WHERE CAMINHO_ROOT = :MODELO", params);
}

BancoTeste::~BancoTeste() = default;

void BancoTeste::Script(const std::string& sql) const
{
    RodarScript(m_caminho, sql);
}
