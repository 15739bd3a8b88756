// The transfer half of the component update: the FTP connection, the downloads, the swap of each file into the
// program folder and into "Executaveis", and the garbage collection.
//
// Every file is written under a temporary name and renamed into place, and a copy in place is only ever renamed
// to its "Old_" backup, never deleted: at any instant each folder holds a file's copy or its "Old_" backup, so an
// update killed at any point is put right by the next one (RecuperarTrocasInterrompidas, ColetarLixo).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Aplicacao.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/SinaisTermino.h"
#include "update/BuscaArquivo.h"
#include "update/Lib_ATV.h"
#include "update/ListagemPastas.h"
#include "workstation/Lib_Geral.h"

TMyFtp* FtpAtualizacao = nullptr;
bool DownloadConcluido = false;

namespace {

constexpr const char* EXECUTAVEIS = "Executaveis\\";
constexpr const char* PREFIXO_NOVO = "New_";
constexpr const char* PREFIXO_RESERVA = "Old_";
constexpr const char* PREFIXO_RESERVA2 = "Old2_";
const std::string QUEBRA_LINHA = "\n\r";
const std::string CHAME_SUPORTE =
    "Se isto persistir ou ocorrer alguma anormalidade no \"Sistema\", chame o \"Suporte Técnico\".";
const std::string USARA_DESATUALIZADA = "O \"Sistema\" usará a que já existe no disco, que está \"desatualizada\"!";

void Rastro(const char* nivel, const std::string& linha)
{
    if (NivelDepuracaoAtivo == nivel)
        GravarLog(linha);
}

// The caption of a plain box: the application's title.
std::string TituloSimples()
{
    return Application && !Application->Title().empty() ? Application->Title() : std::string("Ativador");
}

void CaixaSimples(const std::string& texto)
{
    MostrarMensagem(TituloSimples(), texto, TipoIcone::Nenhum);
}

// `nome` (relative, "\" or "/" between folders) with `prefixo` in front of its last part.
std::string ComPrefixo(const std::string& nome, const char* prefixo)
{
    const std::size_t barra = nome.find_last_of("/\\");
    const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
    return nome.substr(0, inicio) + prefixo + nome.substr(inicio);
}

std::string SemPastas(const std::string& nome)
{
    const std::size_t barra = nome.find_last_of("/\\");
    return barra == std::string::npos ? nome : nome.substr(barra + 1);
}

std::string NomeRemoto(const std::string& nome)
{
    std::string remoto = nome;
    for (char& c : remoto)
        if (c == '\\')
            c = '/';
    return remoto;
}

// The paths of one listed name in both folders.
struct TCaminhos {
    std::string vespera, executaveis;             // the copies
    std::string reservaVespera, reservaExec;      // their "Old_" backups
    std::string novo;                             // the download ("New_", program folder)
    std::string novoExec, reserva2, reserva2Exec; // leftovers only

    // `pasta`: the program folder, with its trailing separator.
    TCaminhos(const std::string& pasta, const std::string& nome)
    {
        const std::string exec = EXECUTAVEIS + nome;
        vespera = CaminhoNaPasta(pasta, nome);
        executaveis = CaminhoNaPasta(pasta, exec);
        reservaVespera = CaminhoNaPasta(pasta, ComPrefixo(nome, PREFIXO_RESERVA));
        reservaExec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_RESERVA));
        novo = CaminhoNaPasta(pasta, ComPrefixo(nome, PREFIXO_NOVO));
        novoExec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_NOVO));
        reserva2 = CaminhoNaPasta(pasta, ComPrefixo(nome, PREFIXO_RESERVA2));
        reserva2Exec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_RESERVA2));
    }
};

bool Existe(const std::string& caminho)
{
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0;
}

void Apagar(const std::string& caminho)
{
    ::unlink(caminho.c_str());
}

// The backup goes only while the copy it backs up is there.
void ApagarReserva(const std::string& copia, const std::string& reserva)
{
    if (Existe(copia))
        Apagar(reserva);
}

// A copy missing while its "Old_" backup is there: the backup goes back to its name.
void RestaurarReserva(const std::string& copia, const std::string& reserva)
{
    struct stat info {};
    if (!Existe(copia) && ::lstat(reserva.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::rename(reserva.c_str(), copia.c_str());
}

// The same steps over every registered name, asking the folders' listing first: a backup or leftover the
// listing does not hold is not looked for, a copy it holds is not looked up again.
void Apagar(const std::string& caminho, TListagemPastas& listagem)
{
    if (listagem.Consultar(caminho) != TEntradaListada::Ausente && ::unlink(caminho.c_str()) == 0)
        listagem.Alterada();
}

void ApagarReserva(const std::string& copia, const std::string& reserva, TListagemPastas& listagem)
{
    if (listagem.Consultar(reserva) != TEntradaListada::Ausente && listagem.Existe(copia))
        Apagar(reserva, listagem);
}

void RestaurarReserva(const std::string& copia, const std::string& reserva, TListagemPastas& listagem)
{
    if (listagem.Consultar(reserva) == TEntradaListada::Ausente || listagem.Existe(copia))
        return;
    RestaurarReserva(copia, reserva);
    listagem.Alterada();
}

std::string PastaDe(const std::string& caminho)
{
    const std::size_t barra = caminho.find_last_of('/');
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

// A temporary name beside `destino`, of this process (a killed process's are removed by RemoverRestosDeBusca).
std::string NomeTemporario(const std::string& destino)
{
    static std::atomic<unsigned> sequencia{0};
    const std::size_t barra = destino.find_last_of('/');
    const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
    return destino.substr(0, inicio) + PREFIXO_DOWNLOAD + destino.substr(inicio) + MARCA_DOWNLOAD +
           std::to_string(::getpid()) + "-" + std::to_string(1000000 + ++sequencia);
}

// Copies `origem` to a temporary name beside `destino`, with `destino`'s mode when it exists (otherwise the
// source's), written to disk; returns the temporary name, empty when the copy could not be made (nothing left).
std::string CopiarParaTemporario(const std::string& origem, const std::string& destino)
{
    const int entrada = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    if (entrada < 0)
        return {};
    struct stat info {};
    if (::fstat(entrada, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(entrada);
        return {};
    }
    struct stat atual {};
    const mode_t modo = (::stat(destino.c_str(), &atual) == 0 ? atual.st_mode : info.st_mode) & 07777;
    std::error_code ignorado;
    std::filesystem::create_directories(PastaDe(destino), ignorado);
    const std::string temporario = NomeTemporario(destino);
    const int saida = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (saida < 0) {
        ::close(entrada);
        return {};
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t lidos = ::read(entrada, buffer, sizeof buffer);
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos <= 0) {
            ok = lidos == 0;
            break;
        }
        for (ssize_t escritos = 0; escritos < lidos && ok;) {
            const ssize_t n = ::write(saida, buffer + escritos, static_cast<std::size_t>(lidos - escritos));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                escritos += n;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fchmod(saida, modo) == 0 && ::fsync(saida) == 0;
    ok = ::close(saida) == 0 && ok;
    ::close(entrada);
    if (!ok) {
        Apagar(temporario);
        return {};
    }
    return temporario;
}

// Copies `origem` to `destino` when `destino` does not exist; never replaces a file. A failure leaves nothing.
void CopiarSemSobrescrever(const std::string& origem, const std::string& destino)
{
    if (Existe(destino))
        return;
    const std::string temporario = CopiarParaTemporario(origem, destino);
    if (temporario.empty())
        return;
    // link() never replaces: a copy another process put there meanwhile stays.
    ::link(temporario.c_str(), destino.c_str());
    Apagar(temporario);
}

enum class ResultadoTroca { Trocado, RenomeFalhou };

// Puts the downloaded file `novo` in place of `copia`, keeping the copy as `reserva` until the caller deletes it.
// The new copy is complete on disk under a temporary name before the old one is renamed; when it cannot take
// the name, the backup takes it back.
ResultadoTroca Trocar(const std::string& novo, const std::string& copia, const std::string& reserva)
{
    RestaurarReserva(copia, reserva);
    const std::string temporario = CopiarParaTemporario(novo, copia);
    if (!Existe(copia)) {
        if (!temporario.empty() && ::rename(temporario.c_str(), copia.c_str()) != 0)
            Apagar(temporario);
        return ResultadoTroca::Trocado;
    }
    Apagar(reserva);
    if (::rename(copia.c_str(), reserva.c_str()) != 0) {
        if (!temporario.empty())
            Apagar(temporario);
        return ResultadoTroca::RenomeFalhou;
    }
    if (temporario.empty() || ::rename(temporario.c_str(), copia.c_str()) != 0) {
        ::rename(reserva.c_str(), copia.c_str());
        if (!temporario.empty())
            Apagar(temporario);
    }
    return ResultadoTroca::Trocado;
}

// The progress of the update, when one is installed; the fetch of one file ends before any box.
class Progresso {
  public:
    Progresso() : m_p(ProgressoAtualizacao()) {}
    ~Progresso() { Terminar(); }
    Progresso(const Progresso&) = delete;
    Progresso& operator=(const Progresso&) = delete;

    void Iniciar(const std::string& texto)
    {
        if (!m_p)
            return;
        Terminar();
        m_p->Iniciar(texto);
        m_ativo = true;
    }
    bool Atualizar(std::int64_t recebidos, std::int64_t total) { return m_p ? m_p->Atualizar(recebidos, total) : true; }
    void Terminar()
    {
        if (m_p && m_ativo)
            m_p->Terminar();
        m_ativo = false;
    }

  private:
    TProgressoBusca* m_p;
    bool m_ativo = false;
};

std::string Digesto(const std::string& nome)
{
    const auto item = DigestosAtualizacao.find(nome);
    return item == DigestosAtualizacao.end() ? std::string() : item->second;
}

} // namespace

// ---- Messages ----

std::string MensagemDownloadFalhou(const std::string& nome)
{
    return "Não foi possível copiar a \"DLL : " + nome + "\", do \"Servidor\"." + QUEBRA_LINHA + USARA_DESATUALIZADA +
           QUEBRA_LINHA + CHAME_SUPORTE;
}

std::string MensagemRenomeFalhou(const std::string& nome)
{
    return "O \"ATIVADOR\" não conseguiu renomear a \"DLL " + nome + "\", pra fazer a atualização!" + QUEBRA_LINHA +
           USARA_DESATUALIZADA + QUEBRA_LINHA + CHAME_SUPORTE;
}

std::string MensagemAtualizacaoFalhou(const std::string& nome, const std::string& erro)
{
    return "Não foi possível atualizar a \"DLL\" :  \"" + nome + "\"." + std::string(19, ' ') + QUEBRA_LINHA +
           "Pode ser que ela não exista no \"Servidor\", pra atualizá-la ..." + std::string(27, ' ') + QUEBRA_LINHA +
           USARA_DESATUALIZADA + std::string(20, ' ') + QUEBRA_LINHA + CHAME_SUPORTE + QUEBRA_LINHA +
           std::string(89, ' ') + QUEBRA_LINHA + erro;
}

std::string MensagemDllAusente(const std::string& nome)
{
    return "Não encontrou a \"DLL\" :  \"" + nome + "\", no \"Servidor\"." + QUEBRA_LINHA +
           "Pode ser apenas um problema de conexão ou o arquivo não existe no \"Servidor\"!" + QUEBRA_LINHA +
           "A \"DLL\" não existe no seu disco, portanto o \"Sistema\" não poderá executar. Chame o \"Suporte "
           "Técnico\".";
}

// ---- The lock ----

TTravaAtualizacao::~TTravaAtualizacao()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool TTravaAtualizacao::Obter(const std::string& pasta, const std::function<bool(const std::string&)>& esperar)
{
    const int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError("Não foi possível abrir a pasta \"" + pasta + "\": " + std::strerror(errno));
    auto proximaPergunta = std::chrono::steady_clock::now();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int erro = errno;
            ::close(fd);
            throw EInOutError("Não foi possível reservar a pasta \"" + pasta + "\": " + std::strerror(erro));
        }
        const auto agora = std::chrono::steady_clock::now();
        if (TerminoSolicitado()) {
            ::close(fd);
            throw ETerminoSolicitado();
        }
        if (agora >= proximaPergunta) {
            if (esperar && !esperar(MOTIVO_ESPERA_ATUALIZACAO)) {
                ::close(fd);
                return false;
            }
            proximaPergunta = agora + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void RecuperarTrocasInterrompidas(TClientDataSet& ListaModulos)
{
    const std::string pasta = PastaPrograma();
    TListagemPastas listagem;
    TField& campo = ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO");
    for (ListaModulos.First(); !ListaModulos.Eof(); ListaModulos.Next()) {
        const std::string nome = campo.AsString();
        if (!NomeDentroDaPasta(nome))
            continue;
        // The backup's path only when the copy is missing: this runs over every registered file at each start.
        for (const std::string& relativo : {nome, EXECUTAVEIS + nome}) {
            const std::string copia = CaminhoNaPasta(pasta, relativo);
            if (!listagem.Existe(copia))
                RestaurarReserva(copia, CaminhoNaPasta(pasta, ComPrefixo(relativo, PREFIXO_RESERVA)), listagem);
        }
    }
}

// ---- FTP client ----

TMyFtp::TMyFtp()
{
    OnAfterGet = [] { DownloadConcluido = true; };
}

TMyFtp::~TMyFtp() = default;

void LiberarFtpAtualizacao()
{
    delete FtpAtualizacao;
    FtpAtualizacao = nullptr;
}

void ConectarFTP()
{
    std::optional<CursorEspera> cursor(std::in_place);
    Rastro("2", "- Iniciando a \"Conexão\" com o \"FTP\" ...");
    DmConexao->ExecutarSQL("SELECT     F.HOST_FTP AS Host, F.PORTA_FTP AS Port, F.USUARIO AS Username, "
                           "           F.SENHA_ACESSO AS Senha "
                           "FROM       SYS_FTP F "
                           "INNER JOIN COD_TIPO_FTP T ON T.ID_COD_TIPO_FTP = F.ID_COD_TIPO_FTP "
                           "WHERE      T.SIGLA_TIPO_FTP = 'I'");
    TClientDataSet& dados = DmConexao->cdsGenerica;
    std::string host, usuario, senha;
    int porta = 0;
    if (!dados.IsEmpty()) {
        dados.First();
        host = dados.FieldByName("HOST").AsString();
        porta = dados.FieldByName("PORT").AsInteger();
        usuario = dados.FieldByName("USERNAME").AsString();
        senha = dados.FieldByName("SENHA").AsString();
    }
    dados.Close();

    LiberarFtpAtualizacao();
    FtpAtualizacao = new TMyFtp();
    TMyFtp& ftp = *FtpAtualizacao;
    ftp.Host = host;
    ftp.Port = porta;
    ftp.Username = usuario;
    ftp.Password = senha;
    ftp.ReadTimeout = 0;
    ftp.Passive = true;
    ftp.Disconnect();

    Progresso progresso;
    progresso.Iniciar(TEXTO_PROGRESSO_CONEXAO);
    ftp.AoEsperarConexao = [&progresso](std::int64_t, std::int64_t) { return progresso.Atualizar(0, -1); };
    for (int tentativa = 1; tentativa <= TENTATIVAS_CONEXAO_FTP && !ftp.Connected(); ++tentativa) {
        try {
            ftp.Connect();
        }
        catch (const ETerminoSolicitado&) {
            progresso.Terminar();
            throw;
        }
        catch (const std::exception& erro) {
            // The user who gave the wait up is not made to wait for the remaining attempts.
            const bool cancelada = dynamic_cast<const ETransferenciaCancelada*>(&erro) != nullptr;
            if (tentativa == TENTATIVAS_CONEXAO_FTP || cancelada) {
                progresso.Terminar();
                cursor.reset();
                MostrarMensagem(TITULO_CONEXAO_FTP, MENSAGEM_CONEXAO_FTP, TipoIcone::Erro);
                throw Exception(ERRO_CONEXAO_FTP + std::string(erro.what()));
            }
        }
    }
    ftp.AoEsperarConexao = {};
}

// ---- Downloads and swaps ----

namespace {

// A download that did not give a usable file; the disk copies stay.
struct TDownloadFalhou {};

// Fetches `nome` into its "New_" file with up to three downloads; true when the file arrived whole and with its
// registered digest. A server that gives size 0, a digest that does not match after every attempt, no
// registered digest and a cancelled transfer are failed downloads; a refused or broken transfer raises.
bool Baixar(TMyFtp& ftp, const std::string& nome, std::int64_t tamanhoServidor, Progresso& progresso)
{
    if (tamanhoServidor == 0)
        return false; // never a copy replaced by nothing
    TArquivoBusca arquivo;
    arquivo.pasta = PastaPrograma();
    arquivo.nomeLocal = ComPrefixo(nome, PREFIXO_NOVO);
    arquivo.nomeRemoto = NomeRemoto(nome);
    arquivo.tamanho = tamanhoServidor;
    arquivo.sha256 = Digesto(nome);
    TOpcoesBusca opcoes;
    opcoes.downloads = 1;
    opcoes.progresso = [&progresso, tamanhoServidor](std::int64_t recebidos, std::int64_t total) {
        return progresso.Atualizar(recebidos, total >= 0 ? total : tamanhoServidor);
    };
    const std::string novo = CaminhoNaPasta(arquivo.pasta, arquivo.nomeLocal);
    bool baixou = false;
    for (int tentativa = 1; tentativa <= TENTATIVAS_DOWNLOAD && !baixou; ++tentativa) {
        Apagar(novo);
        DownloadConcluido = false;
        bool repetir = true;
        try {
            BuscarArquivo(ftp, arquivo, opcoes);
            // The transfer into a descriptor gives no notification of its own: its end is this return.
            if (ftp.OnAfterGet)
                ftp.OnAfterGet();
            baixou = DownloadConcluido;
        }
        catch (const ETamanhoDiferente&) {
        }
        catch (const EDigestoRecusado&) {
            repetir = !arquivo.sha256.empty();
        }
        catch (const ETransferenciaCancelada&) {
            repetir = false;
        }
        Rastro("1", "- Acabou de copiar a DLL : \"" + nome + "\" na Pasta \"VESPERA\" ...");
        if (!repetir)
            break;
    }
    if (!baixou)
        Apagar(novo);
    return baixou;
}

void TrocarEmUmaPasta(const std::string& nome, const std::string& novo, const std::string& copia,
                      const std::string& reserva, Progresso& progresso)
{
    if (Trocar(novo, copia, reserva) == ResultadoTroca::Trocado)
        return;
    progresso.Terminar();
    CaixaSimples(MensagemRenomeFalhou(nome));
    if (NivelDepuracaoAtivo == "1")
        for (const std::string& linha :
             {std::string("- ... "),
              "- O \"ATIVADOR\" não conseguiu renomear a \"DLL " + nome + "\", pra \"Old_" + nome + "\"!",
              std::string("- Portanto, a \"DLL NEW_...\" não pôde ser atualizada na pasta \"VESPERA\", apesar de ter "
                          "sido copiada."),
              std::string("- ... ")})
            GravarLog(linha);
}

} // namespace

void CopiarDLLs()
{
    std::optional<CursorEspera> cursor(std::in_place);
    Rastro("2", "- Vai iniciar as Cópias das \"DLLs\".");
    std::int64_t tamanhoServidor = 0;
    std::string nome;
    Progresso progresso;
    const std::size_t total = ListaAtualizacao.size();
    try {
        for (std::size_t i = 0; i < total; ++i) {
            nome = ListaAtualizacao[i];
            if (!NomeDentroDaPasta(nome)) {
                progresso.Terminar();
                MostrarMensagem(TITULO_NOME_FORA_DA_PASTA, MensagemAtualizacaoForaDaPasta(nome), TipoIcone::Erro);
                GravarLog(LinhaNomeForaDaPasta(nome));
                continue;
            }
            const TCaminhos c(PastaPrograma(), nome);
            progresso.Iniciar(nome + " (" + std::to_string(i + 1) + " de " + std::to_string(total) + ")");
            tamanhoServidor = FtpAtualizacao->Size(NomeRemoto(nome));

            if (!Baixar(*FtpAtualizacao, nome, tamanhoServidor, progresso)) {
                progresso.Terminar();
                if (Existe(c.vespera) && Existe(c.executaveis)) {
                    CaixaSimples(MensagemDownloadFalhou(nome));
                    if (NivelDepuracaoAtivo == "1")
                        for (const std::string& linha :
                             {std::string("- ... "),
                              "- Não conseguiu copiar a \"DLL " + nome + "\", pra fazer a atualização!",
                              std::string("- Pode ser apenas um problema de conexão!"),
                              std::string("- Após algumas tentativas, o tamanho da \"DLL\" copiada não bate com o "
                                          "original. Operação abortada!"),
                              std::string("- ... ")})
                            GravarLog(linha);
                }
                else if (NivelDepuracaoAtivo == "1") {
                    for (const std::string& linha :
                         {std::string("- ..."),
                          "- Não conseguiu copiar a \"DLL " + nome + "\", pra fazer a atualização!",
                          std::string("- A \"DLL\" não existe no disco. O Processo será abortado!"),
                          std::string("- ...")})
                        GravarLog(linha);
                    throw EAbort();
                }
                Rastro("1", "- Acabou de copiar a DLL : \"" + SemPastas(nome) + "\" na Pasta \"EXECUTAVEIS\" ...");
                continue;
            }

            TrocarEmUmaPasta(nome, c.novo, c.vespera, c.reservaVespera, progresso);
            TrocarEmUmaPasta(nome, c.novo, c.executaveis, c.reservaExec, progresso);
            Rastro("1", "- Acabou de copiar a DLL : \"" + SemPastas(nome) + "\" na Pasta \"EXECUTAVEIS\" ...");
            ApagarReserva(c.vespera, c.reservaVespera);
            ApagarReserva(c.executaveis, c.reservaExec);
            Apagar(c.novo);
            progresso.Terminar();
        }
    }
    catch (const ETerminoSolicitado&) {
        progresso.Terminar();
        throw;
    }
    catch (const std::exception& erro) {
        progresso.Terminar();
        cursor.reset();
        if (NivelDepuracaoAtivo == "1") {
            if (tamanhoServidor < 0) {
                GravarLog("- E1 - ...");
                GravarLog("- E1 - Não encontrou a \"DLL " + nome + "\", no \"Servidor\"!");
            }
            else {
                GravarLog("- E2 - ...");
                GravarLog("- E2 - Não conseguiu copiar a \"DLL " + nome + "\", do \"Servidor\"!");
            }
        }
        const TCaminhos c(PastaPrograma(), nome);
        if (Existe(c.vespera) || Existe(c.executaveis)) {
            if (!Existe(c.executaveis))
                CopiarSemSobrescrever(c.vespera, c.executaveis);
            else if (!Existe(c.vespera))
                CopiarSemSobrescrever(c.executaveis, c.vespera);
            CaixaSimples(MensagemAtualizacaoFalhou(nome, erro.what()));
            if (NivelDepuracaoAtivo == "1") {
                GravarLog("- E3 - " + USARA_DESATUALIZADA);
                GravarLog("- E3 - Pode ser apenas um problema de conexão ou o arquivo não existe no \"Servidor\"!");
                GravarLog("- E3 - ...");
            }
            return;
        }
        CaixaSimples(MensagemDllAusente(nome));
        if (NivelDepuracaoAtivo == "1") {
            GravarLog("- E4 - A \"DLL\" não existe no disco. O Processo será abortado!");
            GravarLog("- E4 - ...");
            throw EAbort();
        }
    }
}

void ColetarLixo(TClientDataSet& ListaModulos)
{
    Rastro("1", "- Vai verificar se a pasta \"EXECUTAVEIS\" não está vazia e fazer a \"Coleta de Lixo\".");
    const CursorEspera cursor;
    const std::string pasta = PastaPrograma();
    std::set<std::string> pastas{pasta, pasta + "Executaveis/"};
    TListagemPastas listagem;
    TField& campo = ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO");
    for (ListaModulos.First(); !ListaModulos.Eof(); ListaModulos.Next()) {
        const std::string nome = campo.AsString();
        if (!NomeDentroDaPasta(nome))
            continue; // the planning has reported it
        const TCaminhos c(pasta, nome);
        pastas.insert(PastaDe(c.vespera));
        pastas.insert(PastaDe(c.executaveis));
        RestaurarReserva(c.vespera, c.reservaVespera, listagem);
        RestaurarReserva(c.executaveis, c.reservaExec, listagem);
        if (!listagem.Existe(c.executaveis)) {
            Rastro("1", "- A \"" + nome + "\" não existe na pasta \"EXECUTAVEIS\" " +
                            "e será copiada da pasta \"VESPERA\".");
            CopiarSemSobrescrever(c.vespera, c.executaveis);
            listagem.Alterada();
        }
        Apagar(c.novo, listagem);
        ApagarReserva(c.vespera, c.reservaVespera, listagem);
        Apagar(c.reserva2, listagem);
        Apagar(c.novoExec, listagem);
        ApagarReserva(c.executaveis, c.reservaExec, listagem);
        Apagar(c.reserva2Exec, listagem);
    }
    // Temporary copies of processes that were killed.
    for (const std::string& p : pastas)
        RemoverRestosDeBusca(p);
    if (NivelDepuracaoAtivo.compare("2") >= 0)
        GravarLog("- \"Coleta de Lixo\" realizada ...");
}

void AtualizarDLLs()
{
    TEtapasTransferencia etapas;
    etapas.conectar = ConectarFTP;
    etapas.copiar = CopiarDLLs;
    etapas.coletar = ColetarLixo;
    AtualizarDLLs(etapas);
}
