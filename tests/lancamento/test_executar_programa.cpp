/*
 * Tests ExecutarPrograma against the recording runner of PastaProgramaTeste. A ".exe" written with
 * an "MZ" start goes to the runner configured in Arquivo_Local.ini, and the runner's own words
 * come before the program path and the split parameters, while the runner script itself starts
 * directly. With no runner configured, the test expects one error box and no command. A missing
 * file or runner gives NaoIniciado with no box. MensagensGravadas and ProcessosGravados capture
 * boxes and commands for the asserts.
 */
#include <gtest/gtest.h>

#include "ApoioLancamento.h"
#include "platform/ExecutarPrograma.h"
#include "platform/MensagensGravadas.h"
#include "platform/Processos.h"

namespace {

// The leading blank, the doubled blanks and the quoted path with spaces must all come out as the
// five words of PARAMETROS_DIVIDIDOS: quotes are dropped, runs of blanks separate words, and the
// non-ASCII "usuário" passes as is.
const std::string PARAMETROS = " abc \"C:\\Banco de Dados\\SIM.FDB\" usuário  0001  12345678000199";
const std::vector<std::string> PARAMETROS_DIVIDIDOS = {"abc", "C:\\Banco de Dados\\SIM.FDB", "usuário", "0001",
                                                       "12345678000199"};

// Takes the first list by value so it can append to its own copy and return it.
std::vector<std::string> Concatenar(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ExecutarPrograma, ProgramaWindowsVaiPeloExecutorConfigurado)
{
    PastaProgramaTeste pasta;
    // The quoted "dois termos" in the runner's setting must reach the runner as one argument.
    pasta.ConfigurarExecutor(pasta.Executor() + " --modo \"dois termos\"");
    const std::string modulo = pasta.Raiz() + "Executaveis/Protocolo Municipal.exe";
    // The length 5 is needed: the literal holds a NUL, so built from the pointer alone the string
    // would stop after 3 bytes.
    EscreverArquivo(modulo, std::string("MZ\x90\0\x03", 5));

    EXPECT_EQ(ExecutarPrograma("\"" + modulo + "\"", PARAMETROS, TModoJanela::Oculta), TErroExecucao::Nenhum);

    // The runner names its record after the first ".exe" argument, so the space in "Protocolo
    // Municipal.exe" appears in the record's file name.
    EXPECT_EQ(pasta.Recebido("Protocolo Municipal.exe"),
              Concatenar({"--modo", "dois termos", modulo}, PARAMETROS_DIVIDIDOS));
    EXPECT_EQ(pasta.PastaRecebida("Protocolo Municipal.exe"),
              PastaAtual() + "\n"); // the started program keeps our folder
}

TEST(ExecutarPrograma, OutroArquivoComecaDireto)
{
    PastaProgramaTeste pasta; // no runner configured: a script needs none
    EXPECT_EQ(ExecutarPrograma(pasta.Executor(), PARAMETROS, TModoJanela::MinimizadaSemAtivar), TErroExecucao::Nenhum);
    EXPECT_EQ(pasta.Recebido(), PARAMETROS_DIVIDIDOS);
}

TEST(ExecutarPrograma, ProgramaWindowsSemExecutorExplicaOQueFalta)
{
    PastaProgramaTeste pasta;
    const std::string modulo = pasta.Raiz() + "Executaveis/Tributos.exe";
    EscreverArquivo(modulo, "MZ");
    // An empty file (no section) and an empty VALOR both count as no runner.
    for (const char* ini : {"", "[EXECUTOR_WINDOWS]\nVALOR=\n"}) {
        EscreverArquivo(pasta.Raiz() + "Arquivo_Local.ini", ini);
        MensagensGravadas caixas;
        ProcessosGravados processos;
        EXPECT_EQ(ExecutarPrograma("\"" + modulo + "\"", PARAMETROS, TModoJanela::Oculta), TErroExecucao::SemExecutor);
        EXPECT_TRUE(processos.comandos.empty());
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Informação  do  \"ATIVADOR\" : ");
        EXPECT_EQ(caixas.caixas[0].texto,
                  "O programa \"" + modulo +
                      "\" é um programa do Windows e não há um \"Executor\" configurado para abri-lo nesta máquina.\n\r"
                      "Informe-o no arquivo \"" +
                      pasta.Raiz() +
                      "Arquivo_Local.ini\", seção [EXECUTOR_WINDOWS], chave VALOR (por exemplo: VALOR=wine).");
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    }
}

TEST(ExecutarPrograma, ArquivoQueNaoIniciaNaoMostraNada)
{
    PastaProgramaTeste pasta;
    MensagensGravadas caixas;
    EXPECT_EQ(ExecutarPrograma(pasta.Raiz() + "inexistente.exe", "", TModoJanela::Oculta), TErroExecucao::NaoIniciado);
    // A configured runner path that does not exist gives the same silent result as a missing
    // program.
    pasta.ConfigurarExecutor(pasta.Raiz() + "executor-que-nao-existe");
    EscreverArquivo(pasta.Raiz() + "Modulo.exe", "MZ");
    EXPECT_EQ(ExecutarPrograma(pasta.Raiz() + "Modulo.exe", "", TModoJanela::Oculta), TErroExecucao::NaoIniciado);
    EXPECT_TRUE(caixas.caixas.empty());
}

TEST(ExecutarPrograma, ModoOcultoChegaAoComando)
{
    PastaProgramaTeste pasta;
    ProcessosGravados processos;
    ExecutarPrograma(pasta.Executor(), "", TModoJanela::Oculta);
    ExecutarPrograma(pasta.Executor(), "", TModoJanela::MinimizadaSemAtivar);
    ASSERT_EQ(processos.comandos.size(), 2u);
    EXPECT_TRUE(processos.comandos[0].oculto);
    EXPECT_FALSE(processos.comandos[1].oculto);
    // An empty pasta means no working folder is set, which matches the started program keeping the
    // caller's folder.
    EXPECT_TRUE(processos.comandos[0].pasta.empty());
}

} // namespace
