#include "security/ValidacaoAcesso.h"

#include <charconv>

#include "database/uDmConexao.h"
#include "platform/Cursor.h"
#include "platform/TextoSistema.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

TUsuarioConferido ConferirUsuario(TDmConexao& conexao, TDmSeguranca& seguranca, const std::string& nomeDigitado)
{
    CursorEspera espera;
    const std::string nome = MinusculasAscii(Trim(nomeDigitado));
    conexao.ExecutarSQL("SELECT ID_SYS_USUARIO_SISTEMA, ID_COD_STATUS FROM SYS_USUARIO_SISTEMA "
                        "WHERE LOWER(NOME_USUARIO) = " +
                        QuotedStr(nome) + " ORDER BY ID_SYS_USUARIO_SISTEMA");
    TClientDataSet& resultado = conexao.cdsGenerica;
    TUsuarioConferido conferido;
    if (resultado.IsEmpty())
        return conferido;
    // Two users answer to the name: taking either would let one log in with the other's identity.
    if (resultado.RecordCount() > 1) {
        conferido.situacao = TSituacaoUsuario::NomeRepetido;
        return conferido;
    }
    resultado.First();
    conferido.id = resultado.FieldByName("ID_SYS_USUARIO_SISTEMA").AsInteger();
    const int idStatus = resultado.FieldByName("ID_COD_STATUS").AsInteger();
    conferido.situacao =
        idStatus == seguranca.IdStatusPorSigla("A") ? TSituacaoUsuario::Habilitado : TSituacaoUsuario::NaoHabilitado;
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
    const std::string digesto = DigestoHex(DigestoMD5(senhaDigitada));
    const std::string nome = MinusculasAscii(Trim(nomeDigitado));
    conexao.ExecutarSQL("SELECT ID_SYS_USUARIO_SISTEMA FROM SYS_USUARIO_SISTEMA WHERE ID_SYS_USUARIO_SISTEMA = " +
                        std::to_string(idUsuario) + " AND SENHA_ACESSO = " + QuotedStr(digesto) +
                        " AND LOWER(NOME_USUARIO) = " + QuotedStr(nome));
    return !conexao.cdsGenerica.IsEmpty();
}
