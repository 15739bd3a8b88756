#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ObjetosGlobais.h"

namespace {

// What each object saw as it went: its name, and the objects the globals named at that moment.
std::vector<std::string> g_fim;

struct Componente;
Componente* g_conexao = nullptr;
Componente* g_seguranca = nullptr;
Componente* g_janela = nullptr;

std::string Nome(const Componente* c);

struct Componente {
    explicit Componente(std::string n, bool falhar = false) : nome(std::move(n))
    {
        if (falhar)
            throw std::runtime_error("falhou " + nome);
    }
    ~Componente() { g_fim.push_back(nome + ": " + Nome(g_conexao) + " " + Nome(g_seguranca) + " " + Nome(g_janela)); }
    std::string nome;
};

std::string Nome(const Componente* c)
{
    return c ? c->nome : "-";
}

class ObjetosGlobais : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_fim.clear();
        g_conexao = g_seguranca = g_janela = nullptr;
    }
};

TEST_F(ObjetosGlobais, VaoNaOrdemInversaComOProprioGlobalJaLimpo)
{
    {
        TObjetosGlobais globais;
        Componente& conexao = globais.Criar(g_conexao, "conexao");
        EXPECT_EQ(&conexao, g_conexao);
        globais.Criar(g_seguranca, "seguranca");
        globais.Criar(g_janela, "janela");
        EXPECT_EQ(Nome(g_conexao) + " " + Nome(g_seguranca) + " " + Nome(g_janela), "conexao seguranca janela");
    }
    // Each object, as it goes, still reaches those created before it.
    EXPECT_EQ(g_fim,
              (std::vector<std::string>{"janela: conexao seguranca -", "seguranca: conexao - -", "conexao: - - -"}));
}

TEST_F(ObjetosGlobais, GlobalQueJaNomeiaOutroObjetoFica)
{
    Componente outro("outro");
    {
        TObjetosGlobais globais;
        globais.Criar(g_conexao, "conexao");
        g_conexao = &outro;
    }
    EXPECT_EQ(g_conexao, &outro);
    EXPECT_EQ(g_fim, std::vector<std::string>{"conexao: outro - -"});
}

TEST_F(ObjetosGlobais, ConstrutorQueFalhaNaoMudaOGlobalELiberarAntesDoFim)
{
    TObjetosGlobais globais;
    globais.Criar(g_conexao, "conexao");
    Componente anterior("anterior");
    g_seguranca = &anterior;
    EXPECT_THROW(globais.Criar(g_seguranca, "seguranca", true), std::runtime_error);
    EXPECT_EQ(g_seguranca, &anterior);
    g_seguranca = nullptr;

    // Freed early (the update frees its connection before it copies), then made again and freed at the end.
    globais.Liberar();
    EXPECT_EQ(g_conexao, nullptr);
    globais.Criar(g_conexao, "de novo");
    EXPECT_EQ(Nome(g_conexao), "de novo");
    globais.Liberar();
    globais.Liberar();
    EXPECT_EQ(g_fim, (std::vector<std::string>{"conexao: - - -", "de novo: - - -"}));
}

} // namespace
