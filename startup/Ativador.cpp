#include "startup/Ativador.h"

#include <unistd.h>

#include <optional>

#include "configuracao/ConfiguracaoLocal.h"
#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/InstanciaUnica.h"
#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/Processos.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"

namespace {

void Executar(const std::function<void()>& passo)
{
    if (passo)
        passo();
}

// Creates the main window; a class that is not registered is registered silently and the creation tried again.
void CriarJanelaPrincipal(const PassosAtivador& passos)
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            Executar(passos.CriarJanelaPrincipal);
            return;
        }
        catch (const EAbort&) {
            throw;
        }
        catch (const std::exception& erro) {
            const std::string mensagem = erro.what();
            if (tentativa < TENTATIVAS_REGISTRO_CONTROLE &&
                MinusculasAscii(mensagem).find(MARCA_CLASSE_NAO_REGISTRADA) != std::string::npos) {
                ExecutarLinhaComando(ComandoRegistroControle(), true);
                continue;
            }
            throw Exception(MensagemErroFormularioPrincipal(mensagem));
        }
    }
}

// The closing block of the log, and its deletion when the effective level says so.
void Encerrar()
{
    if (ControleExe.NivelDepuracao != "0")
        Log::BlocoFechamento(Now());

    if (NivelDepuracaoAtivo == "0" || ControleExe.InstalacaoDoFabricante())
        unlink(CaminhoLog().c_str()); // a failed deletion is ignored
}

} // namespace

std::string ComandoRegistroControle()
{
    return std::string("cmd /c %WINDIR%\\system32\\regsvr32.exe") + " /s " + "\"" + PastaPrograma() + "tx4ole13.ocx" +
           "\"";
}

std::string MensagemErroFormularioPrincipal(const std::string& mensagem)
{
    return std::string("O \"ATIVADOR\" detectou um erro na hora de criar o \"Formulário Principal\".") + QUEBRA +
           "Verifique a mensagem abaixo, para maiores detalhes ..." + std::string(20, ' ') + QUEBRA +
           std::string(74, ' ') + QUEBRA + "Mensagem : " + mensagem;
}

FimAtivador ExecutarAtivador(TApplication& aplicacao, const PassosAtivador& passos)
{
    try {
        aplicacao.Initialize();

        // The login window's name is taken here and held until the program ends: a copy started a moment later,
        // while this one reads its settings, updates or connects, is the second copy.
        std::optional<RegistroClasseJanela> nomeJanela;
        const bool copiaUnica = InstanciaUnica(CLASSE_JANELA_PRINCIPAL, true, nomeJanela);
        if (!copiaUnica) {
            aplicacao.Terminate();
        }
        else {
            std::string mensagem;
            LerConfiguracaoLocal(true, mensagem);

            if (ControleExe.NivelDepuracao != "0")
                Log::BlocoAbertura(ControleExe.NivelDepuracao, Now());

            if (ControleExe.Atualizando == "S" || ControleExe.Atualizando == "s") {
                MostrarMensagem(aplicacao.Title().empty() ? "Ativador" : aplicacao.Title(),
                                std::string("O \"ATIVADOR\" não pode ser aberto no momento.") + QUEBRA +
                                    "Alguma Manutenção, ou Atualização, está sendo realizada." + QUEBRA +
                                    "Tente novamente mais tarde ou entre em contato com o \"Suporte Técnico\".",
                                TipoIcone::Nenhum);
                if (ControleExe.NivelDepuracao != "0")
                    Log::BlocoManutencao();
                return FimAtivador::Manutencao;
            }

            if (!ControleExe.InstalacaoDoFabricante())
                Executar(passos.AtualizarDLLs);

            if (passos.CriarConexao && !passos.CriarConexao())
                aplicacao.Terminate();

            aplicacao.SetTitle("Ativador");
            Executar(passos.CriarModulosDados);
            CriarJanelaPrincipal(passos);
        }

        // A termination request made before the loop (a missing configuration file, no connection) ends the
        // program without the user having used it: that end is not a normal one.
        const bool terminadoAntes = aplicacao.Terminated();
        aplicacao.Run();

        Encerrar();

        if (!copiaUnica)
            return FimAtivador::SegundaCopia;
        return terminadoAntes ? FimAtivador::ErroInicial : FimAtivador::Normal;
    }
    catch (const std::exception& erro) {
        // A wait that a termination signal ended: the program ends in order, with the closing block; the log of
        // a start cut short stays, as after an error.
        if (TerminoSolicitado()) {
            try {
                if (ControleExe.NivelDepuracao != "0")
                    Log::BlocoFechamento(Now());
                return FimAtivador::Normal;
            }
            catch (const std::exception& falha) {
                MostrarMensagem("Erro ", falha.what(), TipoIcone::Erro);
                return FimAtivador::ErroInicial;
            }
        }
        // A failure already shown (the update's connection to a missing database, say) ends the start-up without
        // another box. Any other, the silent abort included, is shown here ("Operation aborted" for that one).
        if (dynamic_cast<const EFalhaMostrada*>(&erro))
            return FimAtivador::ErroInicial;
        MostrarMensagem("Erro ", erro.what(), TipoIcone::Erro);
        return FimAtivador::ErroInicial;
    }
}
