#pragma once
// The component update: the environment requirements check, the version routines and the planning of which
// shared files must be brought to the versions the database registers.
#include <array>
#include <cstdint>
#include <functional>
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
// The same files as whole records (name, registered version and digest), in the same order: what the transfer
// fetches and swaps.
extern std::vector<TLinhaModulo> ArquivosAtualizacao;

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
// A copy (path relative to the program folder) whose version cannot be read: it counts as "0.0.0.0".
std::string LinhaVersaoIlegivel(const std::string& relativo, const std::string& erro);
// A registered name that is a folder on disk (in either folder): refused, the folder is never touched.
std::string MensagemNomeEhPasta(const std::string& nome);
std::string LinhaNomeEhPasta(const std::string& nome);

#include "update/TrocaDLLs.h"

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
