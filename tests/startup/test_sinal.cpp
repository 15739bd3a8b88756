// The real program on a real database, ended by a termination signal as a session's end or a shutdown ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/JanelaUnica.h"
#include "support/BancoTeste.h"
#include "comum/Processo.h"

namespace {

std::string Ler(const std::filesystem::path& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

TEST(SinalDeTermino, EncerraEmOrdemComOLogFechado)
{
    BancoTeste banco(true);
    PastaTemporaria temporaria;
    const std::filesystem::path pasta = temporaria.Raiz();
    std::filesystem::copy_file(ATIVADOR_EXE, pasta / "Ativador");
    std::filesystem::create_directory(pasta / "run");
    std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
    std::ofstream(pasta / "Arquivo_Local.ini", std::ios::binary)
        << "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" << (pasta / "conexao.ini").string()
        << "\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n";
    std::ofstream(pasta / "conexao.ini", std::ios::binary)
        << "[CONEXAO]\r\nDATABASE=" << banco.Caminho()
        << "\r\nUSERNAME=SYSDBA\r\nPASSWORD=x\r\n";

    const pid_t pid = IniciarProcesso({(pasta / "Ativador").string()},
                                      {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen",
                                       "XDG_RUNTIME_DIR=" + (pasta / "run").string()},
                                      (pasta / "saida.txt").string());
    ASSERT_GT(pid, 0);
    // The login window exists once the connection is open and the data modules are made.
    bool janela = false;
    for (int i = 0; i < 400 && !janela; ++i) {
        janela = ExisteJanelaDaClasse("TfrmAtvPrincipal");
        if (!janela)
            usleep(50000);
    }
    ASSERT_TRUE(janela) << Ler(pasta / "saida.txt");

    kill(pid, SIGTERM);
    int status = -1;
    bool terminou = false;
    for (int i = 0; i < 400 && !terminou; ++i) {
        terminou = waitpid(pid, &status, WNOHANG) == pid;
        if (!terminou)
            usleep(50000);
    }
    if (!terminou) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(terminou) << "the program went on after the termination signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Ler(pasta / "saida.txt");
    // The message loop returned and the shutdown steps ran: the log ends with the closing block.
    const std::string log = Ler(pasta / "Ativador.log");
    const std::string fechamento = "- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data ";
    const std::size_t onde = log.rfind(fechamento);
    ASSERT_NE(onde, std::string::npos) << log;
    EXPECT_EQ(log.substr(onde + fechamento.size() + 19), " ...\r\n" + std::string(81, '=') + "\r\n");
}

}  // namespace
