#pragma once
// The program's connection and data modules on a test database, as the start-up creates them, each in its
// global (DmConexao, DmSeguranca, DmSelGeral); they go, globals cleared, in reverse order with the object.
#include <string>

#include "platform/ObjetosGlobais.h"

class TDmConexao;
class TDmSeguranca;
class TDmSelGeral;

class ModulosDados {
  public:
    // Connects to `banco` with the plain pair SYSDBA/masterkey (left in DadosConexao); raises when it cannot.
    explicit ModulosDados(const std::string& banco);
    ~ModulosDados();
    ModulosDados(const ModulosDados&) = delete;
    ModulosDados& operator=(const ModulosDados&) = delete;

    TDmConexao* conexao = nullptr;
    TDmSeguranca* seguranca = nullptr;
    TDmSelGeral* selGeral = nullptr;

  private:
    TObjetosGlobais m_globais;
};
