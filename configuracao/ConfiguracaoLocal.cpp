/*
 * Loads the program's local settings into the shared DadosConexao and ControleExe records.
 * Arquivo_Local.ini in the program folder gives the path of a second ini, whose CONEXAO section
 * supplies the database, user and password entries; further flags come from other sections of both
 * files. When a file is missing and the caller is not interactive, the problem is handed back as a
 * message. Otherwise it is shown in an error box along with a request to end the application.
 * LerConfiguracaoTLS separately reads the FTP TLS section of the same local ini.
 */
#include "configuracao/ConfiguracaoLocal.h"

#include "configuracao/Lib_Variaveis.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/PerfilIni.h"
#include "platform/TextoSistema.h"

namespace {

// The message is laid out as the opening, a line of spaces, the quoted path, another line of
// spaces, the fixed sentence and the closing text, with QUEBRA between the pieces.
std::string MensagemAusente(const std::string& inicio, const std::string& caminho, std::size_t brancos,
                            const std::string& final)
{
    const std::string linhaBranca(brancos, ' ');
    return inicio + QUEBRA + linhaBranca + QUEBRA + "\"" + caminho + "\"" + QUEBRA + linhaBranca + QUEBRA +
           "Não é possível executar o \"Módulo\" !!!" + final;
}

// Application can be null, so termination is requested only when an application object has been
// set.
void MostrarErro(const std::string& texto)
{
    MostrarMensagem(TITULO_ERRO_CONFIGURACAO, texto, TipoIcone::Erro);
    if (Application)
        Application->Terminate();
}

} // namespace

std::string MensagemArquivoLocalAusente(const std::string& caminho)
{
    return MensagemAusente("O arquivo \".ini\" local, citado a seguir, não existe : ", caminho, 39, " ");
}

// The interactive text uses 46 spaces and an eight-space ending; the other text uses 39 spaces and
// one space, as the local-file message does.
std::string MensagemArquivoConexaoAusente(const std::string& caminho, bool interativo)
{
    return MensagemAusente("O arquivo \".ini\" para conexão, citado a seguir, não existe : ", caminho,
                           interativo ? 46 : 39, interativo ? std::string(8, ' ') : std::string(" "));
}

void LerConfiguracaoLocal(bool interativo, std::string& mensagem)
{
    // Cleared first, so an empty message tells the caller that nothing was missing.
    mensagem.clear();

    const std::string arquivoLocal = PastaPrograma() + "Arquivo_Local.ini";
    // A folder, a FIFO or a device named as a configuration file counts as missing.
    if (!EhArquivoRegular(arquivoLocal)) {
        if (!interativo) {
            mensagem = MensagemArquivoLocalAusente(arquivoLocal);
            return;
        }
        MostrarErro(MensagemArquivoLocalAusente(arquivoLocal));
    }

    const std::string caminhoConexao = LerPerfilPrivado("LOCAL_ARQUIVO_INI_SERVER", "CAMINHO", "", arquivoLocal);
    ControleExe.NivelDepuracao = LerPerfilPrivado("NIVEL_DEPURACAO", "VALOR", PARAMETRO_NAO_ESPECIFICADO, arquivoLocal);

    if (!EhArquivoRegular(caminhoConexao)) {
        if (!interativo) {
            mensagem = MensagemArquivoConexaoAusente(caminhoConexao, false);
            return;
        }
        MostrarErro(MensagemArquivoConexaoAusente(caminhoConexao, true));
    }

    DadosConexao.ArquivoConexao = caminhoConexao;

    const std::string& ini = caminhoConexao;
    // Every default is a visible placeholder, so an absent key shows up as that placeholder rather
    // than as an empty value.
    DadosConexao.BancoDados = LerPerfilPrivado("CONEXAO", "DATABASE", "<CAMINHO NAO ESPECIFICADO>", ini);
    DadosConexao.Usuario = LerPerfilPrivado("CONEXAO", "USERNAME", "<USUARIO NAO ESPECIFICADO>", ini);
    DadosConexao.Senha = LerPerfilPrivado("CONEXAO", "PASSWORD", "<SENHA NAO ESPECIFICADA>", ini);
    DadosConexao.UsuarioCripto =
        LerPerfilPrivado("CONEXAO", "USERNAME_CRYPTO", "<USUARIO CRYPTO NAO ESPECIFICADO>", ini);
    DadosConexao.SenhaCripto = LerPerfilPrivado("CONEXAO", "PASSWORD_CRYPTO", "<SENHA CRYPTO NAO ESPECIFICADA>", ini);
    ControleExe.Atualizando = LerPerfilPrivado("ATUALIZANDO", "VALOR", PARAMETRO_NAO_ESPECIFICADO, ini);
    ControleExe.AtivadorTrivonex = LerPerfilPrivado("ATIVADOR_TRIVONEX", "VALOR", PARAMETRO_NAO_ESPECIFICADO, ini);
}

TConfiguracaoTLS LerConfiguracaoTLS()
{
    const std::string arquivo = PastaPrograma() + "Arquivo_Local.ini";
    TConfiguracaoTLS tls;
    const std::string valor = LerPerfilPrivado(SECAO_FTP_TLS, "VALOR", "", arquivo);
    // Only S or N, in either case, or an empty value are accepted. A value such as "sim" throws,
    // while an absent key leaves exigir at its default.
    if (valor == "S" || valor == "s")
        tls.exigir = true;
    else if (!valor.empty() && valor != "N" && valor != "n")
        throw Exception("O valor \"" + valor + "\" de [" + SECAO_FTP_TLS + "] VALOR, no arquivo \"" + arquivo +
                        "\", não é S nem N: a conexão com o \"FTP\" não será feita.");
    tls.arquivoCA = LerPerfilPrivado(SECAO_FTP_TLS, "CERTIFICADOS_CA", "", arquivo);
    return tls;
}
