// Load: one Firebird server on 127.0.0.1 and many copies of Ativador, each in a program folder and a session of
// its own, that log in and launch a module at the same moment through the login window's OK action
// (tests/e2e/carga_login.cpp). Every launch must be recorded and reach the runner, with no error and no lock
// time-out. ATIVADOR_CARGA_PROCESSOS sets how many (50 when unset).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "database/SQLConnection.h"
#include "e2e/InstalacaoE2E.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "support/ServidorFirebird.h"
#include "workstation/Lib_Criptografia.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The Firebird server this test process started: its child whose command is "firebird".
pid_t PidDoServidor()
{
    for (const auto& entrada : fs::directory_iterator("/proc")) {
        const std::string nome = entrada.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entrada.path() / "stat");
        std::string pid, comando, estado;
        pid_t pai = 0;
        stat >> pid >> comando >> estado >> pai;
        if (pai == getpid() && comando == "(firebird)")
            return std::stoi(pid);
    }
    return -1;
}

// A line of /proc/<pid>/status, in kB ("VmHWM": the peak of resident memory).
long MemoriaKb(pid_t pid, const std::string& campo)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind(campo + ":", 0) == 0)
            return std::stol(linha.substr(campo.size() + 1));
    return -1;
}

int Processos()
{
    const char* n = std::getenv("ATIVADOR_CARGA_PROCESSOS");
    return n && *n ? std::atoi(n) : 50;
}

TEST(Carga, ProcessosQueEntramELancamAoMesmoTempoSaoTodosRegistrados)
{
    const int n = Processos();
    ServidorFirebird servidor;
    const std::string banco = servidor.NovoBanco("ativador.fdb", true);
    TServidorFTP ftp;
    std::string sql = "UPDATE SYS_FTP SET HOST_FTP = '127.0.0.1', PORTA_FTP = " + std::to_string(ftp.Porta()) +
                      ", USUARIO = '" + TServidorFTP::kUsuario + "', SENHA_ACESSO = '" + TServidorFTP::kSenha + "';\n";
    for (const char* nome : {"Protocolo.exe", "Comum.dll"}) {
        ftp.CriarArquivo(nome, ArquivoDemo(nome));
        sql += "UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = '" + DigestoSHA256Arquivo(ftp.Pasta() + "/" + nome) +
               "' WHERE NOME_ARQUIVO_APLICACAO = '" + nome + "';\n";
    }
    // The shared files are not this test's subject: none is registered, so the start-up's update fetches nothing.
    sql += "UPDATE SYS_MODULO SET ID_COD_STATUS = 2 WHERE ID_COD_TIPO_MODULO = 2;\n";
    RodarScript(banco, sql + "COMMIT;\n", "SYSDBA", servidor.SenhaSysdba());

    // Each copy has its program folder, with the module current on disk, and its session.
    PastaTemporaria raiz("ativador-carga");
    const std::string sinal = raiz / "sinal";
    std::vector<pid_t> pids;
    std::vector<std::string> pastas;
    for (int i = 0; i < n; ++i) {
        const std::string pasta = raiz / ("p" + std::to_string(i)) + "/";
        fs::create_directories(pasta + "Executaveis");
        std::ofstream(pasta + "Executaveis/Protocolo.exe", std::ios::binary) << ArquivoDemo("Protocolo.exe");
        std::ofstream(pasta + "Arquivo_Local.ini", std::ios::binary)
            << "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" << pasta << "conexao.ini\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n"
            << "[EXECUTOR_WINDOWS]\r\nVALOR=" ATIVADOR_FONTES "/scripts/demo-ftp/executor\r\n";
        std::ofstream(pasta + "conexao.ini", std::ios::binary)
            << "[CONEXAO]\r\nDATABASE=" << banco << "\r\nUSERNAME=SYSDBA\r\nPASSWORD=" << servidor.SenhaSysdba()
            << "\r\n[ATUALIZANDO]\r\nVALOR=N\r\n[ATIVADOR_TRIVONEX]\r\nVALOR=N\r\n";
        pastas.push_back(pasta);
        pids.push_back(IniciarProcesso({CARGA_LOGIN_EXE, "--pasta", pasta, "--sinal", sinal, "--usuario", "admin",
                                        "--senha", "admin", "--modulo", "Protocolo"},
                                       {"ATIVADOR_SESSAO=carga-" + std::to_string(getpid()) + "-" + std::to_string(i),
                                        "ATIVADOR_DEMO_LOG=" + pasta + "executor.log", "ATIVADOR_DIALOGOS=texto",
                                        "QT_QPA_PLATFORM=offscreen", "DISPLAY="},
                                       pasta + "saida.txt"));
    }
    const auto saida = [&](int i) { return PastaTemporaria::LerArquivo(pastas[i] + "saida.txt"); };

    // Every login window ready, then the same moment for all.
    const auto limiteInicio = std::chrono::steady_clock::now() + 600s;
    for (int i = 0; i < n; ++i) {
        while (saida(i).find("pronto\n") == std::string::npos && std::chrono::steady_clock::now() < limiteInicio)
            std::this_thread::sleep_for(50ms);
        ASSERT_NE(saida(i).find("pronto\n"), std::string::npos) << "cópia " << i << ": " << saida(i);
    }
    const auto inicio = std::chrono::steady_clock::now();
    std::ofstream(sinal) << "";

    std::vector<int> codigos(n, -2);
    int restantes = n;
    const auto limiteFim = inicio + 600s;
    while (restantes > 0 && std::chrono::steady_clock::now() < limiteFim) {
        for (int i = 0; i < n; ++i) {
            int estado = 0;
            if (codigos[i] == -2 && waitpid(pids[i], &estado, WNOHANG) == pids[i]) {
                codigos[i] = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
                --restantes;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    const pid_t pidServidor = PidDoServidor();
    const long pico = pidServidor > 0 ? MemoriaKb(pidServidor, "VmHWM") : -1;
    for (int i = 0; i < n; ++i)
        if (codigos[i] == -2)
            EncerrarProcesso(pids[i]);

    // The runner is started and not waited for: it may write after its copy of Ativador ended.
    const auto limiteExecutor = std::chrono::steady_clock::now() + 60s;
    for (int i = 0; i < n; ++i)
        while (!fs::exists(pastas[i] + "executor.log") && std::chrono::steady_clock::now() < limiteExecutor)
            std::this_thread::sleep_for(50ms);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(codigos[i], 0) << "cópia " << i << ": " << saida(i);
        // No box at all: no error, no lock time-out.
        EXPECT_EQ(saida(i).find("[caixa]"), std::string::npos) << "cópia " << i << ": " << saida(i);
        const std::string executor = PastaTemporaria::LerArquivo(pastas[i] + "executor.log");
        EXPECT_NE(executor.find(" programa: " + pastas[i] + "Executaveis/Protocolo.exe\n"), std::string::npos)
            << "cópia " << i << ": " << executor;
    }

    TSQLConnection con;
    con.Params["DATABASE"] = banco;
    con.Params["USER_NAME"] = "SYSDBA";
    con.Params["PASSWORD"] = servidor.SenhaSysdba();
    const TResultadoSQL r =
        con.Abrir("SELECT COUNT(*), COUNT(DISTINCT EXECUTAVEL) FROM SYS_LOG_ABERTURA WHERE MENSAGEM_LOG = "
                  "'ATIVADO COM SUCESSO' AND FORA_ATIVADOR = 'N'",
                  {});
    EXPECT_EQ(r.linhas.at(0).at(0).AsString(), std::to_string(n));
    EXPECT_EQ(r.linhas.at(0).at(1).AsString(), std::to_string(n)); // one per program folder
    con.Close();

    std::printf("carga: %d cópias; do sinal ao fim da última: %.1f s; pico de memória do servidor: %ld kB\n", n,
                segundos, pico);
    RecordProperty("segundos", std::to_string(segundos));
    RecordProperty("pico_servidor_kb", std::to_string(pico));
}

} // namespace
