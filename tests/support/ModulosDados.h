#pragma once
// The program's connection and data modules on a test database, as the start-up creates them, each in its
// global (DmConexao, DmSeguranca, DmSelGeral); they go, globals cleared, in reverse order with the object.
#include <memory>
#include <string>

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
    std::unique_ptr<TDmConexao> m_conexao;
    std::unique_ptr<TDmSeguranca> m_seguranca;
    std::unique_ptr<TDmSelGeral> m_selGeral;
};
