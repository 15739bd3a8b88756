#include "lancamento/LancamentoModulo.h"

#include <exception>
#include <optional>
#include <unistd.h>

#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "lancamento/PecasLancamento.h"
#include "lancamento/VersaoModulo.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/ExecutarPrograma.h"
#include "platform/InstanciaUnica.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/TextoSistema.h"
#include "security/uDmSeguranca.h"
#include "update/BuscaArquivo.h"
#include "workstation/IdentidadeEstacao.h"
#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

TValor BuscarCampo(const std::string& tabela, const std::string& campo, const std::string& filtro)
{
    return DmConexao->BuscarCampo(tabela, campo, filtro);
}

// The installation settings the launch reads, from the first row of SYS_CONFIGURACAO (empty when there is none).
struct ConfiguracaoAbertura {
    std::string sufixoChave;
    std::string ipAtualizacao;
};

// Both settings in one statement, one exchange with the server. The text appended to the date in the launch token
// is a setting without which the modules refuse every token: a reading that fails or finds it empty stops the
// launch with its message.
ConfiguracaoAbertura LerConfiguracaoAbertura()
{
    ConfiguracaoAbertura configuracao;
    try {
        const TResultadoSQL r = DmConexao->SqlCon.AbrirLinha(
            std::string("SELECT C.") + CAMPO_SUFIXO_CHAVE + ", C.IP_SERVIDOR_ATUALIZACAO FROM RDB$DATABASE " +
                "LEFT JOIN (SELECT FIRST 1 " + CAMPO_SUFIXO_CHAVE + ", IP_SERVIDOR_ATUALIZACAO FROM " +
                TABELA_SUFIXO_CHAVE + ") C ON 1 = 1",
            {},
            {{CAMPO_SUFIXO_CHAVE, "", "", TipoCampo::Texto, 64},
             {"IP_SERVIDOR_ATUALIZACAO", "", "", TipoCampo::Texto, 15}});
        configuracao.sufixoChave = r.linhas.at(0).at(0).AsString();
        configuracao.ipAtualizacao = r.linhas.at(0).at(1).AsString();
    }
    catch (const std::exception& erro) {
        GravarLogSeguro(std::string("Sufixo da chave de abertura ilegível: ") + erro.what());
        throw Exception(MENSAGEM_SEM_SUFIXO_CHAVE);
    }
    if (Trim(configuracao.sufixoChave).empty())
        throw Exception(MENSAGEM_SEM_SUFIXO_CHAVE);
    return configuracao;
}

// Starts a program and, when it cannot be started, says so (box and log); the access record stays.
void Iniciar(const std::string& caminho, const std::string& linha, TModoJanela modo)
{
    std::string motivo;
    const TErroExecucao erro = ExecutarPrograma(caminho, linha, modo, &motivo);
    if (erro == TErroExecucao::Nenhum)
        return;
    if (erro == TErroExecucao::SemExecutor) {
        GravarLogSeguro("Programa do Windows sem executor configurado: " + caminho);
        return;
    }
    GravarLogSeguro("Falha ao iniciar " + caminho + ": " + motivo);
    MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MensagemNaoIniciado(caminho, motivo), TipoIcone::Erro);
}

// Marks a launch in progress; a second one finds the mark and goes away.
class MarcaLancamento {
  public:
    MarcaLancamento() : m_livre(!s_emCurso) { s_emCurso = true; }
    ~MarcaLancamento()
    {
        if (m_livre)
            s_emCurso = false;
    }
    MarcaLancamento(const MarcaLancamento&) = delete;
    MarcaLancamento& operator=(const MarcaLancamento&) = delete;
    bool Livre() const { return m_livre; }

  private:
    static inline bool s_emCurso = false;
    bool m_livre;
};

// The pieces of the command line as the window holds them now.
TDadosComando DadosDoComando(TJanelaLogin& janela, const std::string& sufixoChave)
{
    TDadosComando d;
    d.token = TokenLancamento(Now(), sufixoChave);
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
    const TIdentidadeEstacao& estacao = IdentidadeEstacao();
    qry.ParamByName("ENDERECO_IP").valor = std::to_string(estacao.enderecoNumero);
    qry.ParamByName("MAC_ADRESS").valor = estacao.mac;
    qry.ParamByName("NOME_HOST").valor = estacao.nomeHost;
    qry.ParamByName("NOME_COMPUTADOR").valor = estacao.nomeComputador;
    qry.ParamByName("USUARIO_LOGADO").valor = UsuarioLogadoAbertura(estacao.usuarioLogado, janela.TextoOperador());
    // The program folder stands for its own volume (a path on a share has one too).
    qry.ParamByName("SERIAL_HD").valor = SerialVolume(PastaPrograma());
    qry.ParamByName("EXECUTAVEL").valor = executavelEntreAspas;
    qry.ParamByName("MENSAGEM_LOG").valor = MENSAGEM_ABERTURA;
    qry.ParamByName("FORA_ATIVADOR").valor = "N";
    qry.ParamByName("DATA_HORA").valor = DataHoraAbertura(Now());
    // One exchange with the server: nothing reads how many rows the insert made.
    DmConexao->SqlCon.ExecutarImediato(qry.SQL.Text(), qry.Params);
}

// Fetches the self-updater again, starts it with the FTP settings and requests the end of the program.
void AtualizarAtivador(TVersaoModulo& versao, TJanelaLogin& janela)
{
    std::string caminho = PastaPrograma() + ARQUIVO_AUTO_ATUALIZADOR;
    janela.TamanhoModulo() = 0;
    versao.BaixarModulo(caminho, true);
    caminho = "\"" + caminho + "\"";

    TClientDataSet& ftp = DmSelGeral->cdsFTP;
    ftp.Close();
    ftp.Params.ParamByName("ID_COD_TIPO_FTP").valor =
        BuscarCampo("COD_TIPO_FTP", "ID_COD_TIPO_FTP", "SIGLA_TIPO_FTP = 'I'");
    ftp.Open();
    const std::string linha =
        LinhaComandoAutoAtualizador(ftp.FieldByName("HOST_FTP").AsString(), ftp.FieldByName("PORTA_FTP").AsString(),
                                    ftp.FieldByName("USUARIO").AsString(), ftp.FieldByName("SENHA_ACESSO").AsString());
    Iniciar(caminho, linha, TModoJanela::MinimizadaSemAtivar);
    if (Application)
        Application->Terminate();
}

} // namespace

std::string MensagemNaoIniciado(const std::string& arquivo, const std::string& motivo)
{
    return "Não foi possível abrir o programa " + arquivo + ": " + motivo +
           ".\n\r"
           "O acesso foi registrado, mas o programa não está em execução. "
           "Entre em contato com o \"Suporte Técnico\".";
}

void RemoverRestosDeBuscaDoPrograma()
{
    const std::string pasta = PastaPrograma();
    RemoverRestosDeBusca(pasta);
    RemoverRestosDeBusca(pasta + "Executaveis" + SEPARADOR_PASTA);
}

void LancarModulo(TJanelaLogin& janela)
{
    if (!DmConexao || !DmSeguranca || !DmSelGeral)
        throw Exception("Os módulos de dados do \"ATIVADOR\" não foram criados.");
    // The window processes its messages during a fetch: a second OK meanwhile starts nothing.
    MarcaLancamento marca;
    if (!marca.Livre())
        return;

    // The launch's statements share one transaction, committed once the access record is written.
    TAcaoBanco acao(DmConexao->SqlCon);

    // The wait cursor lasts until the two checks end.
    std::optional<CursorEspera> espera(std::in_place);
    janela.TamanhoModulo() = 0;
    janela.ValidarUsuario();
    janela.ValidarSenha();
    espera.reset();

    // The module chosen must come from the list of the user whose password was just checked. Asked before the
    // expiry, whose warning then comes once, with the launch that follows the choice.
    const std::string idUsuario = Trim(janela.CodigoUsuario());
    if (!janela.ModuloSelecionado().Active() || janela.UsuarioDosModulos() != idUsuario) {
        const bool deOutro = janela.ModuloSelecionado().Active();
        janela.CarregarModulos();
        janela.FocarModulos();
        throw Exception(deOutro ? MENSAGEM_MODULOS_DE_OUTRO_USUARIO : MENSAGEM_ESCOLHA_MODULO);
    }

    if (!DmSeguranca->VerificarExpiracaoSenha(TValor(idUsuario).AsInteger()))
        throw Exception(MENSAGEM_SENHA_EXPIRADA);

    const ConfiguracaoAbertura configuracao = LerConfiguracaoAbertura();
    const TDadosComando dados = DadosDoComando(janela, configuracao.sufixoChave);
    // Read now: the window processes its messages during a fetch, and the list may close meanwhile.
    const bool atualizador =
        janela.ModuloSelecionado().FieldByName("IDENTIFICACAO_MODULO").AsString() == IDENTIFICACAO_ATUALIZADOR;
    if (Trim(dados.codigoEntidade).empty())
        throw Exception(MENSAGEM_SEM_ENTIDADE);
    const std::string linhaComando = LinhaComandoModulo(dados);

    const int idModulo = TValor(dados.idModulo).AsInteger();
    const std::string nomeArquivo = DmSeguranca->NomeArquivoModulo(idModulo);
    if (Trim(nomeArquivo).empty())
        throw Exception(MENSAGEM_SEM_ARQUIVO_MODULO);
    if (!NomeDentroDaPasta(nomeArquivo)) {
        GravarLogSeguro("Nome de arquivo fora da pasta do programa recusado: " + EscaparControles(nomeArquivo));
        MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MensagemNomeForaDaPasta(nomeArquivo), TipoIcone::Erro);
        return;
    }
    std::string caminho = CaminhoExecutavelModulo(PastaPrograma(), nomeArquivo);

    TVersaoModulo versao(*DmSelGeral, janela.ClienteFTP(), janela.TamanhoModulo(), BuscarCampo);
    versao.ProcessarMensagens = [&janela] { janela.ProcessarMensagens(); };
    versao.Progresso = janela.ProgressoBusca();
    versao.Interromper = [&janela] { return janela.FechamentoPedido(); };

    // Presence.
    if (!ArquivoExiste(Trim(caminho))) {
        if (ControleExe.InstalacaoDoFabricante()) {
            MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MENSAGEM_EXECUTAVEL_INEXISTENTE, TipoIcone::Erro);
            return;
        }
        versao.BaixarModulo(caminho, false, idModulo);
    }

    // Size: an empty file is deleted before it is fetched again.
    janela.TamanhoModulo() = TamanhoArquivo(caminho, 0);
    if (janela.TamanhoModulo() == 0) {
        unlink(caminho.c_str());
        if (ControleExe.InstalacaoDoFabricante()) {
            MostrarMensagem(TITULO_INFORMACAO_ATIVADOR, MENSAGEM_EXECUTAVEL_VAZIO, TipoIcone::Erro);
            return;
        }
        versao.BaixarModulo(caminho, false, idModulo);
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
    if (resposta == RESPOSTA_NAO)
        return;

    caminho = "\"" + caminho + "\"";

    // The version updater opens only on the workstation the installation names.
    if (configuracao.ipAtualizacao != IdentidadeEstacao().enderecoPontuado && atualizador)
        throw Exception(MENSAGEM_ATU_SEM_PERMISSAO);
    if (atualizador && !InstanciaUnica(CLASSE_JANELA_ATUALIZADOR, true))
        return;

    // A window closed during the checks and fetches above starts nothing.
    if (janela.FechamentoPedido())
        throw EAbort();
    // Whether Ativador itself is outdated is read with the launch's other statements, before they are committed;
    // what it finds (or its error) counts only after the module has started, as before.
    bool desatualizado = false;
    std::exception_ptr falhaDesatualizado;
    if (!ControleExe.InstalacaoDoFabricante()) {
        try {
            desatualizado = versao.AtivadorDesatualizado();
        }
        catch (...) {
            falhaDesatualizado = std::current_exception();
        }
    }
    // The record comes first, committed (modules may look it up); a start that fails is then reported.
    GravarRegistroAbertura(janela, caminho);
    acao.Concluir();
    Iniciar(caminho, linhaComando, TModoJanela::Oculta);

    if (NivelDepuracaoAtivo == "2" || (ControleExe.InstalacaoDoFabricante() && ControleExe.NivelDepuracao == "2"))
        MostrarMensagem(Application ? Application->Title() : std::string(), DiagnosticoParametros(dados),
                        TipoIcone::Nenhum, BotoesMensagem::Ok);

    if (atualizador)
        janela.FecharJanela();

    janela.LimparSenha();
    janela.FocarOperador();

    if (falhaDesatualizado)
        std::rethrow_exception(falhaDesatualizado);
    if (desatualizado)
        AtualizarAtivador(versao, janela);
}
