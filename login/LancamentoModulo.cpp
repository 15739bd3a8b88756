/*
 * Carries out the login window's launch of a module. It checks that the data modules exist,
 * validates user and password, and builds the module's command line. It then makes sure the
 * executable is present, non-empty and of the registered version, fetching it over FTP except at
 * the maker's installation. Finally it records the opening in the access log, starts the module
 * hidden and resets the window's password and focus. When this program itself is outdated, it
 * fetches and starts the self-updater and asks the application to end. Failures reach the caller
 * as Exception or EAbort; a declined version returns quietly.
 */
#include "login/LancamentoModulo.h"

#include <QCoreApplication>
#include <optional>
#include <unistd.h>

#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "login/PecasLancamento.h"
#include "login/VersaoModulo.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "security/uDmSeguranca.h"
#include "platform/InstanciaUnica.h"
#include "configuracao/Lib_Variaveis.h"
#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

bool InstalacaoDoFabricante()
{
    // Compares the control setting to a fixed text; the result decides whether files are fetched
    // or the user is only told.
    return ControleExe.AtivadorTrivonex == "TRIVONEX";
}

TValor BuscarCampo(const std::string& tabela, const std::string& campo, const std::string& filtro)
{
    return DmConexao->BuscarCampo(tabela, campo, filtro);
}

void ProcessarMensagensPendentes()
{
    // Without an application object there are no events to process, so the call is skipped.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The pieces of the command line as the window holds them now.
TDadosComando DadosDoComando(TJanelaLogin& janela)
{
    TDadosComando d;
    // The token combines the current time with the key suffix taken from that table's first row
    // (empty filter).
    d.token = TokenLancamento(Now(), BuscarCampo(TABELA_SUFIXO_CHAVE, CAMPO_SUFIXO_CHAVE, "").AsString());
    d.bancoDados = DadosConexao.BancoDados;
    d.usuario = DadosConexao.Usuario;
    d.senha = DadosConexao.Senha;
    d.idUsuario = Trim(janela.CodigoUsuario());
    // Without a module list (the password field was never left) the ids are empty and the module id's
    // conversion below fails.
    TClientDataSet& modulos = janela.ModuloSelecionado();
    if (modulos.Active()) {
        d.idModulo = modulos.FieldByName("ID_SYS_MODULO").AsString();
        d.idDominio = modulos.FieldByName("ID_SYS_DOMINIO").AsString();
    }
    d.codigoEntidade = janela.CodigoEntidade();
    d.cnpj = janela.DadoEntidade("CNPJ");
    d.usuarioCripto = DadosConexao.UsuarioCripto;
    d.senhaCripto = DadosConexao.SenhaCripto;
    return d;
}

void GravarRegistroAbertura(TJanelaLogin& janela, const std::string& executavelEntreAspas)
{
    TSQLQuery& qry = DmSeguranca->qryInsSisLogAber;
    qry.Close();
    // The dotted text of the address serves the host-name lookup, while the numeric form is what
    // the record stores.
    const std::string ipPontuado = EnderecoIPTexto(true);
    qry.ParamByName("ENDERECO_IP").valor = std::to_string(EnderecoIPNumero());
    qry.ParamByName("MAC_ADRESS").valor = EnderecoMAC();
    qry.ParamByName("NOME_HOST").valor = NomeHostPorIP(ipPontuado);
    qry.ParamByName("NOME_COMPUTADOR").valor = NomeComputador();
    qry.ParamByName("USUARIO_LOGADO").valor = UsuarioLogadoAbertura(UsuarioLogado(), janela.TextoOperador());
    // The program folder stands for its own volume (a path on a share has one too).
    qry.ParamByName("SERIAL_HD").valor = SerialVolume(PastaPrograma());
    qry.ParamByName("EXECUTAVEL").valor = executavelEntreAspas;
    qry.ParamByName("MENSAGEM_LOG").valor = MENSAGEM_ABERTURA;
    // "N" is the value written for an opening done through this program.
    qry.ParamByName("FORA_ATIVADOR").valor = "N";
    qry.ParamByName("DATA_HORA").valor = DataHoraAbertura(Now());
    qry.ExecSQL();
}

// Fetches the self-updater again, starts it with the FTP settings and requests the end of the program.
void AtualizarAtivador(TVersaoModulo& versao, TJanelaLogin& janela)
{
    std::string caminho = PastaPrograma() + ARQUIVO_AUTO_ATUALIZADOR;
    // The measured size is shared by reference with the version object; clearing it keeps the
    // launched module's size from being taken for the self-updater's.
    janela.TamanhoModulo() = 0;
    // A forced fetch with module id 0 takes the digest from the self-updater's row; a failure
    // raises EAbort here, before anything is started.
    versao.BaixarModulo(caminho, true);
    // The quotes keep a path with spaces as one word on the command line.
    caminho = "\"" + caminho + "\"";

    TClientDataSet& ftp = DmSelGeral->cdsFTP;
    ftp.Close();
    // The self-updater receives the FTP settings of the type with sigla 'I'.
    ftp.Params.ParamByName("ID_COD_TIPO_FTP").valor =
        BuscarCampo("COD_TIPO_FTP", "ID_COD_TIPO_FTP", "SIGLA_TIPO_FTP = 'I'");
    ftp.Open();
    const std::string linha =
        LinhaComandoAutoAtualizador(ftp.FieldByName("HOST_FTP").AsString(), ftp.FieldByName("PORTA_FTP").AsString(),
                                    ftp.FieldByName("USUARIO").AsString(), ftp.FieldByName("SENHA_ACESSO").AsString());
    ExecutarPrograma(caminho, linha, TModoJanela::MinimizadaSemAtivar);
    if (Application)
        Application->Terminate();
}

} // namespace

void LancarModulo(TJanelaLogin& janela)
{
    if (!DmConexao || !DmSeguranca || !DmSelGeral)
        throw Exception("Os módulos de dados do \"ATIVADOR\" não foram criados.");

    // The wait cursor lasts until the two checks end.
    std::optional<CursorEspera> espera(std::in_place);
    janela.TamanhoModulo() = 0;
    janela.ValidarUsuario();
    janela.ValidarSenha();
    espera.reset();

    if (!DmSeguranca->VerificarExpiracaoSenha(TValor(Trim(janela.CodigoUsuario())).AsInteger()))
        throw Exception(MENSAGEM_SENHA_EXPIRADA);

    const TDadosComando dados = DadosDoComando(janela);
    const std::string linhaComando = LinhaComandoModulo(dados);

    const int idModulo = TValor(dados.idModulo).AsInteger();
    std::string caminho = CaminhoExecutavelModulo(PastaPrograma(), DmSeguranca->NomeArquivoModulo(idModulo));

    TVersaoModulo versao(*DmSelGeral, janela.ClienteFTP(), janela.TamanhoModulo(), BuscarCampo);
    versao.ProcessarMensagens = ProcessarMensagensPendentes;

    // Presence.
    if (!ArquivoExiste(Trim(caminho))) {
        if (InstalacaoDoFabricante()) {
            // At the maker's installation a missing executable is only reported and the launch
            // stops; nothing is fetched.
            MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MENSAGEM_EXECUTAVEL_INEXISTENTE, TipoIcone::Erro);
            return;
        }
        versao.BaixarModulo(caminho, false);
    }

    // Size: an empty file is deleted before it is fetched again.
    janela.TamanhoModulo() = TamanhoArquivo(caminho, 0);
    if (janela.TamanhoModulo() == 0) {
        // The empty file is removed even at the maker's installation, before the message and the
        // return.
        unlink(caminho.c_str());
        if (InstalacaoDoFabricante()) {
            MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MENSAGEM_EXECUTAVEL_VAZIO, TipoIcone::Erro);
            return;
        }
        versao.BaixarModulo(caminho, false);
    }

    // Version.
    std::string resposta;
    try {
        versao.VerificarVersaoModulo(idModulo, caminho, resposta);
    }
    catch (const EAbort&) {
        janela.LimparSenha();
        janela.FocarOperador();
        throw;
    }
    catch (const std::exception& erro) {
        janela.LimparSenha();
        janela.FocarOperador();
        throw Exception(erro.what());
    }
    // A declined version returns before any record is written or anything is started.
    if (resposta == RESPOSTA_NAO)
        return;

    caminho = "\"" + caminho + "\"";

    // The version updater opens only on the workstation the installation names.
    TClientDataSet& modulos = janela.ModuloSelecionado();
    const bool atualizador = modulos.FieldByName("IDENTIFICACAO_MODULO").AsString() == IDENTIFICACAO_ATUALIZADOR;
    const std::string ipAtualizacao = BuscarCampo("SYS_CONFIGURACAO", "IP_SERVIDOR_ATUALIZACAO", "").AsString();
    // The updater module may start only from the workstation whose dotted address matches the
    // configured one; other modules skip this check.
    if (ipAtualizacao != EnderecoIPTexto(true) && atualizador)
        throw Exception(MENSAGEM_ATU_SEM_PERMISSAO);
    // When InstanciaUnica answers false for the updater's window class, the launch ends without a
    // record or a start.
    if (atualizador && !InstanciaUnica(CLASSE_JANELA_ATUALIZADOR, true))
        return;

    GravarRegistroAbertura(janela, caminho);

    // The start's result is not looked at: the access record stands either way.
    ExecutarPrograma(caminho, linhaComando, TModoJanela::Oculta);

    // The parameter diagnostic appears at the global debug level "2", or at the maker's
    // installation when its own level is "2".
    if (NivelDepuracaoAtivo == "2" || (InstalacaoDoFabricante() && ControleExe.NivelDepuracao == "2"))
        MostrarMensagem(Application ? Application->Title() : std::string(), DiagnosticoParametros(dados),
                        TipoIcone::Nenhum, BotoesMensagem::Ok);

    if (atualizador)
        janela.FecharJanela();

    janela.LimparSenha();
    janela.FocarOperador();

    // Short-circuit: at the maker's installation AtivadorDesatualizado is never called, so this
    // program is never updated there.
    if (!InstalacaoDoFabricante() && versao.AtivadorDesatualizado())
        AtualizarAtivador(versao, janela);
}
