#pragma once
// The transfer half of the component update: the FTP connection, the download of every listed file, its swap
// into the program folder and into "Executaveis", the garbage collection, and the folder's update lock.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/EfeitosArquivo.h"
#include "update/ClienteFTP.h"

class TClientDataSet;

// ---- One update at a time per program folder ----

inline constexpr const char* MOTIVO_ESPERA_ATUALIZACAO =
    "Aguardando outra cópia do \"ATIVADOR\" terminar a atualização dos arquivos nesta pasta ...";
inline constexpr const char* LINHA_ATUALIZACAO_DESISTIDA =
    "- A espera pela atualização de outra cópia do \"ATIVADOR\" foi interrompida: os arquivos não foram "
    "atualizados nesta execução.";

// The exclusive lock of a program folder's update, held while the object lives.
class TTravaAtualizacao {
  public:
    // Takes the lock of `pasta`; while another process holds it, calls `esperar` about every second with
    // MOTIVO_ESPERA_ATUALIZACAO (an empty function waits without asking). False when `esperar` gave the wait up.
    // Raises EInOutError when the folder cannot be opened.
    bool Obter(const std::string& pasta, const std::function<bool(const std::string& motivo)>& esperar);

  private:
    TTravaPasta m_trava;
};

// Puts back, in both folders, the copy of every name of the module list whose main copy is missing while its
// "Old_" backup is there (a swap that was interrupted). Names outside the program folder are left alone.
void RecuperarTrocasInterrompidas(TClientDataSet& ListaModulos);

// ---- Download and swap ----

// The update's FTP client: the end of every download sets DownloadConcluido.
class TMyFtp : public TClienteFTP {
  public:
    TMyFtp();
    ~TMyFtp() override;
};

// The update's client, from ConectarFTP to the clean-up of AtualizarDLLs; nullptr otherwise.
extern TMyFtp* FtpAtualizacao;
void LiberarFtpAtualizacao();
// Set before each download, true once it ended.
extern bool DownloadConcluido;

inline constexpr int TENTATIVAS_DOWNLOAD = 3;
inline constexpr const char* TITULO_CONEXAO_FTP = "Informação :";
inline constexpr const char* MENSAGEM_CONEXAO_FTP = "Não foi possível a conexão com o \"FTP\". ";
inline constexpr const char* ERRO_CONEXAO_FTP = "Erro ao tentar conexão com o \"FTP\"!\n\rMensagem : \n\r";
inline constexpr const char* TEXTO_PROGRESSO_CONEXAO = "Conexão com o \"FTP\"";

// Connects FtpAtualizacao with the settings of SYS_FTP (kind "I") read through DmConexao; four attempts, then
// the box and a raised error.
void ConectarFTP();
// Fetches every file of ArquivosAtualizacao (the records behind ListaAtualizacao) and swaps it into both folders;
// reports its own failures and returns, except the abort at level "1" (EAbort).
void CopiarDLLs();
// Fills missing "Executaveis" copies from the program folder, puts back interrupted swaps and removes the
// "New_", "Old_" and "Old2_" leftovers of every name of the module list and the temporary copies of killed
// processes.
void ColetarLixo(TClientDataSet& ListaModulos);

// The boxes and lines of the download and swap (name: as listed).
std::string MensagemDownloadFalhou(const std::string& nome);
std::string MensagemRenomeFalhou(const std::string& nome);
std::string MensagemAtualizacaoFalhou(const std::string& nome, const std::string& erro);
std::string MensagemDllAusente(const std::string& nome);
// No digest registered for the file: nothing was fetched.
std::string MensagemSemDigesto(const std::string& nome);
// The fetched bytes never matched the registered digest.
std::string MensagemDigestoDiferente(const std::string& nome);
// The disk cannot hold what the swap needs (bytes).
std::string MensagemSemEspaco(const std::string& nome, std::int64_t necessario, std::int64_t livre);
// The new copy could not be written into a folder ("VESPERA", "EXECUTAVEIS"); `motivo`: the system's reason.
std::string MensagemGravacaoFalhou(const std::string& nome, const std::string& pasta, const std::string& motivo);
