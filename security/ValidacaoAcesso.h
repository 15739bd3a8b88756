#pragma once
// The checks of the login fields: the user name against SYS_USUARIO_SISTEMA (case-insensitive, active status
// required) and the password's MD5 digest against the one stored for that name. They read through the main
// connection's query helper; the window decides what to focus and which message to raise.
#include <string>

class TDmConexao;
class TDmSeguranca;

enum class TSituacaoUsuario { Habilitado, NaoCadastrado, NaoHabilitado };

struct TUsuarioConferido {
    TSituacaoUsuario situacao = TSituacaoUsuario::NaoCadastrado;
    int id = 0; // ID_SYS_USUARIO_SISTEMA when found (the lowest of the names that match)
};

// The user typed (blanks around it and the case of A to Z do not count).
TUsuarioConferido ConferirUsuario(TDmConexao& conexao, TDmSeguranca& seguranca, const std::string& nomeDigitado);

// True when the password exactly as typed digests to the one stored for the user name typed.
bool SenhaConfere(TDmConexao& conexao, const std::string& nomeDigitado, const std::string& senhaDigitada);

// Their messages.
inline constexpr const char* MENSAGEM_INFORME_USUARIO = "Informe o nome do \"Usuário\".";
inline constexpr const char* MENSAGEM_USUARIO_NAO_CADASTRADO = "\"Usuário\" não cadastrado no \"Sistema\".";
inline constexpr const char* MENSAGEM_USUARIO_NAO_HABILITADO = "\"Usuário\" não habilitado no \"Sistema\".";
inline constexpr const char* MENSAGEM_INFORME_SENHA = "Informe a senha de acesso.";
inline constexpr const char* MENSAGEM_SENHA_INVALIDA = "\"Senha inválida\".";
