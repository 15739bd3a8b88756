#pragma once
// The selection data module: read-only lists and lookup sources that the suite's programs share.
// Every query works on the connection it is given; no dataset is open after creation.
#include "dataset/CadeiaDataSet.h"

class TDmSelGeral {
  public:
    explicit TDmSelGeral(TConexaoSQL& conexao);
    TDmSelGeral(const TDmSelGeral&) = delete;
    TDmSelGeral& operator=(const TDmSelGeral&) = delete;

    // Every chain of the module (qry -> dsp -> cds), by suffix, as its table declares them.
    TCadeiasDataSet Cadeias;

    // Latest registered version of a module's files on the desktop platform, by ID_SYS_MODULO (integer):
    // NOME_ARQUIVO_APLICACAO, ID_SYS_MODULO, VERSAO_MODULO, BUILD_VERSAO. Only an active module of type 1 or
    // 2; the version is the highest that has builds, and the build the highest of that version.
    TClientDataSet& cdsUltVerMod = Cadeias["UltVerMod"].cds;
    // The FTP servers of one kind, by ID_COD_TIPO_FTP (integer), first registered first.
    TClientDataSet& cdsFTP = Cadeias["FTP"].cds;
};

// The program's instance, owned by the application (null until it is created).
extern TDmSelGeral* DmSelGeral;
