#pragma once
// The selection data module: read-only lists and lookup sources that the suite's programs share.
// Every query works on the main connection; no dataset is open after creation.
#include "dataset/ClientDataSet.h"
#include "dataset/ConexaoSQL.h"
#include "dataset/DataSetProvider.h"
#include "dataset/SQLQuery.h"

class TDmSelGeral {
  public:
    explicit TDmSelGeral(TConexaoSQL& conexao);
    TDmSelGeral(const TDmSelGeral&) = delete;
    TDmSelGeral& operator=(const TDmSelGeral&) = delete;

    // Latest registered version of a module's files on the desktop platform, by ID_SYS_MODULO (integer):
    // NOME_ARQUIVO_APLICACAO, ID_SYS_MODULO, VERSAO_MODULO, BUILD_VERSAO. Only an active module of type 1 or
    // 2; the version is the highest that has builds, and the build the highest of that version.
    TSQLQuery qryUltVerMod;
    TDataSetProvider dspUltVerMod;
    TClientDataSet cdsUltVerMod;

    // The FTP servers of one kind, by ID_COD_TIPO_FTP (integer), first registered first.
    TSQLQuery qryFTP;
    TDataSetProvider dspFTP;
    TClientDataSet cdsFTP;
};

// The program's instance, owned by the application (null until it is created).
extern TDmSelGeral* DmSelGeral;
