/*
 * Defines the shared records and variables; LimparVariaveis returns all five to their initial
 * values.
 */
#include "configuracao/Lib_Variaveis.h"

TControleExe ControleExe;
TDadosConexao DadosConexao;
TNomeAplicativo NomeAplicativo;
std::string NivelDepuracaoAtivo;
int IdUsuarioAtual = 0;

void LimparVariaveis()
{
    ControleExe = {};
    DadosConexao = {};
    NomeAplicativo = {};
    NivelDepuracaoAtivo.clear();
    IdUsuarioAtual = 0;
}
