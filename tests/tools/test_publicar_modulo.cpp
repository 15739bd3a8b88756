// publicar-modulo: a publication fetched afterwards by the real program (in clear text and over TLS), every
// refusal, an upload cut in the middle and a database that refuses the transaction; the rows and the server's
// files asserted after each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "InstalacaoTeste.h"

namespace {

using ::testing::HasSubstr;

// The parameter is whether the FTP server speaks TLS and the program's settings ask for it; the
// instantiation below runs each test of this suite once per value, under the names TextoClaro and
// TLS.
class PublicarModulo : public ::testing::TestWithParam<bool> {};

TEST_P(PublicarModulo, PublicaEAProximaPartidaBuscaOArquivo)
{
    const bool tls = GetParam();
    TOpcoesServidorFTP opcoes;
    opcoes.tls = tls;
    // The registry and the server spell the name in capitals; the file the administrator publishes does not.
    InstalacaoTeste instalacao(opcoes, "COMUM.DLL");
    // Padded to at least 120 KiB, past the 100 KiB of the registered file, so the size the server
    // lists tells the new bytes from the old.
    const std::string novo = Biblioteca("1.6.0.123", 120 * 1024);
    const std::string arquivo = instalacao.arquivos.Escrever("Comum.dll", novo);
    // The workstation starts with the old bytes in both the program folder and Executaveis, so the
    // final run has a copy to replace in each.
    instalacao.programa.Escrever("Comum.dll", instalacao.antigo);
    instalacao.programa.Escrever("Executaveis/Comum.dll", instalacao.antigo);

    // The tool takes the Ativador folder first and the file to publish second; the usage message
    // in the refusal test shows the same order.
    const ResultadoProcesso r = instalacao.Rodar("publicar-modulo", {instalacao.programa.Raiz(), arquivo});
    // ASSERT rather than EXPECT, so a failed publication stops here instead of piling up server
    // and workstation failures.
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
    EXPECT_THAT(r.saida,
                HasSubstr(Terminal("Publicado: \"Comum.dll\", versão 1.00006 build 0.00123, arquivo 20, SHA-256 " +
                                   Digesto(novo) + "\n")));
    // The old spelling is gone from the server, no temporary file is left, and the bytes are the file's.
    EXPECT_EQ(instalacao.NoServidor(), (std::vector<std::string>{"Comum.dll " + std::to_string(novo.size())}));
    // EXPECT_TRUE on == keeps a failure from printing both 120 KiB strings, which EXPECT_EQ would
    // do.
    EXPECT_TRUE(PastaTemporaria::LerArquivo(instalacao.servidor.Pasta() + "/Comum.dll") == novo);
    // Row 20 keeps its id but takes the spelling of the published file and its digest; the new
    // version and build rows get ids 8 and 10, one past the seeded 7 and 9, and the old rows stay.
    EXPECT_EQ(instalacao.Registro(), (std::vector<std::string>{
                                         "20|Comum.dll|" + Digesto(novo),
                                         "versao 7|20|1.00005",
                                         "versao 8|20|1.00006",
                                         "build 9|7|2.04731",
                                         "build 10|8|0.00123",
                                     }));

    // The check finds nothing wrong.
    const ResultadoProcesso v = instalacao.Rodar("verificar-servidor", {instalacao.programa.Raiz()});
    // An exit code of 0 means no registered file would fail; the single line gives the new size,
    // so the check read the replaced file.
    EXPECT_EQ(v.codigo, 0) << v.saida << v.erros;
    EXPECT_EQ(v.saida, Terminal("20\tComum.dll\tok\t" + std::to_string(novo.size()) +
                                "\n0 arquivo(s) registrado(s) falhariam nas estações.\n"));

    // The next start of a workstation fetches it into both folders.
    std::filesystem::copy_file(ATIVADOR_EXE, instalacao.programa / "Ativador");
    // A runtime folder inside the temporary program folder, so the child does not use the one of
    // the user running the tests.
    std::filesystem::create_directory(instalacao.programa / "run");
    // The child's output goes to this file, and it is printed only when the exit check fails.
    const std::string saida = instalacao.programa / "run/saida.txt";
    // Qt's offscreen platform lets the program start with no display; the session name carries
    // this test program's pid.
    const pid_t pid = IniciarProcesso({instalacao.programa / "Ativador"},
                                      {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen",
                                       "ATIVADOR_MEDIR_INICIO=1", "XDG_RUNTIME_DIR=" + instalacao.programa / "run",
                                       "ATIVADOR_SESSAO=publicar-" + std::to_string(::getpid())},
                                      saida);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    // A kill by a signal fails this check as well, since WIFEXITED is false then.
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << PastaTemporaria::LerArquivo(saida);
    EXPECT_TRUE(instalacao.programa.Ler("Comum.dll") == novo);
    EXPECT_TRUE(instalacao.programa.Ler("Executaveis/Comum.dll") == novo);
    const auto log = instalacao.servidor.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "RETR Comum.dll"), 2); // the check, then the workstation
    // AUTH TLS appears in the server's log exactly when the parameter asks for TLS, so the
    // clear-text run must never negotiate it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "AUTH TLS") > 0, tls);
}

// The lambda turns the bool into the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(TextoClaroETLS, PublicarModulo, ::testing::Bool(),
                         [](const auto& caso) { return caso.param ? "TLS" : "TextoClaro"; });

// Every refusal runs against one installation, and after each one the registry and the server's
// file list must still equal the snapshots taken before the first run.
TEST(PublicarModuloRecusa, RecusasClarasNaoMudamNada)
{
    InstalacaoTeste instalacao;
    const std::string pasta = instalacao.programa.Raiz();
    // Plain text, so the tool finds neither a version resource nor a version note in it.
    const std::string semVersao = instalacao.arquivos.Escrever("Comum.dll", "sem recurso de versão");
    PastaTemporaria outras("ativador-versoes");
    // This file sits in a folder of its own because it must be named Comum.dll to match the
    // registry, and that name is already taken in arquivos; it has the registered version but no
    // padding.
    const std::string igual = outras.Escrever("Comum.dll", Biblioteca("1.5.2.4731"));
    const std::string menor = instalacao.arquivos.Escrever("menor/Comum.dll", "");
    std::filesystem::create_directories(instalacao.arquivos / "menor");
    // 1.5.2.4730 is one build below the registered 1.5.2.4731, so even --republicar refuses it.
    instalacao.arquivos.Escrever("menor/Comum.dll", Biblioteca("1.5.2.4730"));
    // No row is registered under this name, so the tool cannot tell which module the file belongs
    // to.
    const std::string outro = instalacao.arquivos.Escrever("Outro.dll", Biblioteca("2.0.0.0"));
    // Named maior.dll, so only --nome can match it to a registered row; the cases below use that
    // to try a name that leaves the folder.
    const std::string maior = instalacao.arquivos.Escrever("maior.dll", Biblioteca("1.6.0.123"));

    // With erros empty and codigo 1, only the text "fora da pasta" is checked at 327: that case
    // passes --modulo 20, gets past the registry lookup, and is refused for the path
    // "..\\Comum.dll".
    struct Caso {
        std::vector<std::string> argumentos;
        int codigo;
        std::string erros;
        std::string saida; // the end of standard output
    };
    // The usage error exits with 2, not 1. The simulation exits with 0, and only the start of the
    // temporary name it would upload is checked.
    const std::vector<Caso> casos = {
        {{pasta, semVersao},
         1,
         "publicar-modulo: O arquivo \"" + semVersao +
             "\" não tem versão (recurso de versão ou nota de versão): ele não será publicado.\n",
         ""},
        {{pasta, igual},
         1,
         "publicar-modulo: A versão 1.5.2.4731 do arquivo \"" + igual +
             "\" não é maior que a registrada para o módulo 20 (1.5.2.4731): para publicá-la de novo, use "
             "--republicar.\n",
         ""},
        {{"--republicar", pasta, instalacao.arquivos / "menor/Comum.dll"},
         1,
         "publicar-modulo: A versão 1.5.2.4730 do arquivo \"" + (instalacao.arquivos / "menor/Comum.dll") +
             "\" não é maior que a registrada para o módulo 20 (1.5.2.4731).\n",
         ""},
        {{pasta, outro},
         1,
         "publicar-modulo: O arquivo \"Outro.dll\" não está registrado em SYS_MODULO_ARQUIVO (plataforma \"DEL\"): "
         "diga de que módulo ele é com --modulo.\n",
         ""},
        {{"--nome", "..\\Comum.dll", pasta, maior},
         1,
         "publicar-modulo: O arquivo \"..\\Comum.dll\" não está registrado em SYS_MODULO_ARQUIVO (plataforma "
         "\"DEL\"): diga de que módulo ele é com --modulo.\n",
         ""},
        {{"--modulo", "20", "--nome", "..\\Comum.dll", pasta, maior}, 1, "", ""},
        {{pasta},
         2,
         "uso: publicar-modulo [--simular] [--republicar] [--modulo ID] [--nome NOME] "
         "PASTA_DO_ATIVADOR ARQUIVO\n",
         ""},
        {{"--simular", "--nome", "Comum.dll", pasta, maior}, 0, "", "Simulação: enviaria \"Comum.dll.publicando-"},
    };
    const auto registro = instalacao.Registro();
    const auto servidor = instalacao.NoServidor();
    for (const Caso& caso : casos) {
        const ResultadoProcesso r = instalacao.Rodar("publicar-modulo", caso.argumentos);
        // The printed arguments label every failure with the call that caused it.
        const std::string chamada = ::testing::PrintToString(caso.argumentos);
        EXPECT_EQ(r.codigo, caso.codigo) << chamada << r.erros;
        if (!caso.erros.empty()) {
            EXPECT_EQ(r.erros, Terminal(caso.erros)) << chamada;
        }
        else if (caso.codigo == 1) {
            EXPECT_THAT(r.erros, HasSubstr("fora da pasta")) << chamada;
        }
        // Only the simulation case names an expected output, the start of the temporary upload
        // name.
        EXPECT_THAT(r.saida, HasSubstr(Terminal(caso.saida))) << chamada;
        EXPECT_EQ(instalacao.Registro(), registro) << chamada;
        // The file list carries sizes, so a file that was overwritten with other bytes of another
        // length also fails this check.
        EXPECT_EQ(instalacao.NoServidor(), servidor) << chamada;
    }
    // Only the simulation and the name outside the folder reached the database; nothing reached the server.
    for (const std::string& linha : instalacao.servidor.Log())
        EXPECT_EQ(linha.rfind("STOR", 0), std::string::npos) << linha;
}

// With the fixture's cortarEnvio option the upload fails partway, and the tool must report it and
// leave the old file and every row as they were.
TEST(PublicarModuloFalha, EnvioCortadoMantemOArquivoAnterior)
{
    TOpcoesServidorFTP opcoes;
    opcoes.cortarEnvio = true;
    InstalacaoTeste instalacao(opcoes);
    // 300 KiB, three times the registered file, so the transfer is under way when the fixture cuts
    // it.
    const std::string arquivo = instalacao.arquivos.Escrever("Comum.dll", Biblioteca("1.6.0.123", 300 * 1024));
    const auto registro = instalacao.Registro();

    const ResultadoProcesso r = instalacao.Rodar("publicar-modulo", {instalacao.programa.Raiz(), arquivo});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_THAT(r.erros,
                HasSubstr(Terminal("publicar-modulo: O envio ao \"FTP\" falhou: Falha na comunicação com o \"FTP\"")));
    EXPECT_THAT(r.erros,
                HasSubstr(Terminal("O \"FTP\" mantém o arquivo anterior e o \"Banco de Dados\" não foi alterado.\n")));
    // Only the registered name is listed, at the old size, so the cut upload left no temporary
    // file behind.
    EXPECT_EQ(instalacao.NoServidor(),
              (std::vector<std::string>{"Comum.dll " + std::to_string(instalacao.antigo.size())}));
    EXPECT_EQ(instalacao.Registro(), registro);
}

// The upload succeeds here and the database refuses the registration, so the upload has to be
// undone on the FTP server.
TEST(PublicarModuloFalha, BancoQueRecusaATransacaoMantemTudo)
{
    InstalacaoTeste instalacao;
    // The trigger makes every insert into SYS_BUILD_VERSAO raise E_SEM_BUILD; SET TERM is needed
    // because the trigger's body contains ";".
    instalacao.banco.Script("CREATE EXCEPTION E_SEM_BUILD 'builds congelados';\n"
                            "SET TERM ^ ;\n"
                            "CREATE TRIGGER T_SEM_BUILD FOR SYS_BUILD_VERSAO BEFORE INSERT AS BEGIN "
                            "EXCEPTION E_SEM_BUILD; END^\n"
                            "SET TERM ; ^\n"
                            "COMMIT;\n");
    const std::string arquivo = instalacao.arquivos.Escrever("Comum.dll", Biblioteca("1.6.0.123", 150 * 1024));
    const auto registro = instalacao.Registro();

    const ResultadoProcesso r = instalacao.Rodar("publicar-modulo", {instalacao.programa.Raiz(), arquivo});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_THAT(r.erros, HasSubstr(Terminal("publicar-modulo: O \"Banco de Dados\" recusou o registro: ")));
    // The exception's own message reaches the tool's error output.
    EXPECT_THAT(r.erros, HasSubstr("builds congelados"));
    EXPECT_THAT(r.erros,
                HasSubstr(Terminal("O \"FTP\" mantém o arquivo anterior e o \"Banco de Dados\" não foi alterado.\n")));
    // The version row inserted before the refused build is gone with it; the temporary file was removed.
    EXPECT_EQ(instalacao.Registro(), registro);
    // The old file is listed alone at its old size, so the refused publication never replaced it.
    EXPECT_EQ(instalacao.NoServidor(),
              (std::vector<std::string>{"Comum.dll " + std::to_string(instalacao.antigo.size())}));
    const auto log = instalacao.servidor.Log();
    // Exactly one DELE names a "Comum.dll.publicando-" file, so the bytes went up under a
    // temporary name and that name alone was deleted, never Comum.dll.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("DELE Comum.dll.publicando-", 0) == 0; }),
              1);
}

} // namespace
