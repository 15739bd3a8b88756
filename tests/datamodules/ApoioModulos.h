#pragma once
// The four shared data modules on a copy of the demo database with one protocol of its own: model 1, situation 1,
// protocol 1 with document 1 (document model 1), property 1 with two information rows, a history row, and
// key word 1 (NOME_REQUERENTE), invoices 1 to 4 with STATUS 0, 1, 2 and 3 (invoice 1 with two details of 10.00
// and 2.50).
#include <memory>
#include <string>

#include "platform/ObjetosGlobais.h"
#include "support/BancoTeste.h"
#include "support/ModulosDados.h"

class TDmCadGeral;
class TDmCnsGeral;
class TDmGeral;

class ModulosCatalogo {
  public:
    explicit ModulosCatalogo(const std::string& scriptExtra = {});
    ~ModulosCatalogo();

    BancoTeste banco{true};
    std::unique_ptr<ModulosDados> modulos;
    TDmCadGeral* cadGeral = nullptr;
    TDmCnsGeral* cnsGeral = nullptr;
    TDmGeral* geral = nullptr;

  private:
    TObjetosGlobais m_globais;
};

// The protocol rows above, as an isql script.
extern const char* const SCRIPT_PROTOCOLO;
