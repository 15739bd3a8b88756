// The wait window of the toolkit: what a long wait for work on another thread shows, and its ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

#include "platform/SinaisTermino.h"
#include "platform/qt/AplicacaoQt.h"
#include "platform/qt/Cp1252.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh pipe whose read end is what Esperar waits on. Only one QApplication may
// exist per process, so one made by an earlier test is reused.
class EsperaQt : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Called here and in TearDown so that the SIGTERM sent by the signal test cannot end the
        // wait of another test.
        ASSERT_TRUE(PrepararSinaisTermino());
        EsquecerSinalTermino();
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        ASSERT_EQ(pipe(tubo), 0);
    }
    void TearDown() override
    {
        EsquecerSinalTermino();
        close(tubo[0]);
        close(tubo[1]);
    }

    // The visible wait window's text, its button's, after clicking the button when `clicar`.
    static std::string JanelaVisivel(bool clicar)
    {
        // Returns the label and button text of the first visible top-level widget that has both,
        // or "" when none is shown.
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (!janela->isVisible())
                continue;
            auto* rotulo = janela->findChild<QLabel*>();
            auto* botao = janela->findChild<QPushButton*>();
            if (!rotulo || !botao)
                continue;
            const std::string texto = DeQString(rotulo->text()) + "|" + DeQString(botao->text());
            if (clicar)
                botao->click();
            return texto;
        }
        return {};
    }

    // QApplication keeps references to argc and argv, so they live as members beside app.
    int argc = 1;
    char nome[6] = "teste";
    char* argv[2] = {nome, nullptr};
    std::unique_ptr<QApplication> app;
    int tubo[2] = {-1, -1};
    AvisoEsperaQt aviso;
};

// The first wait ends after about 100ms, when the worker writes; the second waits on nothing. Its
// timer fires while Esperar is still running, so by 800ms the window is up and the click ends it.
TEST_F(EsperaQt, EsperaCurtaNaoMostraNadaELongaPodeSerCancelada)
{
    std::thread trabalho([this] {
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(write(tubo[1], "x", 1), 1);
    });
    EXPECT_EQ(aviso.Esperar(tubo[0], "Aguardando o servidor ...", 10s), FimEspera::Concluida);
    trabalho.join();
    EXPECT_EQ(JanelaVisivel(false), "") << "a wait that ended at once showed nothing";
    char c;
    // Drains the byte so the pipe is empty again; otherwise the second wait would end at once.
    ASSERT_EQ(read(tubo[0], &c, 1), 1);

    std::string visto;
    QTimer::singleShot(800, [&visto] { visto = JanelaVisivel(true); });
    EXPECT_EQ(aviso.Esperar(tubo[0], "Aguardando o servidor ...", 10s), FimEspera::Desistencia);
    EXPECT_EQ(visto, "Aguardando o servidor ...|Cancelar");
    EXPECT_EQ(JanelaVisivel(false), "") << "the window goes with the wait";
}

TEST_F(EsperaQt, LimiteESinalTerminamAEspera)
{
    // Nothing is written to the pipe, so only the 700ms limit can end this wait.
    EXPECT_EQ(aviso.Esperar(tubo[0], "Aguardando ...", 700ms), FimEspera::TempoEsgotado);
    QTimer::singleShot(700, [] { kill(getpid(), SIGTERM); });
    // No limit is given, so only the SIGTERM from the timer ends this wait, and Esperar reports it
    // by throwing.
    EXPECT_THROW(aviso.Esperar(tubo[0], "Aguardando ...", -1ms), ETerminoSolicitado);
}

} // namespace
