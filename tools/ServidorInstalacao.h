#pragma once
// What the administrator's commands share: the installation's database, reached through the settings files of an
// Ativador folder as the program reads them (no password on a command line), and the installation's FTP server,
// with the setting of that folder's Arquivo_Local.ini for TLS.
#include <cstdint>
#include <string>

#include "update/ClienteFTP.h"

class TDmConexao;

// Stands the program in `pasta` and reads its two settings files; raises Exception with the reason.
void LerInstalacao(const std::string& pasta);
// Raises when the connection made after LerInstalacao is not open.
void ExigirConexao(TDmConexao& conexao);

// Fills `ftp` with the installation's FTP server (SYS_FTP, the row of type "I") and the TLS setting, and connects
// it: a few attempts, none after a protected connection that cannot be made. Raises with the reason.
void ConectarServidor(TDmConexao& conexao, TClienteFTP& ftp);

// The name under which the server holds a registered name: "\" between folders becomes "/".
std::string NomeNoFTP(const std::string& registrado);

// The SHA-256 digest (lower-case hexadecimal) of a file of the server, fetched into memory; its size in `tamanho`.
std::string DigestoNoServidor(TClienteFTP& ftp, const std::string& nome, std::int64_t& tamanho);

// The registered version of a module-platform: the highest VERSAO_MODULO with a build, then its highest build, as
// the update reads it; both 0 when none is registered.
void VersaoRegistrada(TDmConexao& conexao, int idModuloPlataforma, double& versao, double& build);
