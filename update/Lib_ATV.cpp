/*
 * Checks the client library's version, reads from the database the active modules registered for
 * platform 'DEL' with their latest version and build, and plans against the program folder on disk
 * which files must be fetched, filling ListaAtualizacao and ArquivosAtualizacao. AtualizarDLLs
 * drives the sequence: requirements, connection, debug level from the database, module list, the
 * folder lock, RecuperarTrocasInterrompidas, planning, then the caller's conectar, copiar and
 * coletar steps. DiscoPastaPrograma answers the planner's questions about the disk from one
 * listing of the folders. LimpezaAtualizacao puts the separator, the connection and the FTP client
 * back on every exit, a thrown one included.
 */
#include "update/Lib_ATV.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "database/ClienteFirebird.h"
#include "database/VersaoCliente.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Arquivos.h"
#include "platform/Cursor.h"
#include "platform/DataHora.h"
#include "platform/EfeitosArquivo.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "platform/ObjetosGlobais.h"
#include "platform/PastaPrograma.h"
#include "update/BuscaArquivo.h"
#include "update/ListagemPastas.h"
#include "workstation/Lib_Geral.h"

// Names of the files to fetch, appended in the same order as ArquivosAtualizacao, so index i of
// one matches index i of the other; AtualizarDLLs clears both at its start.
std::vector<std::string> ListaAtualizacao;
std::vector<TLinhaModulo> ArquivosAtualizacao;

namespace {
// Not owned here; null means a wait for the folder lock is neither shown nor given up (the lock
// callback answers true).
TProgressoBusca* g_progresso = nullptr;
}

void InstalarProgressoAtualizacao(TProgressoBusca* progresso)
{
    g_progresso = progresso;
}

TProgressoBusca* ProgressoAtualizacao()
{
    return g_progresso;
}

const std::vector<TRequisito> REQUISITOS_WINDOWS = {
    {"Fbclient.dll", "1.5.2.4731"},
    {"Dbexpint.dll", "7.0.2.113"},
    {"Msvcp60.dll", "6.0.8972.0"},
};

// The database layer talks to the client library directly (no driver library between them), and the C++
// runtime is part of the system: the client library is the one requirement here.
const std::vector<TRequisito> REQUISITOS_PLATAFORMA = {
    {BIBLIOTECA_CLIENTE_BANCO, "1.5.2.4731"},
};

// One row per module file: the subquery picks the version row with the highest version and then
// build for that module and platform, the outer MAX takes the highest build of that version, and
// grouping by module and file name collapses the rows the joins repeat; MAX on the hash only picks
// one value per group.
const char* const SQL_LISTA_MODULOS =
    "SELECT     MA.NOME_ARQUIVO_APLICACAO, M.ID_SYS_MODULO, "
    "           MAX(V.VERSAO_MODULO) AS VERSAO_MODULO, MAX(B.BUILD_VERSAO) AS BUILD_VERSAO, "
    "           MAX(MA.HASH_SHA256) AS HASH_SHA256 "
    "FROM       SYS_MODULO M "
    "INNER JOIN COD_TIPO_MODULO TM ON TM.ID_COD_TIPO_MODULO = M.ID_COD_TIPO_MODULO "
    "INNER JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO = M.ID_SYS_MODULO "
    "INNER JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA "
    "INNER JOIN SYS_MODULO_ARQUIVO MA ON MA.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
    "INNER JOIN SYS_VERSAO_MODULO V ON V.ID_SYS_VERSAO_MODULO = "
    "           (SELECT FIRST 1 V1.ID_SYS_VERSAO_MODULO "
    "            FROM       SYS_VERSAO_MODULO V1 "
    "            INNER JOIN SYS_BUILD_VERSAO B1 ON B1.ID_SYS_VERSAO_MODULO = V1.ID_SYS_VERSAO_MODULO "
    "            WHERE      V1.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
    "            ORDER BY   V1.VERSAO_MODULO DESC, B1.BUILD_VERSAO DESC) "
    "INNER JOIN SYS_BUILD_VERSAO B ON B.ID_SYS_VERSAO_MODULO = V.ID_SYS_VERSAO_MODULO "
    "WHERE      M.ID_COD_STATUS = 1 "
    "AND        M.ID_COD_TIPO_MODULO = 2 "
    "AND        P.IDENTIFICACAO_PLATAFORMA = 'DEL' "
    "GROUP BY   M.ID_SYS_MODULO, MA.NOME_ARQUIVO_APLICACAO "
    "ORDER BY   M.ID_SYS_MODULO, MA.NOME_ARQUIVO_APLICACAO";

namespace {

// Writes only when the active level equals the one given exactly, so a "2" line is not written at
// level "1", and nothing is written at level "0".
void Rastro(const char* nivel, const std::string& linha)
{
    if (NivelDepuracaoAtivo == nivel)
        GravarLog(linha);
}

const TRastro GRAVAR_LOG = [](const std::string& linha) { GravarLog(linha); };

class DiscoPastaPrograma : public IDiscoVersoes {
  public:
    explicit DiscoPastaPrograma(std::string pasta) : m_pasta(std::move(pasta)) {}

    // The name is trimmed before it is mapped to the disk's spelling, so surrounding blanks from
    // the database do not make a present file look missing.
    bool Existe(const std::string& caminho) override { return m_listagem.ArquivoExiste(NoDisco(Trim(caminho))); }
    std::string VersaoTexto(const std::string& caminhoRegistrado) override
    {
        const std::string caminho = NoDisco(caminhoRegistrado);
        // A link is not a file of this folder: never read through, it counts as missing and is replaced.
        if (m_listagem.Consultar(caminho) != TEntradaListada::Arquivo && TipoEntrada(caminho) == TTipoEntrada::Link)
            return VERSAO_AUSENTE;
        // A copy whose version cannot be read (damaged, cut short) is what the update exists to repair: it counts
        // as outdated, and the log says why.
        try {
            return VersaoArquivoTexto(caminho, false, 4);
        }
        catch (const std::exception& erro) {
            // The path is cut to what follows the program folder; min keeps substr from throwing
            // when the path is shorter than the folder.
            GravarLog(LinhaVersaoIlegivel(caminho.substr(std::min(m_pasta.size(), caminho.size())), erro.what()));
            return VERSAO_AUSENTE;
        }
    }
    // The folder part keeps its trailing "/" (e.g. ".../prog/sub/a.dll" gives ".../prog/sub/"),
    // and a name with no "/" uses ""; each folder part is checked against the root once and the
    // answer cached, so many files in one folder cost one check. Names the listing does not know
    // fall back to asking the disk what the entry is.
    TLugarArquivo Lugar(const std::string& caminhoRegistrado) override
    {
        const std::string caminho = NoDisco(caminhoRegistrado);
        const std::size_t barra = caminho.find_last_of('/');
        const std::string pasta = barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
        auto achada = m_pastasVistas.find(pasta);
        if (achada == m_pastasVistas.end())
            achada = m_pastasVistas.emplace(pasta, PastasDentroDaRaiz(m_pasta, caminho)).first;
        if (!achada->second)
            return TLugarArquivo::ForaDaPasta;
        switch (m_listagem.Consultar(caminho)) {
        case TEntradaListada::Pasta:
            return TLugarArquivo::Pasta;
        case TEntradaListada::Desconhecida:
            return TipoEntrada(caminho) == TTipoEntrada::Pasta ? TLugarArquivo::Pasta : TLugarArquivo::Livre;
        default:
            return TLugarArquivo::Livre;
        }
    }

  private:
    // The path as the disk spells it: names match regardless of ASCII letter case.
    std::string NoDisco(const std::string& caminho)
    {
        // A path outside the program folder is returned as given, with no case mapping.
        if (caminho.compare(0, m_pasta.size(), m_pasta) != 0)
            return caminho;
        return m_pasta + m_listagem.NomeNoDisco(m_pasta, caminho.substr(m_pasta.size()));
    }

    std::string m_pasta;
    // The planning only reads: the folders are listed once and asked about every name.
    TListagemPastas m_listagem;
    std::unordered_map<std::string, bool> m_pastasVistas; // folder part -> inside the program folder
};

// Empty text is not digits, so an empty part such as the middle of "6..3" fails the version
// checks.
bool SoDigitos(const std::string& texto)
{
    if (texto.empty())
        return false;
    for (char c : texto)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Always returns at least one element: "" gives {""}, and "a..b" split on '.' gives {"a", "",
// "b"}, so a doubled separator shows up as an empty part.
std::vector<std::string> Partes(const std::string& texto, char separador)
{
    std::vector<std::string> partes(1);
    for (char c : texto) {
        if (c == separador)
            partes.emplace_back();
        else
            partes.back() += c;
    }
    return partes;
}

} // namespace

// ---- Version routines ----

TPartesVersao ExplodirVersao(const std::string& versao)
{
    return ExplodirVersao(versao, NivelDepuracaoAtivo, GRAVAR_LOG);
}

int CompararVersoes(const std::string& a, const std::string& b)
{
    return CompararVersoes(a, b, NivelDepuracaoAtivo, GRAVAR_LOG);
}

// ---- Environment requirements ----

std::optional<std::string> VersaoArquivoNaPasta(const TRequisito& requisito)
{
    const std::string caminho = PastaPrograma() + requisito.NomeArquivo;
    if (!ArquivoExiste(Trim(caminho)))
        return std::nullopt;
    return VersaoArquivoTexto(caminho, false, 4);
}

// Traced: "LI-V6.3.11.33637 Firebird 3.0" splits into three words; the first with a "V" gives
// parts 6, 3, 11, 33637; the last word "3.0" has two digit parts, so the result is "3.0.11.33637".
// Only the first "V" of a word is used, and the first word whose four parts are all digits wins.
std::string VersaoDoTextoCliente(const std::string& texto)
{
    // "LI-V6.3.11.33637 Firebird 3.0": the "V" part keeps the interface's old major and minor numbers; the
    // product's own stand at the end.
    std::vector<std::string> numeros;
    const std::vector<std::string> palavras = Partes(texto, ' ');
    for (const std::string& palavra : palavras) {
        const std::size_t v = palavra.find('V');
        if (v == std::string::npos)
            continue;
        const std::vector<std::string> partes = Partes(palavra.substr(v + 1), '.');
        if (partes.size() == 4 && SoDigitos(partes[0]) && SoDigitos(partes[1]) && SoDigitos(partes[2]) &&
            SoDigitos(partes[3])) {
            numeros = partes;
            break;
        }
    }
    if (numeros.empty())
        return VERSAO_AUSENTE;
    // With a single word, that word is the "V" one itself, so there is no separate product number
    // to take.
    if (palavras.size() > 1) {
        const std::vector<std::string> produto = Partes(palavras.back(), '.');
        if (produto.size() == 2 && SoDigitos(produto[0]) && SoDigitos(produto[1])) {
            numeros[0] = produto[0];
            numeros[1] = produto[1];
        }
    }
    return numeros[0] + "." + numeros[1] + "." + numeros[2] + "." + numeros[3];
}

std::optional<std::string> VersaoBibliotecaCarregada(const TRequisito& requisito)
{
    const std::optional<std::string> texto = VersaoBibliotecaCliente(requisito.NomeArquivo);
    if (!texto)
        return std::nullopt;
    return VersaoDoTextoCliente(*texto);
}

// The loop stops at the first missing or too-old requirement: one box, three log lines, then
// Exception. An installed version equal to the minimum passes, since only -1 from CompararVersoes
// fails.
void VerificarRequisitos(const std::vector<TRequisito>& requisitos, const TLeitorRequisito& leitor)
{
    bool falhou = false;
    for (std::size_t i = 0; i < requisitos.size() && !falhou; ++i) {
        const TRequisito& requisito = requisitos[i];
        const std::optional<std::string> instalada = leitor(requisito);
        const std::string& nome = requisito.NomeArquivo;
        if (!instalada) {
            MostrarMensagem(TITULO_REQUISITO, nome + (i == 0 ? " não encontrada. " : "  não encontrada. "),
                            TipoIcone::Erro);
            GravarLog(Log::REGUA_DUPLA_CURTA);
            GravarLog("- " + CarimboLog(Now()) + " - \"" + nome + "\" não encontrada no disco ...");
            GravarLog(Log::REGUA_DUPLA_CURTA);
            falhou = true;
        }
        else if (CompararVersoes(*instalada, requisito.VersaoMinima) == -1) {
            MostrarMensagem(TITULO_REQUISITO, nome + " com versão não suportada. ", TipoIcone::Erro);
            GravarLog(Log::REGUA_DUPLA_CURTA);
            GravarLog("- " + CarimboLog(Now()) + "- \"" + nome + "\" está com versão não suportada ...");
            GravarLog(Log::REGUA_DUPLA_CURTA);
            falhou = true;
        }
    }
    if (falhou) {
        // The abort lines are written at any level other than "0", the "OK" line only at level
        // "1".
        if (ControleExe.NivelDepuracao != "0") {
            GravarLog("- Processo abortado. Condições iniciais não satisfeitas ...");
            GravarLog(Log::REGUA_DUPLA);
        }
        throw Exception(MENSAGEM_REQUISITOS);
    }
    if (ControleExe.NivelDepuracao == "1")
        GravarLog("- Verificação das condições mínimas, \"OK\".");
}

// The version checked is the one the loaded client library reports, not the version resource of a
// file in the program folder.
void VerificarRequisitos()
{
    VerificarRequisitos(REQUISITOS_PLATAFORMA, VersaoBibliotecaCarregada);
}

// ---- Planning ----

std::string MensagemAtualizacaoForaDaPasta(const std::string& nome)
{
    return "O arquivo \"" + nome + "\", registrado no \"Banco de Dados\", fica fora da pasta do \"Sistema\"." + "\n\r" +
           "Ele não será atualizado. Chame o \"Suporte Técnico\".";
}

std::string LinhaNomeForaDaPasta(const std::string& nome)
{
    return "- O arquivo \"" + nome + "\" fica fora da pasta do \"Sistema\" e não será atualizado.";
}

// CR and LF in the exception text become spaces so the reason stays on one line of the log.
std::string LinhaVersaoIlegivel(const std::string& relativo, const std::string& erro)
{
    std::string motivo = erro; // one line of the log
    std::replace_if(
        motivo.begin(), motivo.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return "- A versão do arquivo \"" + relativo + "\" não pôde ser lida (" + motivo +
           "): ele conta como desatualizado (versão " + VERSAO_AUSENTE + ") e será buscado de novo.";
}

std::string MensagemNomeEhPasta(const std::string& nome)
{
    return "O arquivo \"" + nome + "\", registrado no \"Banco de Dados\", é uma pasta no disco." + "\n\r" +
           "Ele não será atualizado. Chame o \"Suporte Técnico\".";
}

std::string LinhaNomeEhPasta(const std::string& nome)
{
    return "- O arquivo \"" + nome + "\" é uma pasta no disco e não será atualizado.";
}

// The hash field is 64 characters, the length of a SHA-256 digest written in hex, and is the one
// field created with false.
void CriarListaModulos(TClientDataSet& ListaModulos)
{
    ListaModulos.Name = "ListaModulos";
    ListaModulos.CreateField("NOME_ARQUIVO_APLICACAO", TipoCampo::Texto, 128, true);
    ListaModulos.CreateField("ID_SYS_MODULO", TipoCampo::Inteiro, 0, true);
    ListaModulos.CreateField("VERSAO_MODULO", TipoCampo::Duplo, 0, true);
    ListaModulos.CreateField("BUILD_VERSAO", TipoCampo::Duplo, 0, true);
    ListaModulos.CreateField("HASH_SHA256", TipoCampo::Texto, 64, false);
    ListaModulos.CreateDataSet();
}

// The rows are copied out of the dataset first, so the planner works on plain TLinhaModulo values;
// names it refuses show a box and a log line through the two callbacks, and what it returns is
// appended to both globals, which this function does not clear.
void MontarListaAtualizacao(TClientDataSet& ListaModulos)
{
    const CursorEspera cursor;
    std::vector<TLinhaModulo> linhas;
    linhas.reserve(static_cast<std::size_t>(ListaModulos.RecordCount()));
    TField& nome = ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO");
    TField& modulo = ListaModulos.FieldByName("ID_SYS_MODULO");
    TField& versao = ListaModulos.FieldByName("VERSAO_MODULO");
    TField& build = ListaModulos.FieldByName("BUILD_VERSAO");
    TField& digesto = ListaModulos.FieldByName("HASH_SHA256");
    for (ListaModulos.First(); !ListaModulos.Eof(); ListaModulos.Next())
        linhas.push_back({nome.AsString(), modulo.AsInteger(), versao.AsFloat(), build.AsFloat(), digesto.AsString()});

    TEntradaPlano entrada;
    entrada.pasta = PastaPrograma();
    entrada.nivel = NivelDepuracaoAtivo;
    entrada.separador = DecimalSeparator;
    entrada.rastro = GRAVAR_LOG;
    entrada.recusar = [](const std::string& nomeRecusado) {
        MostrarMensagem(TITULO_NOME_FORA_DA_PASTA, MensagemAtualizacaoForaDaPasta(nomeRecusado), TipoIcone::Erro);
        GravarLog(LinhaNomeForaDaPasta(nomeRecusado));
    };
    entrada.recusarPasta = [](const std::string& nomeRecusado) {
        MostrarMensagem(TITULO_NOME_FORA_DA_PASTA, MensagemNomeEhPasta(nomeRecusado), TipoIcone::Erro);
        GravarLog(LinhaNomeEhPasta(nomeRecusado));
    };
    DiscoPastaPrograma disco(entrada.pasta);
    for (TLinhaModulo& arquivo : PlanejarArquivos(linhas, disco, entrada)) {
        ListaAtualizacao.push_back(arquivo.NomeArquivo);
        ArquivosAtualizacao.push_back(std::move(arquivo));
    }
}

namespace {

// What the update holds until it ends, however it ends: the decimal separator goes to ",", the wait cursor
// goes, and the update's own connection data module is freed with the global cleared.
class LimpezaAtualizacao {
  public:
    LimpezaAtualizacao() = default;
    ~LimpezaAtualizacao()
    {
        DecimalSeparator = ',';
        LiberarConexao();
        LiberarFtpAtualizacao();
    }
    LimpezaAtualizacao(const LimpezaAtualizacao&) = delete;
    LimpezaAtualizacao& operator=(const LimpezaAtualizacao&) = delete;

    // The data module is created through TObjetosGlobais with the global DmConexao; m_dm keeps it
    // so EntregarConexao knows there is one to hand over.
    void CriarConexao() { m_dm = &m_conexao.Criar(DmConexao); }
    void LiberarConexao()
    {
        // Cleared first, so after a hand-over or release a later EntregarConexao only releases
        // again and does not hand over a freed module.
        m_dm = nullptr;
        m_conexao.Liberar();
    }
    // Frees the data module and keeps its attachment for the start-up's own connection (GuardarConexao). The
    // reading stays open as one action with the start-up's reading of the entity list unless files are fetched
    // first: a transfer may take long, and the reading is committed before it.
    void EntregarConexao(bool buscaArquivos)
    {
        if (m_dm) {
            if (buscaArquivos)
                m_dm->SqlCon.ConcluirAcao();
            GuardarConexao(*m_dm);
        }
        LiberarConexao();
    }

  private:
    TObjetosGlobais m_conexao;
    TDmConexao* m_dm = nullptr;
};

// An empty result when no configuration row exists; AtualizarDLLs treats only "A" as turning the
// program's debug level on.
std::string ChaveDepuracaoDoBanco(TDmConexao& dm)
{
    TSQLQuery& qry = dm.qryGenerica;
    qry.Close();
    qry.SQL.Clear();
    qry.Params.Clear();
    qry.SQL.Add("SELECT     S.SIGLA_STATUS ");
    qry.SQL.Add("FROM       SYS_CONFIGURACAO CFG ");
    qry.SQL.Add("INNER JOIN COD_STATUS S ");
    qry.SQL.Add("ON         S.ID_COD_STATUS = CFG.ID_STATUS_DEBUG ");
    qry.Open();
    std::string sigla;
    if (!qry.IsEmpty()) {
        qry.First();
        sigla = qry.FieldByName("SIGLA_STATUS").AsString();
    }
    qry.Close();
    return sigla;
}

// The hash is trimmed before it is stored, so padding from the database column does not reach the
// comparison; cdsGenerica is closed once copied.
void LerListaModulos(TDmConexao& dm, TClientDataSet& ListaModulos)
{
    dm.ExecutarSQL(SQL_LISTA_MODULOS);
    TClientDataSet& dados = dm.cdsGenerica;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        ListaModulos.Append();
        ListaModulos.FieldByName("NOME_ARQUIVO_APLICACAO")
            .SetAsString(dados.FieldByName("NOME_ARQUIVO_APLICACAO").AsString());
        ListaModulos.FieldByName("ID_SYS_MODULO").SetAsInteger(dados.FieldByName("ID_SYS_MODULO").AsInteger());
        ListaModulos.FieldByName("VERSAO_MODULO").SetAsFloat(dados.FieldByName("VERSAO_MODULO").AsFloat());
        ListaModulos.FieldByName("BUILD_VERSAO").SetAsFloat(dados.FieldByName("BUILD_VERSAO").AsFloat());
        const std::string digesto = Trim(dados.FieldByName("HASH_SHA256").AsString());
        ListaModulos.FieldByName("HASH_SHA256").SetAsString(digesto);
        ListaModulos.Post();
    }
    dados.Close();
}

} // namespace

// The active level is forced to "0" until the database says otherwise, so Rastro writes nothing
// before the key is read. The separator is "." while the lists are read, and it is restored to ","
// by limpeza, which is built after that change and before anything that can throw.
void AtualizarDLLs(const TEtapasTransferencia& etapas)
{
    NivelDepuracaoAtivo = "0";
    const CursorEspera cursor;
    DecimalSeparator = '.';
    ListaAtualizacao.clear();
    ArquivosAtualizacao.clear();

    LimpezaAtualizacao limpeza;
    VerificarRequisitos();
    limpeza.CriarConexao();
    // The connection has shown why it could not open (a missing database, say); the first query would only say it
    // again, in the database's own words, in a second box.
    if (!DmConexao->SqlCon.Connected())
        throw EFalhaMostrada();
    // The update's reads are one action, which the start-up's connection goes on with.
    DmConexao->SqlCon.IniciarAcao();

    const std::string chave = ChaveDepuracaoDoBanco(*DmConexao);
    // The program's own debug level applies only when the database's key is "A" and the program's
    // level is not "0".
    if (chave == "A" && ControleExe.NivelDepuracao != "0")
        NivelDepuracaoAtivo = ControleExe.NivelDepuracao;

    Rastro("2", "- Acabou de colocar o \"DMCONEXAO\" no ar.");
    Rastro("2", "- Vai criar o \"CDS(Client Data Set)\" e definir os seus campos.");
    TClientDataSet ListaModulos;
    CriarListaModulos(ListaModulos);

    Rastro("2", "- Vai executar o \"Select\" p/buscar as \"DLLs\" e popular o \"CDS(Client Data Set)\".");
    LerListaModulos(*DmConexao, ListaModulos);

    // One update at a time in this folder: a copy that waited plans from what the other left on disk.
    TTravaAtualizacao trava;
    TProgressoBusca* progresso = ProgressoAtualizacao();
    bool esperou = false;
    // Each wait reason marks esperou, and the callback's answer goes back to Obter; with no
    // progress object it answers true, so the wait is never given up from here.
    const bool obtida = trava.Obter(PastaPrograma(), [progresso, &esperou](const std::string& motivo) {
        esperou = true;
        return progresso ? progresso->Esperar(motivo) : true;
    });
    // Terminar is called only when a wait was actually shown.
    if (progresso && esperou)
        progresso->Terminar();
    // Without the lock, the connection is handed over with its read still open, and nothing is
    // planned, fetched or collected: coletar is not called either.
    if (!obtida) {
        limpeza.EntregarConexao(false);
        GravarLog(LINHA_ATUALIZACAO_DESISTIDA);
        return;
    }
    RecuperarTrocasInterrompidas(ListaModulos);

    MontarListaAtualizacao(ListaModulos);

    // Each step is optional (an empty function is skipped). conectar runs while the database read
    // is still open; the read is committed between connecting and copying, so the copy time falls
    // outside it.
    if (!ListaAtualizacao.empty()) {
        Rastro("2", "- Vai fazer a conexão com o \"FTP\", porque tem \"DLL\" pra atualizar.");
        if (etapas.conectar)
            etapas.conectar();
        limpeza.EntregarConexao(true);
        Rastro("2", "- Vai fazer as cópias das \"DLLs\" que precisam ser atualizadas.");
        if (etapas.copiar)
            etapas.copiar();
    }
    else {
        limpeza.EntregarConexao(false);
        Rastro("1", "- A \"Lista de Atualização de DLLs\" está vazia. Não tem \"DLL\" pra \"Atualizar\".");
    }

    // coletar runs whether or not files were fetched, after the connection has been handed over,
    // and gets the full module list rather than only the planned files.
    if (etapas.coletar)
        etapas.coletar(ListaModulos);
    Rastro("1", "- Vai finalizar o \"Procedimento\" de \"Atualização de DLLs\".");
}
