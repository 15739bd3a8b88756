#pragma once
// Reading of the local file "Arquivo_Local.ini" and of the connection file it names into ControleExe and
// DadosConexao. Nothing here writes either file.
#include <string>

// Interactive: problems are shown, a termination request is made, and the reading goes on to the end with
// the defaults. Non-interactive: the first problem goes to `mensagem` and the call returns at once.
void LerConfiguracaoLocal(bool interativo, std::string& mensagem);

// The texts of the missing-file messages.
std::string MensagemArquivoLocalAusente(const std::string& caminho);
std::string MensagemArquivoConexaoAusente(const std::string& caminho, bool interativo);
inline constexpr const char* TITULO_ERRO_CONFIGURACAO = "Erro  :  ";
