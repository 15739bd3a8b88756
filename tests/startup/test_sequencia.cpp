// The start-up sequence run in-process: the boxes shown, the bytes of the log, the steps that ran.
#include <gtest/gtest.h>

#include "comum/PastaTemporaria.h"
#include "configuracao/Lib_Variaveis.h"
#include "configuracao/LogDepuracao.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/JanelaUnica.h"
#include "platform/MensagensGravadas.h"
#include "platform/PastaPrograma.h"
#include "platform/Processos.h"
#include "startup/Ativador.h"

namespace {

// These pieces build the expected log text. DUPLA is 81 '=' characters and every line ends in
// CRLF.
const std::string CRLF = "\r\n";
const std::string DUPLA(81, '=');
const std::string TRACEJADA = "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -";

class AplicacaoTeste : public TApplication {
  public:
    bool janela = false;
    int lacos = 0;
    bool TemJanelaPrincipal() const override { return janela; }

  protected:
    void ExecutarLaco() override { ++lacos; }
};

class Sequencia : public ::testing::Test {
  protected:
    void SetUp() override
    {
        LimparVariaveis();
        DefinirPastaPrograma(pasta.Caminho());
        // A fixed clock makes the timestamps in the opening and closing blocks repeatable.
        DefinirRelogio([] { return EncodeDateTime({2026, 12, 16, 8, 30, 5, 0}); });
        Application = &app;
        // Each step stub appends its name to feitos, so the steps that ran, and their order,
        // compare as one string such as "atualizar;conexao;modulos;janela;".
        passos.AtualizarDLLs = [this] { feitos += "atualizar;"; };
        // The connection step reports success through conecta, so a test can make it fail.
        passos.CriarConexao = [this] {
            feitos += "conexao;";
            return conecta;
        };
        passos.CriarModulosDados = [this] { feitos += "modulos;"; };
        // Setting janela is what makes TemJanelaPrincipal true, so the message loop can run.
        passos.CriarJanelaPrincipal = [this] {
            feitos += "janela;";
            app.janela = true;
        };
    }
    void TearDown() override
    {
        // app is destroyed after TearDown, so the global pointer is cleared to keep it from
        // outliving its object.
        Application = nullptr;
        DefinirPastaPrograma("");
        DefinirRelogio({});
        LimparVariaveis();
    }

    // Writes the local file (with the given extra lines) and the connection file.
    void Configurar(const std::string& nivel, const std::string& conexaoExtra)
    {
        // The level lines go after the path section of the local file. The connection file always
        // has DATABASE, USERNAME and PASSWORD, followed by any extra sections.
        pasta.Escrever("Arquivo_Local.ini",
                       "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" + pasta / "conexao.ini" + "\r\n" + nivel);
        pasta.Escrever("conexao.ini",
                       "[CONEXAO]\r\nDATABASE=/dados/banco.fdb\r\nUSERNAME=usr\r\nPASSWORD=pwd\r\n" + conexaoExtra);
    }

    FimAtivador Executar() { return ExecutarAtivador(app, passos); }
    std::string Log() const { return pasta.Ler("Ativador.log"); }

    // This is the block that starts each run's log: a blank line, the double rule, a header with
    // the level in quotes, then the dashed rule.
    std::string Abertura(const std::string& nivel) const
    {
        return " " + CRLF + DUPLA + CRLF +
               "- 16/12/2026 08:30:05 - \"LOG\" do \"ATIVADOR\" : \"NÍVEL DE DEPURAÇÃO\" = \"" + nivel + "\" ..." +
               CRLF + TRACEJADA + CRLF;
    }
    // This is the block a normal end appends: the dashed rule, a closing line with the timestamp,
    // then the double rule.
    std::string Fechamento() const
    {
        return TRACEJADA + CRLF + "- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data 16/12/2026 08:30:05 ..." +
               CRLF + DUPLA + CRLF;
    }

    PastaTemporaria pasta;
    AplicacaoTeste app;
    MensagensGravadas caixas;
    PassosAtivador passos;
    std::string feitos;
    bool conecta = true;
};

TEST_F(Sequencia, FimNormalComLogNivel1)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
    EXPECT_EQ(Executar(), FimAtivador::Normal);
    EXPECT_EQ(feitos, "atualizar;conexao;modulos;janela;");
    // The window step set janela, so the loop ran exactly once.
    EXPECT_EQ(app.lacos, 1);
    EXPECT_EQ(app.Title(), "Ativador");
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(Log(), Abertura("1") + Fechamento()); // the update left no effective level: the log stays
    EXPECT_EQ(DadosConexao.BancoDados, "/dados/banco.fdb");
    EXPECT_EQ(DadosConexao.ArquivoConexao, pasta / "conexao.ini");
}

TEST_F(Sequencia, NivelEfetivoZeroApagaOLog)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=2\r\n", "");
    // The update step lowers the effective level to "0". The configured level is 2, but the normal
    // end then deletes the log.
    passos.AtualizarDLLs = [] { NivelDepuracaoAtivo = "0"; };
    EXPECT_EQ(Executar(), FimAtivador::Normal);
    EXPECT_FALSE(pasta.Existe("Ativador.log"));
}

TEST_F(Sequencia, NiveisDaConfiguracao)
{
    struct Caso {
        std::string linhas;
        std::string nivelNoLog; // empty: no log at all
    } casos[] = {
        {"[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", ""},
        {"", "<PARÂMETRO NÃO ESPECIFICADO>"},
        {"[NIVEL_DEPURACAO]\r\nVALOR=\r\n", "-"}, // present and empty: written, with an empty level
        {"[nivel_depuracao]\r\nvalor = \"2\" \r\n", "2"},
    };
    for (const Caso& c : casos) {
        // Each case removes the log first; otherwise its blocks would be appended after those of
        // the previous case.
        std::remove((pasta / "Ativador.log").c_str());
        LimparVariaveis();
        // A fresh application resets the loop count and the window flag between cases.
        app = AplicacaoTeste();
        Configurar(c.linhas, "");
        EXPECT_EQ(Executar(), FimAtivador::Normal) << c.linhas;
        // "-" stands for present-but-empty, because an empty nivelNoLog already means no log.
        const std::string nivel = c.nivelNoLog == "-" ? "" : c.nivelNoLog;
        EXPECT_EQ(Log(), c.nivelNoLog.empty() ? "" : Abertura(nivel) + Fechamento()) << c.linhas;
    }
}

TEST_F(Sequencia, ParadaDeManutencao)
{
    struct Caso {
        std::string valor;
        bool para;
    } casos[] = {{"S", true}, {"s", true}, {"N", false}, {"SIM", false}, {"", false}, {"-", false}};
    for (const Caso& c : casos) {
        std::remove((pasta / "Ativador.log").c_str());
        LimparVariaveis();
        app = AplicacaoTeste();
        caixas.caixas.clear();
        feitos.clear();
        Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n",
                   c.valor == "-" ? "" : "[ATUALIZANDO]\r\nVALOR=" + c.valor + "\r\n");
        const FimAtivador fim = Executar();
        if (c.para) {
            EXPECT_EQ(fim, FimAtivador::Manutencao) << c.valor;
            EXPECT_EQ(feitos, "") << "no update, connection or window after the maintenance stop";
            ASSERT_EQ(caixas.caixas.size(), 1u);
            EXPECT_EQ(caixas.caixas[0].titulo, "Ativador");
            EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Nenhum);
            EXPECT_EQ(caixas.caixas[0].texto,
                      "O \"ATIVADOR\" não pode ser aberto no momento.\n\rAlguma Manutenção, ou Atualização, está "
                      "sendo realizada.\n\rTente novamente mais tarde ou entre em contato com o \"Suporte Técnico\".");
            // A maintenance stop writes the opening block, one stop line and the double rule,
            // without the dashed closing rule.
            EXPECT_EQ(Log(), Abertura("1") + "Processo interrompido. \"Manutenção\" ou \"Atualização\", ocorrendo ..." +
                                 CRLF + DUPLA + CRLF);
        }
        else {
            EXPECT_EQ(fim, FimAtivador::Normal) << c.valor;
            EXPECT_TRUE(caixas.caixas.empty()) << c.valor;
            EXPECT_EQ(feitos, "atualizar;conexao;modulos;janela;") << c.valor;
        }
    }
}

TEST_F(Sequencia, ChaveInterna)
{
    // An upper-case TRIVONEX value skips the update step and leaves no log, even at level 1.
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[ATIVADOR_TRIVONEX]\r\nVALOR=TRIVONEX\r\n");
    EXPECT_EQ(Executar(), FimAtivador::Normal);
    EXPECT_EQ(feitos, "conexao;modulos;janela;");
    EXPECT_FALSE(pasta.Existe("Ativador.log"));

    LimparVariaveis();
    app = AplicacaoTeste();
    feitos.clear();
    // A lower-case value does not match, so the check is case-sensitive and the run is ordinary.
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[ATIVADOR_TRIVONEX]\r\nVALOR=trivonex\r\n");
    EXPECT_EQ(Executar(), FimAtivador::Normal);
    EXPECT_EQ(feitos, "atualizar;conexao;modulos;janela;");
    EXPECT_EQ(Log(), Abertura("1") + Fechamento());
}

TEST_F(Sequencia, SemConexaoOsPassosSeguemEOLacoNaoRoda)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", "");
    // With the connection failing, every later step still runs. The application is then terminated
    // and the loop never runs.
    conecta = false;
    EXPECT_EQ(Executar(), FimAtivador::ErroInicial) << "an end the user did not choose is not a normal one";
    EXPECT_EQ(feitos, "atualizar;conexao;modulos;janela;");
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.lacos, 0);
}

TEST_F(Sequencia, SemArquivoLocalDuasMensagensEPadroes)
{
    // With no local file at all, both files are reported, each in its own box, and the run ends as
    // an error.
    EXPECT_EQ(Executar(), FimAtivador::ErroInicial);
    const std::string linha39(39, ' '), linha46(46, ' ');
    ASSERT_EQ(caixas.caixas.size(), 2u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro  :  ");
    EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    EXPECT_EQ(caixas.caixas[0].texto, "O arquivo \".ini\" local, citado a seguir, não existe : \n\r" + linha39 +
                                          "\n\r\"" + pasta.Caminho() + "Arquivo_Local.ini\"\n\r" + linha39 +
                                          "\n\rNão é possível executar o \"Módulo\" !!! ");
    EXPECT_EQ(caixas.caixas[1].titulo, "Erro  :  ");
    // The second box pads with 46 spaces instead of 39 and ends with eight spaces, and its path is
    // empty because no path was read.
    EXPECT_EQ(caixas.caixas[1].texto, "O arquivo \".ini\" para conexão, citado a seguir, não existe : \n\r" + linha46 +
                                          "\n\r\"\"\n\r" + linha46 + "\n\rNão é possível executar o \"Módulo\" !!!" +
                                          std::string(8, ' '));
    const std::string p = "<PARÂMETRO NÃO ESPECIFICADO>";
    EXPECT_EQ(ControleExe.NivelDepuracao, p);
    EXPECT_EQ(ControleExe.Atualizando, p);
    EXPECT_EQ(ControleExe.AtivadorTrivonex, p);
    EXPECT_EQ(DadosConexao.BancoDados, "<CAMINHO NAO ESPECIFICADO>");
    EXPECT_EQ(DadosConexao.Usuario, "<USUARIO NAO ESPECIFICADO>");
    EXPECT_EQ(DadosConexao.Senha, "<SENHA NAO ESPECIFICADA>");
    EXPECT_EQ(DadosConexao.UsuarioCripto, "<USUARIO CRYPTO NAO ESPECIFICADO>");
    EXPECT_EQ(DadosConexao.SenhaCripto, "<SENHA CRYPTO NAO ESPECIFICADA>");
    EXPECT_EQ(DadosConexao.ArquivoConexao, "");
    // The termination request lets every step run, and the loop then ends at once.
    EXPECT_EQ(feitos, "atualizar;conexao;modulos;janela;");
    EXPECT_EQ(app.lacos, 0);
    // The missing level is not "0", so the log is still written, with the placeholder as its
    // level.
    EXPECT_EQ(Log(), Abertura(p) + Fechamento());
}

TEST_F(Sequencia, SegundaCopiaSoAvisaEFechaOLogDaQueRoda)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", "");
    pasta.Escrever("Ativador.log", "linha da outra copia\r\n");
    // Registering the main window's class for this scope makes the run see another copy already
    // open.
    RegistroClasseJanela outraCopia("TfrmAtvPrincipal");
    EXPECT_EQ(Executar(), FimAtivador::SegundaCopia);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Programa Aberto");
    EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    EXPECT_EQ(caixas.caixas[0].texto, "Este programa já está aberto; não é possível abrir uma nova cópia ...");
    EXPECT_EQ(feitos, "");
    // The configuration is never read, so the globals keep the empty values LimparVariaveis left.
    EXPECT_EQ(ControleExe.NivelDepuracao, "") << "the configuration is not read";
    // The existing log gets only a closing block, with no opening block, so the other copy's lines
    // stay first.
    EXPECT_EQ(Log(), "linha da outra copia\r\n" + Fechamento());
}

TEST_F(Sequencia, ClasseNaoRegistradaRegistraETentaDeNovo)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", "");
    ProcessosGravados processos;
    int tentativas = 0;
    // The first attempt fails with the unregistered-class message. The start-up then runs one
    // registration command and tries again, and the second attempt succeeds.
    passos.CriarJanelaPrincipal = [&] {
        if (++tentativas == 1)
            throw Exception("Classe não registrada.");
        app.janela = true;
    };
    EXPECT_EQ(Executar(), FimAtivador::Normal);
    EXPECT_EQ(tentativas, 2);
    EXPECT_TRUE(caixas.caixas.empty());
    ASSERT_EQ(processos.comandos.size(), 1u);
    EXPECT_TRUE(processos.comandos[0].oculto);
    // ComandoRegistroControle gives the command as one string. The process receives it split into
    // arguments, without the quotes around the path.
    EXPECT_EQ(ComandoRegistroControle(),
              "cmd /c %WINDIR%\\system32\\regsvr32.exe /s \"" + pasta.Caminho() + "tx4ole13.ocx\"");
    EXPECT_EQ(processos.comandos[0].argumentos,
              (std::vector<std::string>{"cmd", "/c", "%WINDIR%\\system32\\regsvr32.exe", "/s",
                                        pasta.Caminho() + "tx4ole13.ocx"}));
}

TEST_F(Sequencia, FalhaAoCriarAJanelaTerminaComAMensagemEnvolvida)
{
    struct Caso {
        std::string erro;
        int registros;
    } casos[] = {
        {"Access violation", 0},
        {"CLASSE NÃO REGISTRADA", 0},                            // only A to Z are lower-cased: the marker is not found
        {"Classe não registrada", TENTATIVAS_REGISTRO_CONTROLE}, // retries used up
    };
    for (const Caso& c : casos) {
        std::remove((pasta / "Ativador.log").c_str());
        LimparVariaveis();
        app = AplicacaoTeste();
        caixas.caixas.clear();
        ProcessosGravados processos;
        Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
        // The lambda captures c by reference; that is fine because Executar runs before the loop
        // moves on.
        passos.CriarJanelaPrincipal = [&] { throw Exception(c.erro); };
        EXPECT_EQ(Executar(), FimAtivador::ErroInicial);
        // Only the unregistered-class message triggers registration, and it is run
        // TENTATIVAS_REGISTRO_CONTROLE times before giving up.
        EXPECT_EQ(static_cast<int>(processos.comandos.size()), c.registros) << c.erro;
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Erro ");
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
        EXPECT_EQ(caixas.caixas[0].texto,
                  "O \"ATIVADOR\" detectou um erro na hora de criar o \"Formulário Principal\".\n\rVerifique a "
                  "mensagem abaixo, para maiores detalhes ..." +
                      std::string(20, ' ') + "\n\r" + std::string(74, ' ') + "\n\rMensagem : " + c.erro);
        EXPECT_EQ(Log(), Abertura("1")) << "no closing block after an error stop";
        EXPECT_EQ(app.lacos, 0);
    }
}

TEST_F(Sequencia, AbortoQueEscapaDeUmPassoAparece)
{
    // The component update ends in a silent abort after its own message; the start-up shows the abort itself.
    struct Caso {
        const char* passo;
        std::function<void()> PassosAtivador::*membro;
    } casos[] = {
        {"atualizar", &PassosAtivador::AtualizarDLLs},
        {"modulos", &PassosAtivador::CriarModulosDados},
        {"janela", &PassosAtivador::CriarJanelaPrincipal},
    };
    for (const Caso& c : casos) {
        std::remove((pasta / "Ativador.log").c_str());
        LimparVariaveis();
        app = AplicacaoTeste();
        caixas.caixas.clear();
        Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
        // A copy of the fixture's steps is used, so each case replaces one step through the member
        // pointer and the next case starts from the originals again.
        PassosAtivador comAborto = passos;
        comAborto.*c.membro = [] { throw EAbort(); };
        EXPECT_EQ(ExecutarAtivador(app, comAborto), FimAtivador::ErroInicial) << c.passo;
        ASSERT_EQ(caixas.caixas.size(), 1u) << c.passo;
        EXPECT_EQ(caixas.caixas[0].titulo, "Erro ");
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
        // The box shows the abort's own text, with no wrapping, whichever step threw it.
        EXPECT_EQ(caixas.caixas[0].texto, "Operation aborted");
        EXPECT_EQ(Log(), Abertura("1")) << c.passo;
        EXPECT_EQ(app.lacos, 0);
    }
}

TEST_F(Sequencia, ErroDeUmPassoTerminaSemFechamento)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
    // The effective level is set to zero, yet the log survives, because an error stop skips both
    // the closing block and the deletion.
    NivelDepuracaoAtivo = "0";
    passos.CriarModulosDados = [] { throw Exception("tabela inexistente"); };
    EXPECT_EQ(Executar(), FimAtivador::ErroInicial);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro ");
    EXPECT_EQ(caixas.caixas[0].texto, "tabela inexistente");
    EXPECT_EQ(Log(), Abertura("1")) << "the log is kept after an error stop";
}

TEST_F(Sequencia, LogQueNaoPodeSerGravadoTerminaComOErroDeES)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
    // A directory where the log should be makes opening it fail with error 21. No step runs, so
    // the log is opened before the steps start.
    std::filesystem::create_directory(pasta / "Ativador.log"); // stands where the file should be
    EXPECT_EQ(Executar(), FimAtivador::ErroInicial);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro ");
    EXPECT_EQ(caixas.caixas[0].texto,
              "Erro de entrada/saída 21 no arquivo \"" + pasta.Caminho() + "Ativador.log\": Is a directory");
    EXPECT_EQ(feitos, "");
}

TEST_F(Sequencia, LogSemPermissaoDeEscritaESomenteLeitura)
{
    // Whoever runs the program (the super-user too): a log without any write permission is not appended to.
    struct Caso {
        // Read-only and no permissions are refused with error 13. A write bit for the group alone
        // lets the run append after the existing text.
        std::filesystem::perms modo;
        bool recusado;
    } casos[] = {
        {std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read,
         true},
        {std::filesystem::perms::none, true},
        {std::filesystem::perms::owner_read | std::filesystem::perms::group_write, false},
    };
    for (const Caso& c : casos) {
        LimparVariaveis();
        app = AplicacaoTeste();
        caixas.caixas.clear();
        feitos.clear();
        Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "");
        std::filesystem::remove(pasta / "Ativador.log");
        pasta.Escrever("Ativador.log", "anterior\r\n");
        std::filesystem::permissions(pasta / "Ativador.log", c.modo);
        const FimAtivador fim = Executar();
        // Permissions are restored before the checks so the log can be read and the next case can
        // remove it.
        std::filesystem::permissions(pasta / "Ativador.log", std::filesystem::perms::owner_all);
        if (!c.recusado) {
            EXPECT_EQ(fim, FimAtivador::Normal);
            EXPECT_EQ(Log().substr(0, 10), "anterior\r\n");
            continue;
        }
        EXPECT_EQ(fim, FimAtivador::ErroInicial);
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Erro ");
        EXPECT_EQ(caixas.caixas[0].texto,
                  "Erro de entrada/saída 13 no arquivo \"" + pasta.Caminho() + "Ativador.log\": Permission denied");
        EXPECT_EQ(Log(), "anterior\r\n");
        EXPECT_EQ(feitos, "");
    }
}

// The level is compared with "2" as a string by character codes, not as a number. "10" sorts below
// because '1' precedes '2', the empty string sorts below, and the placeholder's leading '<' sorts
// after the digits.
TEST(NivelLog, PeloMenos2ComparaPorCodigo)
{
    EXPECT_TRUE(Log::NivelPeloMenos2("2"));
    EXPECT_TRUE(Log::NivelPeloMenos2("3"));
    EXPECT_TRUE(Log::NivelPeloMenos2("<PARÂMETRO NÃO ESPECIFICADO>"));
    EXPECT_FALSE(Log::NivelPeloMenos2("1"));
    EXPECT_FALSE(Log::NivelPeloMenos2("10"));
    EXPECT_FALSE(Log::NivelPeloMenos2(""));
    EXPECT_TRUE(Log::NivelPeloMenos2("\xC9")); // a byte above 127 sorts after "2"
}

} // namespace
