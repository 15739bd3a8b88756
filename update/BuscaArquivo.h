#pragma once
// The one place where a file of the program folder is fetched from the suite's FTP server and put in place.
//
// The bytes arrive in a file of this process only (a nameless file where the file system offers one, a name
// with this process's id otherwise), are checked there through the open descriptor (size, registered SHA-256)
// and that same file then takes the final name in one rename: the file that was there stays whole until the new
// one is complete and checked, and two copies of the program fetching the same file at once each install a file
// they checked. The new file keeps the mode of the file it replaces; a first fetch is executable by its owner.
//
// Names come from the database: a name that is absolute or climbs out of the program folder is never fetched,
// written, replaced or started (NomeDentroDaPasta).
#include <cstdint>
#include <string>

#include "platform/Excecoes.h"
#include "update/ClienteFTP.h"

// A fetched file lies beside its final place under this prefix while it is being put in place.
inline constexpr const char* PREFIXO_DOWNLOAD = "New_";
// ... followed by the final name, this marker, the process id, "-" and a sequence number.
inline constexpr const char* MARCA_DOWNLOAD = ".baixando-";

// Bound on one transfer when the installation sets none (bytes).
inline constexpr std::int64_t LIMITE_DOWNLOAD_PADRAO = std::int64_t{2} * 1024 * 1024 * 1024;

// True when `nome` (relative to the program folder; "/" and "\" both separate folders) names a file inside
// the folder: not empty, not absolute (no leading separator, no drive letter), no "." or ".." component,
// no empty component, no control character.
bool NomeDentroDaPasta(const std::string& nome);

// A name refused by NomeDentroDaPasta.
class ENomeForaDaPasta : public Exception {
  public:
    explicit ENomeForaDaPasta(const std::string& nome);
};
std::string MensagemNomeForaDaPasta(const std::string& nome);

// `pasta` (with its trailing separator) joined with `nome`, every "\" of the name turned into "/".
// Raises ENomeForaDaPasta when the name leaves the folder.
std::string CaminhoNaPasta(const std::string& pasta, const std::string& nome);

// Sizes that still differ after every download allowed.
class ETamanhoDiferente : public Exception {
  public:
    using Exception::Exception;
};
// A fetched file whose digest is not the registered one, or no digest registered.
class EDigestoRecusado : public Exception {
  public:
    using Exception::Exception;
};

// What to fetch and how to know it.
struct TArquivoBusca {
    std::string pasta;         // the program folder, with its trailing separator
    std::string nomeLocal;     // relative to the program folder (checked)
    std::string nomeRemoto;    // relative to the FTP login folder (checked)
    std::int64_t tamanho = -1; // the size the server gave; -1 when unknown
    std::string sha256;        // the registered SHA-256, hexadecimal (either case); empty: the file is refused
};

struct TOpcoesBusca {
    int downloads = 4;                                 // attempts before giving up
    std::int64_t limiteBytes = LIMITE_DOWNLOAD_PADRAO; // larger files are refused
    TProgressoTransferencia progresso;                 // progress and cancel of each transfer
    // Texts of the refusals, so that each user of the fetch speaks its own words.
    std::string mensagemSemDigesto = "Não há código de verificação (SHA-256) registrado para este arquivo.";
    std::string mensagemDigestoDiferente =
        "O arquivo baixado não confere com o código de verificação (SHA-256) registrado.";
};

// Fetches `arquivo` on the open session of `ftp` and puts it in place; returns its size. A download that
// breaks, arrives short or does not match the digest counts as one attempt; after the last attempt its error
// is raised (ETamanhoDiferente when the sizes differed). ETransferenciaCancelada, ETransferenciaGrande,
// EInOutError (local disk), ENomeForaDaPasta and a missing digest (EDigestoRecusado) end it at once. On any
// failure the file in place is left as it was and nothing of the attempt remains on disk.
std::int64_t BuscarArquivo(TClienteFTP& ftp, const TArquivoBusca& arquivo, const TOpcoesBusca& opcoes = {});

// Removes, in `pasta`, the files a fetch left behind when its process was killed ("New_<name>.baixando-<pid>-
// <n>" whose process no longer runs). Files of running processes stay. Returns how many were removed.
int RemoverRestosDeBusca(const std::string& pasta);
