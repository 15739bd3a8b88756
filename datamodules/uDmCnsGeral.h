#pragma once
// The consultation data module: read-only overviews, lists and protocol consultations for the suite's screens,
// and stand-alone queries. Invoices and their details show their situation as a calculated column.
#include <span>

#include "datamodules/CatalogoDataSet.h"

class TDmCnsGeral {
  public:
    explicit TDmCnsGeral(TConexaoSQL& conexao);
    TDmCnsGeral(const TDmCnsGeral&) = delete;
    TDmCnsGeral& operator=(const TDmCnsGeral&) = delete;

    static std::span<const TDefinicaoDataSet> Definicoes();
    static std::span<const TDefinicaoConsulta> DefinicoesConsultas();

    TCadeiasDataSet Cadeias;
    TConsultasModulo Consultas;

    // Invoices of a protocol with their STATUS and total, and the details of one invoice.
    TClientDataSet& cdsFatura = Cadeias["Fatura"].cds;
    TClientDataSet& cdsDetFatura = Cadeias["DetFatura"].cds;

    // C_SITUACAO_GUIA from STATUS: 0 "Aberto", 1 "Pago", 2 "Anulado", anything else empty.
    void cdsFaturaCalcFields(TDataSet& DataSet);
    void cdsDetFaturaCalcFields(TDataSet& DataSet);
};

extern TDmCnsGeral* DmCnsGeral;
