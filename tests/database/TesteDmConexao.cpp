// The connection data module's constructor: which pair of credentials it uses, the passphrases of the
// enciphered pair, and the one dialog of a failed connection. Authentication cases run on a real server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "comum/ServidorMudo.h"
#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "platform/MensagensGravadas.h"
#include "support/BancoTeste.h"
#include "support/CifraTeste.h"
#include "support/ServidorFirebird.h"
#include "workstation/Lib_Criptografia.h"

namespace {

// Every connection-failure dialog starts with this text, followed by the specific message.
const std::string PREFIXO = "Ocorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": \r-> ";
// Three passphrases, the last with non-ASCII characters; GravarFrases writes them one per line.
const std::vector<std::string> FRASES = {"primeira frase", "segunda frase", "terceira frase ção"};
// The marker values stand for an absent enciphered user and password: any value wrapped in angle
// brackets counts as absent.
const std::string SEM_CRIPTO_USUARIO = "<USUARIO CRYPTO NAO ESPECIFICADO>";
const std::string SEM_CRIPTO_SENHA = "<SENHA CRYPTO NAO ESPECIFICADA>";

// Clears the global settings and points the connection file at a fresh temporary folder. The
// passphrase file, whose path is derived from it, is absent unless a test writes it.
class ConexaoDoModulo : public ::testing::Test {
  protected:
    void SetUp() override
    {
        LimparVariaveis();
        // ArquivoFrasesConexao derives the passphrase file's path from this one.
        DadosConexao.ArquivoConexao = pasta / "Conexao.ini";
    }
    void TearDown() override { LimparVariaveis(); }

    // Writes each passphrase with a CRLF ending. The default mode 0600 is read and write for the
    // owner only.
    void GravarFrases(const std::vector<std::string>& frases, mode_t modo = 0600)
    {
        const std::string caminho = pasta / "Conexao.frases";
        {
            std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
            for (const auto& frase : frases)
                f << frase << "\r\n";
        }
        // The file is created with whatever mode the umask gives, so chmod after closing sets the
        // exact bits each case wants.
        chmod(caminho.c_str(), modo);
    }
    // Fills both credential pairs; the module picks the plain pair or the enciphered one according
    // to which values are present.
    void DefinirDados(const std::string& banco, const std::string& usuario, const std::string& senha,
                      const std::string& usuarioCripto, const std::string& senhaCripto)
    {
        DadosConexao.BancoDados = banco;
        DadosConexao.Usuario = usuario;
        DadosConexao.Senha = senha;
        DadosConexao.UsuarioCripto = usuarioCripto;
        DadosConexao.SenhaCripto = senhaCripto;
    }

    PastaTemporaria pasta{"ativador-conexao"};
    MensagensGravadas mensagens;
};

TEST(ValorConexao, MarcadorEntreSinaisContaComoAusente)
{
    struct Caso {
        std::string valor;
        bool ausente;
    };
    // A value counts as absent when it is empty, or when it starts with '<' and ends with '>'. A
    // lone "<", or a bracket on one side only, does not count.
    for (const Caso& c : std::vector<Caso>{{"", true},
                                           {"<USUARIO CRYPTO NAO ESPECIFICADO>", true},
                                           {"<>", true},
                                           {"<x", false},
                                           {"x>", false},
                                           {"<", false},
                                           {"abc=", false}})
        EXPECT_EQ(ValorConexaoAusente(c.valor), c.ausente) << c.valor;
}

TEST(ValorConexao, QuotedStrDobraAsAspas)
{
    // QuotedStr wraps the text in single quotes and doubles each quote inside, so an empty text
    // becomes ''.
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(QuotedStr("'; DROP TABLE X; --"), "'''; DROP TABLE X; --'");
}

// The embedded engine accepts any password, so the choice of pair shows in whether the passphrase file
// (absent here) was needed.
TEST_F(ConexaoDoModulo, EscolheOParSimplesQuandoUmValorCifradoFalta)
{
    BancoTeste banco;
    struct Caso {
        std::string usuarioCripto, senhaCripto;
        bool parSimples;
    };
    const std::string frases = ArquivoFrasesConexao(DadosConexao.ArquivoConexao);
    // The plain pair is used whenever either enciphered value is absent. Only the last two cases,
    // with a bracket on one side only, count as present, and they fail because the passphrase file
    // is missing.
    for (const Caso& c : std::vector<Caso>{{"", "", true},
                                           {SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA, true},
                                           {"QUJD", SEM_CRIPTO_SENHA, true},
                                           {SEM_CRIPTO_USUARIO, "QUJD", true},
                                           {"QUJD", "", true},
                                           {"<QUJD", "QUJD", false},
                                           {"QUJD", "QUJD>", false}}) {
        // Clears earlier dialogs so that each case counts only its own.
        mensagens.caixas.clear();
        DefinirDados(banco.Caminho(), "SYSDBA", "qualquer", c.usuarioCripto, c.senhaCripto);
        TDmConexao dm;
        // The embedded engine connects with any password, so connecting here means the plain pair
        // was chosen.
        EXPECT_EQ(dm.SqlCon.Connected(), c.parSimples) << c.usuarioCripto << " / " << c.senhaCripto;
        if (c.parSimples) {
            EXPECT_TRUE(mensagens.caixas.empty());
            // Choosing the plain pair leaves the user setting as it was.
            EXPECT_EQ(DadosConexao.Usuario, "SYSDBA");
        }
        else {
            ASSERT_EQ(mensagens.caixas.size(), 1u);
            EXPECT_EQ(mensagens.caixas[0].texto,
                      PREFIXO + "Arquivo das frases de conexão não encontrado: \"" + frases + "\"");
        }
    }
}

TEST_F(ConexaoDoModulo, ArquivoDeFrasesAbertoAOutrosOuIncompletoERecusado)
{
    BancoTeste banco;
    const std::string frases = ArquivoFrasesConexao(DadosConexao.ArquivoConexao);
    struct Caso {
        std::vector<std::string> linhas;
        mode_t modo;
        std::string mensagem;
    };
    // A file with group or other bits set is refused: 0644 can be read by anyone and 0620 can be
    // written by the group. Two lines instead of three are refused even at 0600.
    for (const Caso& c : std::vector<Caso>{
             {FRASES, 0644,
              "O arquivo das frases de conexão \"" + frases +
                  "\" está aberto a outros usuários; restrinja-o ao seu dono (chmod 600)."},
             {FRASES, 0620,
              "O arquivo das frases de conexão \"" + frases +
                  "\" está aberto a outros usuários; restrinja-o ao seu dono (chmod 600)."},
             {{"primeira frase", "segunda frase"},
              0600,
              "O arquivo das frases de conexão \"" + frases + "\" deve ter três frases, uma por linha."}}) {
        mensagens.caixas.clear();
        GravarFrases(c.linhas, c.modo);
        // Both enciphered values are present, so the passphrase file is required; the plain values
        // are placeholders.
        DefinirDados(banco.Caminho(), "plano", "plano", Cifrar3DES("SYSDBA", FRASES[0]), Cifrar3DES("x", FRASES[0]));
        TDmConexao dm;
        EXPECT_FALSE(dm.SqlCon.Connected());
        ASSERT_EQ(mensagens.caixas.size(), 1u);
        EXPECT_EQ(mensagens.caixas[0].texto, PREFIXO + c.mensagem);
        EXPECT_EQ(mensagens.caixas[0].icone, TipoIcone::Erro);
        EXPECT_EQ(mensagens.caixas[0].botoes, BotoesMensagem::Ok);
        // The dialog must never reveal any passphrase.
        for (const auto& frase : FRASES)
            EXPECT_EQ(mensagens.caixas[0].texto.find(frase), std::string::npos) << "a passphrase was shown";
        // On failure the settings keep the plain pair.
        EXPECT_EQ(DadosConexao.Usuario, "plano");
    }
}

// The same checks against a real server, which does check passwords. Each test gets a new database
// and a user whose password holds a quote.
class ConexaoNoServidor : public ConexaoDoModulo {
  protected:
    void SetUp() override
    {
        ConexaoDoModulo::SetUp();
        banco = servidor.NovoBanco("central");
        servidor.CriarUsuario("OPERADOR", "s3nh@'x");
    }
    std::string UsuarioAtual(TDmConexao& dm)
    {
        // Asks the server which user the attachment runs as.
        return dm.SqlCon.Abrir("SELECT CURRENT_USER FROM RDB$DATABASE", {}).linhas.at(0).at(0).AsString();
    }

    ServidorFirebird servidor;
    std::string banco;
};

TEST_F(ConexaoNoServidor, ParSimplesConecta)
{
    // With markers as both enciphered values, the plain pair is used.
    DefinirDados(banco, "OPERADOR", "s3nh@'x", SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA);
    TDmConexao dm;
    EXPECT_TRUE(mensagens.caixas.empty());
    ASSERT_TRUE(dm.SqlCon.Connected());
    EXPECT_EQ(UsuarioAtual(dm), "OPERADOR");
    EXPECT_EQ(DadosConexao.Usuario, "OPERADOR");
    EXPECT_EQ(DadosConexao.Senha, "s3nh@'x");
}

TEST_F(ConexaoNoServidor, ParCifradoAbreComAFraseCertaEGuardaOParDecifrado)
{
    GravarFrases(FRASES);
    // The right passphrase comes first in one run and last in the other. The passphrases are tried
    // in turn, and the failed attempts before the right one show nothing.
    for (int certa : {0, 2}) {
        mensagens.caixas.clear();
        DefinirDados(banco, "plano", "plano", Cifrar3DES("OPERADOR", FRASES[certa]),
                     Cifrar3DES("s3nh@'x", FRASES[certa]));
        TDmConexao dm;
        EXPECT_TRUE(mensagens.caixas.empty()) << "failed attempts before the right passphrase are silent";
        ASSERT_TRUE(dm.SqlCon.Connected()) << certa;
        EXPECT_EQ(UsuarioAtual(dm), "OPERADOR");
        // After success the deciphered pair replaces the plain values in the settings.
        EXPECT_EQ(DadosConexao.Usuario, "OPERADOR");
        EXPECT_EQ(DadosConexao.Senha, "s3nh@'x");
    }
}

TEST_F(ConexaoNoServidor, TodasAsFrasesFalhamUmaCaixaComAMensagemDaUltima)
{
    // Only the third passphrase gives a real user, and the database turns that user away with a message of
    // its own: the dialog must carry the third attempt's message, not the first two's.
    servidor.CriarUsuario("BLOQUEADO", "outra");
    // The ON CONNECT trigger raises E_BLOQUEADO only for that user, so an attachment made with the
    // pair deciphered by the third passphrase fails with the exception's text.
    RodarScript(banco,
                "CREATE EXCEPTION E_BLOQUEADO 'acesso bloqueado';\n"
                "SET TERM ^;\n"
                "CREATE TRIGGER T_CONEXAO ON CONNECT AS BEGIN\n"
                "  IF (CURRENT_USER = 'BLOQUEADO') THEN EXCEPTION E_BLOQUEADO;\n"
                "END^\n"
                "SET TERM ;^",
                "SYSDBA", servidor.SenhaSysdba());
    GravarFrases(FRASES);
    // Enciphered with the third passphrase, so the first two decipher to values the server
    // refuses.
    DefinirDados(banco, "plano", "plano-senha", Cifrar3DES("BLOQUEADO", FRASES[2]), Cifrar3DES("outra", FRASES[2]));
    TDmConexao dm;
    EXPECT_FALSE(dm.SqlCon.Connected());
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].titulo, "Erro");
    EXPECT_EQ(mensagens.caixas[0].texto, PREFIXO + "exception 1\nE_BLOQUEADO\nacesso bloqueado\n"
                                                   "At trigger 'T_CONEXAO' line: 2, col: 40");
    // Every attempt failed, so the settings keep the plain pair.
    EXPECT_EQ(DadosConexao.Usuario, "plano");
    EXPECT_EQ(DadosConexao.Senha, "plano-senha");
}

TEST_F(ConexaoNoServidor, SenhaOuCaminhoErradoUmaCaixaEModuloDesconectado)
{
    struct Caso {
        std::string banco, senha, mensagem;
    };
    // A wrong password, and a path the server cannot open.
    for (const Caso& c : std::vector<Caso>{
             {banco, "errada",
              "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
              "login."},
             {servidor.Endereco("/nao/existe/central.fdb"), "s3nh@'x",
              "I/O error during \"open\" operation for file \"/nao/existe/central.fdb\"\n"
              "Error while trying to open file\nNo such file or directory"}}) {
        mensagens.caixas.clear();
        DefinirDados(c.banco, "OPERADOR", c.senha, SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA);
        TDmConexao dm;
        EXPECT_FALSE(dm.SqlCon.Connected());
        ASSERT_EQ(mensagens.caixas.size(), 1u);
        EXPECT_EQ(mensagens.caixas[0].texto, PREFIXO + c.mensagem);
        // A failure leaves the password setting untouched.
        EXPECT_EQ(DadosConexao.Senha, c.senha);

        // Conectar reports the same failure without showing anything, and connects once given the right values.
        bool conectado = true;
        std::string mensagem;
        // `conectado` starts true to prove it is written. Conectar returns false, puts the server
        // text without the prefix in `mensagem`, and adds no dialog.
        EXPECT_FALSE(dm.Conectar(c.banco, "OPERADOR", c.senha, conectado, mensagem));
        EXPECT_FALSE(conectado);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(mensagens.caixas.size(), 1u);
        // A successful Conectar connects the same module and clears `mensagem`.
        EXPECT_TRUE(dm.Conectar(banco, "OPERADOR", "s3nh@'x", conectado, mensagem));
        EXPECT_TRUE(conectado);
        EXPECT_EQ(mensagem, "");
        EXPECT_EQ(UsuarioAtual(dm), "OPERADOR");
    }
}

// The connection begun in the background as soon as the settings are known: the module takes its outcome, with
// the same dialog as when it connects itself.
TEST_F(ConexaoNoServidor, ConexaoAntecipadaDaOMesmoDesfecho)
{
    struct Caso {
        std::string usuario, senha, usuarioCripto, senhaCripto;
        mode_t modoFrases;
        std::string caixa; // empty: it connects as OPERADOR
    };
    const std::string frases = ArquivoFrasesConexao(DadosConexao.ArquivoConexao);
    // The cases are: the plain pair right, the plain pair with a wrong password, enciphered with
    // the third passphrase, and enciphered with a group-readable file (0640).
    for (const Caso& c : std::vector<Caso>{
             {"OPERADOR", "s3nh@'x", SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA, 0600, ""},
             {"OPERADOR", "errada", SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA, 0600,
              "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
              "login."},
             {"plano", "plano", Cifrar3DES("OPERADOR", FRASES[2]), Cifrar3DES("s3nh@'x", FRASES[2]), 0600, ""},
             {"plano", "plano", Cifrar3DES("OPERADOR", FRASES[0]), Cifrar3DES("s3nh@'x", FRASES[0]), 0640,
              "O arquivo das frases de conexão \"" + frases +
                  "\" está aberto a outros usuários; restrinja-o ao seu dono (chmod 600)."}}) {
        mensagens.caixas.clear();
        GravarFrases(FRASES, c.modoFrases);
        DefinirDados(banco, c.usuario, c.senha, c.usuarioCripto, c.senhaCripto);
        // The attempt starts from the current settings when the object is made; no dialog comes
        // before the module's creation.
        auto antecipada = std::make_unique<TConexaoAntecipada>();
        EXPECT_TRUE(mensagens.caixas.empty()) << "the outcome is shown by the module, not before";
        // The module takes ownership of the attempt and uses its outcome.
        TDmConexao dm(nullptr, std::move(antecipada));
        if (c.caixa.empty()) {
            EXPECT_TRUE(mensagens.caixas.empty()) << c.usuario;
            ASSERT_TRUE(dm.SqlCon.Connected());
            EXPECT_EQ(UsuarioAtual(dm), "OPERADOR");
            EXPECT_EQ(DadosConexao.Usuario, "OPERADOR");
            EXPECT_EQ(DadosConexao.Senha, "s3nh@'x");
        }
        else {
            EXPECT_FALSE(dm.SqlCon.Connected());
            ASSERT_EQ(mensagens.caixas.size(), 1u);
            EXPECT_EQ(mensagens.caixas[0].titulo, "Erro");
            EXPECT_EQ(mensagens.caixas[0].texto, PREFIXO + c.caixa);
            // On failure the user setting keeps the plain value.
            EXPECT_EQ(DadosConexao.Usuario, c.usuario);
        }
    }
}

TEST_F(ConexaoNoServidor, ConexaoAntecipadaComDadosQueMudaramFicaDeLado)
{
    // The settings change between the start in the background and the module's creation: the module connects
    // with what the settings say then.
    DefinirDados(banco, "OPERADOR", "errada", SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA);
    // The attempt starts with the wrong password, and the password is then corrected. The module
    // sees the changed settings and connects with them, not with the failed attempt.
    auto antecipada = std::make_unique<TConexaoAntecipada>();
    DadosConexao.Senha = "s3nh@'x";
    {
        TDmConexao dm(nullptr, std::move(antecipada));
        EXPECT_TRUE(mensagens.caixas.empty());
        ASSERT_TRUE(dm.SqlCon.Connected());
        EXPECT_EQ(UsuarioAtual(dm), "OPERADOR");
    }

    // Here the path changes to one that does not exist. The module tries the new path and shows
    // one dialog for its failure.
    antecipada = std::make_unique<TConexaoAntecipada>();
    DadosConexao.BancoDados = servidor.Endereco("/nao/existe/central.fdb");
    TDmConexao dm(nullptr, std::move(antecipada));
    EXPECT_FALSE(dm.SqlCon.Connected());
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].texto, PREFIXO + "I/O error during \"open\" operation for file "
                                                   "\"/nao/existe/central.fdb\"\nError while trying to open file\n"
                                                   "No such file or directory");
}

// The start-up waits a moment for the connection begun in the background before it puts up its notice: the wait
// ends as soon as the attempt does, and not before.
TEST_F(ConexaoDoModulo, EsperaDaConexaoAntecipadaTerminaComATentativa)
{
    // A server that takes the connection and never answers, until it goes away.
    ServidorMudo servidor;
    // Host, port and path aimed at the silent server's port.
    DefinirDados("127.0.0.1/" + std::to_string(servidor.Porta()) + ":/central.fdb", "OPERADOR", "x", SEM_CRIPTO_USUARIO,
                 SEM_CRIPTO_SENHA);

    auto antecipada = std::make_unique<TConexaoAntecipada>();
    // The server never answers, so a 300 ms wait ends false while the attempt is still running.
    EXPECT_FALSE(antecipada->Esperar(std::chrono::milliseconds(300)));
    // Closing the server ends the attempt with a failure. The wait then returns true well within
    // 15 s, and once the attempt is over a zero wait returns true at once.
    servidor.Fechar();
    EXPECT_TRUE(antecipada->Esperar(std::chrono::seconds(15)));
    EXPECT_TRUE(antecipada->Esperar(std::chrono::milliseconds(0)));
    // The module takes the failed outcome and shows one error dialog for it.
    TDmConexao dm(nullptr, std::move(antecipada));
    EXPECT_FALSE(dm.SqlCon.Connected());
    ASSERT_EQ(mensagens.caixas.size(), 1u);
    EXPECT_EQ(mensagens.caixas[0].titulo, "Erro");

    // A database that answers at once.
    BancoTeste banco;
    // A database that answers: the attempt in the background finishes and the module starts out
    // connected.
    DefinirDados(banco.Caminho(), "SYSDBA", "masterkey", SEM_CRIPTO_USUARIO, SEM_CRIPTO_SENHA);
    antecipada = std::make_unique<TConexaoAntecipada>();
    EXPECT_TRUE(antecipada->Esperar(std::chrono::seconds(15)));
    TDmConexao aberta(nullptr, std::move(antecipada));
    EXPECT_TRUE(aberta.SqlCon.Connected());
}

} // namespace
