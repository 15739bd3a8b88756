/*
 * Checks a module's executable on disk against the version registered in the database. When they
 * differ, it either asks the user (on the matching installation) or fetches the file over FTP and
 * replaces it once its SHA-256 digest matches the registered one. Versions are compared as fixed
 * five-decimal texts from FormatarNumeroVersao, and the decimal separator is held at "." while
 * this work runs. VerificarVersaoModulo drives the flow: LerRegistrada, then the confirmation box
 * or BaixarModulo, which calls AbrirSessaoFTP and ConferirDigesto. A failure whose message was
 * already shown ends in EAbort; any other becomes Exception carrying its text.
 */
#include "login/VersaoModulo.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "database/uDmConexao.h"

#include "datamodules/uDmSelGeral.h"
#include "login/PecasLancamento.h"
#include "platform/Arquivos.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "configuracao/Lib_Variaveis.h"
#include "platform/TextoSistema.h"
#include "update/ClienteFTP.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

namespace {

// Given to SepararVersao in place of a version read from the file when the executable is not on
// disk.
const char* const VERSAO_INEXISTENTE = "0.00000.00000.00000";

// True only when the activator setting holds exactly this literal. Such installations are asked
// before a mismatched module opens, and are never updated or refused over a build mismatch.
bool InstalacaoDoFabricante()
{
    return ControleExe.AtivadorTrivonex == "TRIVONEX";
}

// Version texts are read with "." while the version work runs, and "," comes back afterwards.
class SeparadorPonto {
  public:
    // Remembers the separator in force and restores it in the destructor, so every exit, an
    // exception included, brings it back. Copying is deleted so the restore runs only once.
    SeparadorPonto() : m_anterior(DecimalSeparator) { DecimalSeparator = '.'; }
    ~SeparadorPonto() { DecimalSeparator = m_anterior; }
    SeparadorPonto(const SeparadorPonto&) = delete;
    SeparadorPonto& operator=(const SeparadorPonto&) = delete;

  private:
    char m_anterior;
};

// Reads the /proc/self/exe link. On failure the error code is set and the path is empty, so the
// text is empty.
std::string ProprioExecutavel()
{
    std::error_code erro;
    return std::filesystem::read_symlink("/proc/self/exe", erro).string();
}

} // namespace

// Uses fixed notation with five decimals; std::to_chars ignores the locale, so the point is always
// '.'. Zeros then go after any sign until the integer part has digitosInteiros digits. Example:
// 3.2 with 5 gives "3.20000", which has one integer digit, so four zeros are added: "00003.20000".
// Likewise -1.5 with 2 gives "-01.50000". A conversion failure returns an empty text.
std::string FormatarNumeroVersao(double valor, int digitosInteiros)
{
    char buffer[64];
    auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, 5);
    if (erro != std::errc())
        return {};
    std::string texto(buffer, fim);
    // A negative value that rounds to zero prints with a sign; folding it keeps it equal to a true
    // zero when texts are compared.
    if (texto == "-0.00000")
        texto = "0.00000";
    const bool negativo = !texto.empty() && texto.front() == '-';
    const std::size_t inicio = negativo ? 1 : 0;
    // With precision five the point is always present, so find never fails here.
    const std::size_t inteiros = texto.find('.') - inicio;
    if (inteiros < static_cast<std::size_t>(digitosInteiros))
        texto.insert(inicio, static_cast<std::size_t>(digitosInteiros) - inteiros, '0');
    return texto;
}

std::string VersaoRegistradaTexto(double versao, double build)
{
    // Example: version 2.1 and build 3 give "2.10000" + "." + "00003.00000".
    const std::string texto = FormatarNumeroVersao(versao, 1) + "." + FormatarNumeroVersao(build, 5);
    return NormalizarIP(SubstituirCaractere(texto, ",", "."));
}

bool VersaoConfere(double versaoRegistrada, double buildRegistrado, double versaoArquivo, double buildArquivo)
{
    // Compares the rounded texts, not the doubles, so values differing only past the fifth decimal
    // count as equal.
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

// ExecutavelAtivador is fixed here as this program's own path, the file that AtivadorDesatualizado
// inspects.
TVersaoModulo::TVersaoModulo(TDmSelGeral& dm, TClienteFTP& ftp, double& tamanhoModulo, TBuscarCampo buscarCampo)
    : ExecutavelAtivador(ProprioExecutavel()), m_dm(dm), IdFTP(ftp), FTamanhoModulo(tamanhoModulo),
      m_buscarCampo(std::move(buscarCampo))
{
}

void TVersaoModulo::LerRegistrada(int idModulo, double& versao, double& build)
{
    TClientDataSet& cds = m_dm.cdsUltVerMod;
    // Closed first so that the new module id takes effect when the query reopens.
    cds.Close();
    cds.Params.ParamByName("ID_SYS_MODULO").valor = idModulo;
    cds.Open();
    // No registered row reads as 0 and 0.
    versao = cds.FieldByName("VERSAO_MODULO").AsFloat();
    build = cds.FieldByName("BUILD_VERSAO").AsFloat();
}

void TVersaoModulo::VerificarVersaoModulo(int idModulo, const std::string& caminho, std::string& resposta)
{
    // Both the cursor and the separator are restored by their destructors on every return or
    // exception.
    CursorEspera cursor;
    SeparadorPonto separador;
    try {
        const std::string semBrancos = Trim(caminho);
        double versaoArquivo = 0, buildArquivo = 0;
        SepararVersao(ArquivoExiste(semBrancos) ? VersaoArquivoTexto(semBrancos, false, 0)
                                                            : std::string(VERSAO_INEXISTENTE),
                      versaoArquivo, buildArquivo);

        double versaoRegistrada = 0, buildRegistrado = 0;
        LerRegistrada(idModulo, versaoRegistrada, buildRegistrado);

        // A match returns with resposta untouched.
        if (VersaoConfere(versaoRegistrada, buildRegistrado, versaoArquivo, buildArquivo))
            return;

        // On the matching installation the user decides. "No" sets RESPOSTA_NAO and returns
        // without updating; "Yes" goes on with the file as it is.
        if (InstalacaoDoFabricante()) {
            const std::string texto = MensagemConfirmacaoVersao(
                VersaoArquivoTexto(caminho, true, 0), VersaoRegistradaTexto(versaoRegistrada, buildRegistrado));
            if (MostrarMensagem(TITULO_CONFIRMACAO_VERSAO, texto, TipoIcone::Informacao, BotoesMensagem::SimNao,
                                RespostaMensagem::Sim) != RespostaMensagem::Sim) {
                resposta = RESPOSTA_NAO;
                return;
            }
        }
        else {
            // Elsewhere the fetch is forced, even when the local size already equals the server's.
            BaixarModulo(caminho, true);
        }

        // Read again after the box or the fetch. Only the build is compared now, and a difference
        // refuses the launch except on the matching installation.
        SepararVersao(VersaoArquivoTexto(caminho, false, 0), versaoArquivo, buildArquivo);
        if (FormatarNumeroVersao(buildRegistrado) != FormatarNumeroVersao(buildArquivo) && !InstalacaoDoFabricante())
            throw Exception(MENSAGEM_VERSAO_DIFERENTE);
    }
    catch (const EAbort&) {
        // EAbort means a message was already shown, so it passes unchanged. Other errors are
        // rethrown as Exception with the same text.
        throw;
    }
    catch (const std::exception& erro) {
        throw Exception(erro.what());
    }
}

void TVersaoModulo::ConferirDigesto(const std::string& arquivo, const std::string& nome)
{
    // The digest registered for this file name is trimmed and lowercased before the exact
    // comparison with the digest computed from the file. An empty one refuses the file.
    std::string registrado = Trim(
        m_buscarCampo("SYS_MODULO_ARQUIVO", "HASH_SHA256", "NOME_ARQUIVO_APLICACAO = " + QuotedStr(nome)).AsString());
    registrado = MinusculasAscii(registrado);
    if (registrado.empty())
        throw Exception(MENSAGEM_SEM_DIGESTO);
    if (DigestoSHA256Arquivo(arquivo) != registrado)
        throw Exception(MENSAGEM_DIGESTO_DIFERENTE);
}

void TVersaoModulo::BaixarModulo(const std::string& caminho, bool forcado)
{
    // Example: "/opt/m/mod.exe" gives nome "mod.exe" and novo "/opt/m/" + PREFIXO_DOWNLOAD +
    // "mod.exe".
    const std::string nome = NomeArquivoDoCaminho(caminho);
    // The bytes arrive beside the executable under a name of their own and take its place only once checked.
    const std::string novo = caminho.substr(0, caminho.size() - nome.size()) + PREFIXO_DOWNLOAD + nome;
    std::string falha;
    {
        // The inner scope ends the wait cursor before the error box is shown.
        CursorEspera cursor;
        if (ProcessarMensagens)
            ProcessarMensagens();
        try {
            // A size of 0 means not measured and stays 0, so it never equals a server size above
            // zero, which brings a fetch.
            if (FTamanhoModulo != 0)
                FTamanhoModulo = TamanhoArquivo(caminho, 0);
            AbrirSessaoFTP();
            const double tamanhoServidor = static_cast<double>(IdFTP.Size(nome));
            bool baixou = false;
            // Each pass fetches into novo and measures the copy; the loop ends once the copy's
            // size equals the server's. Example, when forced: pass 1 copies 900 of 1000 bytes,
            // pass 2 copies 1000, and pass 3 breaks. After DOWNLOADS_MODULO short copies, the next
            // pass deletes the partial file and throws.
            for (int download = 1;; ++download) {
                if (tamanhoServidor == FTamanhoModulo && !forcado)
                    break;
                if (download > DOWNLOADS_MODULO) {
                    unlink(novo.c_str());
                    throw Exception(MENSAGEM_FTP_NAO_COPIA);
                }
                // The remote name uses '/' wherever the local one holds '\'.
                IdFTP.Get(SubstituirCaractere(nome, "\\", "/"), novo);
                FTamanhoModulo = TamanhoArquivo(novo, 0);
                forcado = false;
                baixou = true;
            }
            if (baixou) {
                try {
                    // A copy that fails the digest check is deleted, so it never takes the
                    // executable's place.
                    ConferirDigesto(novo, nome);
                }
                catch (...) {
                    unlink(novo.c_str());
                    throw;
                }
                // rename puts the checked copy over the existing executable in one step; on
                // failure errno gives the reason.
                if (std::rename(novo.c_str(), caminho.c_str()) != 0)
                    throw EInOutError("Não foi possível substituir o arquivo \"" + caminho +
                                      "\": " + std::strerror(errno));
            }
            return;
        }
        catch (const std::exception& erro) {
            // The failure is kept as text and shown once the cursor is restored; EAbort then tells
            // callers that the message was shown.
            falha = erro.what();
        }
    }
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
        // The settings row belongs to the FTP type whose sigla is 'I', found through the
        // field-search callback.
        cds.Params.ParamByName("ID_COD_TIPO_FTP").valor =
            m_buscarCampo("COD_TIPO_FTP", "ID_COD_TIPO_FTP", "SIGLA_TIPO_FTP = 'I'");
        cds.Open();

        IdFTP.Host = cds.FieldByName("HOST_FTP").AsString();
        IdFTP.Port = cds.FieldByName("PORTA_FTP").AsInteger();
        IdFTP.Username = cds.FieldByName("USUARIO").AsString();
        IdFTP.Password = cds.FieldByName("SENHA_ACESSO").AsString();
        IdFTP.ReadTimeout = 0;
        IdFTP.Passive = true;
        // Disconnected first so that the new host, port and credentials apply to a fresh
        // connection.
        IdFTP.Disconnect();

        // Exceptions from Connect are swallowed, and Connected() alone ends the attempts.
        for (int tentativa = 1; tentativa <= TENTATIVAS_CONEXAO_FTP && !conectado; ++tentativa) {
            try {
                IdFTP.Connect();
            }
            catch (const std::exception&) {
                // a failed attempt is tried again; the last one is reported below
            }
            conectado = IdFTP.Connected();
        }
    }
    // Failure only shows a message and returns; the caller goes on with the client unconnected.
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
    // Unlike VersaoConfere, the doubles are compared exactly here. The result is true when either
    // the version or the build differs from the registered one.
    return buildRegistrado != buildArquivo || versaoRegistrada != versaoArquivo;
}
