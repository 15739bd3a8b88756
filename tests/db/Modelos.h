#pragma once
// Databases for the schema tests, made with scripts/criar-banco.
#include <string>
#include <vector>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"

// Runs scripts/criar-banco with the arguments given.
ResultadoProcesso CriarBanco(const std::vector<std::string>& argumentos);

// A database with the schema and the demo seed (forced writes off), made once per day and content of the
// scripts and shared by every test program; tests never open it, only copy it.
std::string ModeloDemo();

// A copy of the demo template that the test may change; removed with the object.
class CopiaDemo {
  public:
    CopiaDemo();
    const std::string& Caminho() const { return m_caminho; }

  private:
    PastaTemporaria m_pasta;
    std::string m_caminho;
};
