/*
 * Keeps a module's local executable in step with the version registered in the database.
 * VerificarVersaoModulo reads the file's version and the registered one through LerRegistrada. On
 * a mismatch it either asks the user (on the manufacturer's installation) or forces BaixarModulo.
 * BaixarModulo opens the FTP session from the cdsFTP settings and works out the server's name and
 * size for the file. It then gets the registered SHA-256 and hands everything to BuscarArquivo,
 * while the Progresso panel and the Interromper check can stop it. FTamanhoModulo is a reference
 * to the window's field, so sizes measured or fetched here are what the window sees next. Failures
 * that were already shown to the user leave as EAbort.
 */
#include "lancamento/VersaoModulo.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "lancamento/PecasLancamento.h"
#include "platform/Arquivos.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/PerfilIni.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"
#include "update/BuscaArquivo.h"
#include "update/ClienteFTP.h"
#include "update/NomesServidor.h"
#include "update/PlanoAtualizacao.h"
#include "workstation/Lib_Geral.h"

namespace {

// Stands in for the version of a file that is not on disk, so the comparison still runs and leads
// to the fetch or the question.
const char* const VERSAO_INEXISTENTE = "0.00000.00000.00000";

// Version texts are read with "." while the version work runs, and "," comes back afterwards.
class SeparadorPonto {
  public:
    // Saves whatever separator was in effect and restores that same value on destruction. Because
    // copies are deleted, each saved value is restored exactly once, even when an exception leaves
    // the scope.
    SeparadorPonto() : m_anterior(DecimalSeparator) { DecimalSeparator = '.'; }
    ~SeparadorPonto() { DecimalSeparator = m_anterior; }
    SeparadorPonto(const SeparadorPonto&) = delete;
    SeparadorPonto& operator=(const SeparadorPonto&) = delete;

  private:
    char m_anterior;
};

std::int64_t LimiteConfigurado()
{
    // VALOR is a count of megabytes. Trim lets " 20 " pass, but text after the digits such as
    // "20MB", an empty value, zero or a negative number all give LIMITE_DOWNLOAD_PADRAO.
    const std::string valor =
        Trim(LerPerfilPrivado(SECAO_LIMITE_DOWNLOAD, "VALOR", "", PastaPrograma() + "Arquivo_Local.ini"));
    char* fim = nullptr;
    const long long megas = valor.empty() ? 0 : std::strtoll(valor.c_str(), &fim, 10);
    if (valor.empty() || !fim || *fim != '\0' || megas <= 0)
        return LIMITE_DOWNLOAD_PADRAO;
    // For example, "20" gives 20 × 1024 × 1024 = 20971520 bytes.
    return static_cast<std::int64_t>(megas) * 1024 * 1024;
}

// The condition that a registered file name is `nome` ("/" between folders), whichever separator it was
// registered with.
std::string NomeIgual(const std::string& coluna, const std::string& nome)
{
    // The C++ "\\" is a single backslash in the SQL, so only the stored column is rewritten; nome
    // is expected with "/" already.
    return "REPLACE(" + coluna + ", '\\', '/') = " + QuotedStr(nome);
}

std::string ProprioExecutavel()
{
    std::error_code erro;
    // Reads the link the Linux proc filesystem keeps to the running executable. On failure the
    // error code is set and the path comes back empty, giving an empty string.
    return std::filesystem::read_symlink("/proc/self/exe", erro).string();
}

} // namespace

std::string FormatarNumeroVersao(double valor, int digitosInteiros)
{
    std::string texto = FormatarVersaoBanco(valor, '.');
    if (texto.empty())
        return texto;
    const bool negativo = texto.front() == '-';
    const std::size_t inicio = negativo ? 1 : 0;
    // Counts the digits before the first '.', after any minus sign. A text without '.' makes find
    // return npos, the count comes out huge and nothing is padded.
    const std::size_t inteiros = texto.find('.') - inicio;
    if (inteiros < static_cast<std::size_t>(digitosInteiros))
        texto.insert(inicio, static_cast<std::size_t>(digitosInteiros) - inteiros, '0');
    return texto;
}

std::string VersaoRegistradaTexto(double versao, double build)
{
    const std::string texto = FormatarNumeroVersao(versao, 1) + "." + FormatarNumeroVersao(build, 5);
    // Commas are turned into dots before NormalizarIP, so the shown text has one separator style
    // whatever the formatter produced.
    return NormalizarIP(SubstituirCaractere(texto, ",", "."));
}

bool VersaoConfere(double versaoRegistrada, double buildRegistrado, double versaoArquivo, double buildArquivo)
{
    // Compares formatted texts rather than the doubles, so two values that format alike count as
    // equal.
    return FormatarNumeroVersao(versaoRegistrada) == FormatarNumeroVersao(versaoArquivo) &&
           FormatarNumeroVersao(buildRegistrado) == FormatarNumeroVersao(buildArquivo);
}

std::string MensagemConfirmacaoVersao(const std::string& versaoArquivo, const std::string& versaoRegistrada)
{
    return "A versão do \"Executável\" no seu disco é \"" + versaoArquivo + "\"" + std::string(15, ' ') +
           "e no \"Banco de Dados\" é \"" + versaoRegistrada + "\"." + std::string(28, ' ') + QUEBRA +
           "Se você quiser abrí-la assim mesmo, clique em \"Sim\"." + std::string(36, ' ') + QUEBRA +
           "Se não, copie a versão atualizada, do seu \"Servidor\" para o seu disco e tente novamente." + QUEBRA +
           "Verifique se não tem \"Scripts\" para executar, no \"Banco de Dados\", para a nova versão . ";
}

std::string MensagemErroAtualizacaoModulo(const std::string& nomeArquivo, const std::string& erro)
{
    return "O  Aplicativo :   \"" + nomeArquivo + "\",  " + " pode  não  estar  atualizado!" + QUEBRA + erro + QUEBRA +
           "Entre  em  contato  com  o  \"Suporte Técnico\".";
}

std::string MensagemBuscaCancelada(const std::string& nomeArquivo)
{
    return "A busca de \"" + nomeArquivo + "\" no \"FTP\" foi cancelada." + QUEBRA +
           "O arquivo no seu disco ficou como estava.";
}

bool TVersaoModulo::Interrompido() const
{
    // Without an Interromper callback the work is never treated as interrupted.
    return Interromper && Interromper();
}

// The own executable path and the download limit are read once, here; a change to
// Arquivo_Local.ini takes effect only for a new object.
TVersaoModulo::TVersaoModulo(TDmSelGeral& dm, TClienteFTP& ftp, double& tamanhoModulo, TBuscarCampo buscarCampo)
    : ExecutavelAtivador(ProprioExecutavel()), LimiteBytes(LimiteConfigurado()), m_dm(dm), IdFTP(ftp),
      FTamanhoModulo(tamanhoModulo), m_buscarCampo(std::move(buscarCampo))
{
}

void TVersaoModulo::LerRegistrada(int idModulo, double& versao, double& build)
{
    TClientDataSet& cds = m_dm.cdsUltVerMod;
    // Closing first makes the new parameter take effect when the dataset is opened again.
    cds.Close();
    cds.Params.ParamByName("ID_SYS_MODULO").valor = idModulo;
    cds.Open();
    // No registered row reads as 0 and 0.
    versao = cds.FieldByName("VERSAO_MODULO").AsFloat();
    build = cds.FieldByName("BUILD_VERSAO").AsFloat();
}

void TVersaoModulo::VerificarVersaoModulo(int idModulo, const std::string& caminho, std::string& resposta)
{
    // The normal cursor is back before any box: the wait cursor covers the reading and comparing only.
    std::optional<CursorEspera> cursor(std::in_place);
    SeparadorPonto separador;
    try {
        const std::string semBrancos = Trim(caminho);
        double versaoArquivo = 0, buildArquivo = 0;
        // The trimmed path is used for the existence test and for the first reading.
        SepararVersao(ArquivoExiste(semBrancos) ? VersaoArquivoTexto(semBrancos, false, 0)
                                                : std::string(VERSAO_INEXISTENTE),
                      versaoArquivo, buildArquivo);

        double versaoRegistrada = 0, buildRegistrado = 0;
        LerRegistrada(idModulo, versaoRegistrada, buildRegistrado);

        if (VersaoConfere(versaoRegistrada, buildRegistrado, versaoArquivo, buildArquivo))
            return;

        // On the manufacturer's installation the user decides; a "Não" sets RESPOSTA_NAO and
        // returns without fetching. Everywhere else the file is fetched even when the sizes
        // already match.
        if (ControleExe.InstalacaoDoFabricante()) {
            const std::string texto = MensagemConfirmacaoVersao(
                VersaoArquivoTexto(caminho, true, 0), VersaoRegistradaTexto(versaoRegistrada, buildRegistrado));
            cursor.reset();
            if (MostrarMensagem(TITULO_CONFIRMACAO_VERSAO, texto, TipoIcone::Informacao, BotoesMensagem::SimNao,
                                RespostaMensagem::Sim) != RespostaMensagem::Sim) {
                resposta = RESPOSTA_NAO;
                return;
            }
        }
        else {
            cursor.reset();
            BaixarModulo(caminho, true, idModulo);
        }
        // The wait cursor comes back only for the second reading, after any box or transfer.
        cursor.emplace();

        SepararVersao(VersaoArquivoTexto(caminho, false, 0), versaoArquivo, buildArquivo);
        // After the fetch only the build is compared. On the manufacturer's installation a
        // remaining difference was already accepted by the user.
        if (FormatarNumeroVersao(buildRegistrado) != FormatarNumeroVersao(buildArquivo) &&
            !ControleExe.InstalacaoDoFabricante())
            throw Exception(MENSAGEM_VERSAO_DIFERENTE);
    }
    catch (const EAbort&) {
        // EAbort is passed on untouched, so the caller knows a box was already shown. Any other
        // failure is rewrapped as Exception carrying the same text for the caller to display.
        throw;
    }
    catch (const std::exception& erro) {
        throw Exception(erro.what());
    }
}

std::string TVersaoModulo::DigestoRegistrado(const std::string& nome, int idModulo)
{
    // The row of the module-platform being launched; a file of no module (the self-updater): the row of its name
    // with the lowest id.
    std::string filtro;
    // A nonzero idModulo restricts the lookup to that module's files on the platform row named in
    // the query. MIN picks a single row when the name is registered more than once.
    if (idModulo != 0)
        filtro = "ID_SYS_MODULO_ARQUIVO = (SELECT MIN(MA.ID_SYS_MODULO_ARQUIVO) FROM SYS_MODULO_ARQUIVO MA "
                 "JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO_PLATAFORMA = MA.ID_SYS_MODULO_PLATAFORMA "
                 "JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA "
                 "WHERE P.IDENTIFICACAO_PLATAFORMA = 'DEL' AND MP.ID_SYS_MODULO = " +
                 std::to_string(idModulo) + " AND " + NomeIgual("MA.NOME_ARQUIVO_APLICACAO", nome) + ")";
    else
        filtro = "ID_SYS_MODULO_ARQUIVO = (SELECT MIN(ID_SYS_MODULO_ARQUIVO) FROM SYS_MODULO_ARQUIVO "
                 "WHERE " +
                 NomeIgual("NOME_ARQUIVO_APLICACAO", nome) + ")";
    return Trim(m_buscarCampo("SYS_MODULO_ARQUIVO", "HASH_SHA256", filtro).AsString());
}

void TVersaoModulo::BaixarModulo(const std::string& caminho, bool forcado, int idModulo)
{
    // The whole registered name, folders included: the server serves it under that name, and its digest is
    // registered under it.
    const std::string pasta = PastaPrograma();
    const std::string nome = NomeRegistradoDoCaminho(pasta, caminho);
    std::string falha;
    // Lets the window repaint before the connection and the transfer block.
    if (ProcessarMensagens)
        ProcessarMensagens();
    // Declared after Iniciar, so Terminar runs on every exit that follows it: the early return, a
    // finished fetch or any exception.
    struct Fim {
        TProgressoBusca* p;
        ~Fim()
        {
            if (p)
                p->Terminar();
        }
    };
    try {
        // The user sees what the program waits for from the first connection attempt on.
        if (Progresso)
            Progresso->Iniciar({nome});
        Fim fim{Progresso};
        {
            CursorEspera cursor;
            // A size of 0 means the file was never measured and is left as 0. Otherwise the
            // current file is measured again.
            if (FTamanhoModulo != 0)
                FTamanhoModulo = TamanhoArquivo(caminho, 0);
        }
        AbrirSessaoFTP();
        std::int64_t tamanhoServidor = -1;
        std::string remoto = nome;
        {
            CursorEspera cursor;
            // A negative size means the server did not report the name. Only then is the listing
            // searched for the same name in another letter case.
            tamanhoServidor = IdFTP.Size(nome);
            // A server that has the name in another letter case: its listing says which.
            if (tamanhoServidor < 0) {
                const std::string noServidor = TNomesServidor(IdFTP).NomeNoServidor(nome);
                if (noServidor != nome) {
                    remoto = noServidor;
                    tamanhoServidor = IdFTP.Size(remoto);
                }
            }
        }
        // An unforced call stops here when the server size equals the local one. For example,
        // 1048576 on both sides returns without fetching.
        if (static_cast<double>(tamanhoServidor) == FTamanhoModulo && !forcado)
            return;

        // The file must lie inside the program folder, because BuscarArquivo gets the folder and
        // the name relative to it separately.
        if (caminho.size() <= pasta.size() || caminho.compare(0, pasta.size(), pasta) != 0)
            throw ENomeForaDaPasta(caminho);
        TArquivoBusca arquivo;
        arquivo.pasta = pasta;
        arquivo.nomeLocal = caminho.substr(pasta.size());
        arquivo.nomeRemoto = remoto;
        arquivo.tamanho = tamanhoServidor;
        {
            CursorEspera cursor;
            arquivo.sha256 = DigestoRegistrado(nome, idModulo);
        }
        TOpcoesBusca opcoes;
        opcoes.downloads = DOWNLOADS_MODULO;
        opcoes.limiteBytes = LimiteBytes;
        opcoes.mensagemSemDigesto = MENSAGEM_SEM_DIGESTO;
        opcoes.mensagemDigestoDiferente = MENSAGEM_DIGESTO_DIFERENTE;
        if (Progresso || Interromper)
            opcoes.progresso = [this, conhecido = arquivo.tamanho](std::int64_t recebidos, std::int64_t total) {
                const bool seguir = !Progresso || Progresso->Atualizar(recebidos, total >= 0 ? total : conhecido);
                return seguir && !Interrompido();
            };
        // A module registered in a folder of its own gets that folder with its first fetch, as the update's files do.
        std::error_code semPasta;
        // Errors are ignored here; a folder that could not be made shows up as a failure of the
        // fetch itself.
        std::filesystem::create_directories(std::filesystem::path(caminho).parent_path(), semPasta);
        std::int64_t tamanho = 0;
        {
            CursorEspera cursor;
            tamanho = BuscarArquivo(IdFTP, arquivo, opcoes);
        }
        // Stores the fetched size so the window's next comparison uses the new file.
        FTamanhoModulo = static_cast<double>(tamanho);
        return;
    }
    catch (const ETamanhoDiferente&) {
        // Catch order matters: the specific exceptions come before std::exception, or they would
        // be taken for ordinary failures.
        falha = MENSAGEM_FTP_NAO_COPIA;
    }
    catch (const ETransferenciaCancelada&) {
        // A window that is closing gets no box, only the log and EAbort. A cancel by the user
        // shows an information box first, and then EAbort.
        if (Interrompido()) {
            GravarLogSeguro("Busca de \"" + nome + "\" no FTP interrompida: a janela foi fechada.");
            throw EAbort();
        }
        GravarLogSeguro("Busca de \"" + nome + "\" no FTP cancelada pelo usuário.");
        MostrarMensagem(TITULO_BUSCA_CANCELADA, MensagemBuscaCancelada(nome), TipoIcone::Informacao);
        throw EAbort();
    }
    catch (const std::exception& erro) {
        falha = erro.what();
    }
    // Every other failure is logged and shown once here. EAbort then tells the caller not to show
    // it again.
    GravarLogSeguro("Falha ao buscar \"" + nome + "\" no FTP: " + falha);
    MostrarMensagem(TITULO_ERRO_ATUALIZACAO, MensagemErroAtualizacaoModulo(nome, falha), TipoIcone::Erro);
    throw EAbort();
}

void TVersaoModulo::AbrirSessaoFTP()
{
    bool conectado = false;
    {
        CursorEspera cursor;
        TClientDataSet& cds = m_dm.cdsFTP;
        cds.Close();
        // Looks up the id of the FTP type whose SIGLA_TIPO_FTP is 'I' and loads the connection
        // settings of that type.
        cds.Params.ParamByName("ID_COD_TIPO_FTP").valor =
            m_buscarCampo("COD_TIPO_FTP", "ID_COD_TIPO_FTP", "SIGLA_TIPO_FTP = 'I'");
        cds.Open();

        IdFTP.Host = cds.FieldByName("HOST_FTP").AsString();
        IdFTP.Port = cds.FieldByName("PORTA_FTP").AsInteger();
        IdFTP.Username = cds.FieldByName("USUARIO").AsString();
        IdFTP.Password = cds.FieldByName("SENHA_ACESSO").AsString();
        IdFTP.ReadTimeout = 0;
        IdFTP.Passive = true;
        // Drops any earlier connection before the TLS settings are applied, so the next Connect
        // starts fresh with the loaded values.
        IdFTP.Disconnect();
        AplicarConfiguracaoTLS(IdFTP);
        // Settings that would send the server other commands are refused before any attempt, in the fetch's box.
        ConferirDadosFTP(IdFTP.Host, IdFTP.Username, IdFTP.Password);

        // While an attempt waits, the fetch panel keeps painting and its Cancel gives the attempts up.
        if (Progresso || Interromper)
            IdFTP.AoEsperarConexao = [this](std::int64_t, std::int64_t) {
                return (!Progresso || Progresso->Atualizar(0, -1)) && !Interrompido();
            };
        else
            IdFTP.AoEsperarConexao = nullptr;
        bool cancelada = false;
        // Stops at the first successful connection, when the wait callback cancels, or after
        // TENTATIVAS_CONEXAO_FTP attempts.
        for (int tentativa = 1; tentativa <= TENTATIVAS_CONEXAO_FTP && !conectado && !cancelada; ++tentativa) {
            try {
                IdFTP.Connect();
            }
            catch (const ETransferenciaCancelada&) {
                cancelada = true;
            }
            catch (const ETerminoSolicitado&) {
                // A requested end of the program and a TLS failure leave at once without further
                // attempts; they are caught before std::exception for that reason.
                throw;
            }
            catch (const ESegurancaFTP&) {
                // A protected connection that cannot be made is not tried again: the fetch's box says why.
                throw;
            }
            catch (const std::exception&) {
                // a failed attempt is tried again; the last one is reported below
            }
            conectado = IdFTP.Connected();
        }
        // The callback captures this object, so it is cleared before leaving and later connections
        // cannot call into it.
        IdFTP.AoEsperarConexao = nullptr;
        if (cancelada)
            throw ETransferenciaCancelada(MENSAGEM_TRANSFERENCIA_CANCELADA);
    }
    // When no attempt connected, the box is shown and the method returns without raising.
    if (!conectado)
        MostrarMensagem(TITULO_SEM_CONEXAO_FTP, MENSAGEM_SEM_CONEXAO_FTP, TipoIcone::Erro);
}

bool TVersaoModulo::AtivadorDesatualizado()
{
    CursorEspera cursor;
    SeparadorPonto separador;
    double versaoArquivo = 0, buildArquivo = 0;
    SepararVersao(VersaoArquivoTexto(ExecutavelAtivador, false, 0), versaoArquivo, buildArquivo);
    double versaoRegistrada = 0, buildRegistrado = 0;
    LerRegistrada(ID_MODULO_ATIVADOR, versaoRegistrada, buildRegistrado);
    // Unlike VerificarVersaoModulo, the doubles are compared directly, and either the version or
    // the build differing makes the result true.
    return buildRegistrado != buildArquivo || versaoRegistrada != versaoArquivo;
}
