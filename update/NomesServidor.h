#pragma once
// Which name the FTP server has for a registered name. The central database is kept for workstations where names
// match regardless of letter case, so a file registered as "COMUM.DLL" may be served as "Comum.dll": when the name
// as registered is not on the server, the listing of its folder answers which entry differs from it only in ASCII
// letter case. Each folder is listed at most once per object, and only when a name is looked up in it.
#include <map>
#include <string>
#include <vector>

#include "update/ClienteFTP.h"

class TNomesServidor {
  public:
    explicit TNomesServidor(TClienteFTP& ftp) : m_ftp(ftp) {}

    // `nome` ("/" between folders) as the server spells it: each part the folder's listing has under its exact
    // name stays, a part it has in another case takes that spelling (the first one listed when several differ
    // only in case), a part it lacks stays as given. A folder that cannot be listed leaves the rest as given.
    std::string NomeNoServidor(const std::string& nome);

    // The names listed in `pasta` ("" the login folder; "/" between folders), read once.
    const std::vector<std::string>& Nomes(const std::string& pasta);

  private:
    TClienteFTP& m_ftp;
    std::map<std::string, std::vector<std::string>> m_pastas;
};
