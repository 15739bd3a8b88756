#pragma once
// The program's shared records and variables, filled at start-up and read everywhere.
#include <string>

// Execution control, from the local and the connection files.
struct TControleExe {
    std::string NivelDepuracao;   // configured debug level: "0" off, "1" outcomes, "2" step trace
    std::string Atualizando;      // maintenance flag: "S" or "s" stops the program
    std::string AtivadorTrivonex; // in-house switch: exactly "TRIVONEX"

    // The maker's own installation: the in-house switch holds exactly "TRIVONEX".
    bool InstalacaoDoFabricante() const { return AtivadorTrivonex == "TRIVONEX"; }
};

// Database connection data, in the connection file's order.
struct TDadosConexao {
    std::string BancoDados;
    std::string Usuario;
    std::string UsuarioCripto;
    std::string Senha;
    std::string SenhaCripto;
    std::string ArquivoConexao;
};

// The executable file name of the module about to be started.
struct TNomeAplicativo {
    std::string NomeArquivo;
};

extern TControleExe ControleExe;
extern TDadosConexao DadosConexao;
extern TNomeAplicativo NomeAplicativo;

// Effective debug level of the run, left by the component update; empty when the update did not run.
extern std::string NivelDepuracaoAtivo;

// Id of the logged-in user, shared with the suite's modules; this program never assigns it.
extern int IdUsuarioAtual;

// Placeholders stored for missing keys.
inline constexpr const char* PARAMETRO_NAO_ESPECIFICADO = "<PARÂMETRO NÃO ESPECIFICADO>";

// Back to the values at program start (tests).
void LimparVariaveis();
