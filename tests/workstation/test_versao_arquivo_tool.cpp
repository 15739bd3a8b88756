// The support tool versao-arquivo, run as support staff run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Execucao {
    std::string saida, erros;
    int status = -1;
};

Execucao Executar(const std::string& argumentos)
{
    const std::string arquivoErros = std::filesystem::temp_directory_path() / "ativador-versao-arquivo.err";
    const std::string comando = std::string(PROGRAMA_VERSAO_ARQUIVO) + " " + argumentos + " 2>" + arquivoErros;
    Execucao e;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p)
        return e;
    std::array<char, 512> bloco{};
    std::size_t n = 0;
    while ((n = std::fread(bloco.data(), 1, bloco.size(), p)) > 0)
        e.saida.append(bloco.data(), n);
    const int estado = ::pclose(p);
    e.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    std::stringstream erros;
    erros << std::ifstream(arquivoErros).rdbuf();
    e.erros = erros.str();
    std::filesystem::remove(arquivoErros);
    return e;
}

std::string Fixture(const std::string& nome) { return std::string(PASTA_PE) + "/" + nome + ".dll"; }

}  // namespace

TEST(VersaoArquivoTool, UmaLinhaPorArquivoComVersoesETamanho)
{
    const std::string a = Fixture("v1_5_2_4731_64"), b = Fixture("v12_0_0_7_32");
    const Execucao e = Executar(a + " " + b);
    EXPECT_EQ(e.status, 0) << e.erros;
    EXPECT_EQ(e.saida, a + "\t1.00005.00002.04731\t1.5.2.4731\t" + std::to_string(std::filesystem::file_size(a)) +
                           "\n" + b + "\t12.00000.00000.00007\t12.0.0.7\t" +
                           std::to_string(std::filesystem::file_size(b)) + "\n");
    EXPECT_EQ(e.erros, "");
}

TEST(VersaoArquivoTool, ArquivoSemVersaoDaAMensagemEStatusDeErro)
{
    const std::string bom = Fixture("v1_0_0_0_64"), ruim = Fixture("sem_versao_64");
    const Execucao e = Executar(ruim + " " + bom);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.saida, bom + "\t1.00000.00000.00000\t1.0.0.0\t" + std::to_string(std::filesystem::file_size(bom)) +
                           "\n");
    // The program's message, shown in the terminal's UTF-8.
    EXPECT_EQ(e.erros, "Erro ao Buscar a Vers\xC3\xA3o do Arquivo: \"" + ruim +
                           "\".\r\nProvavelmente o Arquivo, no seu disco, est\xC3\xA1 corrompido! \r\nMensagem: \n");

    EXPECT_EQ(Executar("").status, 2);
}
