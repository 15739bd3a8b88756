// The whole update on real servers and files: an embedded database, the test FTP server (normal and faulty files)
// on 127.0.0.1, library files with versions in a temporary program folder with its "Executaveis" folder. Asserts
// the files of both folders, the boxes, the log's bytes and what the server was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ApoioAtualizacao.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Excecoes.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "update/BuscaArquivo.h"
#include "workstation/Lib_Criptografia.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& versao)
{
    // The sample library with the given version is read from PASTA_VERSOES under the name "v" +
    // version + ".dll".
    return PastaTemporaria::LerArquivo(std::string(PASTA_VERSOES) + "/v" + versao + ".dll");
}

// Read once at static initialisation; against the default registration, version 1.00007, a V16
// copy on disk is outdated.
const std::string V16 = Fixture("1.6.0.123"); // what the disk has
const std::string V17 = Fixture("1.7.0.123"); // what the database registers and the server has

// Reference rows every scenario needs: statuses, module type 2 and platform 1 that Registrar's
// rows point to, a configuration row with ID_STATUS_DEBUG 1, and FTP types 1 and 2 that Preparar's
// two SYS_FTP rows use.
const char* const SEMENTE = R"(
INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (1, 'A');
INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (2, 'I');
INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (2);
INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (1, 'DEL');
INSERT INTO SYS_CONFIGURACAO (ID_SYS_CONFIGURACAO, ID_STATUS_DEBUG) VALUES (1, 1);
INSERT INTO COD_TIPO_FTP (ID_COD_TIPO_FTP, SIGLA_TIPO_FTP) VALUES (1, 'E');
INSERT INTO COD_TIPO_FTP (ID_COD_TIPO_FTP, SIGLA_TIPO_FTP) VALUES (2, 'I');
)";

std::string Aspas(const std::string& texto)
{
    // Builds an SQL string literal and doubles each single quote, so a'b becomes 'a''b'.
    std::string r = "'";
    for (char c : texto) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

// A file of the program folder as the disk has it (empty: missing).
std::string Ler(const AmbienteAtualizacao& a, const std::string& relativo)
{
    // The check keeps the helper from failing on absent files; an empty file and a missing one
    // both give an empty string.
    return fs::exists(a.pasta / relativo) ? a.pasta.Ler(relativo) : std::string();
}

// What is left in a folder (names only, sorted; no subfolders).
std::vector<std::string> Conteudo(const std::string& pasta)
{
    // Folders get a trailing "/" so expected lists tell them apart, and their contents are not
    // listed, so "Sub/" stands for the whole subtree.
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Records the progress calls, with the boxes shown between them.
class ProgressoGravado : public TProgressoBusca {
  public:
    // The recorder becomes the update's progress sink from construction, and the destructor
    // removes it; it holds a reference to the scenario's boxes, so it must be destroyed before the
    // scenario, which declaring it after the Cenario gives.
    explicit ProgressoGravado(const MensagensGravadas& caixas) : m_caixas(caixas)
    {
        InstalarProgressoAtualizacao(this);
    }
    ~ProgressoGravado() override { InstalarProgressoAtualizacao(nullptr); }

    void Iniciar(const TArquivoEmBusca& arquivo) override
    {
        m_atual = arquivo.nome;
        // numero 0 marks a step that is not one of the numbered files, such as the FTP connection,
        // and gets no suffix; numero 1 with quantidade 2 gives " (1 de 2)".
        const std::string posicao = arquivo.numero > 0 ? " (" + std::to_string(arquivo.numero) + " de " +
                                                             std::to_string(arquivo.quantidade) + ")"
                                                       : "";
        Evento("Iniciar " + arquivo.nome + posicao);
    }
    bool Atualizar(std::int64_t recebidos, std::int64_t total) override
    {
        // Only calls that report received bytes count, so a positive count shows that the transfer
        // reported progress.
        if (recebidos > 0)
            ++atualizacoes;
        if (total > 0)
            ultimoTotal = total;
        // Returning false asks the update to cancel the transfer: this happens once bytes have
        // arrived for a file whose name begins with cancelar, and an empty cancelar cancels
        // nothing.
        return !(recebidos > 0 && !cancelar.empty() && m_atual.rfind(cancelar, 0) == 0);
    }
    void Terminar() override { Evento("Terminar"); }
    bool Esperar(const std::string& motivo) override
    {
        // Called while the update waits for the folder's lock; the return value decides whether it
        // keeps waiting (true) or gives up (false).
        ++esperas;
        motivoEspera = motivo;
        return continuarEsperando;
    }
    // The boxes shown since the last call.
    void Evento(const std::string& evento)
    {
        // Before each event, one "[caixa]" marker is added per box shown since the previous event,
        // so the list shows where boxes fell between progress calls.
        for (; m_vistas < m_caixas.caixas.size(); ++m_vistas)
            eventos.push_back("[caixa]");
        eventos.push_back(evento);
    }

    std::vector<std::string> eventos;
    int atualizacoes = 0;
    // Atomic because the releasing thread of the lock test polls it while the update runs on the
    // main thread.
    std::atomic<int> esperas{0};
    std::int64_t ultimoTotal = 0;
    std::string motivoEspera;
    std::string cancelar; // the transfers of files whose text begins with it are cancelled
    bool continuarEsperando = true;

  private:
    const MensagensGravadas& m_caixas;
    std::size_t m_vistas = 0;
    std::string m_atual;
};

// One program folder, database and FTP server, and the update run on them.
class Cenario {
  public:
    // Members are built in declaration order, environment, database, then server; the options let
    // a test make the server misbehave, for example refuse each login.
    explicit Cenario(TOpcoesServidorFTP opcoes = {}) : servidor(opcoes) {}

    // A registered file (module of its own) at `versao` / `build`, with the digest of `servido` (the server's
    // copy) unless `digesto` is given; `servido` empty: the server does not have it.
    void Registrar(const std::string& nome, const std::string& servido, const std::string& versao = "1.00007",
                   std::string digesto = "*")
    {
        // Each registered name gets its own module id, counting from 10, used in all five rows:
        // the first call uses 10, the second 11.
        const std::string m = std::to_string(10 + m_modulos++);
        std::string remoto = nome;
        // The server keeps files under "/" paths, while the registered name keeps its "\"
        // separators.
        std::replace(remoto.begin(), remoto.end(), '\\', '/');
        if (!servido.empty())
            servidor.CriarArquivo(remoto, servido);
        // "*" takes the digest of the copy just written to the server, or NULL when the server has
        // none; any other value, an empty one stored as NULL, is used as given.
        if (digesto == "*")
            digesto = servido.empty() ? "" : DigestoSHA256Arquivo(servidor.Pasta() + "/" + remoto);
        // The SQL only accumulates here and runs in Preparar, so every Registrar call must come
        // before Rodar; versao goes in unquoted, as a number, and with the fixed build 0.00123 it
        // is what the log shows as "Vs_Banco = 1.00007.0.00123".
        m_sql += "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (" + m +
                 ", 2, 1);\nINSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, "
                 "ID_SYS_PLATAFORMA) VALUES (" +
                 m + ", " + m +
                 ", 1);\nINSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
                 "NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES (" +
                 m + ", " + m + ", " + Aspas(nome) + ", " + (digesto.empty() ? "NULL" : Aspas(digesto)) +
                 ");\nINSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
                 "VALUES (" +
                 m + ", " + m + ", " + versao +
                 ");\nINSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, "
                 "ID_SYS_VERSAO_MODULO, BUILD_VERSAO) VALUES (" +
                 m + ", " + m + ", 0.00123);\n";
    }
    // Writes `conteudo` to a file of the program folder ("\" separates folders).
    void Disco(const std::string& nome, const std::string& conteudo, fs::perms modo = fs::perms(0644))
    {
        std::string relativo = nome;
        // "\" becomes "/" and missing parent folders are made first, so "Sub\\Rel.dll" lands in
        // Sub/.
        std::replace(relativo.begin(), relativo.end(), '\\', '/');
        fs::create_directories(fs::path(ambiente.pasta / relativo).parent_path());
        ambiente.pasta.Escrever(relativo, conteudo);
        // The mode is set after writing, so the file has exactly this mode whatever the umask left
        // at creation.
        fs::permissions(ambiente.pasta / relativo, modo);
    }
    void Ambas(const std::string& nome, const std::string& conteudo)
    {
        // The same bytes go to the program folder and to its Executaveis copy, the two places the
        // update compares.
        Disco(nome, conteudo);
        Disco("Executaveis\\" + nome, conteudo);
    }
    void Preparar(const std::string& nivel, int porta = -1)
    {
        // Two FTP rows: type 1 at port 1 with dummy credentials, type 2 at the test server (or at
        // porta when given); the COMMIT makes the rows visible to the connection the update opens.
        banco.Script(SEMENTE + m_sql +
                     "INSERT INTO SYS_FTP (ID_SYS_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP) "
                     "VALUES (1, '127.0.0.1', 1, 'x', 'x', 1);\n"
                     "INSERT INTO SYS_FTP (ID_SYS_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP) "
                     "VALUES (2, '127.0.0.1', " +
                     std::to_string(porta < 0 ? servidor.Porta() : porta) + ", '" + TServidorFTP::kUsuario + "', '" +
                     TServidorFTP::kSenha + "', 2);\nCOMMIT;\n");
        // Global connection data the update reads to open the embedded database.
        DadosConexao.BancoDados = banco.Caminho();
        DadosConexao.Usuario = "SYSDBA";
        DadosConexao.Senha = "masterkey";
        ControleExe.NivelDepuracao = nivel;
    }
    // The whole update; the text of the error that left it, empty when it returned.
    std::string Rodar(const std::string& nivel)
    {
        Preparar(nivel);
        try {
            // Any std::exception leaving the update comes back as its what() text, for example
            // "Operation aborted"; other exception types leave the test.
            AtualizarDLLs();
        }
        catch (const std::exception& erro) {
            return erro.what();
        }
        return {};
    }
    // How many times the server was asked for a file.
    int Retr(const std::string& remoto) const
    {
        const std::vector<std::string> log = servidor.Log();
        // Counts exact "RETR name" lines, so the name must use the server's "/" spelling.
        return static_cast<int>(std::count(log.begin(), log.end(), "RETR " + remoto));
    }
    // How many of the server's log lines are `comando` or begin with it and a blank.
    int Pedidos(const std::string& comando) const
    {
        const std::vector<std::string> log = servidor.Log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&comando](const std::string& linha) {
            // Matches "SIZE" alone or followed by a blank and an argument, never a longer word
            // that only begins with it.
            return linha == comando || linha.rfind(comando + " ", 0) == 0;
        }));
    }
    std::vector<std::string> Caixas() const
    {
        // Each box is flattened to "title|text" so whole lists compare in one expectation.
        std::vector<std::string> textos;
        for (const CaixaMensagem& c : ambiente.caixas.caixas)
            textos.push_back(c.titulo + "|" + c.texto);
        return textos;
    }

    AmbienteAtualizacao ambiente;
    BancoTeste banco;
    TServidorFTP servidor;

  private:
    std::string m_sql;
    int m_modulos = 0;
};

// Fixed lines: OK after the requirements check, COLETA before the garbage collection, FINAL at the
// end of a run that reaches it.
const std::string OK = "- Verificação das condições mínimas, \"OK\".";
const std::string FINAL = "- Vai finalizar o \"Procedimento\" de \"Atualização de DLLs\".";
const std::string COLETA = "- Vai verificar se a pasta \"EXECUTAVEIS\" não está vazia e fazer a \"Coleta de Lixo\".";

std::string Comparar(const std::string& nome, const std::string& diferenca)
{
    // The three planning lines of one name; diferenca is the local side, for example LOCAL_16, and
    // the database side is fixed to match Registrar's default version and build.
    return Linhas(
        {"- Vai comparar a \"Versão Completa\" da \"" + nome + "\" do \"BD\", com a \"Local\".",
         "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona p/\"Atualização\".",
         "- " + nome + " : " + diferenca + ", Vs_Banco = 1.00007.0.00123"});
}
std::string Vespera(const std::string& nome)
{
    return "- Acabou de copiar a DLL : \"" + nome + "\" na Pasta \"VESPERA\" ...";
}
std::string Exec(const std::string& nome)
{
    return "- Acabou de copiar a DLL : \"" + nome + "\" na Pasta \"EXECUTAVEIS\" ...";
}
const std::string LOCAL_16 = "Vs_Local = 1.00006.00000.00123";

std::string CaixaDownload(const std::string& nome)
{
    // The box for a download that never gave a usable file; the "\n\r" pairs are compared byte for
    // byte.
    return "Ativador|Não foi possível copiar a \"DLL : " + nome +
           "\", do \"Servidor\".\n\rO \"Sistema\" usará a que já existe no disco, que está \"desatualizada\"!\n\rSe "
           "isto persistir ou ocorrer alguma anormalidade no \"Sistema\", chame o \"Suporte Técnico\".";
}
std::string CaixaE3(const std::string& nome, const std::string& erro)
{
    // The fixed runs of 19, 27, 20 and 89 blanks are part of the expected bytes, and erro, the
    // exception's text, comes last, for example "Operation aborted".
    return "Ativador|Não foi possível atualizar a \"DLL\" :  \"" + nome + "\"." + std::string(19, ' ') +
           "\n\rPode ser que ela não exista no \"Servidor\", pra atualizá-la ..." + std::string(27, ' ') +
           "\n\rO \"Sistema\" usará a que já existe no disco, que está \"desatualizada\"!" + std::string(20, ' ') +
           "\n\rSe isto persistir ou ocorrer alguma anormalidade no \"Sistema\", chame o \"Suporte Técnico\".\n\r" +
           std::string(89, ' ') + "\n\r" + erro;
}
std::string CaixaE4(const std::string& nome)
{
    // The box for a name that is neither on the server nor on the disk.
    return "Ativador|Não encontrou a \"DLL\" :  \"" + nome +
           "\", no \"Servidor\".\n\rPode ser apenas um problema de conexão ou o arquivo não existe no "
           "\"Servidor\"!\n\rA \"DLL\" não existe no seu disco, portanto o \"Sistema\" não poderá executar. Chame o "
           "\"Suporte Técnico\".";
}
std::vector<std::string> FalhaDownload(const std::string& nome)
{
    // Lines logged after the attempts when the sizes never matched; the "- ... " lines carry a
    // trailing blank.
    return {"- ... ", "- Não conseguiu copiar a \"DLL " + nome + "\", pra fazer a atualização!",
            "- Pode ser apenas um problema de conexão!",
            "- Após algumas tentativas, o tamanho da \"DLL\" copiada não bate com o original. Operação abortada!",
            "- ... "};
}
std::string Juntar(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // Joins two line lists into log bytes with "\r\n" after each line, like Linhas but for lists
    // built at run time.
    a.insert(a.end(), b.begin(), b.end());
    std::string texto;
    for (const std::string& l : a)
        texto += l + "\r\n";
    return texto;
}

TEST(Troca, UmDownloadBomTrocaAsDuasPastasEMantemOModo)
{
    Cenario c;
    std::string servido = V17;
    // Padding V17 with zeros to 12345 bytes gives a server copy unlike either fixture whose
    // version still reads, so the whole downloaded bytes and the reported total can be checked.
    servido.resize(12345, '\0'); // an overlay after the image: the version stays readable
    c.Registrar("Comum.dll", servido);
    // Different modes in the two folders show that each swapped file takes the mode of the copy it
    // replaces.
    c.Disco("Comum.dll", V16, fs::perms(0750));
    c.Disco("Executaveis\\Comum.dll", V16, fs::perms(0700));
    ProgressoGravado progresso(c.ambiente.caixas);
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), servido);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), servido);
    EXPECT_EQ(fs::status(c.ambiente.pasta / "Comum.dll").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::status(c.ambiente.pasta / "Executaveis/Comum.dll").permissions(), fs::perms(0700));
    // Only the log, the swapped file and the module folder remain: no New_, Old_ or temporary
    // files.
    EXPECT_EQ(Conteudo(c.ambiente.pasta.Raiz()),
              (std::vector<std::string>{"Ativador.log", "Comum.dll", "Executaveis/"}));
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"), std::vector<std::string>{"Comum.dll"});
    EXPECT_EQ(c.Retr("Comum.dll"), 1);
    // The size is asked once, and the download does not ask it again nor probe with REST.
    EXPECT_EQ(c.Pedidos("SIZE"), 1);
    EXPECT_EQ(c.Pedidos("REST"), 0);
    EXPECT_EQ(c.ambiente.Log(), Linhas({OK}) + Comparar("Comum.dll", LOCAL_16) +
                                    Linhas({Vespera("Comum.dll"), Exec("Comum.dll"), COLETA, FINAL}));
    EXPECT_TRUE(c.Caixas().empty());
    // The connection step is unnumbered, the single file is "1 de 1", and no box falls between the
    // events.
    EXPECT_EQ(progresso.eventos, (std::vector<std::string>{"Iniciar Conexão com o \"FTP\"", "Terminar",
                                                           "Iniciar Comum.dll (1 de 1)", "Terminar"}));
    EXPECT_GT(progresso.atualizacoes, 0);
    EXPECT_EQ(progresso.ultimoTotal, 12345);
    // The global FTP client must be null again once AtualizarDLLs returns.
    EXPECT_EQ(FtpAtualizacao, nullptr) << "the clean-up frees the client";
}

TEST(Troca, DuasCurtasEDepoisUmaBoa)
{
    Cenario c;
    // Three RETRs for one name and one VESPERA line for each show that the update retried after
    // two unusable transfers and kept the third.
    c.Registrar("curto2-A.dll", V17);
    c.Ambas("curto2-A.dll", V16);
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_EQ(c.Retr("curto2-A.dll"), 3);
    EXPECT_EQ(Ler(c.ambiente, "curto2-A.dll"), V17);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/curto2-A.dll"), V17);
    EXPECT_EQ(c.ambiente.Log(), Linhas({OK}) + Comparar("curto2-A.dll", LOCAL_16) +
                                    Linhas({Vespera("curto2-A.dll"), Vespera("curto2-A.dll"), Vespera("curto2-A.dll"),
                                            Exec("curto2-A.dll"), COLETA, FINAL}));
    EXPECT_TRUE(c.Caixas().empty());
}

// Downloads that give no usable file, with both copies on disk: the box, the copies stay, the next name goes on.
TEST(Troca, DownloadQueFalhaNaoTrocaESegueParaOProximo)
{
    // The extra megabyte makes the transfer last long enough for the progress sink to cancel it
    // after its first bytes.
    const std::string grande = V17 + std::string(1024 * 1024, 'x'); // slow enough to be cancelled
    // The digest registered for the empty server copy in the size-0 case.
    const std::string vazio = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // What the box and the log say: the sizes never matched, or the digest is missing or never matched.
    enum class Motivo { Tamanho, SemDigesto, DigestoDiferente };
    struct Caso {
        const char* descricao;
        std::string nome, servido, digesto;
        int retr, tentativas;
        bool cancelar;
        Motivo motivo = Motivo::Tamanho;
    };
    // retr is how many RETRs the server sees and tentativas how many VESPERA lines precede the
    // failure block: 3 and 3 for short or mismatched downloads, 0 and 0 for a size-0 server copy
    // or a missing digest, 1 and 1 when cancelled.
    const Caso casos[] = {
        {"tres downloads curtos", "curto-A.dll", V17, "*", 3, 3, false},
        {"digesto diferente", "A.dll", V17, std::string(64, 'a'), 3, 3, false, Motivo::DigestoDiferente},
        {"tamanho 0 no servidor", "A.dll", "", vazio, 0, 0, false},
        // Nothing is downloaded, and no line says it was.
        {"sem digesto registrado", "A.dll", V17, "", 0, 0, false, Motivo::SemDigesto},
        {"cancelado", "lento-A.dll", grande, "*", 1, 1, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.descricao);
        Cenario c;
        c.Registrar(k.nome, k.servido, "1.00007", k.digesto);
        // Registrar writes no server copy for empty content, so the size-0 case creates the empty
        // file itself.
        if (k.servido.empty())
            c.servidor.CriarArquivo(k.nome, "");
        // B.dll, registered second, shows that the update goes on to the next name after the
        // failure.
        c.Registrar("B.dll", V17);
        // Both names have both copies at V16, so each failure leaves a full pair that must stay.
        c.Ambas(k.nome, V16);
        c.Ambas("B.dll", V16);
        ProgressoGravado progresso(c.ambiente.caixas);
        progresso.cancelar = k.cancelar ? k.nome : "";
        EXPECT_EQ(c.Rodar("1"), "");
        EXPECT_EQ(c.Retr(k.nome), k.retr);
        EXPECT_EQ(Ler(c.ambiente, k.nome), V16);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/" + k.nome), V16);
        EXPECT_EQ(Ler(c.ambiente, "B.dll"), V17) << "the next name is processed";
        std::vector<std::string> exec{"B.dll", k.nome};
        std::sort(exec.begin(), exec.end());
        // Executaveis keeps exactly the two names, with nothing left from the failed attempts.
        EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"), exec);
        std::string caixa = CaixaDownload(k.nome);
        std::vector<std::string> falha = FalhaDownload(k.nome);
        if (k.motivo == Motivo::SemDigesto) {
            caixa = "Ativador|Não foi possível atualizar a \"DLL : A.dll\": não há código de verificação (SHA-256) "
                    "registrado para ela no \"Banco de Dados\".\n\rO \"Sistema\" usará a que já existe no disco, que "
                    "está \"desatualizada\"!\n\rO \"Administrador\" do \"Sistema\" deve registrá-lo com o comando "
                    "\"registrar-digestos\".";
            falha = {"- ... ", "- Não conseguiu copiar a \"DLL A.dll\", pra fazer a atualização!",
                     "- Não há código de verificação (SHA-256) registrado para ela no \"Banco de Dados\": nada foi "
                     "baixado. Registre-o com o comando \"registrar-digestos\". Operação abortada!",
                     "- ... "};
        }
        if (k.motivo == Motivo::DigestoDiferente) {
            caixa = "Ativador|Não foi possível copiar a \"DLL : A.dll\", do \"Servidor\": o arquivo baixado não "
                    "confere com o código de verificação (SHA-256) registrado no \"Banco de Dados\".\n\rO \"Sistema\" "
                    "usará a que já existe no disco, que está \"desatualizada\"!\n\rSe isto persistir ou ocorrer "
                    "alguma anormalidade no \"Sistema\", chame o \"Suporte Técnico\".";
            falha = {"- ... ", "- Não conseguiu copiar a \"DLL A.dll\", pra fazer a atualização!",
                     "- Após algumas tentativas, a \"DLL\" copiada não confere com o código de verificação (SHA-256) "
                     "registrado. Operação abortada!",
                     "- ... "};
        }
        EXPECT_EQ(c.Caixas(), std::vector<std::string>{caixa});
        // One VESPERA line per attempt, then the failure block, then the Executaveis line for the
        // failed name, which is still written, then B.dll's normal swap and the closing lines.
        std::vector<std::string> linhas(static_cast<std::size_t>(k.tentativas), Vespera(k.nome));
        linhas.insert(linhas.end(), falha.begin(), falha.end());
        linhas.push_back(Exec(k.nome));
        EXPECT_EQ(c.ambiente.Log(), Linhas({OK}) + Comparar(k.nome, LOCAL_16) + Comparar("B.dll", LOCAL_16) +
                                        Juntar(linhas, {Vespera("B.dll"), Exec("B.dll"), COLETA, FINAL}));
        if (k.cancelar) {
            // The box comes between the cancelled file's Terminar and the next Iniciar, and the
            // numbering counts both names, "1 de 2" then "2 de 2".
            EXPECT_EQ(progresso.eventos, (std::vector<std::string>{"Iniciar Conexão com o \"FTP\"", "Terminar",
                                                                   "Iniciar lento-A.dll (1 de 2)", "Terminar",
                                                                   "[caixa]", "Iniciar B.dll (2 de 2)", "Terminar"}));
        }
    }
}

// Three short downloads and no "Executaveis" copy: silent at level "0", the abort path at level "1".
TEST(Troca, CurtasSemCopiaEmExecutaveis)
{
    {
        // With no Executaveis copy of the failing name, level "0" shows no box and writes no log,
        // and the garbage collection copies the old program-folder copy into Executaveis.
        Cenario c;
        c.Registrar("curto-A.dll", V17);
        c.Registrar("B.dll", V17);
        c.Disco("curto-A.dll", V16);
        c.Ambas("B.dll", V16);
        EXPECT_EQ(c.Rodar("0"), "");
        EXPECT_TRUE(c.Caixas().empty());
        EXPECT_EQ(c.ambiente.Log(), "");
        EXPECT_EQ(Ler(c.ambiente, "curto-A.dll"), V16);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/curto-A.dll"), V16) << "the garbage collection fills it";
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/B.dll"), V17);
    }
    {
        // Same set-up at level "1": the E3 box with "Operation aborted", B.dll never requested nor
        // swapped, yet Rodar returns empty.
        Cenario c;
        c.Registrar("curto-A.dll", V17);
        c.Registrar("B.dll", V17);
        c.Disco("curto-A.dll", V16);
        c.Ambas("B.dll", V16);
        EXPECT_EQ(c.Rodar("1"), "");
        EXPECT_EQ(c.Caixas(), std::vector<std::string>{CaixaE3("curto-A.dll", "Operation aborted")});
        EXPECT_EQ(c.Retr("B.dll"), 0) << "the names after it are skipped";
        EXPECT_EQ(Ler(c.ambiente, "B.dll"), V16);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/curto-A.dll"), V16);
        // The abort block ends with COLETA and FINAL, so the garbage collection still runs after
        // it.
        EXPECT_EQ(c.ambiente.Log(),
                  Linhas({OK}) + Comparar("curto-A.dll", LOCAL_16) + Comparar("B.dll", LOCAL_16) +
                      Linhas({Vespera("curto-A.dll"), Vespera("curto-A.dll"), Vespera("curto-A.dll"), "- ...",
                              "- Não conseguiu copiar a \"DLL curto-A.dll\", pra fazer a atualização!",
                              "- A \"DLL\" não existe no disco. O Processo será abortado!", "- ...", "- E2 - ...",
                              "- E2 - Não conseguiu copiar a \"DLL curto-A.dll\", do \"Servidor\"!",
                              "- E3 - O \"Sistema\" usará a que já existe no disco, que está \"desatualizada\"!",
                              "- E3 - Pode ser apenas um problema de conexão ou o arquivo não existe no \"Servidor\"!",
                              "- E3 - ...", COLETA, FINAL}));
    }
}

// A name on neither disk nor server: the box; level "0" goes on, level "1" ends the start-up with the abort.
TEST(Troca, NomeEmLugarNenhum)
{
    // Each level runs on a fresh scenario.
    for (const std::string nivel : {"0", "1"}) {
        SCOPED_TRACE(nivel);
        Cenario c;
        // Registered (with its digest) and since removed from the server.
        c.Registrar("Falta.dll", "", "1.00007", std::string(64, 'f'));
        c.Registrar("B.dll", V17);
        c.Ambas("B.dll", V16);
        // At level "1" the missing name ends the run with "Operation aborted"; at "0" Rodar
        // returns empty, and both show the E4 box and skip B.dll.
        EXPECT_EQ(c.Rodar(nivel), nivel == "1" ? "Operation aborted" : "");
        EXPECT_EQ(c.Caixas(), std::vector<std::string>{CaixaE4("Falta.dll")});
        EXPECT_EQ(c.Retr("B.dll"), 0);
        EXPECT_FALSE(c.ambiente.pasta.Existe("Falta.dll"));
        EXPECT_FALSE(c.ambiente.pasta.Existe("Executaveis/Falta.dll"));
        if (nivel == "1") {
            // No COLETA or FINAL lines here: the abort leaves before the garbage collection.
            EXPECT_EQ(c.ambiente.Log(),
                      Linhas({OK}) + Comparar("B.dll", LOCAL_16) +
                          Linhas({"- E1 - ...", "- E1 - Não encontrou a \"DLL Falta.dll\", no \"Servidor\"!",
                                  "- E4 - A \"DLL\" não existe no disco. O Processo será abortado!", "- E4 - ..."}));
        }
        // The client is freed even when the update throws.
        EXPECT_EQ(FtpAtualizacao, nullptr);
    }
}

TEST(Troca, RenomeQueFalhaDeixaACopiaDaquelaPasta)
{
    Cenario c;
    c.Registrar("Comum.dll", V17);
    c.Ambas("Comum.dll", V16);
    // Where the backup should go there is a folder with something in it: the rename is refused.
    fs::create_directories(c.ambiente.pasta / "Old_Comum.dll/dentro");
    EXPECT_EQ(c.Rodar("1"), "");
    // The program folder keeps V16 while Executaveis gets V17: the folders are swapped one by one,
    // and a failure in one leaves the other's swap in place.
    EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V16);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V17);
    EXPECT_EQ(c.Caixas(), std::vector<std::string>{
                              "Ativador|O \"ATIVADOR\" não conseguiu renomear a \"DLL Comum.dll\", pra fazer a "
                              "atualização!\n\rO \"Sistema\" usará a que já existe no disco, que está "
                              "\"desatualizada\"!\n\rSe isto persistir ou ocorrer alguma anormalidade no \"Sistema\", "
                              "chame o \"Suporte Técnico\"."});
    EXPECT_EQ(c.ambiente.Log(),
              Linhas({OK}) + Comparar("Comum.dll", LOCAL_16) +
                  Linhas({Vespera("Comum.dll"), "- ... ",
                          "- O \"ATIVADOR\" não conseguiu renomear a \"DLL Comum.dll\", pra \"Old_Comum.dll\"!",
                          "- Portanto, a \"DLL NEW_...\" não pôde ser atualizada na pasta \"VESPERA\", apesar de ter "
                          "sido copiada.",
                          "- ... ", Exec("Comum.dll"), COLETA, FINAL}));
    // The folder that blocked the rename is left as it was.
    EXPECT_EQ(Conteudo(c.ambiente.pasta.Raiz()),
              (std::vector<std::string>{"Ativador.log", "Comum.dll", "Executaveis/", "Old_Comum.dll/"}));
}

// What the planning lists is fetched and put in both folders, subfolders included.
TEST(Troca, ArquivosListadosChegamAsDuasPastas)
{
    Cenario c;
    // Database version 9999.99999 differs from the V17 copies in both folders, so Sempre.dll is
    // fetched though it is already V17.
    c.Registrar("Sempre.dll", V17, "9999.99999");
    // A current program-folder copy with no Executaveis copy is enough to fetch the name.
    c.Registrar("SoNaPasta.dll", V17);
    // V16 is registered and served while both disk copies are V17; a copy newer than the database
    // still differs from it, so V16 replaces it in both folders.
    c.Registrar("Nova.dll", V16, "1.00006");
    c.Registrar("Sub\\Rel.dll", V17);
    c.Ambas("Sempre.dll", V17);
    c.Disco("SoNaPasta.dll", V17);
    c.Ambas("Nova.dll", V17); // newer than the database
    // Only the program folder has the subfolder name, so Executaveis gets Sub/ created for it.
    c.Disco("Sub\\Rel.dll", V16);
    EXPECT_EQ(c.Rodar("0"), "");
    EXPECT_TRUE(c.Caixas().empty());
    for (const std::string nome : {"Sempre.dll", "SoNaPasta.dll", "Sub/Rel.dll"}) {
        EXPECT_EQ(Ler(c.ambiente, nome), V17) << nome;
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/" + nome), V17) << nome;
        EXPECT_EQ(c.Retr(nome), 1) << nome;
    }
    EXPECT_EQ(Ler(c.ambiente, "Nova.dll"), V16);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Nova.dll"), V16);
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "Sub"), std::vector<std::string>{"Rel.dll"});
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"),
              (std::vector<std::string>{"Nova.dll", "Sempre.dll", "SoNaPasta.dll", "Sub/"}));
}

// A swap killed between the rename to "Old_" and the new copy's rename: the next start puts the backup back
// before it plans, so nothing is fetched and no FTP connection is needed.
TEST(Troca, TrocaInterrompidaVoltaAntesDoPlanejamento)
{
    Cenario c;
    c.Registrar("Comum.dll", V17);
    // Only Old_ copies exist, as left between the two renames, and the next start must rename them
    // back.
    c.Disco("Old_Comum.dll", V17);
    c.Disco("Executaveis\\Old_Comum.dll", V17);
    // The leftover download must also be gone after the run, as the folder listing below checks.
    c.Disco("New_Comum.dll.baixando-999999999-1", "restos"); // of a process that no longer runs
    // With the server stopped, success proves the recovery comes before any connection: the
    // planning then finds current copies and has nothing to fetch.
    c.servidor.Parar();
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V17);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V17);
    EXPECT_EQ(Conteudo(c.ambiente.pasta.Raiz()),
              (std::vector<std::string>{"Ativador.log", "Comum.dll", "Executaveis/"}));
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"), std::vector<std::string>{"Comum.dll"});
    EXPECT_TRUE(c.servidor.Log().empty());
}

TEST(Troca, ColetaDeLixo)
{
    AmbienteAtualizacao a;
    auto escrever = [&a](const std::string& nome, const std::string& conteudo) { a.pasta.Escrever(nome, conteudo); };
    escrever("SoNaPasta.dll", "p");               // copied to Executaveis
    escrever("Executaveis/Old_Reserva.dll", "r"); // put back, not deleted
    escrever("Reserva.dll", "p2");
    escrever("Diferente.dll", "p3");
    escrever("Executaveis/Diferente.dll", "e3"); // never overwritten
    for (const std::string prefixo : {"New_", "Old_", "Old2_"}) {
        escrever(prefixo + "Diferente.dll", "x");
        escrever("Executaveis/" + prefixo + "Diferente.dll", "x");
    }
    TClientDataSet lista;
    // CriarListaModulos gives the list the fields the collection reads; each row names one file.
    CriarListaModulos(lista);
    // Ausente.dll exists nowhere and is logged as missing from Executaveis; "..\\fora.dll" points
    // outside the folder and is neither logged nor copied.
    for (const std::string nome : {"SoNaPasta.dll", "Reserva.dll", "Diferente.dll", "Ausente.dll", "..\\fora.dll"}) {
        lista.Append();
        lista.FieldByName("NOME_ARQUIVO_APLICACAO").SetAsString(nome);
        lista.FieldByName("ID_SYS_MODULO").SetAsInteger(1);
        lista.FieldByName("VERSAO_MODULO").SetAsFloat(1);
        lista.FieldByName("BUILD_VERSAO").SetAsFloat(1);
        lista.Post();
    }
    // The collection reads the effective level, so it is set directly instead of through
    // ControleExe.
    NivelDepuracaoAtivo = "1";
    ColetarLixo(lista);
    // New_, Old_ and Old2_ leftovers are gone from both folders; Old_Reserva.dll in Executaveis
    // became Reserva.dll there instead of a copy from the program folder.
    EXPECT_EQ(Conteudo(a.pasta.Raiz()), (std::vector<std::string>{"Ativador.log", "Diferente.dll", "Executaveis/",
                                                                  "Reserva.dll", "SoNaPasta.dll"}));
    EXPECT_EQ(Conteudo(a.pasta / "Executaveis"),
              (std::vector<std::string>{"Diferente.dll", "Reserva.dll", "SoNaPasta.dll"}));
    EXPECT_EQ(a.pasta.Ler("Executaveis/SoNaPasta.dll"), "p");
    EXPECT_EQ(a.pasta.Ler("Executaveis/Reserva.dll"), "r");
    EXPECT_EQ(a.pasta.Ler("Executaveis/Diferente.dll"), "e3");
    const std::string falta = " não existe na pasta \"EXECUTAVEIS\" e será copiada da pasta \"VESPERA\".";
    EXPECT_EQ(a.Log(), Linhas({COLETA, "- A \"SoNaPasta.dll\"" + falta, "- A \"Ausente.dll\"" + falta}));

    // The last line: levels that sort at or after "2".
    for (const char* nivel : {"2", "3", "<PARÂMETRO NÃO ESPECIFICADO>", "1", "10", "0"}) {
        // With an empty list, "1" writes only COLETA, and levels at or after "2" as strings write
        // the done line: "10" sorts before "2" and writes nothing, and "<PARÂMETRO NÃO
        // ESPECIFICADO>" sorts after it because '<' follows '2' in ASCII.
        AmbienteAtualizacao b;
        TClientDataSet vazia;
        CriarListaModulos(vazia);
        NivelDepuracaoAtivo = nivel;
        ColetarLixo(vazia);
        // std::string::compare compares byte by byte, the same order the expectation assumes.
        const bool escreve = std::string(nivel).compare("2") >= 0;
        EXPECT_EQ(b.Log(), std::string(nivel) == "1" ? Linhas({COLETA})
                                                     : (escreve ? Linhas({"- \"Coleta de Lixo\" realizada ..."}) : ""))
            << nivel;
    }
}

// The transfer's own lines at level "2", and the default configured level with the switch on.
TEST(Troca, LinhasDoNivel2EDoNivelPadrao)
{
    {
        Cenario c;
        c.Registrar("Comum.dll", V17);
        c.Ambas("Comum.dll", V16);
        // At level "2" the transfer writes its own progress lines and the collection's done line,
        // but no "Acabou de copiar" lines, which level "1" writes.
        EXPECT_EQ(c.Rodar("2"), "");
        const std::string log = c.ambiente.Log();
        EXPECT_NE(log.find(Linhas({"- Vai fazer a conexão com o \"FTP\", porque tem \"DLL\" pra atualizar.",
                                   "- Iniciando a \"Conexão\" com o \"FTP\" ...",
                                   "- Vai fazer as cópias das \"DLLs\" que precisam ser atualizadas.",
                                   "- Vai iniciar as Cópias das \"DLLs\".", "- \"Coleta de Lixo\" realizada ..."})),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Acabou de copiar"), std::string::npos);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V17);
    }
    {
        Cenario c;
        c.Registrar("Comum.dll", V17);
        c.Ambas("Comum.dll", V16);
        // The unspecified-parameter level gives a log with only the collection's done line, like
        // levels at or after "2" in the collection test.
        EXPECT_EQ(c.Rodar("<PARÂMETRO NÃO ESPECIFICADO>"), "");
        EXPECT_EQ(c.ambiente.Log(), Linhas({"- \"Coleta de Lixo\" realizada ..."}));
    }
}

TEST(Troca, ConexaoRecusadaQuatroVezes)
{
    TOpcoesServidorFTP opcoes;
    // The server refuses each PASS, and its 530 reply reaches the error text.
    opcoes.recusarLogin = true;
    Cenario c(opcoes);
    c.Registrar("Comum.dll", V17);
    c.Ambas("Comum.dll", V16);
    const std::string erro = c.Rodar("1");
    EXPECT_EQ(erro.rfind(ERRO_CONEXAO_FTP, 0), 0u) << erro;
    EXPECT_NE(erro.find("530"), std::string::npos) << erro;
    EXPECT_EQ(c.Caixas(), std::vector<std::string>{"Informação :|Não foi possível a conexão com o \"FTP\". "});
    const std::vector<std::string> log = c.servidor.Log();
    // Four PASS commands: the update tries the login four times before it gives up and throws.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PASS"), 4);
    // The disk copy is untouched after the failed connection.
    EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V16);
    EXPECT_EQ(FtpAtualizacao, nullptr);
}

// Another copy holding the folder's update: this one waits, saying so, and plans again from the disk.
TEST(Troca, UmaAtualizacaoPorVezNaPasta)
{
    // Runs twice: the progress sink gives up at the first wait, or keeps waiting while the lock
    // holder updates the files itself.
    for (const bool desistir : {true, false}) {
        SCOPED_TRACE(desistir ? "desiste" : "espera");
        Cenario c;
        c.Registrar("Comum.dll", V17);
        c.Ambas("Comum.dll", V16);
        // An exclusive flock on the program folder stands for the other copy holding the update;
        // closing the descriptor releases it.
        const int outra = ::open(c.ambiente.pasta.Raiz().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(outra, LOCK_EX), 0);
        ProgressoGravado progresso(c.ambiente.caixas);
        progresso.continuarEsperando = !desistir;
        std::atomic<bool> fim{false};
        // The thread waits for the first wait, or for the run's end so it cannot hang if none
        // comes; when waiting it writes V17 to both folders 1.2 s later, then closes the
        // descriptor.
        std::thread liberar([&] {
            // Once the update waits, the other copy finishes its own and lets go.
            while (progresso.esperas == 0 && !fim)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!desistir) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                c.Ambas("Comum.dll", V17);
            }
            ::close(outra);
        });
        const std::string erro = c.Rodar("1");
        // Lets the thread leave its loop if the update never waited.
        fim = true;
        liberar.join();
        EXPECT_EQ(erro, "");
        EXPECT_EQ(progresso.motivoEspera,
                  "Aguardando outra cópia do \"ATIVADOR\" terminar a atualização dos arquivos nesta pasta ...");
        // Neither run fetches anything: giving up stops the update, and after the wait the new
        // planning finds the copies current.
        EXPECT_TRUE(c.servidor.Log().empty()) << "nothing fetched";
        if (desistir) {
            EXPECT_EQ(progresso.esperas, 1);
            EXPECT_EQ(c.ambiente.Log(),
                      Linhas({OK, "- A espera pela atualização de outra cópia do \"ATIVADOR\" foi "
                                  "interrompida: os arquivos não foram atualizados nesta execução."}));
        }
        else {
            // At least one, since the wait callback can be called more than once while the lock is
            // held.
            EXPECT_GE(progresso.esperas, 1);
            // The other copy's update is seen: nothing to fetch.
            EXPECT_EQ(c.ambiente.Log(),
                      Linhas({OK, "- Vai comparar a \"Versão Completa\" da \"Comum.dll\" do \"BD\", com a \"Local\".",
                              "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona "
                              "p/\"Atualização\".",
                              "- A \"Lista de Atualização de DLLs\" está vazia. Não tem \"DLL\" pra \"Atualizar\".",
                              COLETA, FINAL}));
        }
    }
}

// Links planted in the program folder are never followed out of it: a linked copy is replaced, not written
// through, and lends no mode; a folder on the way that is a link refuses the name. A swapped file keeps only the
// rwx bits of the copy it replaces, never set-uid, set-gid, sticky or write for others.
TEST(Troca, LinksNaPastaDoProgramaNaoSaoSeguidos)
{
    Cenario c;
    PastaTemporaria fora("ativador-fora");
    // The outside target already holds V17, and mode 04750 adds set-uid.
    fora.Escrever("alvo.dll", V17); // already the registered version, set-uid
    fs::permissions(fora / "alvo.dll", fs::perms(04750));
    c.Registrar("Ligado.dll", V17);
    c.Disco("Ligado.dll", V17);
    fs::create_symlink(fora / "alvo.dll", c.ambiente.pasta / "Executaveis/Ligado.dll");
    c.Registrar("Modo.dll", V17);
    // Mode 07777 sets set-uid, set-gid, sticky and write for others; the swap keeps only the rwx
    // bits without write for others, 0777 minus 0002, which is 0775.
    c.Disco("Modo.dll", V16, fs::perms(07777));
    c.Disco("Executaveis\\Modo.dll", V16, fs::perms(0640));
    c.Registrar("lnk\\x.dll", V17);
    // A folder link on the way to lnk\x.dll: the name is refused with a box and never requested.
    fs::create_directory_symlink(fora.Raiz(), c.ambiente.pasta / "lnk");
    EXPECT_EQ(c.Rodar("1"), "");

    // The outside file keeps its bytes and its set-uid mode, and nothing new appears beside it.
    EXPECT_EQ(fora.Ler("alvo.dll"), V17);
    EXPECT_EQ(fs::status(fora / "alvo.dll").permissions(), fs::perms(04750));
    EXPECT_EQ(Conteudo(fora.Raiz()), std::vector<std::string>{"alvo.dll"});
    const fs::path ligado = c.ambiente.pasta / "Executaveis/Ligado.dll";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ligado))) << "the link is replaced by the file";
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Ligado.dll"), V17);
    // The file that replaces the link takes no set-uid or set-gid from the link's target.
    EXPECT_EQ(fs::status(ligado).permissions() & (fs::perms::set_uid | fs::perms::set_gid), fs::perms::none);
    EXPECT_EQ(fs::status(c.ambiente.pasta / "Modo.dll").permissions(), fs::perms(0775));
    EXPECT_EQ(fs::status(c.ambiente.pasta / "Executaveis/Modo.dll").permissions(), fs::perms(0640));
    EXPECT_EQ(Ler(c.ambiente, "Modo.dll"), V17);
    EXPECT_EQ(c.Retr("lnk/x.dll"), 0);
    EXPECT_EQ(c.Caixas(), std::vector<std::string>{"Atualização|O arquivo \"lnk\\x.dll\", registrado no \"Banco de "
                                                   "Dados\", fica fora da pasta do \"Sistema\".\n\rEle não será "
                                                   "atualizado. Chame o \"Suporte Técnico\"."});
    const std::string log = c.ambiente.Log();
    EXPECT_NE(log.find("- O arquivo \"lnk\\x.dll\" fica fora da pasta do \"Sistema\" e não será atualizado.\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("- Ligado.dll : Exec Vs_Local = 0.0.0.0, Vs_Banco = 1.00007.0.00123\r\n"), std::string::npos)
        << log;
}

// A registered name that is a folder on disk (here the module folder itself) is refused; the folder stays.
TEST(Troca, NomeQueEhPastaNoDiscoNaoEhTocado)
{
    // "Executaveis" is the module folder itself and "Sub" a folder that exists only inside
    // Executaveis; both are refused before B.dll's planning lines, and both folders stay.
    for (const std::string nome : {"Executaveis", "Sub"}) {
        SCOPED_TRACE(nome);
        Cenario c;
        c.Registrar(nome, V17);
        c.Registrar("B.dll", V17);
        c.Ambas("B.dll", V16);
        // Prog.exe and Executaveis/Sub show that the refused folder's contents are not touched.
        c.Disco("Executaveis\\Prog.exe", "programa");
        fs::create_directories(c.ambiente.pasta / "Executaveis/Sub");
        EXPECT_EQ(c.Rodar("1"), "");
        EXPECT_EQ(c.Retr(nome), 0);
        EXPECT_EQ(Ler(c.ambiente, "B.dll"), V17);
        EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"), (std::vector<std::string>{"B.dll", "Prog.exe", "Sub/"}));
        EXPECT_EQ(Conteudo(c.ambiente.pasta.Raiz()),
                  (std::vector<std::string>{"Ativador.log", "B.dll", "Executaveis/"}));
        EXPECT_EQ(c.Caixas(), std::vector<std::string>{"Atualização|O arquivo \"" + nome +
                                                       "\", registrado no \"Banco de Dados\", é uma pasta no "
                                                       "disco.\n\rEle não será atualizado. Chame o \"Suporte "
                                                       "Técnico\"."});
        EXPECT_EQ(c.ambiente.Log(),
                  Linhas({OK, "- O arquivo \"" + nome + "\" é uma pasta no disco e não será atualizado."}) +
                      Comparar("B.dll", LOCAL_16) + Linhas({Vespera("B.dll"), Exec("B.dll"), COLETA, FINAL}));
    }
}

// A new file in a folder that exists in neither folder yet: the folders are made and the file arrives in both;
// the names after it are fetched too.
TEST(Troca, ArquivoNovoNumaPastaQueAindaNaoExiste)
{
    Cenario c;
    // "novo" exists in neither folder, so the update must create it in both.
    c.Registrar("novo\\X.dll", V17);
    c.Registrar("B.dll", V17);
    c.Ambas("B.dll", V16);
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_TRUE(c.Caixas().empty());
    EXPECT_EQ(Ler(c.ambiente, "novo/X.dll"), V17);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/novo/X.dll"), V17);
    EXPECT_EQ(Ler(c.ambiente, "B.dll"), V17);
    EXPECT_EQ(c.Retr("novo/X.dll"), 1);
    // The name after the new file is fetched too.
    EXPECT_EQ(c.Retr("B.dll"), 1);
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "novo"), std::vector<std::string>{"X.dll"});
    EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis/novo"), std::vector<std::string>{"X.dll"});
}

// A copy whose version cannot be read is outdated: the registered file is fetched, the log says why.
TEST(Troca, CopiaDanificadaEhBuscadaDeNovo)
{
    // Two damaged copies: "MZ" followed by zeros, and the first 100 bytes of V16; the version of
    // neither can be read.
    const std::string danificadas[] = {"MZ" + std::string(1022, '\0'), V16.substr(0, 100)};
    for (const std::string& danificada : danificadas) {
        Cenario c;
        c.Registrar("Comum.dll", V17);
        c.Disco("Comum.dll", danificada);
        // Only the program-folder copy is damaged, yet both folders end at V17, since one
        // differing folder is enough.
        c.Disco("Executaveis\\Comum.dll", V16);
        EXPECT_EQ(c.Rodar("1"), "");
        EXPECT_TRUE(c.Caixas().empty());
        EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V17);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V17);
        EXPECT_EQ(c.Retr("Comum.dll"), 1);
        const std::string log = c.ambiente.Log();
        // The reason in parentheses depends on how the read failed, so only the line's start and
        // end are checked, and that it holds no line break.
        const std::string inicio = "\r\n- A versão do arquivo \"Comum.dll\" não pôde ser lida (";
        const std::size_t linha = log.find(inicio);
        ASSERT_NE(linha, std::string::npos) << log;
        // Searching from linha + 2 skips the "\r\n" that opens inicio.
        const std::size_t fim = log.find("\r\n", linha + 2);
        const std::string final = "): ele conta como desatualizado (versão 0.0.0.0) e será buscado de novo.";
        // Keeps the substr below from underflowing when the line is shorter than its expected
        // ending.
        ASSERT_GT(fim, linha + final.size());
        EXPECT_EQ(log.substr(fim - final.size(), final.size()), final) << log;
        EXPECT_EQ(log.substr(linha, fim - linha).find('\n', 2), std::string::npos) << "one line";
        EXPECT_NE(log.find(Comparar("Comum.dll", "Vs_Local = 0.0.0.0")), std::string::npos) << log;
    }
}

// The disk cannot hold what the swap needs: nothing is fetched, both copies stay, the box and the log say so. A
// copy that cannot be written into a folder on a full file system of its own keeps that folder's copy, and the box
// and the log name the file and the reason. Run alone in a private mount namespace with small file systems (as
// root).
TEST(Troca, SemEspacoParaATroca)
{
    // The test runs itself again in a private mount namespace, marked by this variable, so its
    // tmpfs mounts stay out of the rest of the system; the outer run checks only the child's exit
    // status.
    const char* const MARCA = "ATIVADOR_TESTE_MONTAGEM_PROPRIA";
    if (!std::getenv(MARCA)) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        if (std::system("unshare -m true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unshare -m is not allowed here";
        // The child runs only this test and its output is discarded, so a failure shows only as a
        // non-zero status.
        const std::string comando = std::string(MARCA) + "=1 unshare -m --propagation private " +
                                    fs::read_symlink("/proc/self/exe").string() +
                                    " --gtest_filter=Troca.SemEspacoParaATroca >/dev/null 2>&1";
        EXPECT_EQ(std::system(comando.c_str()), 0) << comando;
        return;
    }
    Cenario c;
    std::string servido = V17;
    // 400000 bytes lead to the 1200000 bytes required in the box, three times the file size, more
    // than a 1 MiB (1048576-byte) tmpfs holds, so the update refuses before fetching.
    servido.resize(400000, '\0'); // fits alone, not with the two new copies
    c.Registrar("Comum.dll", servido);
    const std::string raiz = c.ambiente.pasta.Raiz();
    // The tmpfs covers the scenario's folder before the disk copies are written, so they live on
    // it.
    ASSERT_EQ(::mount("tmpfs", raiz.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    // MNT_DETACH detaches the mount even with files still open; declared after c, it unmounts
    // before the scenario's folder is removed.
    struct Desmontar {
        std::string raiz;
        ~Desmontar() { ::umount2(raiz.c_str(), MNT_DETACH); }
    } desmontar{raiz};
    // The module folder must be made again inside the fresh mount.
    fs::create_directory(c.ambiente.pasta / "Executaveis");
    c.Ambas("Comum.dll", V16);
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_EQ(c.Retr("Comum.dll"), 0);
    EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V16);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V16);
    EXPECT_EQ(Conteudo(raiz), (std::vector<std::string>{"Ativador.log", "Comum.dll", "Executaveis/"}));
    const std::vector<std::string> caixas = c.Caixas();
    ASSERT_EQ(caixas.size(), 1u);
    const std::string inicio =
        "Ativador|Não foi possível atualizar a \"DLL : Comum.dll\": não há espaço livre no disco (são necessários "
        "1200000 bytes; livres: ";
    const std::string fim =
        ").\n\rO \"Sistema\" usará a que já existe no disco, que está \"desatualizada\"!\n\rSe "
        "isto persistir ou ocorrer alguma anormalidade no \"Sistema\", chame o \"Suporte Técnico\".";
    EXPECT_EQ(caixas[0].substr(0, inicio.size()), inicio) << caixas[0];
    ASSERT_GT(caixas[0].size(), inicio.size() + fim.size());
    EXPECT_EQ(caixas[0].substr(caixas[0].size() - fim.size()), fim) << caixas[0];
    // The free byte count depends on the file system, so it is read from the box and then required
    // in the log.
    const std::string livres = caixas[0].substr(inicio.size(), caixas[0].size() - inicio.size() - fim.size());
    const std::string log = c.ambiente.Log();
    EXPECT_NE(log.find(Linhas({"- ... ", "- Não conseguiu copiar a \"DLL Comum.dll\", pra fazer a atualização!",
                               "- Não há espaço livre no disco para a atualização: são necessários 1200000 bytes; "
                               "livres: " +
                                   livres + ". Nada foi baixado. Operação abortada!",
                               "- ... ", Exec("Comum.dll")})),
              std::string::npos)
        << log;
    // No VESPERA line, since nothing was downloaded.
    EXPECT_EQ(log.find(Vespera("Comum.dll")), std::string::npos) << log;

    Cenario d;
    // 100000 bytes fit the program folder but not the 64 KiB (65536-byte) tmpfs over Executaveis,
    // so the program folder is swapped and the write into Executaveis fails with the system's
    // message.
    servido.resize(100000, '\0');
    d.Registrar("Comum.dll", servido);
    const std::string executaveis = d.ambiente.pasta / "Executaveis";
    ASSERT_EQ(::mount("tmpfs", executaveis.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    // Declared after d, so it unmounts before d's folder is removed.
    const Desmontar desmontarExecutaveis{executaveis};
    d.Ambas("Comum.dll", V16);
    EXPECT_EQ(d.Rodar("1"), "");
    EXPECT_EQ(d.Retr("Comum.dll"), 1);
    EXPECT_EQ(Ler(d.ambiente, "Comum.dll"), servido);
    EXPECT_EQ(Ler(d.ambiente, "Executaveis/Comum.dll"), V16);
    // The failed write leaves no partial or temporary file in Executaveis.
    EXPECT_EQ(Conteudo(executaveis), std::vector<std::string>{"Comum.dll"});
    EXPECT_EQ(d.Caixas(), std::vector<std::string>{
                              "Ativador|O \"ATIVADOR\" não conseguiu gravar a \"DLL Comum.dll\" na pasta "
                              "\"EXECUTAVEIS\": No space left on device.\n\rO \"Sistema\" usará a que já existe no "
                              "disco, que está \"desatualizada\"!\n\rSe isto persistir ou ocorrer alguma anormalidade "
                              "no \"Sistema\", chame o \"Suporte Técnico\"."});
    // No Exec line for the folder whose write failed.
    EXPECT_EQ(d.ambiente.Log(),
              Linhas({OK}) + Comparar("Comum.dll", LOCAL_16) +
                  Linhas({Vespera("Comum.dll"), "- ... ",
                          "- O \"ATIVADOR\" não conseguiu gravar a \"DLL Comum.dll\" na pasta \"EXECUTAVEIS\": No "
                          "space left on device.",
                          "- ... ", COLETA, FINAL}));
}

// A message about a file being fetched names the file the user knows, not the temporary one.
TEST(Troca, MensagemDaBuscaNomeiaOArquivoConhecido)
{
    Cenario c;
    c.servidor.CriarArquivo("Bloq.dll", V17);
    // Calls BuscarArquivo directly with its own connected client, without the update around it.
    TClienteFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = c.servidor.Porta();
    ftp.Username = TServidorFTP::kUsuario;
    ftp.Password = TServidorFTP::kSenha;
    ftp.Connect();
    TArquivoBusca arquivo;
    arquivo.pasta = c.ambiente.pasta.Caminho();
    // The error must name "Bloq.dll" without New_, under "falta/" with "/" separators; the
    // expected text appends it right after Caminho(), which therefore ends with a separator.
    arquivo.nomeLocal = "falta\\New_Bloq.dll"; // a folder that does not exist
    arquivo.nomeRemoto = "Bloq.dll";
    // Size and digest match the server copy, so the fetch can fail only when writing.
    arquivo.tamanho = static_cast<std::int64_t>(V17.size());
    arquivo.sha256 = DigestoSHA256Arquivo(c.servidor.Pasta() + "/Bloq.dll");
    try {
        BuscarArquivo(ftp, arquivo);
        ADD_FAILURE() << "the fetch into a missing folder succeeded";
    }
    catch (const EInOutError& erro) {
        EXPECT_EQ(std::string(erro.what()), "Não foi possível gravar o arquivo \"" + c.ambiente.pasta.Caminho() +
                                                "falta/Bloq.dll\": No such file or directory");
    }
}

// Names match regardless of ASCII letter case on disk and on the server: a current copy spelt otherwise is not
// fetched (and no FTP session is opened); an outdated one is fetched and replaced under the disk's spelling.
TEST(Troca, NomesCombinamSemDiferencaDeCaixa)
{
    for (const bool atual : {true, false}) {
        SCOPED_TRACE(atual ? "atual" : "desatualizada");
        Cenario c;
        c.servidor.CriarArquivo("Comum.dll", V17);
        // Registered in upper case while server and disk spell it "Comum.dll"; the digest comes
        // from the server copy because Registrar is given no content.
        c.Registrar("COMUM.DLL", "", "1.00007", DigestoSHA256Arquivo(c.servidor.Pasta() + "/Comum.dll"));
        c.Ambas("Comum.dll", atual ? V17 : V16);
        EXPECT_EQ(c.Rodar("1"), "");
        EXPECT_TRUE(c.Caixas().empty());
        EXPECT_EQ(Ler(c.ambiente, "Comum.dll"), V17);
        EXPECT_EQ(Ler(c.ambiente, "Executaveis/Comum.dll"), V17);
        EXPECT_EQ(Conteudo(c.ambiente.pasta.Raiz()),
                  (std::vector<std::string>{"Ativador.log", "Comum.dll", "Executaveis/"}));
        EXPECT_EQ(Conteudo(c.ambiente.pasta / "Executaveis"), std::vector<std::string>{"Comum.dll"});
        if (atual) {
            // With a current copy the planning finds nothing to update, so no session is opened.
            EXPECT_TRUE(c.servidor.Log().empty()) << "no FTP session";
            EXPECT_EQ(c.ambiente.Log(),
                      Linhas({OK, "- Vai comparar a \"Versão Completa\" da \"COMUM.DLL\" do \"BD\", com a \"Local\".",
                              "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona "
                              "p/\"Atualização\".",
                              "- A \"Lista de Atualização de DLLs\" está vazia. Não tem \"DLL\" pra \"Atualizar\".",
                              COLETA, FINAL}));
        }
        else {
            EXPECT_EQ(c.Retr("Comum.dll"), 1);
            // The log uses the registered spelling while the files keep the disk's.
            EXPECT_EQ(c.ambiente.Log(), Linhas({OK}) + Comparar("COMUM.DLL", LOCAL_16) +
                                            Linhas({Vespera("COMUM.DLL"), Exec("COMUM.DLL"), COLETA, FINAL}));
        }
    }
}

} // namespace

namespace {

// When the server lacks the registered spelling, and the disk's too, the listing of the name's folder says which
// one it has: one listing per folder, and the copies keep the disk's spelling (or the registered one when new).
TEST(Troca, ServidorDizPelaListagemComQueCaixaTemONome)
{
    Cenario c;
    c.servidor.CriarArquivo("Comum.dll", V17);
    c.servidor.CriarArquivo("Lib/Relatorios.dll", V17 + "relatorios");
    c.Registrar("COMUM.DLL", "", "1.00007", DigestoSHA256Arquivo(c.servidor.Pasta() + "/Comum.dll"));
    c.Registrar("LIB\\RELATORIOS.DLL", "", "1.00007", DigestoSHA256Arquivo(c.servidor.Pasta() + "/Lib/Relatorios.dll"));
    // The disk has a third spelling, "comum.dll", so neither the registered nor the disk spelling
    // is on the server, and the listing gives the one it has.
    c.Ambas("comum.dll", V16);
    EXPECT_EQ(c.Rodar("1"), "");
    EXPECT_TRUE(c.Caixas().empty());
    EXPECT_EQ(Ler(c.ambiente, "comum.dll"), V17);
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/comum.dll"), V17);
    // RELATORIOS.DLL is on no disk, so the new copies take the registered spelling, folder
    // included.
    EXPECT_EQ(Ler(c.ambiente, "LIB/RELATORIOS.DLL"), V17 + "relatorios");
    EXPECT_EQ(Ler(c.ambiente, "Executaveis/LIB/RELATORIOS.DLL"), V17 + "relatorios");
    EXPECT_EQ(c.Retr("Comum.dll"), 1);
    EXPECT_EQ(c.Retr("Lib/Relatorios.dll"), 1);
    const auto log = c.servidor.Log();
    const auto listagens = [&](const std::string& linha) { return std::count(log.begin(), log.end(), linha); };
    // One NLST per folder: the root for COMUM.DLL and "Lib" for the name in the subfolder.
    EXPECT_EQ(listagens("NLST"), 1);
    EXPECT_EQ(listagens("NLST Lib"), 1);
}

} // namespace
