// A file written beside its target without a name: invisible in the folder while it is written, named when it is
// concluded, placed only while that name is still its own, and gone on every path that does not place it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "comum/PastaTemporaria.h"
#include "platform/EfeitosArquivo.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Nomes(const PastaTemporaria& pasta)
{
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta.Raiz()))
        nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void Escrever(TArquivoTemporario& arquivo, const std::string& conteudo)
{
    ASSERT_EQ(EscreverTudo(arquivo.fd(), conteudo.data(), conteudo.size()), 0);
}

TEST(ArquivoSemNome, InvisivelAteSerConcluidoEColocadoSobODestino)
{
    PastaTemporaria pasta;
    const std::string destino = pasta.Escrever("Comum.dll", "antigo");
    ::chmod(destino.c_str(), 0750);
    {
        TArquivoTemporario novo;
        ASSERT_TRUE(novo.CriarSemNome(destino, "New_", ".baixando-"));
        Escrever(novo, "conteudo novo");
        EXPECT_EQ(Nomes(pasta), std::vector<std::string>{"Comum.dll"});

        ASSERT_TRUE(novo.Concluir(ModoDaSubstituicao(destino, 0644)));
        const std::string prefixo = "New_Comum.dll.baixando-" + std::to_string(::getpid()) + "-";
        EXPECT_EQ(fs::path(novo.Nome()).filename().string().rfind(prefixo, 0), 0u) << novo.Nome();
        EXPECT_EQ(pasta.Ler(fs::path(novo.Nome()).filename().string()), "conteudo novo");
        EXPECT_TRUE(novo.MesmoArquivo());
        ASSERT_TRUE(novo.Substituir(destino));
    }
    EXPECT_EQ(Nomes(pasta), std::vector<std::string>{"Comum.dll"});
    EXPECT_EQ(pasta.Ler("Comum.dll"), "conteudo novo");
    struct stat info {};
    ASSERT_EQ(::stat(destino.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST(ArquivoSemNome, NomeTomadoPorOutroArquivoNaoEColocadoENadaFica)
{
    PastaTemporaria pasta;
    const std::string destino = pasta.Escrever("Comum.dll", "antigo");
    {
        TArquivoTemporario novo;
        ASSERT_TRUE(novo.CriarSemNome(destino, "New_", ".baixando-"));
        Escrever(novo, "baixado");
        ASSERT_TRUE(novo.Concluir(0644));
        // Another writer of the folder puts a file of its own under the temporary name.
        const std::string outro = pasta.Escrever("outro", "de outro");
        ASSERT_EQ(::rename(outro.c_str(), novo.Nome().c_str()), 0);
        EXPECT_FALSE(novo.MesmoArquivo());
    }
    EXPECT_EQ(pasta.Ler("Comum.dll"), "antigo");
    EXPECT_EQ(Nomes(pasta), std::vector<std::string>{"Comum.dll"});

    // Given up before it was concluded: nothing was ever named.
    {
        TArquivoTemporario novo;
        ASSERT_TRUE(novo.CriarSemNome(destino, "New_", ".baixando-"));
        Escrever(novo, "metade");
    }
    EXPECT_EQ(Nomes(pasta), std::vector<std::string>{"Comum.dll"});
}

} // namespace
