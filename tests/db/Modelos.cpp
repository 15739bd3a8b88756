#include "Modelos.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kFontes = ATIVADOR_FONTES;

// An exclusive lock on a file, held for the object's life.
class Trava {
public:
    explicit Trava(const fs::path& arquivo) : m_fd(open(arquivo.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        if (m_fd < 0 || flock(m_fd, LOCK_EX) != 0)
            throw std::runtime_error("não foi possível travar " + arquivo.string());
    }
    ~Trava() { close(m_fd); }
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

private:
    int m_fd;
};

std::string Hoje()
{
    const std::time_t agora = std::time(nullptr);
    char texto[16];
    std::strftime(texto, sizeof texto, "%Y%m%d", std::localtime(&agora));
    return texto;
}

}  // namespace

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
    const fs::path pasta = fs::path(ATIVADOR_BINARIOS) / "banco-teste-db";
    fs::create_directories(pasta);
    const fs::path arquivo = pasta / ("demo-" + std::to_string(std::hash<std::string>{}(chave)) + ".fdb");
    if (fs::exists(arquivo))
        return arquivo.string();
    Trava trava(pasta / "criacao.trava");
    if (fs::exists(arquivo))
        return arquivo.string();
    const fs::path provisorio = pasta / ("novo-" + arquivo.filename().string());
    fs::remove(provisorio);
    const auto r = CriarBanco({provisorio.string(), "--demo", "--escrita-assincrona"});
    if (r.codigo != 0)
        throw std::runtime_error("scripts/criar-banco falhou:\n" + r.saida + r.erros);
    // Templates of older scripts or days are not used any more.
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().rfind("demo-", 0) == 0 && e.path().extension() == ".fdb")
            fs::remove(e.path());
    fs::rename(provisorio, arquivo);
    return arquivo.string();
}

CopiaDemo::CopiaDemo() : m_caminho(m_pasta / "demo.fdb")
{
    fs::copy_file(ModeloDemo(), m_caminho);
}
