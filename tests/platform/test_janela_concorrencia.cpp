// The single-copy lookup under contention: thousands of lookups and registrations at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/JanelaUnica.h"

namespace {

TEST(JanelaUnicaConcorrencia, SondagensNaoEscondemNemInventamJanelas)
{
    constexpr int REGISTRADORES = 8, SONDADORES = 8, VOLTAS = 400;
    std::atomic<int> registrosPerdidos{0}, registradaInvisivel{0}, janelasInventadas{0};
    std::atomic<int> registradoresAtivos{REGISTRADORES};

    std::vector<std::thread> fios;
    for (int r = 0; r < REGISTRADORES; ++r)
        fios.emplace_back([&, r] {
            const std::string classe = "TfrmConcorrencia" + std::to_string(r);
            for (int i = 0; i < VOLTAS; ++i) {
                RegistroClasseJanela registro(classe);
                if (!registro.Registrada())
                    ++registrosPerdidos;
                else if (!ExisteJanelaDaClasse(classe))
                    ++registradaInvisivel;
            }
            --registradoresAtivos;
        });
    for (int s = 0; s < SONDADORES; ++s)
        fios.emplace_back([&, s] {
            // Every lookup of a class nobody registers must say no; lookups of the classes being registered
            // may say either, but must not get in the registrations' way.
            for (int i = 0; registradoresAtivos.load() > 0 || i < VOLTAS; ++i) {
                if (ExisteJanelaDaClasse("TfrmNinguem"))
                    ++janelasInventadas;
                ExisteJanelaDaClasse("TfrmConcorrencia" + std::to_string((s + i) % REGISTRADORES));
            }
        });
    for (std::thread& f : fios)
        f.join();

    EXPECT_EQ(registrosPerdidos.load(), 0);
    EXPECT_EQ(registradaInvisivel.load(), 0);
    EXPECT_EQ(janelasInventadas.load(), 0);
    for (int r = 0; r < REGISTRADORES; ++r)
        EXPECT_FALSE(ExisteJanelaDaClasse("TfrmConcorrencia" + std::to_string(r))) << "nothing is left behind";
}

TEST(JanelaUnicaConcorrencia, JanelaComFilaCheiaContinuaVisivel)
{
    // Lookups leave their connections waiting in the window's queue; once it is full they still find it.
    RegistroClasseJanela registro("TfrmMuitasSondagens");
    ASSERT_TRUE(registro.Registrada());
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(ExisteJanelaDaClasse("TfrmMuitasSondagens")) << i;
    RegistroClasseJanela segunda("TfrmMuitasSondagens");
    EXPECT_FALSE(segunda.Registrada()) << "the name stays the first window's";
}

} // namespace
