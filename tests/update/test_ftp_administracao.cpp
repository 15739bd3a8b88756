// What the administrator's tools and the protected connection ask of the FTP client, against real pyftpdlib
// servers on 127.0.0.1: upload, rename, delete and listing; the name a server has in another letter case; explicit
// TLS with a test CA, against a server without TLS and against a certificate of another CA; the setting that
// turns it on.
#include "comum/MensagemDe.h"
#include "comum/PastaTemporaria.h"
#include "update/ClienteFTP.h"
#include "update/NomesServidor.h"

#include "platform/Arquivos.h"
#include "platform/PastaPrograma.h"
#include "support/ServidorFTP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Points the client at the loopback test server with the server's fixed user and password. It sets
// no TLS field, so the TLS tests set ExigirTLS and ArquivoCA themselves after calling this.
void Configurar(TClienteFTP& ftp, const TServidorFTP& servidor)
{
    ftp.Host = "127.0.0.1";
    ftp.Port = servidor.Porta();
    ftp.Username = TServidorFTP::kUsuario;
    ftp.Password = TServidorFTP::kSenha;
}

// Walks the served folder recursively and keeps regular files only, so a folder that is left empty
// does not show up. Paths are made relative to the served folder, as in "Lib/Comum.dll", and
// sorted so the comparisons do not depend on the order the directory is walked.
std::vector<std::string> ArquivosServidos(const TServidorFTP& servidor)
{
    std::vector<std::string> nomes;
    for (const auto& e : fs::recursive_directory_iterator(servidor.Pasta()))
        if (e.is_regular_file())
            nomes.push_back(fs::relative(e.path(), servidor.Pasta()).string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

long Contar(const std::vector<std::string>& log, const std::string& prefixo)
{
    // rfind at position 0 is a starts-with test, so a prefix also counts longer lines. For
    // example, "NLST" counts both a bare "NLST" and "NLST Lib".
    return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefixo, 0) == 0; });
}

// Sends `conteudo` as `nome`, renames it to `final`, fetches it back and lists the folders.
void EnviarEConferir(TClienteFTP& ftp, const TServidorFTP& servidor, const PastaTemporaria& local)
{
    // 200 * 1024 is 204800 bytes; the upload, the size query and the download below are all
    // compared with that count.
    const std::string conteudo = ConteudoDeTeste(200 * 1024, 7);
    const TDescritor origem(::open(local.Escrever("origem.dll", conteudo).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(origem.fd(), 0);
    // The upload goes to a temporary ".publicando" name and is renamed only afterwards. Enviar
    // returns the bytes it sent, and Size must report the same count from the server's side.
    EXPECT_EQ(ftp.Enviar(origem.fd(), "Lib/Comum.dll.publicando"), 200 * 1024);
    EXPECT_EQ(ftp.Size("Lib/Comum.dll.publicando"), 200 * 1024);
    ftp.Renomear("Lib/Comum.dll.publicando", "Lib/Comum.dll");
    // Both callers create "Velho.dll" beforehand, so after the rename exactly that file and the
    // final name exist, and no ".publicando" file is left.
    EXPECT_EQ(ArquivosServidos(servidor), (std::vector<std::string>{"Lib/Comum.dll", "Velho.dll"}));
    EXPECT_TRUE(PastaTemporaria::LerArquivo(servidor.Pasta() + "/Lib/Comum.dll") == conteudo);

    // O_TMPFILE opens an unnamed file inside the local folder, so the download target never
    // appears among the folder's entries.
    const TDescritor volta(::open(local.Caminho().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    ASSERT_GE(volta.fd(), 0);
    EXPECT_EQ(ftp.Baixar("Lib/Comum.dll", volta.fd()), 200 * 1024);

    // The root listing includes the folder "Lib" as well as files; it is sorted here because the
    // server's order is not relied on. A listing of "Lib" gives bare names, without the folder
    // prefix.
    std::vector<std::string> raiz = ftp.Listar("");
    std::sort(raiz.begin(), raiz.end());
    EXPECT_EQ(raiz, (std::vector<std::string>{"Lib", "Velho.dll"}));
    EXPECT_EQ(ftp.Listar("Lib"), (std::vector<std::string>{"Comum.dll"}));

    ftp.Excluir("Velho.dll");
    EXPECT_EQ(ArquivosServidos(servidor), (std::vector<std::string>{"Lib/Comum.dll"}));
    // Deleting the same name a second time must raise an error whose text carries the server's 550
    // reply. A rename of a name that does not exist must do the same.
    EXPECT_THAT(MensagemDe([&] { ftp.Excluir("Velho.dll"); }), HasSubstr("O servidor \"FTP\" respondeu: 550"));
    EXPECT_THAT(MensagemDe([&] { ftp.Renomear("Nada.dll", "Outro.dll"); }),
                HasSubstr("O servidor \"FTP\" respondeu: 550"));
    // The session survives the refusals.
    EXPECT_EQ(ftp.Size("Lib/Comum.dll"), 200 * 1024);
}

} // namespace

// Everything runs over a single Connect. The log counts prove that each of STOR, RNFR and RNTO was
// sent exactly once, with no repeats.
TEST(ClienteFTPEscrita, EnviaRenomeiaListaEExcluiNaMesmaSessao)
{
    TServidorFTP servidor;
    servidor.CriarArquivo("Velho.dll", "antigo");
    PastaTemporaria local;
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();
    EnviarEConferir(ftp, servidor, local);
    ftp.Disconnect();
    const auto log = servidor.Log();
    EXPECT_EQ(Contar(log, "STOR Lib/Comum.dll.publicando"), 1);
    EXPECT_EQ(Contar(log, "RNFR Lib/Comum.dll.publicando"), 1);
    EXPECT_EQ(Contar(log, "RNTO Lib/Comum.dll"), 1);
}

// With cortarEnvio the server breaks off the upload. Enviar must then fail with a communication
// error. Because the upload targets the ".publicando" name, the existing "Comum.dll" keeps its old
// content.
TEST(ClienteFTPEscrita, EnvioCortadoFalhaEDeixaOArquivoNoLugar)
{
    TOpcoesServidorFTP opcoes;
    opcoes.cortarEnvio = true;
    TServidorFTP servidor(opcoes);
    servidor.CriarArquivo("Comum.dll", "antigo");
    PastaTemporaria local;
    const TDescritor origem(
        ::open(local.Escrever("novo.dll", ConteudoDeTeste(512 * 1024)).c_str(), O_RDONLY | O_CLOEXEC));
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();
    EXPECT_THAT(MensagemDe([&] { ftp.Enviar(origem.fd(), "Comum.dll.publicando"); }),
                HasSubstr("Falha na comunicação com o \"FTP\""));
    EXPECT_EQ(PastaTemporaria::LerArquivo(servidor.Pasta() + "/Comum.dll"), "antigo");
}

TEST(NomesServidor, ListagemDizComQueCaixaOServidorTemONome)
{
    TServidorFTP servidor;
    servidor.CriarArquivo("Comum.dll", "c");
    servidor.CriarArquivo("Lib/Relatorios.DLL", "r");
    servidor.CriarArquivo("Lib/Exato.dll", "e");
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    ftp.Connect();
    TNomesServidor nomes(ftp);
    // Expected outcomes: a name is matched whatever its letter case, in the root and inside a
    // folder. A missing file keeps the name as given, but its folder takes the server's case
    // ("LIB" becomes "Lib"). A name under a missing folder stays unchanged, and a mere prefix
    // ("Comum.dl") does not match.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"COMUM.DLL", "Comum.dll"},
        {"comum.dll", "Comum.dll"},
        {"lib/relatorios.dll", "Lib/Relatorios.DLL"},
        {"Lib/Exato.dll", "Lib/Exato.dll"},
        {"Ausente.dll", "Ausente.dll"},
        {"LIB/Ausente.dll", "Lib/Ausente.dll"},
        {"Pasta/Comum.dll", "Pasta/Comum.dll"},
        {"Comum.dl", "Comum.dl"},
    };
    for (const auto& [registrado, noServidor] : casos)
        EXPECT_EQ(nomes.NomeNoServidor(registrado), noServidor) << registrado;
    // Each folder listed once, however many names are looked up in it; a missing folder is not listed below.
    const auto log = servidor.Log();
    // Two lines start with "NLST": one for the root and one "NLST Lib". "Lib" is looked up three
    // times but listed once, and "Pasta" is never listed.
    EXPECT_EQ(Contar(log, "NLST"), 2);
    EXPECT_EQ(Contar(log, "NLST Lib"), 1);
}

TEST(ClienteFTPTLS, ServidorComCertificadoDaACConfigurada)
{
    TOpcoesServidorFTP opcoes;
    opcoes.tls = true;
    TServidorFTP servidor(opcoes);
    servidor.CriarArquivo("Velho.dll", "antigo");
    PastaTemporaria local;
    TClienteFTP ftp;
    Configurar(ftp, servidor);
    // ExigirTLS asks for explicit TLS, and ArquivoCA names the test CA that signed the server's
    // certificate.
    ftp.ExigirTLS = true;
    ftp.ArquivoCA = servidor.ArquivoCA();
    ftp.Connect();
    // Nothing the protection sends after the handshake makes the session look closed.
    EXPECT_TRUE(ftp.Connected());
    EnviarEConferir(ftp, servidor, local);
    EXPECT_TRUE(ftp.Connected());
    ftp.Disconnect();
    const auto log = servidor.Log();
    // Every connection (a refused command may cost one) was protected, its data channel too.
    EXPECT_GE(Contar(log, "CONEXAO"), 1);
    // Each "CONEXAO" line in the log must be matched by one "AUTH TLS" and one "PROT P", so no
    // connection fell back to plain text.
    EXPECT_EQ(Contar(log, "AUTH TLS"), Contar(log, "CONEXAO"));
    EXPECT_EQ(Contar(log, "PROT P"), Contar(log, "CONEXAO"));
    // The first login came after the protection.
    const auto auth = std::find(log.begin(), log.end(), "AUTH TLS");
    const auto login = std::find(log.begin(), log.end(), "LOGIN ativador");
    EXPECT_LT(auth, login);
}

TEST(ClienteFTPTLS, RecusaServidorSemTLSECertificadoDeOutraAC)
{
    PastaTemporaria local;
    {
        TServidorFTP semTls;
        TClienteFTP ftp;
        Configurar(ftp, semTls);
        ftp.ExigirTLS = true;
        // The message quotes the server's own 500 reply to AUTH. A second Connect must raise
        // ESegurancaFTP again, showing that a failed attempt does not change the outcome of the
        // next one.
        EXPECT_EQ(MensagemDe([&] { ftp.Connect(); }),
                  "O servidor \"FTP\" não aceita conexão protegida (TLS), exigida pelo Arquivo_Local.ini: a conexão "
                  "não foi feita (500 Command \"AUTH\" not understood.).");
        EXPECT_THROW(ftp.Connect(), ESegurancaFTP);
        // Nothing but the request for protection went to it: neither the user nor the password.
        for (const auto& linha : semTls.Log())
            EXPECT_TRUE(linha.rfind("USER", 0) != 0 && linha != "PASS") << linha;
    }
    {
        TOpcoesServidorFTP opcoes;
        opcoes.tls = true;
        TServidorFTP servidor(opcoes);
        TClienteFTP ftp;
        Configurar(ftp, servidor);
        ftp.ExigirTLS = true;
        // The server's certificate comes from a different CA than the file given here, so the
        // chain check must fail before login.
        ftp.ArquivoCA = servidor.ArquivoOutraCA();
        EXPECT_THAT(MensagemDe([&] { ftp.Connect(); }),
                    HasSubstr("O certificado do servidor \"FTP\" não foi confirmado: a conexão não foi feita ("));
        EXPECT_THROW(ftp.Connect(), ESegurancaFTP);
        // The system's store does not know the test CA either.
        ftp.ArquivoCA.clear();
        EXPECT_THROW(ftp.Connect(), ESegurancaFTP);
        ftp.ArquivoCA = local / "nao-existe.pem";
        // A CA file that cannot be read gets its own message naming the path. It is still an error
        // raised before any login, and the log check below confirms that no PASS was sent.
        EXPECT_THAT(MensagemDe([&] { ftp.Connect(); }),
                    HasSubstr("Os certificados de autoridade \"" + (local / "nao-existe.pem") +
                              "\", do Arquivo_Local.ini, não puderam ser lidos ("));
        for (const auto& linha : servidor.Log())
            EXPECT_NE(linha, "PASS");
    }
}

TEST(ClienteFTPTLS, ConfiguracaoLocalLigaOuRecusa)
{
    PastaTemporaria pasta;
    // Arquivo_Local.ini is read from the program folder set here. It is reset to empty at the end
    // so later tests do not read this temporary folder.
    DefinirPastaPrograma(pasta.Caminho());
    struct Caso {
        std::string arquivo;
        bool exigir;
        std::string arquivoCA;
        std::string erro;
    };
    // Expected outcomes: a file without [FTP_TLS] leaves TLS off. "S" turns it on. Section and key
    // are matched in any letter case, spaces around "=" are allowed, and CERTIFICADOS_CA fills
    // ArquivoCA. "N" and an empty value turn it off, and any other value, such as "Sim", is
    // refused with an error.
    const std::vector<Caso> casos = {
        {"[NIVEL_DEPURACAO]\r\nVALOR=1\r\n", false, "", ""},
        {"[FTP_TLS]\r\nVALOR=S\r\n", true, "", ""},
        {"[ftp_tls]\r\nvalor = s\r\nCERTIFICADOS_CA=/etc/ca.pem\r\n", true, "/etc/ca.pem", ""},
        {"[FTP_TLS]\r\nVALOR=N\r\n", false, "", ""},
        {"[FTP_TLS]\r\nVALOR=\r\n", false, "", ""},
        {"[FTP_TLS]\r\nVALOR=Sim\r\n", false, "",
         "O valor \"Sim\" de [FTP_TLS] VALOR, no arquivo \"" + pasta.Caminho() +
             "Arquivo_Local.ini\", não é S nem N: a conexão com o \"FTP\" não será feita."},
    };
    for (const Caso& caso : casos) {
        // Each case overwrites the same file and uses a fresh client, so no setting carries over
        // from the previous case.
        pasta.Escrever("Arquivo_Local.ini", caso.arquivo);
        TClienteFTP ftp;
        // The flag starts as the opposite of the expected value, so the check proves
        // AplicarConfiguracaoTLS writes it in both directions rather than leaving it as it was.
        ftp.ExigirTLS = !caso.exigir;
        if (caso.erro.empty()) {
            AplicarConfiguracaoTLS(ftp);
            EXPECT_EQ(ftp.ExigirTLS, caso.exigir) << caso.arquivo;
            EXPECT_EQ(ftp.ArquivoCA, caso.arquivoCA) << caso.arquivo;
        }
        else {
            EXPECT_EQ(MensagemDe([&] { AplicarConfiguracaoTLS(ftp); }), caso.erro);
            EXPECT_THROW(AplicarConfiguracaoTLS(ftp), ESegurancaFTP);
        }
    }
    DefinirPastaPrograma("");
}
