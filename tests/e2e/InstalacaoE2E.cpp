/*
 * Builds a throwaway installation of the Ativador for end-to-end tests. The constructor starts a
 * local FTP server, places the demo files on it, and points the database's FTP row and stored file
 * hashes at them. It then lays out a program folder with the executable, the shared files and the
 * ini files. A test may patch the executable's version, start it with Iniciar, and wait with
 * EsperarFim. After that it reads the captured output, the log, the executor's launch record and
 * the access rows in the database. m_pid and m_fim track the one running process, and Encerrar,
 * also called from the destructor, kills it if it is still running.
 */
#include "e2e/InstalacaoE2E.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>

#include "comum/Processo.h"
#include "database/SQLConnection.h"
#include "e2e/TelaVirtual.h"
#include "workstation/Lib_Criptografia.h"

namespace {

using namespace std::chrono_literals;

// Every file here is served over FTP, and its SHA-256 is written into SYS_MODULO_ARQUIVO under the
// same name.
const char* const ARQUIVOS_FTP[] = {"Protocolo.exe", "Tributos.exe",   "Legislacao.exe", "Atualizador.exe",
                                    "Comum.dll",     "Relatorios.dll", "Impressao.dll",  "Atualiza_ATV.exe"};
// The shared files the start-up's update keeps current: the installation starts with them current in both
// folders, so that only the scenarios about the update see one.
const char* const ARQUIVOS_COMPARTILHADOS[] = {"Comum.dll", "Relatorios.dll", "Impressao.dll"};

// The bytes are fed to iconv on standard input, and its standard output is taken as the converted
// text.
std::string ParaUtf8(const std::string& cp1252)
{
    return ExecutarProcesso({"iconv", "-f", "CP1252", "-t", "UTF-8"}, {}, {}, cp1252).saida;
}

} // namespace

std::string ArquivoDemo(const std::string& nome)
{
    return PastaTemporaria::LerArquivo(std::string(PASTA_FTP_DEMO) + "/" + nome);
}

std::string ProtocoloAntigo()
{
    return PastaTemporaria::LerArquivo(PROTOCOLO_ANTIGO);
}

// Each file is created on the server before it is hashed, because the hash is computed from the
// served copy. All updates go into one script, which runs once with a commit.
InstalacaoE2E::InstalacaoE2E() : m_ftp(std::make_unique<TServidorFTP>())
{
    // The port is the one the server actually listens on, so the FTP row matches this run's
    // server.
    std::string sql = "UPDATE SYS_FTP SET HOST_FTP = '127.0.0.1', PORTA_FTP = " + std::to_string(m_ftp->Porta()) +
                      ", USUARIO = '" + TServidorFTP::kUsuario + "', SENHA_ACESSO = '" + TServidorFTP::kSenha + "';\n";
    for (const char* nome : ARQUIVOS_FTP) {
        m_ftp->CriarArquivo(nome, ArquivoDemo(nome));
        sql += "UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = '" + DigestoSHA256Arquivo(m_ftp->Pasta() + "/" + nome) +
               "' WHERE NOME_ARQUIVO_APLICACAO = '" + nome + "';\n";
    }
    Sql(sql);

    namespace fs = std::filesystem;
    fs::create_directories(Programa() + "Executaveis");
    fs::create_directories(Programa() + "run");
    // The folder serves as XDG_RUNTIME_DIR, which the runtime directory convention expects to be
    // accessible only by its owner.
    fs::permissions(Programa() + "run", fs::perms::owner_all);
    fs::copy_file(ATIVADOR_EXE, Programa() + "Ativador");
    fs::permissions(Programa() + "Ativador", fs::perms::owner_all);
    // Each shared file is written both at the top of the program folder and under Executaveis,
    // with the same demo content.
    for (const char* nome : ARQUIVOS_COMPARTILHADOS) {
        m_programa.Escrever(nome, ArquivoDemo(nome));
        m_programa.Escrever(std::string("Executaveis/") + nome, ArquivoDemo(nome));
    }
    // The ini uses CRLF line ends. ATIVADOR_FONTES is a string literal joined at compile time,
    // pointing the executor entry at the scripts folder of the sources.
    m_programa.Escrever("Arquivo_Local.ini", "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" + Programa() +
                                                 "conexao.ini\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n"
                                                 "[EXECUTOR_WINDOWS]\r\nVALOR=" ATIVADOR_FONTES
                                                 "/scripts/demo-ftp/executor\r\n");
    EscreverConexao(Banco());
}

InstalacaoE2E::~InstalacaoE2E()
{
    Encerrar();
}

void InstalacaoE2E::Sql(const std::string& sql) const
{
    // COMMIT is appended so the script's changes persist and are visible to other connections,
    // such as the launched program's.
    m_banco.Script(sql + "\nCOMMIT;\n");
}

void InstalacaoE2E::EscreverConexao(const std::string& banco, const std::string& atualizando) const
{
    m_programa.Escrever("conexao.ini", "[CONEXAO]\r\nDATABASE=" + banco +
                                           "\r\nUSERNAME=SYSDBA\r\nPASSWORD=masterkey\r\n[ATUALIZANDO]\r\nVALOR=" +
                                           atualizando + "\r\n[ATIVADOR_TRIVONEX]\r\nVALOR=N\r\n");
}

void InstalacaoE2E::DefinirVersao(int maior, int menor, int revisao, int compilacao) const
{
    // The fixed file information of the version note starts with its signature and structure version; the file
    // version and the product version follow, two 32-bit words each (major << 16 | minor, release << 16 | build).
    std::string programa = m_programa.Ler("Ativador");
    // The eight-byte pattern must occur exactly once. If it is absent or repeated, this throws, so
    // no wrong spot is patched.
    const std::string assinatura("\xBD\x04\xEF\xFE\x00\x00\x01\x00", 8);
    const std::size_t p = programa.find(assinatura);
    if (p == std::string::npos || programa.find(assinatura, p + 1) != std::string::npos)
        throw std::runtime_error("a nota de versão do Ativador não foi encontrada uma única vez");
    // Each word is stored little-endian from its two 16-bit halves. For example, 1 and 5 make
    // 0x00010005, written as bytes 05 00 01 00.
    const auto palavra = [&](std::size_t onde, unsigned alta, unsigned baixa) {
        const std::uint32_t v = (alta & 0xFFFF) << 16 | (baixa & 0xFFFF);
        for (int i = 0; i < 4; ++i)
            programa[onde + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    // Both the file version and the product version receive the same four numbers.
    for (std::size_t inicio : {p + 8, p + 16}) {
        palavra(inicio, maior, menor);
        palavra(inicio + 4, revisao, compilacao);
    }
    m_programa.Escrever("Ativador", programa);
}

void InstalacaoE2E::Iniciar(const TelaVirtual* tela, const std::vector<std::string>& ambiente)
{
    std::vector<std::string> amb{"XDG_RUNTIME_DIR=" + Programa() + "run",
                                 "ATIVADOR_DEMO_LOG=" + Programa() + "executor.log"};
    // With a screen the program draws through xcb on that display; without one it uses the
    // offscreen platform and text dialogs.
    if (tela)
        amb.insert(amb.end(), {"DISPLAY=" + tela->Display(), "QT_QPA_PLATFORM=xcb", "ATIVADOR_DIALOGOS="});
    else
        amb.insert(amb.end(), {"DISPLAY=", "QT_QPA_PLATFORM=offscreen", "ATIVADOR_DIALOGOS=texto"});
    amb.insert(amb.end(), ambiente.begin(), ambiente.end());
    // Clearing the cached exit code keeps EsperarFim from reporting the previous run's result.
    m_fim.reset();
    // The process's output is captured in saida.txt, which Saida reads back.
    m_pid = IniciarProcesso({Programa() + "Ativador"}, amb, Programa() + "saida.txt");
}

void InstalacaoE2E::IniciarModoTexto(const TelaVirtual& tela)
{
    Iniciar(&tela, {"ATIVADOR_DIALOGOS=texto"});
}

std::optional<int> InstalacaoE2E::EsperarFim(std::chrono::milliseconds espera)
{
    // A cached result is returned as is; with no process and nothing cached, this returns an empty
    // optional.
    if (m_fim || m_pid <= 0)
        return m_fim;
    const auto limite = std::chrono::steady_clock::now() + espera;
    int estado = 0;
    for (;;) {
        // The child is polled every 50 ms without blocking until it is reaped or the deadline
        // passes. On timeout, m_pid stays set so a later call can wait again.
        const pid_t r = waitpid(m_pid, &estado, WNOHANG);
        if (r == m_pid)
            break;
        if (std::chrono::steady_clock::now() >= limite)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
    m_pid = -1;
    // A process ended by a signal is recorded as -1 rather than an exit code.
    m_fim = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return m_fim;
}

void InstalacaoE2E::Encerrar()
{
    // A zero wait polls once. Only a process that has not yet ended is killed, and its exit code
    // is then left empty.
    if (m_pid > 0 && !EsperarFim(0ms)) {
        EncerrarProcesso(m_pid);
        m_pid = -1;
    }
}

std::string InstalacaoE2E::Saida() const
{
    return m_programa.Ler("saida.txt");
}

std::string InstalacaoE2E::Log() const
{
    // The log is written in Windows-1252 with CRLF, so it is converted to UTF-8 and stripped of
    // carriage returns.
    std::string texto = ParaUtf8(m_programa.Ler("Ativador.log"));
    std::string semCr;
    for (char c : texto)
        if (c != '\r')
            semCr += c;
    return semCr;
}

std::vector<std::vector<std::string>> InstalacaoE2E::Recebido() const
{
    // "<date> <time> programa: <file>" and then "  parâmetro <n>: [<value>]" for each parameter, in UTF-8 (the
    // texts of this source are compiled to Windows-1252: only ASCII is compared).
    std::vector<std::vector<std::string>> lancamentos;
    std::istringstream linhas(m_programa.Ler("executor.log"));
    for (std::string linha; std::getline(linhas, linha);) {
        const auto programa = linha.find(" programa: ");
        // A line containing " programa: " that does not start with two spaces opens a new launch,
        // whose first element is the file name after those 11 characters.
        if (programa != std::string::npos && linha.rfind("  ", 0) != 0) {
            lancamentos.push_back({linha.substr(programa + 11)});
            continue;
        }
        const auto abre = linha.find(": [");
        // Any other line must be a parameter line ending in ']' that follows a launch, or the
        // whole read fails.
        if (lancamentos.empty() || linha.rfind("  par", 0) != 0 || abre == std::string::npos || linha.back() != ']')
            throw std::runtime_error("linha inesperada no registro do executor: " + linha);
        // The value lies between "[" and the final "]". For "  par 1: [ab]", the ": [" sits at 7,
        // so 2 characters are taken from 10, giving "ab".
        lancamentos.back().push_back(linha.substr(abre + 3, linha.size() - abre - 4));
    }
    return lancamentos;
}

std::vector<RegistroAbertura> InstalacaoE2E::RegistrosAbertura() const
{
    // A fresh connection is opened per call and closed after reading, so rows committed by the
    // launched program are seen.
    TSQLConnection con;
    con.Params["DATABASE"] = Banco();
    con.Params["USER_NAME"] = "SYSDBA";
    const TResultadoSQL r = con.Abrir("SELECT USUARIO_LOGADO, EXECUTAVEL, MENSAGEM_LOG, FORA_ATIVADOR "
                                      "FROM SYS_LOG_ABERTURA ORDER BY ID_SYS_LOG_ABERTURA",
                                      {});
    std::vector<RegistroAbertura> registros;
    // Text columns come back in Windows-1252 and are converted. FORA_ATIVADOR is kept as read.
    for (const auto& l : r.linhas)
        registros.push_back(
            {ParaUtf8(l[0].AsString()), ParaUtf8(l[1].AsString()), ParaUtf8(l[2].AsString()), l[3].AsString()});
    con.Close();
    return registros;
}
