#include "security/ValidacaoAcesso.h"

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
    // Several users may share a lower-cased name: the lowest id comes first.
    conexao.ExecutarSQL("SELECT ID_SYS_USUARIO_SISTEMA, ID_COD_STATUS FROM SYS_USUARIO_SISTEMA "
                        "WHERE LOWER(NOME_USUARIO) = " +
                        QuotedStr(nome) + " ORDER BY ID_SYS_USUARIO_SISTEMA");
    TClientDataSet& resultado = conexao.cdsGenerica;
    TUsuarioConferido conferido;
    if (resultado.IsEmpty())
        return conferido;
    resultado.First();
    conferido.id = resultado.FieldByName("ID_SYS_USUARIO_SISTEMA").AsInteger();
    const int idStatus = resultado.FieldByName("ID_COD_STATUS").AsInteger();
    conferido.situacao =
        idStatus == seguranca.IdStatusPorSigla("A") ? TSituacaoUsuario::Habilitado : TSituacaoUsuario::NaoHabilitado;
    return conferido;
}

bool SenhaConfere(TDmConexao& conexao, const std::string& nomeDigitado, const std::string& senhaDigitada)
{
    CursorEspera espera;
    const std::string digesto = DigestoHex(DigestoMD5(senhaDigitada));
    const std::string nome = MinusculasAscii(Trim(nomeDigitado));
    conexao.ExecutarSQL("SELECT ID_SYS_USUARIO_SISTEMA FROM SYS_USUARIO_SISTEMA WHERE SENHA_ACESSO = " +
                        QuotedStr(digesto) + " AND LOWER(NOME_USUARIO) = " + QuotedStr(nome));
    return !conexao.cdsGenerica.IsEmpty();
}
