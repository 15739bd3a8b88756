// Hostile data through the real program, unattended: FTP settings of the database that would send the server
// commands of their own, and a server whose replies carry terminal control sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/InstalacaoE2E.h"

namespace {

using namespace std::chrono_literals;

const std::string CR_LF = "' || ASCII_CHAR(13) || ASCII_CHAR(10) || '";

TEST(DadosHostis, ControlesNosDadosDoFtpSaoRecusadosAntesDeQualquerConexao)
{
    // A CR LF in a setting ends the command it is sent in: the rest reached the server as commands of its own.
    struct Caso {
        std::string coluna, valor, dado, problema;
    } casos[] = {
        {"USUARIO", "'ativador" + CR_LF + "DELE Comum.dll'", "O \"Usuário\" (SYS_FTP.USUARIO)",
         "contém caracteres de controle"},
        {"SENHA_ACESSO", "'segredo" + CR_LF + "RMD /'", "A \"Senha\" (SYS_FTP.SENHA_ACESSO)",
         "contém caracteres de controle"},
        {"HOST_FTP", "'127.0.0.1" + CR_LF + "'", "O \"Endereço\" (SYS_FTP.HOST_FTP)",
         "contém caracteres que não podem estar num endereço"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        InstalacaoE2E instalacao;
        instalacao.Sql("UPDATE SYS_FTP SET " + c.coluna + " = " + c.valor + ";");
        std::filesystem::remove(instalacao.Executaveis() + "Comum.dll"); // the update has a file to fetch
        instalacao.Iniciar(nullptr);
        ASSERT_EQ(instalacao.EsperarFim(60s), 1) << instalacao.Saida();
        // The boxes (a progress line of the connection may stand before them).
        const std::string saida = instalacao.Saida();
        EXPECT_EQ(saida.substr(std::min(saida.find("[caixa] "), saida.size())),
                  "[caixa] Informação :\nNão foi possível a conexão com o \"FTP\". \n[fim da caixa]\n"
                  "[caixa] Erro \nErro ao tentar conexão com o \"FTP\"!\n\rMensagem : \n\r" +
                      c.dado + " do \"FTP\" registrado no \"Banco de Dados\" " + c.problema +
                      ": a conexão com o \"FTP\" não será feita.\n\rEntre em contato com o \"Administrador\" do "
                      "\"Sistema\".\n[fim da caixa]\n");
        const std::vector<std::string> log = instalacao.Ftp().Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "CONEXAO"), 0) << log.size();
    }
}

TEST(DadosHostis, RespostaDoServidorComSequenciasDeTerminalAparecemEscapadas)
{
    // A shared file whose fetch the server refuses with a reply that sets the terminal's title, rings and clears
    // the screen: the update's box shows the reply, on standard error in this mode.
    InstalacaoE2E instalacao;
    instalacao.Ftp().CriarArquivo("hostil-Comum.dll", ArquivoDemo("Comum.dll"));
    instalacao.Sql("UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = 'hostil-Comum.dll' "
                   "WHERE NOME_ARQUIVO_APLICACAO = 'Comum.dll';");
    const std::string antigo = PastaTemporaria::LerArquivo(std::string(PASTA_ANTIGOS) + "/Comum.dll");
    for (const std::string& pasta : {instalacao.Programa(), instalacao.Executaveis()})
        std::ofstream(pasta + "hostil-Comum.dll", std::ios::binary) << antigo;

    instalacao.Iniciar(nullptr, {"ATIVADOR_MEDIR_INICIO=1"});
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (instalacao.Saida().find("[janela pronta]") == std::string::npos && !instalacao.EsperarFim(0ms) &&
           std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(100ms);
    instalacao.Encerrar();

    const std::string saida = instalacao.Saida();
    EXPECT_NE(saida.find("\n\rO servidor \"FTP\" respondeu: 550 \\x1B]0;Servidor hostil\\x07\\x1B[2JArquivo "
                         "indisponivel.\n[fim da caixa]\n"),
              std::string::npos)
        << saida;
    for (const char controle : {'\x1B', '\x07'}) {
        EXPECT_EQ(saida.find(controle), std::string::npos) << saida;
        EXPECT_EQ(instalacao.Log().find(controle), std::string::npos);
    }
    EXPECT_TRUE(PastaTemporaria::LerArquivo(instalacao.Programa() + "hostil-Comum.dll") == antigo);
}

} // namespace
