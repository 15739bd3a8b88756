#pragma once
// What the folders of the program held when they were first looked at, read once per folder (a few calls to
// the system for the whole folder instead of one per name). The update asks about thousands of names at each
// start, most of them present and most of their backups and leftovers absent; the listing answers those
// questions without a call per name, and says "unknown" whenever it cannot answer exactly as the system would
// (a link, a file system that does not give entry types, a folder it could not read, a folder changed since).
#include <string>
#include <unordered_map>

enum class TEntradaListada {
    Ausente,     // no entry of that name: looking it up gives "not found"
    Arquivo,     // a regular file
    Pasta,       // a folder
    Outro,       // another kind of entry that is not a link (pipe, socket, device)
    Desconhecida // ask the system
};

class TListagemPastas {
  public:
    // The entry of `caminho` ("/" between folders) as its folder's listing holds it.
    TEntradaListada Consultar(const std::string& caminho);
    // The caller changed a folder: from now on every answer is Desconhecida.
    void Alterada();

    // Whether a path can be looked up (stat succeeds): answered by the listing when it can.
    bool Existe(const std::string& caminho);
    // Whether a file that is not a folder is at the path (as ArquivoExiste).
    bool ArquivoExiste(const std::string& caminho);

    // `relativo` (below `raiz`, which ends with its separator; "/" or "\" between folders) as the disk spells
    // it: each part that has no entry of its exact name takes the name of the entry that differs only in ASCII
    // letter case (the central database is kept for workstations where names match regardless of case). Parts
    // that match nothing stay as given. The result uses "/" between folders.
    std::string NomeNoDisco(const std::string& raiz, const std::string& relativo);

  private:
    struct Pasta {
        bool valida = false;
        std::unordered_map<std::string, unsigned char> entradas; // name -> entry type of the listing
    };
    const Pasta& Listar(const std::string& pasta);

    std::unordered_map<std::string, Pasta> m_pastas;
    bool m_alterada = false;
};
