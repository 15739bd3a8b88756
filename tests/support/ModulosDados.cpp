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
    m_conexao = std::make_unique<TDmConexao>();
    if (!m_conexao->SqlCon.Connected())
        throw std::runtime_error("sem conexão com " + banco);
    DmConexao = conexao = m_conexao.get();
    m_seguranca = std::make_unique<TDmSeguranca>(*m_conexao);
    DmSeguranca = seguranca = m_seguranca.get();
    m_selGeral = std::make_unique<TDmSelGeral>(m_conexao->SqlCon);
    DmSelGeral = selGeral = m_selGeral.get();
}

ModulosDados::~ModulosDados()
{
    DmSelGeral = nullptr;
    m_selGeral.reset();
    DmSeguranca = nullptr;
    m_seguranca.reset();
    DmConexao = nullptr;
    m_conexao.reset();
}
