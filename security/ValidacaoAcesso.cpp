#include "security/ValidacaoAcesso.h"

#include <charconv>

#include "database/uDmConexao.h"
#include "platform/Cursor.h"
#include "platform/TextoSistema.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

TUsuarioConferido ConferirUsuario(TDmConexao& conexao, TDmSeguranca& /*seguranca*/, const std::string& nomeDigitado)
{
    CursorEspera espera;
    // One row whatever the name: how many users answer to it, the one when there is one, and the id of the
    // status whose letter is "A" (0 when none has it), read with the user in one exchange with the server.
    TParams params;
    params.CreateParam("NOME_USUARIO", TipoCampo::Texto).valor = MinusculasAscii(Trim(nomeDigitado));
    const TResultadoSQL r = conexao.SqlCon.AbrirLinha(
        "SELECT COUNT(*) AS QUANTIDADE, MIN(U.ID_SYS_USUARIO_SISTEMA) AS ID_SYS_USUARIO_SISTEMA, "
        "MIN(U.ID_COD_STATUS) AS ID_COD_STATUS, "
        "COALESCE((SELECT FIRST 1 S.ID_COD_STATUS FROM COD_STATUS S WHERE S.SIGLA_STATUS = 'A'), 0) "
        "AS ID_STATUS_ATIVO "
        "FROM SYS_USUARIO_SISTEMA U WHERE LOWER(U.NOME_USUARIO) = :NOME_USUARIO",
        params,
        {{"QUANTIDADE", "", "", TipoCampo::Bigint},
         {"ID_SYS_USUARIO_SISTEMA", "", "", TipoCampo::Inteiro},
         {"ID_COD_STATUS", "", "", TipoCampo::Inteiro},
         {"ID_STATUS_ATIVO", "", "", TipoCampo::Inteiro}});
    const std::vector<TValor>& linha = r.linhas.at(0);
    TUsuarioConferido conferido;
    const std::int64_t quantidade = linha[0].AsInt64();
    if (quantidade == 0)
        return conferido;
    // Two users answer to the name: taking either would let one log in with the other's identity.
    if (quantidade > 1) {
        conferido.situacao = TSituacaoUsuario::NomeRepetido;
        return conferido;
    }
    conferido.id = linha[1].AsInteger();
    conferido.situacao =
        linha[2].AsInteger() == linha[3].AsInteger() ? TSituacaoUsuario::Habilitado : TSituacaoUsuario::NaoHabilitado;
    return conferido;
}

bool SenhaConfere(TDmConexao& conexao, const std::string& codigoUsuario, const std::string& nomeDigitado,
                  const std::string& senhaDigitada)
{
    const std::string codigo = Trim(codigoUsuario);
    int idUsuario = 0;
    const auto [fim, erro] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), idUsuario);
    if (codigo.empty() || erro != std::errc() || fim != codigo.data() + codigo.size())
        return false;
    CursorEspera espera;
    TParams params;
    params.CreateParam("ID_SYS_USUARIO_SISTEMA", TipoCampo::Inteiro).valor = idUsuario;
    params.CreateParam("SENHA_ACESSO", TipoCampo::Texto).valor = DigestoHex(DigestoMD5(senhaDigitada));
    params.CreateParam("NOME_USUARIO", TipoCampo::Texto).valor = MinusculasAscii(Trim(nomeDigitado));
    const TResultadoSQL r = conexao.SqlCon.AbrirLinha(
        "SELECT COUNT(*) AS QUANTIDADE FROM SYS_USUARIO_SISTEMA WHERE ID_SYS_USUARIO_SISTEMA = :ID_SYS_USUARIO_SISTEMA "
        "AND SENHA_ACESSO = :SENHA_ACESSO AND LOWER(NOME_USUARIO) = :NOME_USUARIO",
        params, {{"QUANTIDADE", "", "", TipoCampo::Bigint}});
    return r.linhas.at(0).at(0).AsInt64() > 0;
}
