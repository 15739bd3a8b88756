// The transfer half of the component update: the FTP connection, the downloads, the swap of each file into the
// program folder and into "Executaveis", and the garbage collection.
//
// Every file is written under a temporary name and renamed into place, and a copy in place is only ever renamed
// to its "Old_" backup, never deleted: at any instant each folder holds a file's copy or its "Old_" backup, so an
// update killed at any point is put right by the next one (RecuperarTrocasInterrompidas, ColetarLixo).
#include "update/TrocaDLLs.h"

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Aplicacao.h"
#include "platform/Cursor.h"
#include "platform/EfeitosArquivo.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/SinaisTermino.h"
#include "update/BuscaArquivo.h"
#include "update/Lib_ATV.h"
#include "update/ListagemPastas.h"
#include "update/NomesServidor.h"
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

// The paths of one listed name in both folders, each as the disk spells it (names match regardless of ASCII
// letter case; a copy that is missing keeps the registered spelling).
struct TCaminhos {
    std::string vespera, executaveis;             // the copies
    std::string reservaVespera, reservaExec;      // their "Old_" backups
    std::string novo;                             // the download ("New_", program folder)
    std::string novoExec, reserva2, reserva2Exec; // leftovers only
    std::string nomeNoDisco;                      // the program folder's copy, relative, "/" between folders

    // `pasta`: the program folder, with its trailing separator.
    TCaminhos(const std::string& pasta, const std::string& nome, TListagemPastas& listagem)
    {
        nomeNoDisco = listagem.NomeNoDisco(pasta, nome);
        const std::string exec = listagem.NomeNoDisco(pasta, EXECUTAVEIS + nome);
        vespera = CaminhoNaPasta(pasta, nomeNoDisco);
        executaveis = CaminhoNaPasta(pasta, exec);
        reservaVespera = CaminhoNaPasta(pasta, ComPrefixo(nomeNoDisco, PREFIXO_RESERVA));
        reservaExec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_RESERVA));
        novo = CaminhoNaPasta(pasta, ComPrefixo(nomeNoDisco, PREFIXO_NOVO));
        novoExec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_NOVO));
        reserva2 = CaminhoNaPasta(pasta, ComPrefixo(nomeNoDisco, PREFIXO_RESERVA2));
        reserva2Exec = CaminhoNaPasta(pasta, ComPrefixo(exec, PREFIXO_RESERVA2));
    }
    TCaminhos(const std::string& pasta, const std::string& nome, TListagemPastas&& listagem)
        : TCaminhos(pasta, nome, listagem)
    {
    }
};

// Whether anything is at the path (a link counts, whatever it points to).
bool Existe(const std::string& caminho)
{
    return TipoEntrada(caminho) != TTipoEntrada::Ausente;
}

// Nothing usable at the path: missing, or a link (never written through; it is replaced like a missing file).
bool Vago(const std::string& caminho)
{
    const TTipoEntrada tipo = TipoEntrada(caminho);
    return tipo == TTipoEntrada::Ausente || tipo == TTipoEntrada::Link;
}

void Apagar(const std::string& caminho)
{
    Remover(caminho);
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
    if (Vago(copia) && TipoEntrada(reserva) == TTipoEntrada::Arquivo)
        Renomear(reserva, copia);
}

// The same steps over every registered name, asking the folders' listing first: a backup or leftover the
// listing does not hold is not looked for, a copy it holds is not looked up again.
void Apagar(const std::string& caminho, TListagemPastas& listagem)
{
    if (listagem.Consultar(caminho) != TEntradaListada::Ausente && Existe(caminho)) {
        Apagar(caminho);
        listagem.Alterada();
    }
}

void ApagarReserva(const std::string& copia, const std::string& reserva, TListagemPastas& listagem)
{
    if (listagem.Consultar(reserva) != TEntradaListada::Ausente && listagem.Existe(copia))
        Apagar(reserva, listagem);
}

void RestaurarReserva(const std::string& copia, const std::string& reserva, TListagemPastas& listagem)
{
    if (listagem.Consultar(reserva) == TEntradaListada::Ausente ||
        listagem.Consultar(copia) == TEntradaListada::Arquivo)
        return;
    RestaurarReserva(copia, reserva);
    listagem.Alterada();
}

std::string PastaDe(const std::string& caminho)
{
    const std::size_t barra = caminho.find_last_of('/');
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

// Whether the update may touch the copies of a name: the folders on their way are real folders inside the
// program folder (no link out of it) and neither copy is a folder. The planning reports the names refused.
class TLugares {
  public:
    explicit TLugares(std::string pasta) : m_pasta(std::move(pasta)) {}

    bool Permitidos(const std::string& vespera, const std::string& executaveis, TListagemPastas& listagem)
    {
        return Permitido(vespera, listagem) && Permitido(executaveis, listagem);
    }

  private:
    bool Permitido(const std::string& caminho, TListagemPastas& listagem)
    {
        const std::string pasta = PastaDe(caminho);
        auto achada = m_pastas.find(pasta);
        if (achada == m_pastas.end())
            achada = m_pastas.emplace(pasta, PastasDentroDaRaiz(m_pasta, caminho)).first;
        if (!achada->second)
            return false;
        switch (listagem.Consultar(caminho)) {
        case TEntradaListada::Pasta:
            return false;
        case TEntradaListada::Desconhecida:
            return TipoEntrada(caminho) != TTipoEntrada::Pasta;
        default:
            return true;
        }
    }

    std::string m_pasta;
    std::map<std::string, bool> m_pastas;
};

// A copy of `origem` complete on disk beside `destino` (its missing folders made inside the program folder), with
// `destino`'s mode when it is a regular file (otherwise the source's); empty when it could not be made, and then
// nothing is left. `erro` receives the system's error number of a failure.
std::unique_ptr<TArquivoTemporario> CopiarParaTemporario(const std::string& origem, const std::string& destino,
                                                         int& erro)
{
    auto temporario = std::make_unique<TArquivoTemporario>();
    if (!CriarPastasDentroDaRaiz(PastaPrograma(), destino, erro))
        return nullptr;
    if (!temporario->Criar(NomeTemporarioAoLado(destino, PREFIXO_DOWNLOAD, MARCA_DOWNLOAD)) ||
        !temporario->CopiarDe(origem) || !temporario->Concluir(ModoDaSubstituicao(destino, temporario->ModoOrigem()))) {
        erro = temporario->Erro();
        return nullptr;
    }
    return temporario;
}

// Copies `origem` to `destino` when `destino` does not exist; never replaces a file. A failure leaves nothing.
void CopiarSemSobrescrever(const std::string& origem, const std::string& destino)
{
    if (Existe(destino))
        return;
    int erro = 0;
    const auto temporario = CopiarParaTemporario(origem, destino, erro);
    // A link never replaces: a copy another process put there meanwhile stays.
    if (temporario)
        temporario->LigarSemSobrescrever(destino);
}

enum class ResultadoTroca { Trocado, RenomeFalhou, CopiaFalhou };

// Puts the downloaded file `novo` in place of `copia`, keeping the copy as `reserva` until the caller deletes it.
// The new copy is complete on disk under a temporary name before the old one is renamed; when it cannot take
// the name, the backup takes it back. `erro` receives the system's error number of a failed copy.
ResultadoTroca Trocar(const std::string& novo, const std::string& copia, const std::string& reserva, int& erro)
{
    RestaurarReserva(copia, reserva);
    const auto temporario = CopiarParaTemporario(novo, copia, erro);
    if (!temporario)
        return ResultadoTroca::CopiaFalhou; // the copy in place is not touched
    if (Vago(copia)) {
        if (!temporario->Substituir(copia)) {
            erro = temporario->Erro();
            return ResultadoTroca::CopiaFalhou;
        }
        return ResultadoTroca::Trocado;
    }
    Apagar(reserva);
    if (Renomear(copia, reserva) != 0)
        return ResultadoTroca::RenomeFalhou;
    if (!temporario->Substituir(copia)) {
        erro = temporario->Erro();
        Renomear(reserva, copia);
        return ResultadoTroca::CopiaFalhou;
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

    void Iniciar(const TArquivoEmBusca& arquivo)
    {
        if (!m_p)
            return;
        Terminar();
        m_p->Iniciar(arquivo);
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

std::string MensagemSemDigesto(const std::string& nome)
{
    return "Não foi possível atualizar a \"DLL : " + nome +
           "\": não há código de verificação (SHA-256) registrado para ela no \"Banco de Dados\"." + QUEBRA_LINHA +
           USARA_DESATUALIZADA + QUEBRA_LINHA +
           "O \"Administrador\" do \"Sistema\" deve registrá-lo com o comando \"registrar-digestos\".";
}

std::string MensagemDigestoDiferente(const std::string& nome)
{
    return "Não foi possível copiar a \"DLL : " + nome +
           "\", do \"Servidor\": o arquivo baixado não confere com o código de verificação (SHA-256) registrado no "
           "\"Banco de Dados\"." +
           QUEBRA_LINHA + USARA_DESATUALIZADA + QUEBRA_LINHA + CHAME_SUPORTE;
}

std::string MensagemSemEspaco(const std::string& nome, std::int64_t necessario, std::int64_t livre)
{
    return "Não foi possível atualizar a \"DLL : " + nome + "\": não há espaço livre no disco (são necessários " +
           std::to_string(necessario) + " bytes; livres: " + std::to_string(livre) + ")." + QUEBRA_LINHA +
           USARA_DESATUALIZADA + QUEBRA_LINHA + CHAME_SUPORTE;
}

std::string MensagemGravacaoFalhou(const std::string& nome, const std::string& pasta, const std::string& motivo)
{
    return "O \"ATIVADOR\" não conseguiu gravar a \"DLL " + nome + "\" na pasta \"" + pasta + "\": " + motivo + "." +
           QUEBRA_LINHA + USARA_DESATUALIZADA + QUEBRA_LINHA + CHAME_SUPORTE;
}

std::string MensagemDllAusente(const std::string& nome)
{
    return "Não encontrou a \"DLL\" :  \"" + nome + "\", no \"Servidor\"." + QUEBRA_LINHA +
           "Pode ser apenas um problema de conexão ou o arquivo não existe no \"Servidor\"!" + QUEBRA_LINHA +
           "A \"DLL\" não existe no seu disco, portanto o \"Sistema\" não poderá executar. Chame o \"Suporte "
           "Técnico\".";
}

// ---- The lock ----

bool TTravaAtualizacao::Obter(const std::string& pasta, const std::function<bool(const std::string&)>& esperar)
{
    if (const int erro = m_trava.Abrir(pasta); erro != 0)
        throw EInOutError("Não foi possível abrir a pasta \"" + pasta + "\": " + std::strerror(erro));
    auto proximaPergunta = std::chrono::steady_clock::now();
    for (;;) {
        int erro = 0;
        if (m_trava.Tentar(erro))
            return true;
        if (erro != 0)
            throw EInOutError("Não foi possível reservar a pasta \"" + pasta + "\": " + std::strerror(erro));
        const auto agora = std::chrono::steady_clock::now();
        if (TerminoSolicitado())
            throw ETerminoSolicitado();
        if (agora >= proximaPergunta) {
            if (esperar && !esperar(MOTIVO_ESPERA_ATUALIZACAO))
                return false;
            proximaPergunta = agora + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void RecuperarTrocasInterrompidas(TClientDataSet& ListaModulos)
{
    const std::string pasta = PastaPrograma();
    TListagemPastas listagem;
    TLugares lugares(pasta);
    TField& campo = ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO");
    for (ListaModulos.First(); !ListaModulos.Eof(); ListaModulos.Next()) {
        const std::string nome = campo.AsString();
        if (!NomeDentroDaPasta(nome) ||
            !lugares.Permitidos(CaminhoNaPasta(pasta, nome), CaminhoNaPasta(pasta, EXECUTAVEIS + nome), listagem))
            continue;
        // The backup's path only when the copy is missing: this runs over every registered file at each start.
        for (const std::string& registrado : {nome, EXECUTAVEIS + nome}) {
            const std::string relativo = listagem.NomeNoDisco(pasta, registrado);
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
    AplicarConfiguracaoTLS(ftp);

    Progresso progresso;
    progresso.Iniciar({TEXTO_PROGRESSO_CONEXAO});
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
            // The user who gave the wait up is not made to wait for the remaining attempts, nor is a protected
            // connection that cannot be made tried again.
            const bool cancelada = dynamic_cast<const ETransferenciaCancelada*>(&erro) != nullptr ||
                                   dynamic_cast<const ESegurancaFTP*>(&erro) != nullptr;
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

// How the fetch of one file ended.
enum class TResultadoBusca {
    Baixado,          // whole and with its registered digest, in its "New_" file
    TamanhoDiferente, // short after every download
    TamanhoZero,      // the server gives size 0: never a copy replaced by nothing
    Cancelado,        // the user stopped the transfer
    SemDigesto,       // no digest registered: nothing is fetched
    DigestoDiferente, // the bytes never matched the registered digest
    SemEspaco,        // the disk cannot hold what the swap needs: nothing is fetched
};

// Fetches the file of `registro` into its "New_" file with up to three downloads. A refused or broken transfer
// raises.
TResultadoBusca Baixar(TMyFtp& ftp, const TLinhaModulo& registro, const std::string& remoto, const std::string& novo,
                       std::int64_t tamanhoServidor, Progresso& progresso)
{
    const std::string& nome = registro.NomeArquivo;
    if (tamanhoServidor == 0)
        return TResultadoBusca::TamanhoZero;
    if (Trim(registro.Digesto).empty())
        return TResultadoBusca::SemDigesto;
    TArquivoBusca arquivo;
    arquivo.pasta = PastaPrograma();
    arquivo.nomeLocal = novo.substr(arquivo.pasta.size());
    arquivo.nomeRemoto = remoto;
    arquivo.tamanho = tamanhoServidor;
    arquivo.sha256 = registro.Digesto;
    TOpcoesBusca opcoes;
    opcoes.downloads = 1;
    opcoes.progresso = [&progresso, tamanhoServidor](std::int64_t recebidos, std::int64_t total) {
        return progresso.Atualizar(recebidos, total >= 0 ? total : tamanhoServidor);
    };
    TResultadoBusca resultado = TResultadoBusca::TamanhoDiferente;
    for (int tentativa = 1; tentativa <= TENTATIVAS_DOWNLOAD; ++tentativa) {
        Apagar(novo);
        DownloadConcluido = false;
        bool repetir = true;
        try {
            BuscarArquivo(ftp, arquivo, opcoes);
            // The transfer into a descriptor gives no notification of its own: its end is this return.
            if (ftp.OnAfterGet)
                ftp.OnAfterGet();
            if (DownloadConcluido)
                resultado = TResultadoBusca::Baixado;
        }
        catch (const ETamanhoDiferente&) {
            resultado = TResultadoBusca::TamanhoDiferente;
        }
        catch (const EDigestoRecusado&) {
            resultado = TResultadoBusca::DigestoDiferente;
        }
        catch (const ETransferenciaCancelada&) {
            resultado = TResultadoBusca::Cancelado;
            repetir = false;
        }
        Rastro("1", "- Acabou de copiar a DLL : \"" + nome + "\" na Pasta \"VESPERA\" ...");
        if (resultado == TResultadoBusca::Baixado || !repetir)
            break;
    }
    if (resultado != TResultadoBusca::Baixado)
        Apagar(novo);
    return resultado;
}

// What the swap of a file needs on disk: its "New_" file and the new copy in each folder, beside the copies kept
// until both are in place.
std::int64_t EspacoDaTroca(std::int64_t tamanho)
{
    return 3 * tamanho;
}

// The box and the lines of a fetch that gave no usable file while both copies are on disk.
void RelatarDownloadFalhou(const std::string& nome, TResultadoBusca resultado, std::int64_t necessario,
                           std::int64_t livre)
{
    std::string caixa = MensagemDownloadFalhou(nome);
    std::string motivo =
        "- Após algumas tentativas, o tamanho da \"DLL\" copiada não bate com o original. Operação abortada!";
    std::string conexao = "- Pode ser apenas um problema de conexão!";
    switch (resultado) {
    case TResultadoBusca::SemDigesto:
        caixa = MensagemSemDigesto(nome);
        motivo = "- Não há código de verificação (SHA-256) registrado para ela no \"Banco de Dados\": nada foi "
                 "baixado. Registre-o com o comando \"registrar-digestos\". Operação abortada!";
        conexao.clear();
        break;
    case TResultadoBusca::DigestoDiferente:
        caixa = MensagemDigestoDiferente(nome);
        motivo = "- Após algumas tentativas, a \"DLL\" copiada não confere com o código de verificação (SHA-256) "
                 "registrado. Operação abortada!";
        conexao.clear();
        break;
    case TResultadoBusca::SemEspaco:
        caixa = MensagemSemEspaco(nome, necessario, livre);
        motivo = "- Não há espaço livre no disco para a atualização: são necessários " + std::to_string(necessario) +
                 " bytes; livres: " + std::to_string(livre) + ". Nada foi baixado. Operação abortada!";
        conexao.clear();
        break;
    default:
        break;
    }
    CaixaSimples(caixa);
    if (NivelDepuracaoAtivo != "1")
        return;
    GravarLog("- ... ");
    GravarLog("- Não conseguiu copiar a \"DLL " + nome + "\", pra fazer a atualização!");
    if (!conexao.empty())
        GravarLog(conexao);
    GravarLog(motivo);
    GravarLog("- ... ");
}

// Swaps the downloaded file into one folder; true when the new copy is in place. A failure keeps that folder's
// copy and is told in a box and in the log.
bool TrocarEmUmaPasta(const std::string& nome, const std::string& novo, const std::string& copia,
                      const std::string& reserva, const char* pasta, Progresso& progresso)
{
    int erro = 0;
    const ResultadoTroca resultado = Trocar(novo, copia, reserva, erro);
    if (resultado == ResultadoTroca::Trocado)
        return true;
    progresso.Terminar();
    if (resultado == ResultadoTroca::CopiaFalhou) {
        const std::string motivo = erro != 0 ? std::strerror(erro) : std::string("erro desconhecido");
        CaixaSimples(MensagemGravacaoFalhou(nome, pasta, motivo));
        if (NivelDepuracaoAtivo == "1")
            for (const std::string& linha : {std::string("- ... "),
                                             "- O \"ATIVADOR\" não conseguiu gravar a \"DLL " + nome +
                                                 "\" na pasta \"" + pasta + "\": " + motivo + ".",
                                             std::string("- ... ")})
                GravarLog(linha);
        return false;
    }
    CaixaSimples(MensagemRenomeFalhou(nome));
    if (NivelDepuracaoAtivo == "1")
        for (const std::string& linha :
             {std::string("- ... "),
              "- O \"ATIVADOR\" não conseguiu renomear a \"DLL " + nome + "\", pra \"Old_" + nome + "\"!",
              std::string("- Portanto, a \"DLL NEW_...\" não pôde ser atualizada na pasta \"VESPERA\", apesar de ter "
                          "sido copiada."),
              std::string("- ... ")})
            GravarLog(linha);
    return false;
}

} // namespace

void CopiarDLLs()
{
    std::optional<CursorEspera> cursor(std::in_place);
    Rastro("2", "- Vai iniciar as Cópias das \"DLLs\".");
    std::int64_t tamanhoServidor = 0;
    std::string nome;
    Progresso progresso;
    const std::string pasta = PastaPrograma();
    const std::size_t total = ArquivosAtualizacao.size();
    TNomesServidor nomesServidor(*FtpAtualizacao);
    try {
        for (std::size_t i = 0; i < total; ++i) {
            // The planning let in only names inside the program folder.
            const TLinhaModulo& registro = ArquivosAtualizacao[i];
            nome = registro.NomeArquivo;
            const TCaminhos c(pasta, nome, TListagemPastas());
            progresso.Iniciar({nome, static_cast<int>(i + 1), static_cast<int>(total)});
            std::string remoto = NomeRemoto(nome);
            tamanhoServidor = FtpAtualizacao->Size(remoto);
            // A server that has the name in another letter case: its listing says which.
            if (tamanhoServidor < 0) {
                const std::string noServidor = nomesServidor.NomeNoServidor(remoto);
                if (noServidor != remoto) {
                    remoto = noServidor;
                    tamanhoServidor = FtpAtualizacao->Size(remoto);
                }
            }

            // A file in a folder that does not exist yet: both folders get it before the download.
            int erroPasta = 0;
            if (!CriarPastasDentroDaRaiz(pasta, c.novo, erroPasta) ||
                !CriarPastasDentroDaRaiz(pasta, c.executaveis, erroPasta))
                throw EInOutError("Não foi possível criar a pasta do arquivo \"" + nome +
                                  "\": " + std::strerror(erroPasta));
            const std::int64_t necessario = EspacoDaTroca(tamanhoServidor);
            const std::int64_t livre = EspacoLivre(PastaDe(c.novo));
            const TResultadoBusca resultado =
                tamanhoServidor > 0 && livre >= 0 && livre < necessario
                    ? TResultadoBusca::SemEspaco
                    : Baixar(*FtpAtualizacao, registro, remoto, c.novo, tamanhoServidor, progresso);
            if (resultado != TResultadoBusca::Baixado) {
                progresso.Terminar();
                if (Existe(c.vespera) && Existe(c.executaveis)) {
                    RelatarDownloadFalhou(nome, resultado, necessario, livre);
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

            TrocarEmUmaPasta(nome, c.novo, c.vespera, c.reservaVespera, "VESPERA", progresso);
            // The line says a copy was made: not when it failed (the box and the log have said why).
            if (TrocarEmUmaPasta(nome, c.novo, c.executaveis, c.reservaExec, "EXECUTAVEIS", progresso))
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
        const TCaminhos c(PastaPrograma(), nome, TListagemPastas());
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
    TLugares lugares(pasta);
    TField& campo = ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO");
    for (ListaModulos.First(); !ListaModulos.Eof(); ListaModulos.Next()) {
        const std::string nome = campo.AsString();
        if (!NomeDentroDaPasta(nome))
            continue; // the planning has reported it
        const TCaminhos c(pasta, nome, listagem);
        if (!lugares.Permitidos(c.vespera, c.executaveis, listagem))
            continue; // likewise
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
