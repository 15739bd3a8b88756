/*
 * Sets up the program's connection and data modules for tests on a given database. The connection
 * module is created first and must be connected, then security on top of it, then the general
 * select module on its SqlCon.
 */
#include "support/ModulosDados.h"

#include <stdexcept>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "security/uDmSeguranca.h"

ModulosDados::ModulosDados(const std::string& banco)
{
    DadosConexao.BancoDados = banco;
    DadosConexao.Usuario = "SYSDBA";
    DadosConexao.Senha = "masterkey";
    conexao = &m_globais.Criar(DmConexao);
    // Throws before the dependent modules exist, so only the connection module is held in
    // m_globais.
    if (!conexao->SqlCon.Connected())
        throw std::runtime_error("sem conexão com " + banco);
    seguranca = &m_globais.Criar(DmSeguranca, *conexao);
    selGeral = &m_globais.Criar(DmSelGeral, conexao->SqlCon);
}

ModulosDados::~ModulosDados() = default;
