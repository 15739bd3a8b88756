#pragma once
// The component update: the environment requirements check, the version routines and the planning of which
// shared files must be brought to the versions the database registers.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/ClienteFTP.h"
#include "update/PlanoAtualizacao.h"
#include "update/ProgressoBusca.h"

class TClientDataSet;

// The names to fetch, in module-list order (duplicates kept); emptied by each update and kept afterwards.
extern std::vector<std::string> ListaAtualizacao;

// Where the update shows its progress (the window or the text mode install theirs); nullptr: nowhere.
void InstalarProgressoAtualizacao(TProgressoBusca* progresso); // not owned
TProgressoBusca* ProgressoAtualizacao();

// ---- Version routines (trace lines by NivelDepuracaoAtivo, into the debug log) ----

TPartesVersao ExplodirVersao(const std::string& versao);
int CompararVersoes(const std::string& a, const std::string& b);

// ---- Environment requirements ----

// A library the program needs, with the lowest version it works with.
struct TRequisito {
    std::string NomeArquivo;
    std::string VersaoMinima;
};

// How the installed version of a requirement is found: its version text, or nothing when it is not there.
using TLeitorRequisito = std::function<std::optional<std::string>(const TRequisito& requisito)>;

// The Windows installation: files in the program folder, read through their version resources.
extern const std::vector<TRequisito> REQUISITOS_WINDOWS;
// This platform: the database client library the program loads, by the version it reports of itself.
extern const std::vector<TRequisito> REQUISITOS_PLATAFORMA;

// The version text of the file in the program folder (nothing when absent); raises when the file has no
// readable version.
std::optional<std::string> VersaoArquivoNaPasta(const TRequisito& requisito);
// The version the client library reports once loaded by name (nothing when it cannot be loaded); a library
// that cannot tell its version counts as version 0.
std::optional<std::string> VersaoBibliotecaCarregada(const TRequisito& requisito);
// The four-part version in a client library's own version text ("LI-V6.3.11.33637 Firebird 3.0" gives
// 3.0.11.33637: the product's major and minor come from its name, release and build from the "V" part);
// "0.0.0.0" when the text holds none.
std::string VersaoDoTextoCliente(const std::string& texto);

inline constexpr const char* TITULO_REQUISITO = "Problema: ";
inline constexpr const char* MENSAGEM_REQUISITOS =
    "Requisitos mínimos para o funcionamento do \"Sistema\", não encontrados. Reinstale o ambiente ...";

// Tests each requirement in order until one fails; a failure shows its box, writes its three log lines
// whatever the level, and raises Exception(MENSAGEM_REQUISITOS).
void VerificarRequisitos(const std::vector<TRequisito>& requisitos, const TLeitorRequisito& leitor);
// This platform's table.
void VerificarRequisitos();

// ---- Planning ----

// The module list: NOME_ARQUIVO_APLICACAO, ID_SYS_MODULO, VERSAO_MODULO, BUILD_VERSAO and HASH_SHA256 (the
// registered SHA-256 of the file, empty when none is registered); created and opened empty.
void CriarListaModulos(TClientDataSet& ListaModulos);
// The statement that reads the module list.
extern const char* const SQL_LISTA_MODULOS;
// Appends to ListaAtualizacao the names of ListaModulos that must be fetched (disk of the program folder).
void MontarListaAtualizacao(TClientDataSet& ListaModulos);

inline constexpr const char* TITULO_NOME_FORA_DA_PASTA = "Atualização";
std::string MensagemAtualizacaoForaDaPasta(const std::string& nome);
std::string LinhaNomeForaDaPasta(const std::string& nome);

// The registered SHA-256 of each name of the module list (the first row of the name that has one), filled by
// each update from the module list; a name without one is never swapped in.
extern std::map<std::string, std::string> DigestosAtualizacao;

// ---- One update at a time per program folder ----

inline constexpr const char* MOTIVO_ESPERA_ATUALIZACAO =
    "Aguardando outra cópia do \"ATIVADOR\" terminar a atualização dos arquivos nesta pasta ...";
inline constexpr const char* LINHA_ATUALIZACAO_DESISTIDA =
    "- A espera pela atualização de outra cópia do \"ATIVADOR\" foi interrompida: os arquivos não foram "
    "atualizados nesta execução.";

// The exclusive lock of a program folder's update (flock on the folder itself, so the system releases it when
// the process ends, however it ends), held while the object lives.
class TTravaAtualizacao {
  public:
    TTravaAtualizacao() = default;
    ~TTravaAtualizacao();
    TTravaAtualizacao(const TTravaAtualizacao&) = delete;
    TTravaAtualizacao& operator=(const TTravaAtualizacao&) = delete;

    // Takes the lock of `pasta`; while another process holds it, calls `esperar` about every second with
    // MOTIVO_ESPERA_ATUALIZACAO (an empty function waits without asking). False when `esperar` gave the wait up.
    // Raises EInOutError when the folder cannot be opened.
    bool Obter(const std::string& pasta, const std::function<bool(const std::string& motivo)>& esperar);

  private:
    int m_fd = -1;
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
// Fetches every name of ListaAtualizacao and swaps it into both folders; reports its own failures and returns,
// except the abort at level "1" (EAbort).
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

// The transfer half of the update: connection (while the connection data module exists), downloads and swaps
// (after it is freed), and the garbage collection over the module list. A step left empty does nothing.
struct TEtapasTransferencia {
    std::function<void()> conectar;
    std::function<void()> copiar;
    std::function<void(TClientDataSet& ListaModulos)> coletar;
};

// The update in its order; raises to stop the start-up. The transfer steps are given by the caller. The
// folder's update lock is held from before the planning until after the garbage collection; a wait given up
// skips the update (a log line says so).
void AtualizarDLLs(const TEtapasTransferencia& etapas);
// The whole update: ConectarFTP, CopiarDLLs, ColetarLixo; the clean-up frees FtpAtualizacao.
void AtualizarDLLs();
