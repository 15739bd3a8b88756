// The support tool versao-arquivo, run as support staff run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comum/Processo.h"

namespace {

// The tool run without a shell, with its arguments.
ResultadoProcesso Executar(std::vector<std::string> argumentos)
{
    // The tool's path is put first as argument zero, so the caller's list holds only the tool's
    // own arguments.
    argumentos.insert(argumentos.begin(), PROGRAMA_VERSAO_ARQUIVO);
    return ExecutarProcesso(argumentos);
}

std::string Fixture(const std::string& nome)
{
    return std::string(PASTA_PE) + "/" + nome + ".dll";
}

} // namespace

// Each file yields one tab-separated line with the path, the padded version, the plain version and
// the size in bytes, in argument order. Nothing is written to error output.
TEST(VersaoArquivoTool, UmaLinhaPorArquivoComVersoesETamanho)
{
    const std::string a = Fixture("v1_5_2_4731_64"), b = Fixture("v12_0_0_7_32");
    const ResultadoProcesso e = Executar({a, b});
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(e.saida, a + "\t1.00005.00002.04731\t1.5.2.4731\t" + std::to_string(std::filesystem::file_size(a)) +
                           "\n" + b + "\t12.00000.00000.00007\t12.0.0.7\t" +
                           std::to_string(std::filesystem::file_size(b)) + "\n");
    EXPECT_EQ(e.erros, "");
}

// A file without a version writes its message to error output and sets status 1. The good file
// after it still gets its line.
TEST(VersaoArquivoTool, ArquivoSemVersaoDaAMensagemEStatusDeErro)
{
    const std::string bom = Fixture("v1_0_0_0_64"), ruim = Fixture("sem_versao_64");
    const ResultadoProcesso e = Executar({ruim, bom});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida,
              bom + "\t1.00000.00000.00000\t1.0.0.0\t" + std::to_string(std::filesystem::file_size(bom)) + "\n");
    // The program's message, shown in the terminal's UTF-8.
    EXPECT_EQ(e.erros, "Erro ao Buscar a Vers\xC3\xA3o do Arquivo: \"" + ruim +
                           "\".\r\nProvavelmente o Arquivo, no seu disco, est\xC3\xA1 corrompido! \r\nMensagem: \n");

    // Running the tool with no arguments at all gives status 2.
    EXPECT_EQ(Executar({}).codigo, 2);
}
