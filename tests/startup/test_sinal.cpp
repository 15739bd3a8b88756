// The real program on a real database: ended by a termination signal as a session's end or a shutdown ends it,
// and started several times at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "comum/Processo.h"
#include "comum/ServidorMudo.h"
#include "platform/JanelaUnica.h"
#include "support/BancoTeste.h"

namespace {

std::string Ler(const std::filesystem::path& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// One installation on the test database; each run starts the program, waits for its window and signals it.
class ProgramaNoBanco : public ::testing::Test {
  protected:
    ProgramaNoBanco() : banco(true)
    {
        // No shared file registered: the component update has nothing to fetch (no FTP server here).
        banco.Script("UPDATE SYS_MODULO SET ID_COD_STATUS = 2 WHERE ID_COD_TIPO_MODULO = 2;\nCOMMIT;\n");
        std::filesystem::copy_file(ATIVADOR_EXE, pasta / "Ativador");
        std::filesystem::create_directory(pasta / "run");
        std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
        std::ofstream(pasta / "Arquivo_Local.ini", std::ios::binary)
            << "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" << (pasta / "conexao.ini").string()
            << "\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n";
        std::ofstream(pasta / "conexao.ini", std::ios::binary)
            << "[CONEXAO]\r\nDATABASE=" << banco.Caminho() << "\r\nUSERNAME=SYSDBA\r\nPASSWORD=x\r\n";
    }

    pid_t Iniciar(const std::string& saida = "saida.txt")
    {
        return IniciarProcesso(
            {(pasta / "Ativador").string()},
            {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (pasta / "run").string()},
            (pasta / saida).string());
    }

    // The exit status, or -1 when it had to be killed.
    static int EsperarFim(pid_t pid, int decimos)
    {
        int status = -1;
        for (int i = 0; i < decimos; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            usleep(100000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    BancoTeste banco;
    PastaTemporaria temporaria;
    const std::filesystem::path pasta = temporaria.Raiz();
};

TEST_F(ProgramaNoBanco, SinalEncerraEmOrdemComOLogFechadoEmTodaExecucao)
{
    // Before, the signal was left to the database client's handler, which missed it in about half the runs.
    const std::string fechamento = "- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data ";
    constexpr int EXECUCOES = 24;
    for (int execucao = 0; execucao < EXECUCOES; ++execucao) {
        const int sinal = execucao % 2 == 0 ? SIGTERM : SIGINT;
        SCOPED_TRACE("execução " + std::to_string(execucao) + ", sinal " + std::to_string(sinal));
        std::filesystem::remove(pasta / "Ativador.log");
        const pid_t pid = Iniciar();
        ASSERT_GT(pid, 0);
        // The login window exists once the connection is open and the data modules are made.
        bool janela = false;
        for (int i = 0; i < 400 && !janela; ++i) {
            janela = ExisteJanelaDaClasse("TfrmAtvPrincipal");
            if (!janela)
                usleep(25000);
        }
        ASSERT_TRUE(janela) << Ler(pasta / "saida.txt");

        kill(pid, sinal);
        // Ended in order: the status says which signal, the message loop returned and the shutdown steps ran.
        ASSERT_EQ(EsperarFim(pid, 200), 128 + sinal) << Ler(pasta / "saida.txt");
        const std::string log = Ler(pasta / "Ativador.log");
        const std::size_t onde = log.rfind(fechamento);
        ASSERT_NE(onde, std::string::npos) << log;
        EXPECT_EQ(log.substr(onde + fechamento.size() + 19), " ...\r\n" + std::string(81, '=') + "\r\n");
        EXPECT_FALSE(ExisteJanelaDaClasse("TfrmAtvPrincipal"));
    }
}

TEST_F(ProgramaNoBanco, SinalDuranteAEsperaPelaAtualizacaoDeOutraCopia)
{
    // Another copy (of another session) updates this program folder: it holds the folder's lock. Before, the
    // waiting copy did not act on the signal at all.
    const int trava = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(trava, 0);
    ASSERT_EQ(flock(trava, LOCK_EX), 0);
    const pid_t pid = Iniciar();
    const std::string espera = "Aguardando outra cópia do \"ATIVADOR\" terminar a atualização";
    for (int i = 0; i < 400 && Ler(pasta / "saida.txt").find(espera) == std::string::npos; ++i)
        usleep(25000);
    ASSERT_NE(Ler(pasta / "saida.txt").find(espera), std::string::npos) << Ler(pasta / "saida.txt");
    kill(pid, SIGTERM);
    const auto sinal = std::chrono::steady_clock::now();
    EXPECT_EQ(EsperarFim(pid, 100), 128 + SIGTERM) << Ler(pasta / "saida.txt");
    std::printf("do sinal ao fim: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sinal).count());
    close(trava);
    const std::string log = Ler(pasta / "Ativador.log");
    const std::string fechamento = "- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data ";
    const std::size_t onde = log.rfind(fechamento);
    ASSERT_NE(onde, std::string::npos) << log;
    EXPECT_EQ(log.substr(onde + fechamento.size() + 19), " ...\r\n" + std::string(81, '=') + "\r\n");
}

TEST_F(ProgramaNoBanco, SinalDuranteAConexaoComUmFtpMudo)
{
    // The shared files are registered and missing: the update connects to an FTP server that never greets.
    // Before, the signal waited for the connection attempts (50 s and more) and the boxes of their failure.
    ServidorMudo ftp;
    banco.Script("UPDATE SYS_MODULO SET ID_COD_STATUS = 1 WHERE ID_COD_TIPO_MODULO = 2;\n"
                 "UPDATE SYS_FTP SET HOST_FTP = '127.0.0.1', PORTA_FTP = " +
                 std::to_string(ftp.Porta()) + ";\nCOMMIT;\n");
    const pid_t pid = Iniciar();
    const std::string conexao = "[progresso] Conexão com o \"FTP\"";
    for (int i = 0; i < 400 && Ler(pasta / "saida.txt").find(conexao) == std::string::npos; ++i)
        usleep(25000);
    ASSERT_NE(Ler(pasta / "saida.txt").find(conexao), std::string::npos) << Ler(pasta / "saida.txt");
    usleep(1000000);
    kill(pid, SIGTERM);
    const auto sinal = std::chrono::steady_clock::now();
    EXPECT_EQ(EsperarFim(pid, 100), 128 + SIGTERM) << Ler(pasta / "saida.txt");
    std::printf("do sinal ao fim: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sinal).count());
    EXPECT_EQ(Ler(pasta / "saida.txt").find("[caixa]"), std::string::npos) << Ler(pasta / "saida.txt");
    const std::string log = Ler(pasta / "Ativador.log");
    const std::string fechamento = "- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data ";
    const std::size_t onde = log.rfind(fechamento);
    ASSERT_NE(onde, std::string::npos) << log;
    EXPECT_EQ(log.substr(onde + fechamento.size() + 19), " ...\r\n" + std::string(81, '=') + "\r\n");
}

TEST_F(ProgramaNoBanco, CopiasIniciadasJuntasSoUmaSegue)
{
    // Before, every copy passed the check (the name was registered only by the login window, seconds later) and
    // all of them opened a login window, or stopped at the embedded engine's "Database already opened".
    constexpr int COPIAS = 8;
    std::vector<pid_t> pids;
    for (int c = 0; c < COPIAS; ++c)
        pids.push_back(Iniciar("saida" + std::to_string(c) + ".txt"));
    std::vector<int> segundas, seguiram;
    for (int c = 0; c < COPIAS; ++c) {
        int status = 0;
        bool terminou = false;
        for (int i = 0; i < 300 && !terminou; ++i) {
            terminou =
                waitpid(pids[static_cast<std::size_t>(c)], &status, WNOHANG) == pids[static_cast<std::size_t>(c)];
            if (!terminou)
                usleep(20000);
        }
        if (!terminou) {
            seguiram.push_back(c);
            continue;
        }
        const std::string saida = Ler(pasta / ("saida" + std::to_string(c) + ".txt"));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << saida;
        EXPECT_EQ(saida, "[caixa] Programa Aberto\nEste programa já está aberto; não é possível abrir uma nova cópia "
                         "...\n[fim da caixa]\n");
        segundas.push_back(c);
    }
    ASSERT_EQ(seguiram.size(), 1u) << "exactly one copy goes on";
    EXPECT_EQ(segundas.size(), static_cast<std::size_t>(COPIAS - 1));
    // The one that went on updates (the others' closing blocks come before its lines), connects and ends in
    // order.
    const pid_t pid = pids[static_cast<std::size_t>(seguiram[0])];
    const std::string saida = "saida" + std::to_string(seguiram[0]) + ".txt";
    const std::string fimAtualizacao = "- Vai finalizar o \"Procedimento\" de \"Atualização de DLLs\".";
    for (int i = 0; i < 400 && Ler(pasta / "Ativador.log").find(fimAtualizacao) == std::string::npos; ++i)
        usleep(25000);
    usleep(500000);
    kill(pid, SIGTERM);
    EXPECT_EQ(EsperarFim(pid, 200), 128 + SIGTERM) << Ler(pasta / saida);
    EXPECT_EQ(Ler(pasta / saida), "");
    const std::string log = Ler(pasta / "Ativador.log");
    EXPECT_NE(log.find(fimAtualizacao), std::string::npos) << log;
    EXPECT_NE(log.rfind("- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data "), std::string::npos) << log;

    // The name goes with the copy that held it: the next start goes on.
    const pid_t proxima = Iniciar();
    usleep(1500000);
    kill(proxima, SIGTERM);
    EXPECT_EQ(EsperarFim(proxima, 200), 128 + SIGTERM) << Ler(pasta / "saida.txt");
}

} // namespace
