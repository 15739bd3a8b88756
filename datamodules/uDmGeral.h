#pragma once
// The general data module: queries and insert statements that serve other modules of the suite (versions, FTP
// settings, warehouse, budget, health stock, payment guides).
#include <span>

#include "datamodules/CatalogoDataSet.h"

class TDmGeral {
  public:
    explicit TDmGeral(TConexaoSQL& conexao);
    TDmGeral(const TDmGeral&) = delete;
    TDmGeral& operator=(const TDmGeral&) = delete;

    static std::span<const TDefinicaoDataSet> Definicoes();
    static std::span<const TDefinicaoConsulta> DefinicoesConsultas();

    TCadeiasDataSet Cadeias;
    TConsultasModulo Consultas;
};

extern TDmGeral* DmGeral;
