// The progress of a fetch as the user sees it: the update's own window (no owner) with its texts, its wait and
// its Cancel, and the lines the unattended text mode writes instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "login/JanelaProgresso.h"
#include "platform/qt/Cp1252.h"

namespace {

// Each case is checked against both the window's text and the text mode's line, so one table keeps
// the two formats in step. A total of -1 gives "0 bytes recebidos" and "0 de ? bytes", while a
// total of 0 is printed as a real "0 de 0".
TEST(TextoProgresso, NameInQuotesAndTheUpdateCountAfterThem)
{
    struct Caso {
        TArquivoEmBusca arquivo;
        std::int64_t recebidos;
        std::int64_t total;
        const char* texto;
        const char* linha; // the text mode's
    };
    // Only the case built with a position and a count (2 of 15) gets the " (2 de 15)" suffix, and
    // it appears in both outputs.
    const Caso casos[] = {
        {{"Protocolo.exe"},
         0,
         -1,
         "Buscando \"Protocolo.exe\" no \"FTP\"...\n0 bytes recebidos",
         "[progresso] Protocolo.exe: 0 de ? bytes"},
        {{"Lib\\Comum.dll", 2, 15},
         512,
         2048,
         "Buscando \"Lib\\Comum.dll\" no \"FTP\" (2 de 15)...\n512 de 2048 bytes recebidos",
         "[progresso] Lib\\Comum.dll (2 de 15): 512 de 2048 bytes"},
        // A name that looks like a count is only a name.
        {{"a (1 de 2)"},
         0,
         0,
         "Buscando \"a (1 de 2)\" no \"FTP\"...\n0 de 0 bytes recebidos",
         "[progresso] a (1 de 2): 0 de 0 bytes"},
    };
    for (const Caso& caso : casos) {
        // The streamed name tells which case failed.
        EXPECT_EQ(TextoProgresso(caso.arquivo, caso.recebidos, caso.total), caso.texto) << caso.arquivo.nome;
        EXPECT_EQ(LinhaProgresso(caso.arquivo, caso.recebidos, caso.total), caso.linha) << caso.arquivo.nome;
    }
}

TEST(JanelaAtualizacao, ShowsEachFileAndWaitAndHidesAtTheEnd)
{
    // Clearing the variable makes the object use its window rather than the text mode that
    // ATIVADOR_DIALOGOS=texto selects.
    unsetenv("ATIVADOR_DIALOGOS");
    // With no owner the object is a top-level window, which isWindow confirms; it is also not kept
    // above other windows.
    TJanelaProgresso janela(nullptr);
    EXPECT_TRUE(janela.isWindow());
    EXPECT_EQ(DeQString(janela.windowTitle()), "Atualização");
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(janela.isVisible());

    // Esperar shows the window and returns true while the wait has not been given up.
    EXPECT_TRUE(janela.Esperar("Aguardando a atualização de outra cópia do \"ATIVADOR\"..."));
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.Texto(), "Aguardando a atualização de outra cópia do \"ATIVADOR\"...");

    janela.Iniciar({"Comum.dll", 1, 2});
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(janela.Atualizar(300, 1000));
    EXPECT_EQ(janela.Texto(), "Buscando \"Comum.dll\" no \"FTP\" (1 de 2)...\n300 de 1000 bytes recebidos");
    // With a known total such as 1000, the bar needs a positive maximum; in Qt a maximum of 0
    // makes the bar a busy indicator.
    const auto* barra = janela.findChild<QProgressBar*>();
    ASSERT_NE(barra, nullptr);
    EXPECT_GT(barra->maximum(), 0);

    janela.Terminar();
    EXPECT_FALSE(janela.isVisible());
}

TEST(JanelaAtualizacao, CancelAndCloseEndTheTransferOrTheWait)
{
    unsetenv("ATIVADOR_DIALOGOS");
    TJanelaProgresso janela(nullptr);

    janela.Iniciar({"Comum.dll", 1, 1});
    // Clicking Cancel makes the next Atualizar return false, which tells the caller to stop the
    // transfer.
    QTest::mouseClick(janela.btCancelar, Qt::LeftButton);
    EXPECT_FALSE(janela.Atualizar(10, 100));
    janela.Terminar();

    // The next file starts afresh.
    janela.Iniciar({"Outra.dll", 2, 2});
    // After Terminar and a new Iniciar, the cancel no longer applies, so this call returns true
    // again.
    EXPECT_TRUE(janela.Atualizar(10, 100));
    janela.Terminar();

    // Closing the window gives the wait up; the window stays until the wait ends.
    EXPECT_TRUE(janela.Esperar("Aguardando..."));
    // Closing the window only gives up the wait. The window stays visible and the next Esperar
    // returns false.
    janela.close();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_FALSE(janela.Esperar("Aguardando..."));
    // Only Terminar hides the window.
    janela.Terminar();
    EXPECT_FALSE(janela.isVisible());
}

// What the text mode writes on standard error while `acao` runs.
template <typename Acao> std::string ErroPadraoDe(Acao acao)
{
    // mkstemp rewrites the XXXXXX in place, so the name must be a writable array.
    char nome[] = "/tmp/progresso-XXXXXX";
    const int arquivo = mkstemp(nome);
    // Flushing before and after the swap of descriptor 2 keeps earlier output out of the file and
    // puts the action's buffered output into it.
    std::fflush(stderr);
    // The duplicate keeps the real standard error so it can be restored afterwards.
    const int salvo = dup(2);
    dup2(arquivo, 2);
    acao();
    std::fflush(stderr);
    dup2(salvo, 2);
    close(salvo);
    close(arquivo);
    std::ifstream entrada(nome, std::ios::binary);
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    unlink(nome);
    return conteudo.str();
}

TEST(JanelaAtualizacao, TextModeWritesLinesAndOpensNoWindow)
{
    setenv("ATIVADOR_DIALOGOS", "texto", 1);
    TJanelaProgresso janela(nullptr);
    const std::string linhas = ErroPadraoDe([&] {
        EXPECT_TRUE(janela.Esperar("Aguardando a outra cópia..."));
        // A repeated identical wait message writes nothing, so the expected output holds only one
        // "[espera]" line.
        EXPECT_TRUE(janela.Esperar("Aguardando a outra cópia..."));
        janela.Iniciar({"Comum.dll", 1, 2});
        EXPECT_TRUE(janela.Atualizar(5, 10));
        EXPECT_TRUE(janela.Atualizar(10, 10));
        // Terminar adds no line in text mode.
        janela.Terminar();
    });
    unsetenv("ATIVADOR_DIALOGOS");
    // In text mode the window is never left visible.
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(linhas, "[espera] Aguardando a outra cópia...\n"
                      "[progresso] Comum.dll (1 de 2): 5 de 10 bytes\n"
                      "[progresso] Comum.dll (1 de 2): 10 de 10 bytes\n");
}

} // namespace
