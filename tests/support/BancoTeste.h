#pragma once
// Databases for tests, on the embedded engine.
//
// The template is made once from the schema (and the demo seed when asked) and kept in the build folder under
// a name derived from the scripts' content, so every test program of a run shares it; each BancoTeste is a
// fresh copy of it that the test may change freely and that is removed with it (with the demo seed, the
// first entity's database path names the copy). Without db/schema.sql or scripts/criar-banco no template can be
// made and the test fails.
#include <functional>
#include <string>

#include "comum/ArquivoEmCache.h"
#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"

class BancoTeste {
  public:
    explicit BancoTeste(bool comDemo = false);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    // The copy's file path (a path the embedded engine opens).
    const std::string& Caminho() const { return m_caminho; }
    // The folder the copy lives in (removed with it).
    const std::string& Pasta() const { return m_pasta.Raiz(); }

    // Runs an isql script on the copy with the embedded engine; raises std::runtime_error with isql's output
    // when a statement fails. The copy must not be open in this process while the script runs.
    void Script(const std::string& sql) const;

    // The template's path; made on first use.
    static std::string Modelo(bool comDemo = false);

  private:
    PastaTemporaria m_pasta;
    std::string m_caminho;
};

// In a copy of the demo template, points the first entity's database at `caminhoConexao` (the seed names the
// template itself). Opens the file with the embedded engine: before any server holds it.
void ApontarEntidadeDemo(const std::string& arquivo, const std::string& caminhoConexao);
// Runs an isql script on a database given by path (embedded) or "host/port:path" with the given credentials.
void RodarScript(const std::string& banco, const std::string& sql, const std::string& usuario = "SYSDBA",
                 const std::string& senha = {});
