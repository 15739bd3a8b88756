#pragma once
// The pieces of a module launch that depend on nothing but their inputs: the launch token, the module's
// command line, the executable's path, the texts of the access record, the parameters diagnostic, the
// self-updater's command line and the launch's messages.
#include <array>
#include <string>

#include "workstation/Lib_Geral.h"

#include "platform/DataHora.h"

// The MD5 digest, as 32 lower-case hexadecimal digits, of the local date as yyyymmdd followed by the suffix
// that Ativador and the modules share. It changes at local midnight.
std::string TokenLancamento(TDateTime agora, const std::string& sufixo);

// The values handed to a module, as they are (no blanks added, no quotes).
struct TDadosComando {
    std::string token;
    std::string bancoDados;
    std::string usuario;
    std::string senha;
    std::string idUsuario; // trimmed
    std::string idModulo;
    std::string idDominio;
    std::string codigoEntidade; // as the window gives it: it ends in a blank
    std::string cnpj;
    std::string usuarioCripto;
    std::string senhaCripto;
};

inline constexpr int PECAS_COMANDO = 11;
// The eleven pieces, each beginning with one blank; the database location enclosed in double quotes.
std::array<std::string, PECAS_COMANDO> PecasComando(const TDadosComando& dados);
// The pieces joined: the module's whole command line (it starts with a blank).
std::string LinhaComandoModulo(const TDadosComando& dados);

// The fourteen lines of the parameters diagnostic, joined by LF CR; the passwords shown as eight asterisks.
std::string DiagnosticoParametros(const TDadosComando& dados);

// Separator of folders in the paths of this platform.
inline constexpr char SEPARADOR_PASTA = '/';
inline constexpr const char* ARQUIVO_ATUALIZADOR = "Atualizador.exe";
inline constexpr const char* ARQUIVO_AUTO_ATUALIZADOR = "Atualiza_ATV.exe";
// The module executables live in this subfolder of the program folder, except the updater.
std::string CaminhoExecutavelModulo(const std::string& pastaPrograma, const std::string& nomeArquivo);

// The last component of a path (either separator counts).
std::string NomeArquivoDoCaminho(const std::string& caminho);
// The name a file of the program folder is registered and served under, from its path (the reverse of
// CaminhoExecutavelModulo): relative to the program folder, without the module folder in front, folders
// separated by "/" ("<pasta>Executaveis/lnk/Protocolo.exe" is "lnk/Protocolo.exe"). A path outside the folder
// gives its last component.
std::string NomeRegistradoDoCaminho(const std::string& pastaPrograma, const std::string& caminho);

// DATA_HORA of the access record: "yyyy-mm-dd  hh:nn:ss" (two blanks).
std::string DataHoraAbertura(TDateTime agora);
// USUARIO_LOGADO of the access record: the system user, " | ", the typed user name exactly as typed.
std::string UsuarioLogadoAbertura(const std::string& usuarioSistema, const std::string& operador);

// The self-updater's command line: host, port, user and password separated by single blanks.
std::string LinhaComandoAutoAtualizador(const std::string& host, const std::string& porta, const std::string& usuario,
                                        const std::string& senha);

// Messages of the launch.
inline constexpr const char* MENSAGEM_SENHA_EXPIRADA =
    "\"Senha expirada\"! Entre em contato com o \"Administrador\" do \"Sistema\".";
inline constexpr const char* TITULO_INFORMACAO_ATIVADOR = "Informação  do  \"ATIVADOR\" : ";
inline constexpr const char* MENSAGEM_EXECUTAVEL_INEXISTENTE =
    "O \"Executável\" que você está tentando abrir, não existe no seu disco.   \n\r"
    "Você deve copiá-lo do seu \"Servidor\" para o seu disco. \n\r"
    "Se for o caso, abra o \"Gerenciador\" e verifique em que versão ele está. \n\r"
    "Lembre-se que poderá haver a necessidade de aplicação de algum \"Script\" no \"Banco\" ...";
inline constexpr const char* MENSAGEM_EXECUTAVEL_VAZIO =
    "O \"Executável\", no seu disco, estava com tamanho de \"0KB\" e foi excluído. \n\r"
    "Você deve copiá-lo do seu \"Servidor\" para o seu disco. \n\r"
    "Se for o caso, abra o \"Gerenciador\" e verifique em que versão ele está.   \n\r"
    "Lembre-se que poderá haver a necessidade de aplicação de algum \"Script\" no \"Banco\" ...";
inline constexpr const char* MENSAGEM_ATU_SEM_PERMISSAO =
    "Esta máquina não tem permissão para acessar o Módulo \n\r\"Atualizador de Versões : (ATU)\".";
inline constexpr const char* IDENTIFICACAO_ATUALIZADOR = "ATU";
inline constexpr const char* CLASSE_JANELA_ATUALIZADOR = "TfrmAtuPrincipal";
inline constexpr const char* MENSAGEM_ABERTURA = "ATIVADO COM SUCESSO";
