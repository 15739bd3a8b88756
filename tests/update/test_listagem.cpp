// The folders' listing that the update asks before the system: for every kind of entry it must answer as the
// system itself does (stat for "exists", ArquivoExiste for "a file is there"), and follow the disk once told
// that a folder changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "comum/PastaTemporaria.h"
#include "platform/Arquivos.h"
#include "update/ListagemPastas.h"

namespace {

bool ExisteNoSistema(const std::string& caminho)
{
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0;
}

TEST(ListagemPastas, RespondeComoOSistema)
{
    const PastaTemporaria pasta("ativador-listagem");
    std::filesystem::create_directories(pasta / "Grupo/Sub");
    pasta.Escrever("Arquivo.dll", "x");
    pasta.Escrever("Grupo/Interno.dll", "x");
    ASSERT_EQ(::mkfifo((pasta / "Fila").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("Arquivo.dll", (pasta / "Ligacao.dll").c_str()), 0);
    ASSERT_EQ(::symlink("Nenhum.dll", (pasta / "Quebrada.dll").c_str()), 0);
    ASSERT_EQ(::symlink("Grupo", (pasta / "LigacaoPasta").c_str()), 0);

    struct Caso {
        std::string relativo;
        bool existe;
        bool arquivo;
    };
    const Caso casos[] = {
        {"Arquivo.dll", true, true},
        {"Grupo/Interno.dll", true, true},
        {"Grupo/Sub", true, false},     // a folder is not a file
        {"Fila", true, true},           // neither a folder nor a regular file
        {"Ligacao.dll", true, true},    // a link to a file
        {"Quebrada.dll", false, false}, // a link to nothing
        {"LigacaoPasta", true, false},  // a link to a folder
        {"LigacaoPasta/Interno.dll", true, true},
        {"Ausente.dll", false, false},
        {"Grupo/Ausente.dll", false, false},
        {"SemPasta/Ausente.dll", false, false}, // the folder itself is missing
        {"Arquivo.dll/Dentro", false, false},   // a file taken for a folder
        {"Grupo/..", true, false},
    };
    TListagemPastas listagem;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relativo);
        const std::string caminho = pasta / c.relativo;
        ASSERT_EQ(ExisteNoSistema(caminho), c.existe); // the fixture is what the case says
        ASSERT_EQ(ArquivoExiste(caminho), c.arquivo);
        EXPECT_EQ(listagem.Existe(caminho), c.existe);
        EXPECT_EQ(listagem.ArquivoExiste(caminho), c.arquivo);
    }
    EXPECT_EQ(listagem.Consultar(pasta / "Arquivo.dll"), TEntradaListada::Arquivo);
    EXPECT_EQ(listagem.Consultar(pasta / "Ausente.dll"), TEntradaListada::Ausente);
    EXPECT_EQ(listagem.Consultar(pasta / "Ligacao.dll"), TEntradaListada::Desconhecida);
}

TEST(ListagemPastas, SegueODiscoDepoisDeUmaMudanca)
{
    const PastaTemporaria pasta("ativador-listagem");
    std::filesystem::create_directories(pasta / "Executaveis");
    pasta.Escrever("A.dll", "x");
    TListagemPastas listagem;
    ASSERT_TRUE(listagem.Existe(pasta / "A.dll"));
    ASSERT_FALSE(listagem.Existe(pasta / "Executaveis/Sub/B.dll"));

    // What the update does between two questions: a backup put back, a copy made in a new folder.
    std::filesystem::remove(pasta / "A.dll");
    std::filesystem::create_directories(pasta / "Executaveis/Sub");
    pasta.Escrever("Executaveis/Sub/B.dll", "x");
    listagem.Alterada();

    EXPECT_FALSE(listagem.Existe(pasta / "A.dll"));
    EXPECT_TRUE(listagem.Existe(pasta / "Executaveis/Sub/B.dll"));
    EXPECT_TRUE(listagem.ArquivoExiste(pasta / "Executaveis/Sub/B.dll"));
    EXPECT_FALSE(listagem.ArquivoExiste(pasta / "Executaveis/Sub"));
}

} // namespace
