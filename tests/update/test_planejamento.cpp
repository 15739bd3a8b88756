// The planning rule over a table of registered rows and a disk given as a table of files and versions.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "update/PlanoAtualizacao.h"

namespace {

// Ends in "/" because it is joined to relative paths by plain concatenation.
const std::string PASTA = "/programa/";

// Files by path with their version texts; counts what was read.
class DiscoTabela : public IDiscoVersoes {
  public:
    // Keyed by full path, PASTA plus the relative name with forward slashes.
    std::map<std::string, std::string> arquivos;
    // Each VersaoTexto call is recorded, including calls that then throw. The tests use this to
    // prove that no version was read.
    std::vector<std::string> lidos;

    // Only answers whether the path is present, and records nothing in lidos.
    bool Existe(const std::string& caminho) override { return arquivos.count(caminho) > 0; }
    std::string VersaoTexto(const std::string& caminho) override
    {
        lidos.push_back(caminho);
        const auto it = arquivos.find(caminho);
        // Reading a path that is absent throws, so planning that reads a version without first
        // checking that the file exists fails the test.
        if (it == arquivos.end())
            throw std::runtime_error("lido sem existir: " + caminho);
        // "sem versao" marks a file that has no readable version; reading it throws.
        if (it->second == "sem versao")
            throw std::runtime_error("sem versão: " + caminho);
        return it->second;
    }
    // Puts the same version in both the program folder and its "Executaveis" copy.
    void Ambas(const std::string& relativo, const std::string& versao)
    {
        arquivos[PASTA + relativo] = versao;
        arquivos[PASTA + "Executaveis/" + relativo] = versao;
    }
};

struct Resultado {
    std::vector<std::string> lista;
    std::vector<std::string> linhas;
    std::vector<std::string> recusados;
};

// Builds the input with PASTA and the given level. The rastro and recusar callbacks append to r
// while PlanejarAtualizacao runs, and the returned list is stored last.
Resultado Planejar(const std::vector<TLinhaModulo>& linhas, DiscoTabela& disco, const std::string& nivel)
{
    Resultado r;
    TEntradaPlano entrada;
    entrada.pasta = PASTA;
    entrada.nivel = nivel;
    entrada.rastro = [&r](const std::string& l) { r.linhas.push_back(l); };
    entrada.recusar = [&r](const std::string& n) { r.recusados.push_back(n); };
    r.lista = PlanejarAtualizacao(linhas, disco, entrada);
    return r;
}

using Nomes = std::vector<std::string>;

TEST(Planejamento, QuemEntraNaLista)
{
    struct Caso {
        const char* descricao;
        const char* local;       // program folder copy, nullptr: absent
        const char* executaveis; // "Executaveis" copy, nullptr: absent
        double versao;
        double build;
        bool listado;
    };
    // A version double and a build double together give the four parts; for example, 1.00006 and
    // 0.00123 match "1.00006.00000.00123". 1.5 reads as 1.50000, not 1.00005. A build of
    // 3.000039999, rounded to five places, gives 00003.00004.
    const Caso casos[] = {
        {"iguais nas duas pastas", "1.00006.00000.00123", "1.00006.00000.00123", 1.00006, 0.00123, false},
        {"local mais nova que o banco", "1.00007.00000.00123", "1.00006.00000.00123", 1.00006, 0.00123, true},
        {"local mais antiga", "1.00005.00000.00123", "1.00006.00000.00123", 1.00006, 0.00123, true},
        {"so a de Executaveis difere", "1.00006.00000.00123", "1.00006.00000.00124", 1.00006, 0.00123, true},
        {"falta so em Executaveis", "1.00006.00000.00123", nullptr, 1.00006, 0.00123, true},
        {"falta na pasta do programa", nullptr, "1.00006.00000.00123", 1.00006, 0.00123, true},
        {"1.5 quer dizer menor 50000", "1.50000.00000.00001", "1.50000.00000.00001", 1.5, 0.00001, false},
        {"1.5 nao e menor 5", "1.00005.00000.00001", "1.00005.00000.00001", 1.5, 0.00001, true},
        {"build arredondado a cinco casas", "2.00000.00003.00004", "2.00000.00003.00004", 2.0, 3.000039999, false},
    };
    for (const Caso& c : casos) {
        DiscoTabela disco;
        if (c.local)
            disco.arquivos[PASTA + "Sub/Lib.dll"] = c.local;
        if (c.executaveis)
            disco.arquivos[PASTA + "Executaveis/Sub/Lib.dll"] = c.executaveis;
        // The registered name uses a backslash, while the disk lookup uses PASTA + "Sub/Lib.dll".
        // Level "0" produces no trace lines.
        const Resultado r = Planejar({{"Sub\\Lib.dll", 3, c.versao, c.build}}, disco, "0");
        EXPECT_EQ(r.lista, c.listado ? Nomes{"Sub\\Lib.dll"} : Nomes{}) << c.descricao;
        EXPECT_TRUE(r.linhas.empty()) << c.descricao;
        if (!c.local) {
            EXPECT_TRUE(disco.lidos.empty()) << c.descricao << ": a missing copy lists the name unread";
        }
    }
}

TEST(Planejamento, SempreBaixarSemLerVersao)
{
    DiscoTabela disco;
    disco.Ambas("Sempre.dll", "sem versao");
    // "sem versao" would throw if read, so an empty lidos proves the file was listed without
    // reading it.
    const Resultado r = Planejar({{"Sempre.dll", 1, 9999.99999, 0.00001}}, disco, "2");
    EXPECT_EQ(r.lista, Nomes{"Sempre.dll"});
    EXPECT_TRUE(disco.lidos.empty());
    // The two opening lines only: no per-file line for a file always fetched.
    EXPECT_EQ(r.linhas.size(), 2u);
}

TEST(Planejamento, OrdemDasLinhasRepetidasENomesForaDaPasta)
{
    DiscoTabela disco;
    disco.Ambas("A.dll", "1.00000.00000.00001");
    disco.Ambas("B.dll", "1.00000.00000.00001");
    const Resultado r = Planejar({{"B.dll", 1, 2.0, 0.0},
                                  {"..\\fora.dll", 1, 9999.99999, 0},
                                  {"A.dll", 1, 1.0, 0.00001},
                                  {"B.dll", 2, 2.0, 0.0},
                                  {"C:\\Windows\\x.dll", 2, 1.0, 0}},
                                 disco, "0");
    // "B.dll" appears twice because repeated rows are listed each time, in table order. "A.dll"
    // matches its version (1.0 and 0.00001 give 1.00000.00000.00001), so it is left out. Names
    // that point outside the folder go to recusar, not to the list.
    EXPECT_EQ(r.lista, (Nomes{"B.dll", "B.dll"}));
    EXPECT_EQ(r.recusados, (Nomes{"..\\fora.dll", "C:\\Windows\\x.dll"}));
}

TEST(Planejamento, LinhasDoNivel1)
{
    DiscoTabela disco;
    disco.Ambas("Igual.dll", "1.00006.00000.00123");
    disco.arquivos[PASTA + "Nova.dll"] = "1.00007.00000.00000";
    disco.arquivos[PASTA + "SoPrograma.dll"] = "1.00006.00000.00123";
    const Resultado r = Planejar({{"Igual.dll", 1, 1.00006, 0.00123},
                                  {"Nova.dll", 1, 1.00006, 0.00123},
                                  {"SoPrograma.dll", 1, 1.00006, 0.00123},
                                  {"Ausente.dll", 1, 1.00006, 0.00123}},
                                 disco, "1");
    // "Ausente.dll" is listed, yet none of the expected lines below mention it.
    EXPECT_EQ(r.lista, (Nomes{"Nova.dll", "SoPrograma.dll", "Ausente.dll"}));
    auto comparar = [](const std::string& nome) {
        return Nomes{"- Vai comparar a \"Versão Completa\" da \"" + nome + "\" do \"BD\", com a \"Local\".",
                     "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona "
                     "p/\"Atualização\"."};
    };
    Nomes esperadas;
    for (const Nomes& bloco :
         {comparar("Igual.dll"), comparar("Nova.dll"),
          Nomes{"- Nova.dll : Vs_Local = 1.00007.00000.00000, Vs_Banco = 1.00006.0.00123"}, comparar("SoPrograma.dll"),
          Nomes{"- SoPrograma.dll : Exec Vs_Local = 0.0.0.0, Vs_Banco = 1.00006.0.00123"}})
        esperadas.insert(esperadas.end(), bloco.begin(), bloco.end());
    EXPECT_EQ(r.linhas, esperadas);
}

TEST(Planejamento, LinhasDoNivel2)
{
    DiscoTabela disco;
    disco.Ambas("Igual.dll", "1.00006.00000.00123");
    const Resultado r = Planejar({{"Igual.dll", 1, 1.00006, 0.00123}, {"Ausente.dll", 1, 1.5, 2.04731}}, disco, "2");
    EXPECT_EQ(r.lista, Nomes{"Ausente.dll"});
    const std::string explodindo = "- Explodindo a \"Versão\" e o \"Build\" ...";
    const std::string comparando = "- Manda explodir as \"Versões\" e faz as comparações.";
    // After the two opening lines, "Igual.dll", found in both folders, gets a fetch line and eight
    // lines with two "comparando" lines among them. "Ausente.dll", missing from the program
    // folder, stops after its fetch line and one pair of "explodindo" lines.
    EXPECT_EQ(r.linhas,
              (Nomes{"- Lê o \"Client Data Set\" p/buscar as versões das \"DLLs\" do \"BD\" e compará-las c/as "
                     "\"Locais\".",
                     "- Aqui ele monta a lista, com as identificações das \"DLLs\" que precisam ser atualizadas.",
                     "- Vai buscar e explodir a \"Versão\" e o \"Build\" da \"Igual.dll\" do \"BD\".", explodindo,
                     explodindo, comparando, explodindo, explodindo, comparando, explodindo, explodindo,
                     "- Vai buscar e explodir a \"Versão\" e o \"Build\" da \"Ausente.dll\" do \"BD\".", explodindo,
                     explodindo}));
}

TEST(Planejamento, VersaoIlegivelInterrompe)
{
    DiscoTabela disco;
    disco.Ambas("Ruim.dll", "sem versao");
    // An unreadable version is not treated as a difference: the runtime_error from the disk
    // propagates out of planning.
    EXPECT_THROW(Planejar({{"Ruim.dll", 1, 1.0, 0.0}}, disco, "0"), std::runtime_error);
}

} // namespace
