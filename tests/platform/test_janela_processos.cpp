/*
 * A class registered by one process is found by lookups from another only while that process
 * lives. The other tests cover command lines split by Windows rules and processes started without
 * waiting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "platform/JanelaUnica.h"
#include "platform/Processos.h"

namespace {

// SEGURA_JANELA_EXE gives the path of the helper that registers a class, prints "pronto" and then
// holds.
const std::string SEGURA_JANELA = SEGURA_JANELA_EXE;

TEST(JanelaUnica, OutroProcessoEncontraAClasseEnquantoVive)
{
    for (const std::string classe : {"TfrmAtvPrincipal", "TfrmAtuPrincipal"}) {
        EXPECT_FALSE(ExisteJanelaDaClasse(classe)) << classe;
        {
            ProcessoFundo outro({SEGURA_JANELA, classe});
            // Looking only after "pronto" is printed means the class is registered before the
            // lookup.
            ASSERT_TRUE(outro.EsperarLinha("pronto")) << classe;
            EXPECT_TRUE(ExisteJanelaDaClasse(classe)) << classe;
            EXPECT_FALSE(ExisteJanelaDaClasse(classe + "X")) << "another class is another window";
            // The lookup below must say no after a kill, so a dead process leaves no registration
            // that is still found.
            outro.Matar(); // a crash leaves nothing behind
        }
        EXPECT_FALSE(ExisteJanelaDaClasse(classe)) << classe;
    }
}

TEST(JanelaUnica, RegistroNoProprioProcessoTerminaComOObjeto)
{
    {
        RegistroClasseJanela registro("TfrmTeste");
        EXPECT_TRUE(registro.Registrada());
        EXPECT_TRUE(ExisteJanelaDaClasse("TfrmTeste"));
    }
    EXPECT_FALSE(ExisteJanelaDaClasse("TfrmTeste"));
}

struct CasoLinha {
    std::string linha;
    std::vector<std::string> argumentos;
};

// Backslashes are literal unless they come before a quote. There, pairs become one backslash and
// an odd one escapes the quote. "" inside quotes is a literal quote, and quoted parts join their
// neighbours.
TEST(DividirLinhaComando, RegrasDeUmProgramaWindows)
{
    const std::vector<CasoLinha> casos = {
        {"", {}},
        {"   ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
        {"a\\\\b", {"a\\\\b"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"cmd /c %WINDIR%\\system32\\regsvr32.exe /s \"/opt/a b/tx4ole13.ocx\"",
         {"cmd", "/c", "%WINDIR%\\system32\\regsvr32.exe", "/s", "/opt/a b/tx4ole13.ocx"}},
    };
    for (const CasoLinha& c : casos)
        EXPECT_EQ(DividirLinhaComando(c.linha), c.argumentos) << c.linha;
}

TEST(ProcessosSistema, IniciaSemEsperarEInformaProgramaAusente)
{
    PastaTemporaria pasta;
    ProcessosSistema sistema;
    ComandoProcesso comando;
    // "sh" becomes $0 and "um arg" $1, so the argument keeps its space.
    comando.argumentos = {"/bin/sh", "-c", "pwd > saida.txt; echo \"$1\" >> saida.txt", "sh", "um arg"};
    comando.pasta = pasta.Caminho();
    ASSERT_TRUE(sistema.Iniciar(comando));
    // The loop polls for up to 2s. pwd prints the folder without the trailing separator, so its
    // newline sits just before Caminho().size(). A newline found from that index on must be the
    // one ending the second line.
    for (int i = 0; i < 200 && pasta.Ler("saida.txt").find('\n', pasta.Caminho().size()) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string esperado = pasta.Caminho();
    esperado.pop_back();
    EXPECT_EQ(pasta.Ler("saida.txt"), esperado + "\num arg\n");

    comando.argumentos = {"/nao/existe/programa"};
    EXPECT_FALSE(sistema.Iniciar(comando));
    // A Windows command is not found here either, so Iniciar fails.
    comando.argumentos = {"cmd", "/c", "x"};
    EXPECT_FALSE(sistema.Iniciar(comando));
}

} // namespace
