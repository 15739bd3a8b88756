#pragma once
// The checks of the login fields: the user name against SYS_USUARIO_SISTEMA (case-insensitive, active status
// required) and the password's MD5 digest against the one stored for that name. Each reads one row on the main
// connection, the typed texts bound as parameters; the window decides what to focus and which message to raise.
#include <string>

class TDmConexao;
class TDmSeguranca;

enum class TSituacaoUsuario { Habilitado, NaoCadastrado, NaoHabilitado, NomeRepetido };

struct TUsuarioConferido {
    TSituacaoUsuario situacao = TSituacaoUsuario::NaoCadastrado;
    int id = 0; // ID_SYS_USUARIO_SISTEMA when exactly one user has the name
};

// The user typed (blanks around it and the case of A to Z do not count). A name that more than one user answers
// to (the database ignores trailing blanks when it compares, so "ADMIN " answers to "admin") identifies nobody.
TUsuarioConferido ConferirUsuario(TDmConexao& conexao, TDmSeguranca& seguranca, const std::string& nomeDigitado);

// True when the password exactly as typed digests to the one stored for the user whose id the user-name check
// found (codigoUsuario, the text of Memo_Cod_Usuario), and that user has the name typed: the identity the login
// goes on with is the row whose password was checked. No id (the name was never found): false.
bool SenhaConfere(TDmConexao& conexao, const std::string& codigoUsuario, const std::string& nomeDigitado,
                  const std::string& senhaDigitada);

// Their messages.
inline constexpr const char* MENSAGEM_INFORME_USUARIO = "Informe o nome do \"Usuário\".";
inline constexpr const char* MENSAGEM_USUARIO_NAO_CADASTRADO = "\"Usuário\" não cadastrado no \"Sistema\".";
inline constexpr const char* MENSAGEM_USUARIO_NAO_HABILITADO = "\"Usuário\" não habilitado no \"Sistema\".";
inline constexpr const char* MENSAGEM_USUARIO_REPETIDO =
    "Há mais de um \"Usuário\" com este nome no \"Sistema\": o acesso foi recusado.\n\r"
    "Entre em contato com o \"Administrador\" do \"Sistema\".";
inline constexpr const char* MENSAGEM_INFORME_SENHA = "Informe a senha de acesso.";
inline constexpr const char* MENSAGEM_SENHA_INVALIDA = "\"Senha inválida\".";
