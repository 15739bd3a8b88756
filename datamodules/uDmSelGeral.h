#pragma once
// The selection data module: read-only lists and lookup sources that the suite's programs share, the generic
// query of the existence test and a few insert statements. Every query works on the connection it is given; no
// dataset is open after creation.
#include <span>
#include <string>

#include "datamodules/CatalogoDataSet.h"

class TDmSelGeral {
  public:
    explicit TDmSelGeral(TConexaoSQL& conexao);
    TDmSelGeral(const TDmSelGeral&) = delete;
    TDmSelGeral& operator=(const TDmSelGeral&) = delete;

    // The module's datasets and stand-alone statements, as the module is built from them.
    static std::span<const TDefinicaoDataSet> Definicoes();
    static std::span<const TDefinicaoConsulta> DefinicoesConsultas();

    // Every chain of the module (qry -> dsp -> cds), by suffix, as its table declares them.
    TCadeiasDataSet Cadeias;
    // The generic query, the insert statements and the parameter queries, by name.
    TConsultasModulo Consultas;

    // Latest registered version of a module's files on the desktop platform, by ID_SYS_MODULO (integer):
    // NOME_ARQUIVO_APLICACAO, ID_SYS_MODULO, VERSAO_MODULO, BUILD_VERSAO. Only an active module of type 1 or
    // 2; the version is the highest that has builds, and the build the highest of that version.
    TClientDataSet& cdsUltVerMod = Cadeias["UltVerMod"].cds;
    // The FTP servers of one kind, by ID_COD_TIPO_FTP (integer), first registered first.
    TClientDataSet& cdsFTP = Cadeias["FTP"].cds;
    // Statuses by name: the source of the LK_STATUS columns.
    TClientDataSet& cdsStatus = Cadeias["Status"].cds;
    // The monetary units, searched by the monetary-conversion rule.
    TClientDataSet& cdsUniMon = Cadeias["UniMon"].cds;
    // The documents of a protocol for its payment forms, and the protocol line; both refuse new records.
    TClientDataSet& cdsEmiGuia = Cadeias["EmiGuia"].cds;
    TClientDataSet& cdsProTax = Cadeias["ProTax"].cds;
    // The generic query whose statement the existence test replaces.
    TSQLQuery& qryGenerica = Consultas["qryGenerica"];

    // Whether the table has a row that satisfies the condition (the whole table when it is empty): the generic
    // query's statement becomes a selection of all the table's columns restricted by the condition, and every
    // value of the condition travels in `parametros`, named in it as ":NOME". The table and column names come
    // from the caller's code, never from what a user typed.
    bool ExisteRegistro(const std::string& tabela, const std::string& condicao, const TParams& parametros = {});

  private:
    void cdsEmiGuiaCalcFields(TDataSet& DataSet);
    void cdsEmiGuiaNewRecord(TDataSet& DataSet);
    void cdsProTaxNewRecord(TDataSet& DataSet);
};

// The program's instance, owned by the application (null until it is created).
extern TDmSelGeral* DmSelGeral;
