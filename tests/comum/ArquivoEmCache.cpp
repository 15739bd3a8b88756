/*
 * Returns the path of a shared file in the build folder's "banco-teste" folder, making it at most
 * once across programs through an exclusive lock on "criacao.trava"; Hoje supplies a day stamp for
 * keys.
 */
#include "comum/ArquivoEmCache.h"

#include <fcntl.h>
#include <sys/file.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/Arquivos.h"

namespace fs = std::filesystem;

std::string ArquivoEmCache(const std::string& prefixo, const std::string& chave,
                           const std::function<void(const std::string&, const std::string&)>& criar)
{
    const fs::path pasta = fs::path(ATIVADOR_BINARIOS) / "banco-teste";
    fs::create_directories(pasta);
    // The key enters the name only through its hash, so "modelo" with any key gives
    // "modelo-<digits>.fdb"; the same key always yields the same file.
    const std::string nome = prefixo + "-" + std::to_string(std::hash<std::string>{}(chave)) + ".fdb";
    const fs::path arquivo = pasta / nome;
    if (fs::exists(arquivo))
        return arquivo.string();
    // Held while the file is made, so that parallel test programs make it once.
    const fs::path caminhoTrava = pasta / "criacao.trava";
    const TDescritor trava(open(caminhoTrava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (trava.fd() < 0 || flock(trava.fd(), LOCK_EX) != 0)
        throw std::runtime_error("não foi possível travar " + caminhoTrava.string());
    // Checked again under the lock: a program that waited here finds the file its holder made and
    // returns it.
    if (fs::exists(arquivo))
        return arquivo.string();
    // Made under a temporary name and renamed, so no program ever sees a half-written file under
    // the final name; a leftover from an interrupted run is removed first.
    const fs::path provisorio = pasta / (nome + ".novo");
    fs::remove(provisorio);
    criar(provisorio.string(), arquivo.string());
    fs::rename(provisorio, arquivo);
    return arquivo.string();
}

std::string Hoje()
{
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char texto[16];
    // Eight digits of the local date; the 16-byte buffer holds them with room to spare.
    std::strftime(texto, sizeof texto, "%Y%m%d", &local);
    return texto;
}
