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

// FTP over TLS, from the local file (the shared database does not say it, so each installation turns it on where
// its server offers it):
//   [FTP_TLS]
//   VALOR=S                      S or s: every FTP connection uses explicit TLS; N, n, empty or absent: clear text
//   CERTIFICADOS_CA=/path/ca.pem the CA certificates that vouch for the server; empty: the system's store
inline constexpr const char* SECAO_FTP_TLS = "FTP_TLS";
struct TConfiguracaoTLS {
    bool exigir = false;
    std::string arquivoCA;
};
// Raises Exception, naming the key, for another VALOR: a mistyped setting never turns the protection off.
TConfiguracaoTLS LerConfiguracaoTLS();
