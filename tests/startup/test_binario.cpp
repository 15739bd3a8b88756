// The real program, started as a person or a script would start it, in a program folder of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "comum/ServidorMudo.h"
#include "support/ServidorFirebird.h"

namespace {

const std::string CRLF = "\r\n";

class Binario : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::filesystem::copy_file(ATIVADOR_EXE, pasta / "Ativador");
        std::filesystem::permissions(pasta / "Ativador", std::filesystem::perms::owner_all);
    }
    ResultadoProcesso Executar(const std::vector<std::string>& ambienteExtra = {})
    {
        std::filesystem::create_directory(pasta / "run");
        std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
        std::vector<std::string> ambiente{"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen",
                                          "XDG_RUNTIME_DIR=" + pasta / "run"};
        ambiente.insert(ambiente.end(), ambienteExtra.begin(), ambienteExtra.end());
        return ExecutarProcesso({pasta / "Ativador"}, ambiente);
    }
    // As Executar, for a program that may hang: given up (and killed) after `limite`; the exit status is then -2.
    ResultadoProcesso ExecutarComLimite(std::chrono::seconds limite)
    {
        std::filesystem::create_directory(pasta / "run");
        std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
        const std::string saida = pasta / "run/saida.txt";
        const pid_t pid = IniciarProcesso(
            {pasta / "Ativador"},
            {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + pasta / "run"}, saida);
        ResultadoProcesso r;
        r.codigo = -2;
        const auto fim = std::chrono::steady_clock::now() + limite;
        int estado = 0;
        while (std::chrono::steady_clock::now() < fim) {
            if (waitpid(pid, &estado, WNOHANG) == pid) {
                r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (r.codigo == -2)
            EncerrarProcesso(pid, 0);
        r.erros = PastaTemporaria::LerArquivo(saida);
        return r;
    }
    void Configurar(const std::string& local, const std::string& conexao)
    {
        pasta.Escrever("Arquivo_Local.ini",
                       "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" + pasta / "conexao.ini" + CRLF + local);
        pasta.Escrever("conexao.ini", conexao);
    }
    PastaTemporaria pasta;
};

TEST_F(Binario, SemArquivoLocalMostraAsDuasCaixasNaSaidaDeErros)
{
    ResultadoProcesso r = Executar();
    EXPECT_EQ(r.codigo, 1) << "the program could not start: not a normal end";
    const std::string l39(39, ' '), l46(46, ' ');
    EXPECT_EQ(r.erros, "[caixa] Erro  :  \nO arquivo \".ini\" local, citado a seguir, não existe : \n\r" + l39 +
                           "\n\r\"" + pasta.Caminho() + "Arquivo_Local.ini\"\n\r" + l39 +
                           "\n\rNão é possível executar o \"Módulo\" !!! \n[fim da caixa]\n"
                           "[caixa] Erro  :  \nO arquivo \".ini\" para conexão, citado a seguir, não existe : \n\r" +
                           l46 + "\n\r\"\"\n\r" + l46 + "\n\rNão é possível executar o \"Módulo\" !!!" +
                           std::string(8, ' ') +
                           "\n[fim da caixa]\n"
                           // the connection is still tried with the defaults, and its failure, shown once, ends
                           // the start-up
                           "[caixa] Erro\nOcorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": "
                           "\r-> I/O error during \"open\" operation for file \"<CAMINHO NAO ESPECIFICADO>\"\n"
                           "Error while trying to open file\nNo such file or directory\n[fim da caixa]\n");
    const std::string log = pasta.Ler("Ativador.log");
    EXPECT_EQ(log.substr(0, 3 + 81 + 2), " " + CRLF + std::string(81, '=') + CRLF);
    EXPECT_NE(log.find("\"NÍVEL DE DEPURAÇÃO\" = \"<PARÂMETRO NÃO ESPECIFICADO>\" ..." + CRLF), std::string::npos);
    // An error stop writes no closing block, and the log stays.
    EXPECT_EQ(log.find("- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data "), std::string::npos);
}

TEST_F(Binario, BancoAusenteUmaCaixaSoNaLinguaDoSistema)
{
    // A database file that is not there, on this disk or on the server: the connection's box says so, with the
    // engine's words as the detail, and the start-up ends. Before, the update's first query said it again, in the
    // engine's words alone, in a second box.
    ServidorFirebird servidor;
    const std::string semArquivo = "I/O error during \"open\" operation for file \"" + pasta / "central.fdb" +
                                   "\"\nError while trying to open file\nNo such file or directory";
    const struct Caso {
        std::string nome, banco, usuario, senha, detalhe;
    } casos[] = {
        {"no disco", pasta / "central.fdb", "u", "p", semArquivo},
        {"no servidor", servidor.Endereco(pasta / "central.fdb"), "SYSDBA", servidor.SenhaSysdba(), semArquivo},
    };
    for (const Caso& c : casos) {
        Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[CONEXAO]\r\nDATABASE=" + c.banco + "\r\nUSERNAME=" +
                                                           c.usuario + "\r\nPASSWORD=" + c.senha + "\r\n");
        std::filesystem::remove(pasta / "Ativador.log");
        const ResultadoProcesso r = Executar();
        EXPECT_EQ(r.codigo, 1) << c.nome << ": " << r.erros;
        EXPECT_EQ(r.erros, "[caixa] Erro\nOcorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": "
                           "\r-> " +
                               c.detalhe + "\n[fim da caixa]\n")
            << c.nome;
        // The opening block and the requirements' line; an error stop writes no closing block.
        const std::string log = pasta.Ler("Ativador.log");
        EXPECT_TRUE(std::regex_match(log, std::regex(" \r\n={81}\r\n- [^\r\n]+\r\n(- ){40}-\r\n"
                                                     "- Verificação das condições mínimas, \"OK\"\\.\r\n")))
            << c.nome << ": " << log;
        EXPECT_FALSE(pasta.Existe("central.fdb")) << c.nome;
    }
}

TEST_F(Binario, InicioQueNaoBuscaArquivosNaoCarregaABibliotecaDeTransferencia)
{
    // Through the connection, the data modules and the login window, with the component update tried: nothing
    // is fetched, so the FTP transfer library and what it brings (TLS, Kerberos, LDAP, SSH) stay out of the
    // process; the connection settings hold no enciphered pair and nobody logs in, so the cryptography library
    // does too. The dynamic loader lists every library it loads, those opened while the program runs included.
    ResultadoProcesso r = Executar({"LD_DEBUG=files"});
    EXPECT_EQ(r.codigo, 1) << r.erros;
    ASSERT_NE(r.erros.find("file=libfbclient.so"), std::string::npos) << "the loader listed no library";
    for (const char* biblioteca : {"libcurl", "libgnutls", "libkrb5", "libldap", "libssh2", "libcrypto"})
        EXPECT_EQ(r.erros.find(std::string("file=") + biblioteca), std::string::npos) << biblioteca;
}

TEST_F(Binario, SemABibliotecaDoBancoORequisitoANomeiaNaCaixa)
{
    // The client library hidden from this start only: an empty file mounted over it in a mount namespace of the
    // program's own. Linked with the program, it stopped the loader before anything ran (exit 127, nothing shown).
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding a system library needs root (unshare -m, mount --bind)";
    const std::filesystem::path biblioteca = std::filesystem::canonical("/usr/lib/x86_64-linux-gnu/libfbclient.so.2");
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n",
               "[CONEXAO]\r\nDATABASE=" + pasta / "central.fdb" + "\r\nUSERNAME=u\r\nPASSWORD=p\r\n");
    pasta.Escrever("vazio", "");
    std::filesystem::create_directory(pasta / "run");
    std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
    const auto executarSemBiblioteca = [&] {
        return ExecutarProcesso(
            {"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\"", "sh",
             pasta / "vazio", biblioteca.string(), pasta / "Ativador"},
            {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + pasta / "run"});
    };
    ResultadoProcesso r = executarSemBiblioteca();
    if (r.erros.rfind("unshare:", 0) == 0 || r.erros.rfind("mount:", 0) == 0)
        GTEST_SKIP() << "no private mount namespace here: " << r.erros;
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.erros, "[caixa] Problema: \nlibfbclient.so.2 não encontrada. \n[fim da caixa]\n"
                       "[caixa] Erro \nRequisitos mínimos para o funcionamento do \"Sistema\", não encontrados. "
                       "Reinstale o ambiente ...\n[fim da caixa]\n");
    const std::string log = pasta.Ler("Ativador.log");
    const std::string d = "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d";
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n={71}\r\n- " + d +
                                                  " - \"libfbclient\\.so\\.2\" não encontrada no disco \\.\\.\\.\r\n"
                                                  "={71}\r\n- Processo abortado\\. Condições iniciais não satisfeitas "
                                                  "\\.\\.\\.\r\n={81}\r\n$")))
        << log;
    EXPECT_FALSE(pasta.Existe("central.fdb"));

    // The in-house switch skips the check: the connection's one box says why it could not connect.
    pasta.Escrever("conexao.ini", "[CONEXAO]\r\nDATABASE=" + pasta / "central.fdb" +
                                      "\r\nUSERNAME=u\r\nPASSWORD=p\r\n[ATIVADOR_TRIVONEX]\r\nVALOR=TRIVONEX\r\n");
    r = executarSemBiblioteca();
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_TRUE(
        std::regex_match(r.erros, std::regex("\\[caixa\\] Erro\nOcorreu o seguinte erro ao tentar conectar com o "
                                             "\"dbExpress Connection\": \r-> a biblioteca libfbclient\\.so\\.2 "
                                             "não pôde ser carregada \\([^\n]*libfbclient\\.so\\.2: [^\n]+\\)\n"
                                             "\\[fim da caixa\\]\n")))
        << r.erros;
}

TEST_F(Binario, ManutencaoParaComCodigoProprio)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", "[ATUALIZANDO]\r\nVALOR=s\r\n");
    ResultadoProcesso r = Executar();
    EXPECT_EQ(r.codigo, 3) << r.erros;
    EXPECT_EQ(r.erros, "[caixa] Ativador\nO \"ATIVADOR\" não pode ser aberto no momento.\n\rAlguma Manutenção, ou "
                       "Atualização, está sendo realizada.\n\rTente novamente mais tarde ou entre em contato com o "
                       "\"Suporte Técnico\".\n[fim da caixa]\n");
    EXPECT_FALSE(pasta.Existe("Ativador.log"));
}

TEST_F(Binario, SegundaCopiaComOutroProcessoSegurandoAJanela)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n", "[CONEXAO]\r\n");
    ProcessoFundo outraCopia({SEGURA_JANELA_EXE, "TfrmAtvPrincipal"});
    ASSERT_TRUE(outraCopia.EsperarLinha("pronto"));
    ResultadoProcesso r = Executar();
    EXPECT_EQ(r.codigo, 2) << r.erros;
    EXPECT_EQ(r.erros, "[caixa] Programa Aberto\nEste programa já está aberto; não é possível abrir uma nova cópia "
                       "...\n[fim da caixa]\n");
    const std::string log = pasta.Ler("Ativador.log");
    EXPECT_EQ(log.substr(0, 83),
              std::string("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -") + CRLF);
    // The three closing lines only.
    EXPECT_TRUE(std::regex_match(log.substr(83),
                                 std::regex("- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data "
                                            "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\.\\.\\.\r\n={81}\r\n")))
        << log;

    outraCopia.Matar();
    r = Executar();
    // A copy that ended leaves nothing behind: this one goes on (and stops at the missing database).
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.erros.find("Programa Aberto"), std::string::npos) << r.erros;
}

TEST_F(Binario, PastaDoLogIlegivelTerminaComErro)
{
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[CONEXAO]\r\n");
    std::filesystem::create_directory(pasta / "Ativador.log");
    ResultadoProcesso r = Executar();
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.erros, "[caixa] Erro \nErro de entrada/saída 21 no arquivo \"" + pasta.Caminho() +
                           "Ativador.log\": Is a directory\n[fim da caixa]\n");
}

TEST_F(Binario, LogQueNaoEArquivoComumTerminaSemSeguirNemEsperar)
{
    // Planted by another user in a shared program folder: a FIFO (which held the program in open() for good) and
    // links, which were followed into the file they name (a program run as root made any file grow).
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[CONEXAO]\r\n");
    pasta.Escrever("alheio.txt", "de outro\n");
    struct Caso {
        const char* nome;
        std::function<void(const std::string&)> plantar;
    } casos[] = {
        {"fila", [](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0666), 0); }},
        {"ligação a um arquivo",
         [&](const std::string& log) { std::filesystem::create_symlink(pasta / "alheio.txt", log); }},
        {"ligação solta", [&](const std::string& log) { std::filesystem::create_symlink(pasta / "novo.txt", log); }},
    };
    const std::string log = pasta / "Ativador.log";
    for (const Caso& c : casos) {
        std::filesystem::remove(log);
        c.plantar(log);
        ResultadoProcesso r = ExecutarComLimite(std::chrono::seconds(30));
        EXPECT_EQ(r.codigo, 1) << c.nome << ": " << r.erros;
        EXPECT_EQ(r.erros, "[caixa] Erro \nErro de entrada/saída no arquivo \"" + log +
                               "\": não é um arquivo comum.\n[fim da caixa]\n")
            << c.nome;
        EXPECT_EQ(pasta.Ler("alheio.txt"), "de outro\n") << c.nome;
        EXPECT_FALSE(pasta.Existe("novo.txt")) << c.nome;
        const auto tipo = std::filesystem::symlink_status(log).type();
        EXPECT_TRUE(tipo == std::filesystem::file_type::fifo || tipo == std::filesystem::file_type::symlink) << c.nome;
    }
}

TEST_F(Binario, ServidorDeBancoQueNaoRespondeDesisteComAMensagem)
{
    // A server that accepts connections (the system completes them) and never answers. Before, the program
    // waited three minutes for it with nothing on screen.
    ServidorMudo servidor;
    const std::string porta = std::to_string(servidor.Porta());
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=0\r\n",
               "[CONEXAO]\r\nDATABASE=127.0.0.1/" + porta + ":/dados/central.fdb\r\nUSERNAME=u\r\nPASSWORD=p\r\n");
    ResultadoProcesso r = Executar();
    servidor.Fechar();
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.erros, "[caixa] Erro\nOcorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": "
                       "\r-> connection rejected by remote interface\n[fim da caixa]\n");
}

TEST_F(Binario, SinalDuranteAEsperaPeloBancoEncerraEmOrdem)
{
    // Before, the signal waited for the attach's time-out and for the update's second attach (35 s), and the
    // boxes of both failures still came out.
    ServidorMudo servidor;
    Configurar("[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", "[CONEXAO]\r\nDATABASE=127.0.0.1/" +
                                                       std::to_string(servidor.Porta()) +
                                                       ":/dados/central.fdb\r\nUSERNAME=u\r\nPASSWORD=p\r\n");
    std::filesystem::create_directory(pasta / "run");
    std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
    const pid_t pid =
        IniciarProcesso({pasta / "Ativador"},
                        {"ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + pasta / "run"},
                        pasta / "saida.txt");
    usleep(2000000);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto sinal = std::chrono::steady_clock::now();
    int status = 0;
    bool terminou = false;
    for (int i = 0; i < 100 && !terminou; ++i) {
        terminou = waitpid(pid, &status, WNOHANG) == pid;
        if (!terminou)
            usleep(100000);
    }
    if (!terminou) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(terminou) << "still waiting 10 s after the signal";
    std::printf("do sinal ao fim: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sinal).count());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    EXPECT_EQ(pasta.Ler("saida.txt"), "") << "nothing to report for a wait the user ended";
    const std::string log = pasta.Ler("Ativador.log");
    EXPECT_TRUE(std::regex_search(log, std::regex("- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data "
                                                  "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\.\\.\\.\r\n={81}\r\n$")))
        << log;
}

} // namespace
