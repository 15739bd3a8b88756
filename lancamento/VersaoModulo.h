#pragma once
// The module version check of the login window: compares a module's executable with the version the
// database registers, fetches it from the suite's FTP server when needed (asks instead at the maker's own
// installation), and tells whether Ativador itself is outdated.
#include <cstdint>
#include <functional>
#include <string>

#include "dataset/Valor.h"
#include "update/ProgressoBusca.h"

class TClienteFTP;
class TDmSelGeral;

// ---- Version texts (always with "." as the decimal separator) ----

// A version or build number with five decimals, rounded, and at least `digitosInteiros` digits before the
// point ("##0.00000" and "0.00000" are 1, "00000.00000" is 5).
std::string FormatarNumeroVersao(double valor, int digitosInteiros = 1);
// The registered version in the plain four-number layout: 1.00006 and 0.00123 give 1.6.0.123.
std::string VersaoRegistradaTexto(double versao, double build);
// True when the registered version and build write as the file's with five decimals.
bool VersaoConfere(double versaoRegistrada, double buildRegistrado, double versaoArquivo, double buildArquivo);

// The maker's installation is asked before a module of another version is started.
std::string MensagemConfirmacaoVersao(const std::string& versaoArquivo, const std::string& versaoRegistrada);
inline constexpr const char* TITULO_CONFIRMACAO_VERSAO = "Confirmação  para  o  \"ATIVADOR\" : ";
inline constexpr const char* MENSAGEM_VERSAO_DIFERENTE =
    "A versão do \"Aplicativo\" está diferente da registrada no \"Banco de Dados\" !\n\r"
    "Pode ter havido alguma ocorrência incomum no \"Sistema\".\n\r"
    "Entre em contato com o \"Suporte Técnico\".";

// The box of a failed fetch.
std::string MensagemErroAtualizacaoModulo(const std::string& nomeArquivo, const std::string& erro);
inline constexpr const char* TITULO_ERRO_ATUALIZACAO = "Erro na atualização do \"Módulo\" ...";
inline constexpr const char* MENSAGEM_FTP_NAO_COPIA = "O \"FTP\" não está conseguindo copiar o \"Módulo\".";
inline constexpr const char* TITULO_SEM_CONEXAO_FTP = "Informação : ";
inline constexpr const char* MENSAGEM_SEM_CONEXAO_FTP = "Não foi possível a conexão com o \"FTP\" ...";

// A fetched file is used only when its SHA-256 digest is the one registered for the module-platform row
// being launched (for the self-updater, the row of its name with the lowest id).
inline constexpr const char* MENSAGEM_SEM_DIGESTO =
    "O \"Banco de Dados\" não tem o código de verificação (SHA-256) deste arquivo: o arquivo baixado não será "
    "usado.\n\r"
    "O \"Administrador\" do \"Sistema\" deve registrá-lo com o comando \"registrar-digestos\" "
    "(SYS_MODULO_ARQUIVO.HASH_SHA256).";
inline constexpr const char* MENSAGEM_DIGESTO_DIFERENTE =
    "O arquivo baixado do \"FTP\" não confere com o código de verificação (SHA-256) registrado no \"Banco de Dados\": "
    "ele não será usado.";
// The user stopped the transfer in the progress window.
inline constexpr const char* MENSAGEM_TRANSFERENCIA_CANCELADA = "A transferência foi cancelada pelo usuário.";
// The box of a fetch the user cancelled: nothing went wrong, the file on disk is as it was.
std::string MensagemBuscaCancelada(const std::string& nomeArquivo);
inline constexpr const char* TITULO_BUSCA_CANCELADA = "Informação : ";
// The installation's bound on one transfer, in megabytes: [LIMITE_DOWNLOAD] VALOR= of Arquivo_Local.ini.
inline constexpr const char* SECAO_LIMITE_DOWNLOAD = "LIMITE_DOWNLOAD";

// Fetch attempts of one file (the connection attempts are TENTATIVAS_CONEXAO_FTP).
inline constexpr int DOWNLOADS_MODULO = 4;
// Ativador's own registration.
inline constexpr int ID_MODULO_ATIVADOR = 16;

// The answer of a user who declined to start another version.
inline constexpr const char* RESPOSTA_NAO = "No";

// One value of the first row of a table (null when there is none), as the connection's query helper gives it.
using TBuscarCampo =
    std::function<TValor(const std::string& tabela, const std::string& campo, const std::string& filtro)>;

// The version operations of the login window, on the window's own state: the measured size of the module
// executable and the FTP client.
class TVersaoModulo {
  public:
    TVersaoModulo(TDmSelGeral& dm, TClienteFTP& ftp, double& tamanhoModulo, TBuscarCampo buscarCampo);

    // Makes sure the executable at `caminho` is the registered version of the module. Sets `resposta` to
    // "No" when the user declined to start another version; raises Exception on a refused version; a
    // failed fetch ends in EAbort after its own message.
    void VerificarVersaoModulo(int idModulo, const std::string& caminho, std::string& resposta);
    // Fetches the file when its size differs from the server's, at least once when forced; the fetched bytes
    // replace the file only when their SHA-256 digest is the one registered for the file's name. On failure
    // shows its own message and raises EAbort, leaving the file that was there.
    // `idModulo` names the module whose file it is (its module-platform row holds the digest); 0 for a file of no
    // module (the self-updater). The file is fetched, and its digest looked up, under its whole registered name
    // (NomeRegistradoDoCaminho). A name outside the program folder is refused with its own box.
    void BaixarModulo(const std::string& caminho, bool forcado, int idModulo = 0);
    // Loads the FTP settings into the client and connects it (four attempts); a connection that cannot be
    // made is reported here and left for the next FTP command to fail. Settings that would send the server
    // other commands (ConferirDadosFTP) raise EDadosFTPInvalidos before any attempt; attempts the user cancels
    // raise ETransferenciaCancelada, without a box.
    void AbrirSessaoFTP();
    // True when Ativador's own version or build differs from the registered one.
    bool AtivadorDesatualizado();

    // Ativador's executable (this program's file unless set).
    std::string ExecutavelAtivador;
    // Lets the window process its pending messages before a transfer.
    std::function<void()> ProcessarMensagens;
    // Shows the fetch while it runs (none: nothing shown).
    TProgressoBusca* Progresso = nullptr;
    // True when the fetch must stop at once without a word (the window was closed meanwhile): the transfer or the
    // connection attempt is given up, the file on disk stays as it was, and BaixarModulo raises EAbort.
    std::function<bool()> Interromper;
    // Bound on one transfer (bytes).
    std::int64_t LimiteBytes;

  private:
    bool Interrompido() const;
    void LerRegistrada(int idModulo, double& versao, double& build);
    std::string DigestoRegistrado(const std::string& nome, int idModulo);

    TDmSelGeral& m_dm;
    TClienteFTP& IdFTP;
    double& FTamanhoModulo;
    TBuscarCampo m_buscarCampo;
};
