// The module version check and download, against the demo database and a real FTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ApoioBanco.h"
#include "ApoioLancamento.h"
#include "comum/MensagemDe.h"
#include "configuracao/Lib_Variaveis.h"
#include "datamodules/uDmSelGeral.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/MensagensGravadas.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

namespace {

// Reads a prebuilt module file for the given version. The check reads its version from the disk
// copy, so which of these files is written to the path decides the outcome.
std::string Modulo(const std::string& versao)
{
    return LerArquivo(std::string(PASTA_MODULOS) + "/modulo-" + versao + ".exe");
}

// Counts exact matches only, so "RETR Protocolo.exe" does not include the fetches of
// curto-Protocolo.exe or queda-Protocolo.exe.
long Contar(const std::vector<std::string>& log, const std::string& linha)
{
    return std::count(log.begin(), log.end(), linha);
}

class VersaoModuloReal : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The comma separator lets the tests confirm that version work restores the separator it
        // found.
        LimparVariaveis();
        DecimalSeparator = ',';
        caminho = pasta.Raiz() + "Executaveis/Protocolo.exe";
        db.Registrar(1, "1.00006", "0.00123");
    }
    void TearDown() override { LimparVariaveis(); }

    // Each call replaces the server with a new one and points the database's FTP settings at it. A
    // reference from an earlier call is invalid after the next one.
    TServidorFTP& Servidor(TOpcoesServidorFTP opcoes = {})
    {
        servidor = std::make_unique<TServidorFTP>(opcoes);
        db.ApontarFtp(*servidor);
        return *servidor;
    }
    // The server offers the file and the database registers its digest.
    void Oferecer(const std::string& nome, const std::string& conteudo)
    {
        // The registered digest is taken from the server's current copy, so a later CriarArquivo
        // with other content leaves that digest stale.
        servidor->CriarArquivo(nome, conteudo);
        db.Semear(BancoDemoLancamento::SqlDigesto(*servidor, nome) + ";");
    }
    TVersaoModulo& Versao()
    {
        if (!dm) {
            dm = std::make_unique<TDmSelGeral>(db.con);
            // The tests set FTamanhoModulo before a call and read it afterwards, so this object
            // reads and updates that fixture field. ftp is likewise owned by the fixture and
            // outlives the object.
            versao = std::make_unique<TVersaoModulo>(*dm, ftp, FTamanhoModulo, db.BuscarCampo());
        }
        return *versao;
    }
    std::string Verificar()
    {
        // Starts as Yes; the tests read it back to learn what the launch decided.
        std::string resposta = "Yes";
        Versao().VerificarVersaoModulo(1, caminho, resposta);
        return resposta;
    }

    BancoDemoLancamento db;
    PastaProgramaTeste pasta;
    std::unique_ptr<TServidorFTP> servidor;
    TClienteFTP ftp;
    double FTamanhoModulo = 0;
    std::unique_ptr<TDmSelGeral> dm;
    std::unique_ptr<TVersaoModulo> versao;
    // Captures every message box instead of showing it and supplies queued answers.
    MensagensGravadas caixas;
    std::string caminho;
};

// The disk copy already matches the registration: the result is Yes, no box is shown and no
// connection is made.
TEST_F(VersaoModuloReal, ExecutavelAtualNaoBuscaNada)
{
    TServidorFTP& s = Servidor();
    EscreverArquivo(caminho, Modulo("1.6.0.123"));
    EXPECT_EQ(Verificar(), "Yes");
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_EQ(Contar(s.Log(), "CONEXAO"), 0);
    EXPECT_EQ(DecimalSeparator, ','); // the version work gives the separator back
}

// Older, newer and missing disk copies all count as different. Each one is replaced by the
// server's file with no box and no error.
TEST_F(VersaoModuloReal, VersaoDiferenteEBuscadaEAceita)
{
    TServidorFTP& s = Servidor();
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    for (const char* noDisco : {"1.2.0.15", "1.7.0.123", ""}) { // older, newer, missing
        std::filesystem::remove(caminho);
        FTamanhoModulo = 0; // as every launch starts
        if (*noDisco)
            EscreverArquivo(caminho, Modulo(noDisco));
        // MensagemDe returns the text of what the call raised, or "(nenhum erro)" when it raised
        // nothing.
        EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(nenhum erro)") << noDisco;
        EXPECT_TRUE(LerArquivo(caminho) == Modulo("1.6.0.123")) << noDisco;
    }
    const std::vector<std::string> log = s.Log();
    // One fetch per case, three in all.
    EXPECT_EQ(Contar(log, "RETR Protocolo.exe"), 3);
    // One size request per fetch: the download takes that size and neither asks it again nor probes with REST.
    EXPECT_EQ(Contar(log, "SIZE Protocolo.exe"), 3);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("REST", 0) == 0; }), 0);
    EXPECT_TRUE(caixas.caixas.empty());
}

// Without SIZE the sizes cannot be compared first, yet one complete download whose digest matches
// is enough.
TEST_F(VersaoModuloReal, ServidorSemSizeBastaUmaBuscaCompletaQueConfere)
{
    Servidor({.semSize = true});
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    EscreverArquivo(caminho, Modulo("1.2.0.15"));

    EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(nenhum erro)");
    EXPECT_EQ(Contar(servidor->Log(), "RETR Protocolo.exe"), 1);
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_TRUE(LerArquivo(caminho) == Modulo("1.6.0.123"));
    EXPECT_EQ(DecimalSeparator, ',');
}

// The download of this file is tried four times and then given up. One error box reports that the
// FTP could not copy the module, the launch is aborted and the old copy stays.
TEST_F(VersaoModuloReal, TransferenciaCurtaContaComoUmaDasQuatroBuscas)
{
    TServidorFTP& s = Servidor();
    const std::string local = pasta.Raiz() + "Executaveis/curto-Protocolo.exe";
    s.CriarArquivo("curto-Protocolo.exe", std::string(600 * 1024, 'n'));
    db.Semear("INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES "
              "(501, 'curto-Protocolo.exe', '" +
              DigestoSHA256Arquivo(s.Pasta() + "/curto-Protocolo.exe") + "');");
    const std::string antigo = Modulo("1.2.0.15");
    EscreverArquivo(local, antigo);

    EXPECT_EQ(MensagemDe([&] { Versao().BaixarModulo(local, true); }), "(abortado)");
    EXPECT_EQ(Contar(s.Log(), "RETR curto-Protocolo.exe"), 4);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro na atualização do \"Módulo\" ...");
    EXPECT_EQ(caixas.caixas[0].texto, "O  Aplicativo :   \"curto-Protocolo.exe\",   pode  não  estar  atualizado!\n\r"
                                      "O \"FTP\" não está conseguindo copiar o \"Módulo\".\n\r"
                                      "Entre  em  contato  com  o  \"Suporte Técnico\".");
    EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    EXPECT_TRUE(LerArquivo(local) == antigo);
}

// Without a registered version the check fetches once and then refuses, because the fetched build
// differs from the empty registration. The refusal comes as a raised message, not as a box.
TEST_F(VersaoModuloReal, SemVersaoRegistradaBuscaERecusaPeloBuild)
{
    TServidorFTP& s = Servidor();
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    EscreverArquivo(caminho, Modulo("1.6.0.123"));
    db.Registrar(1, "", "");

    EXPECT_EQ(MensagemDe([&] { Verificar(); }),
              "A versão do \"Aplicativo\" está diferente da registrada no \"Banco de Dados\" !\n\r"
              "Pode ter havido alguma ocorrência incomum no \"Sistema\".\n\r"
              "Entre em contato com o \"Suporte Técnico\".");
    EXPECT_EQ(Contar(s.Log(), "RETR Protocolo.exe"), 1);
    EXPECT_TRUE(caixas.caixas.empty());

    // Only the builds are compared after the fetch: a file of build 0 passes whatever its version.
    Oferecer("Protocolo.exe", Modulo("0.0.0.0"));
    // Registered build 0, so the build-0 file passes even though its version differs from 1.00006.
    db.Registrar(1, "1.00006", "0.00000");
    EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(nenhum erro)");
}

// In the maker's installation a differing version is only asked about: an information box with Yes
// and No buttons. The answer comes back as "Yes" or "No", nothing is fetched and the disk copy is
// untouched.
TEST_F(VersaoModuloReal, InstalacaoDoFabricantePerguntaENaoBusca)
{
    TServidorFTP& s = Servidor();
    ControleExe.AtivadorTrivonex = "TRIVONEX";
    EscreverArquivo(caminho, Modulo("1.2.0.15"));
    struct Caso {
        RespostaMensagem resposta;
        std::string esperada;
    } casos[] = {{RespostaMensagem::Sim, "Yes"}, {RespostaMensagem::Nao, "No"}};
    for (const Caso& c : casos) {
        caixas.caixas.clear();
        caixas.ProximaResposta(c.resposta);
        EXPECT_EQ(Verificar(), c.esperada);
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Confirmação  para  o  \"ATIVADOR\" : ");
        EXPECT_EQ(caixas.caixas[0].texto, MensagemConfirmacaoVersao("1.2.0.15", "1.6.0.123"));
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Informacao);
        EXPECT_EQ(caixas.caixas[0].botoes, BotoesMensagem::SimNao);
    }
    EXPECT_EQ(Contar(s.Log(), "CONEXAO"), 0);
    EXPECT_TRUE(LerArquivo(caminho) == Modulo("1.2.0.15"));
}

// After each call FTamanhoModulo holds the server's size, whatever it held before. A zero means
// never measured and differs, so it downloads. A nonzero value is measured again and matches here,
// and forcing downloads once even when the sizes agree.
TEST_F(VersaoModuloReal, BaixarModuloSoBaixaQuandoOTamanhoDifereOuForcado)
{
    TServidorFTP& s = Servidor();
    const std::string conteudo = Modulo("1.6.0.123");
    Oferecer("Protocolo.exe", conteudo);
    struct Caso {
        bool forcado;
        double medido; // FTamanhoModulo before the call
        long downloads;
    } casos[] = {
        {true, static_cast<double>(conteudo.size()), 1}, // forced with the right size: still once
        {false, 1, 0},                                   // re-measured: the size matches
        {false, 0, 1},                                   // never measured: 0 differs from the server's size
    };
    // Running total of fetches, so each case checks only its own downloads.
    long antes = 0;
    for (const Caso& c : casos) {
        EscreverArquivo(caminho, conteudo);
        FTamanhoModulo = c.medido;
        Versao().BaixarModulo(caminho, c.forcado);
        const long depois = Contar(s.Log(), "RETR Protocolo.exe");
        EXPECT_EQ(depois - antes, c.downloads) << c.forcado << " " << c.medido;
        EXPECT_EQ(FTamanhoModulo, static_cast<double>(conteudo.size()));
        antes = depois;
    }
    EXPECT_TRUE(caixas.caixas.empty());
}

// A refused login is tried four times. Then a connection box appears, followed by the module error
// box saying no connection is open, and the launch is aborted.
TEST_F(VersaoModuloReal, LoginRecusadoQuatroVezesDuasMensagens)
{
    TServidorFTP& s = Servidor({.recusarLogin = true});
    EXPECT_EQ(MensagemDe([&] { Versao().BaixarModulo(caminho, true); }), "(abortado)");
    EXPECT_EQ(Contar(s.Log(), "CONEXAO"), 4);
    ASSERT_EQ(caixas.caixas.size(), 2u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Informação : ");
    EXPECT_EQ(caixas.caixas[0].texto, "Não foi possível a conexão com o \"FTP\" ...");
    EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    EXPECT_EQ(caixas.caixas[1].titulo, "Erro na atualização do \"Módulo\" ...");
    EXPECT_EQ(
        caixas.caixas[1].texto,
        MensagemErroAtualizacaoModulo("Protocolo.exe", "Falha na comunicação com o \"FTP\": não há conexão aberta."));
}

// One case is a file the server lacks, so its 550 reply reaches the box. The other is a transfer
// that breaks, which is retried four times. In both the box starts with the module header, carries
// the reason and leaves the old copy in place.
TEST_F(VersaoModuloReal, FalhaDoServidorMostraSuaMensagemEPreservaOArquivo)
{
    TServidorFTP& s = Servidor();
    s.CriarArquivo("queda-Protocolo.exe", std::string(600 * 1024, 'q'));
    db.Semear("INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES "
              "(502, 'queda-Protocolo.exe', '" +
              DigestoSHA256Arquivo(s.Pasta() + "/queda-Protocolo.exe") +
              "');\nUPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = '" + std::string(64, 'b') +
              "' WHERE ID_SYS_MODULO_ARQUIVO = 1;");
    const std::string antigo = Modulo("1.2.0.15");
    struct Caso {
        std::string nome, trecho;
    } casos[] = {{"Protocolo.exe", "550"}, {"queda-Protocolo.exe", "Falha na comunicação com o \"FTP\""}};
    for (const Caso& c : casos) {
        caixas.caixas.clear();
        const std::string local = pasta.Raiz() + "Executaveis/" + c.nome;
        EscreverArquivo(local, antigo);
        EXPECT_EQ(MensagemDe([&] { Versao().BaixarModulo(local, true); }), "(abortado)");
        ASSERT_EQ(caixas.caixas.size(), 1u) << c.nome;
        const std::string& texto = caixas.caixas[0].texto;
        EXPECT_EQ(texto.rfind("O  Aplicativo :   \"" + c.nome + "\",   pode  não  estar  atualizado!\n\r", 0), 0u)
            << texto;
        EXPECT_NE(texto.find(c.trecho), std::string::npos) << texto;
        EXPECT_TRUE(LerArquivo(local) == antigo) << c.nome;
        if (c.nome != "Protocolo.exe") { // a broken transfer is one of the four downloads
            EXPECT_EQ(Contar(s.Log(), "RETR " + c.nome), 4) << c.nome;
        }
    }
}

// The user's Cancel says that the fetch was cancelled; a window closed meanwhile gives it up without a word. Either
// way the file on disk stays as it was, and the launch ends.
TEST_F(VersaoModuloReal, BuscaCanceladaOuInterrompidaDeixaOArquivoComoEstava)
{
    // Cancels by returning false from Atualizar when cancelar is set.
    struct Cancela : TProgressoBusca {
        bool cancelar = false;
        void Iniciar(const TArquivoEmBusca&) override {}
        bool Atualizar(std::int64_t, std::int64_t) override { return !cancelar; }
        void Terminar() override {}
    } progresso;
    Servidor();
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    const std::string antigo = Modulo("1.2.0.15");
    struct Caso {
        const char* nome;
        bool cancelar, interromper;
        std::vector<std::string> esperadas; // caption, text
    } casos[] = {
        {"Cancelar",
         true,
         false,
         {"Informação : ",
          "A busca de \"Protocolo.exe\" no \"FTP\" foi cancelada.\n\rO arquivo no seu disco ficou como estava."}},
        {"janela fechada", false, true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas.caixas.clear();
        EscreverArquivo(caminho, antigo);
        progresso.cancelar = c.cancelar;
        Versao().Progresso = &progresso;
        // The lambda captures the current case by reference and is replaced on the next iteration,
        // before that case goes away.
        Versao().Interromper = [&c] { return c.interromper; };
        EXPECT_EQ(MensagemDe([&] { Versao().BaixarModulo(caminho, true, 1); }), "(abortado)");
        std::vector<std::string> vistas;
        for (const CaixaMensagem& caixa : caixas.caixas) {
            vistas.insert(vistas.end(), {caixa.titulo, caixa.texto});
            EXPECT_EQ(caixa.icone, TipoIcone::Informacao);
        }
        // Cancel gives exactly one information box; an interruption gives none.
        EXPECT_EQ(vistas, c.esperadas);
        EXPECT_TRUE(LerArquivo(caminho) == antigo);
        // Nothing half-written beside it.
        std::vector<std::string> arquivos;
        // Only the original file remains, so no partial or temporary file is left in the folder.
        for (const auto& e : std::filesystem::directory_iterator(pasta.Raiz() + "Executaveis"))
            arquivos.push_back(e.path().filename().string());
        EXPECT_EQ(arquivos, std::vector<std::string>{"Protocolo.exe"});
    }
}

// The server's copy is replaced after its digest was registered. The stale digest leads to four
// fetches and a mismatch message. NULL or an empty digest leads to the no-digest message without
// any fetch.
TEST_F(VersaoModuloReal, ArquivoQueNaoConfereComODigestoRegistradoNaoEUsado)
{
    TServidorFTP& s = Servidor();
    Oferecer("Protocolo.exe", Modulo("1.2.0.15"));
    s.CriarArquivo("Protocolo.exe", Modulo("1.6.0.123")); // replaced on the server, digest not registered
    const std::string antigo = Modulo("1.2.0.15");
    struct Caso {
        std::string digesto, mensagem;
    } casos[] = {
        {"", MENSAGEM_DIGESTO_DIFERENTE}, // the digest of the former file
        {"NULL", MENSAGEM_SEM_DIGESTO},
        {"''", MENSAGEM_SEM_DIGESTO},
    };
    long antes = 0;
    for (const Caso& c : casos) {
        // The first case keeps the stale digest written by Oferecer; the later cases overwrite it
        // with NULL or an empty string.
        if (!c.digesto.empty())
            db.Semear("UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = " + c.digesto + " WHERE ID_SYS_MODULO_ARQUIVO = 1;");
        caixas.caixas.clear();
        EscreverArquivo(caminho, antigo);
        EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(abortado)");
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].texto, MensagemErroAtualizacaoModulo("Protocolo.exe", c.mensagem));
        EXPECT_TRUE(LerArquivo(caminho) == antigo); // never replaced, never left half-checked beside it
        // No file starting with New_ is left in the folder.
        for (const auto& e : std::filesystem::directory_iterator(pasta.Raiz() + "Executaveis"))
            EXPECT_EQ(e.path().filename().string().rfind("New_", 0), std::string::npos) << e.path();
        // A file that does not match is fetched again (four downloads); without a digest nothing is fetched.
        const long depois = Contar(s.Log(), "RETR Protocolo.exe");
        EXPECT_EQ(depois - antes, c.mensagem == MENSAGEM_SEM_DIGESTO ? 0 : 4) << c.digesto;
        antes = depois;
    }
}

// A row for platform 2 with the same name carries a wrong digest. One fetch still succeeds, so the
// digest comes from the launched module's row, not from the first row found.
TEST_F(VersaoModuloReal, DigestoDaLinhaDoModuloPlataformaLancado)
{
    TServidorFTP& s = Servidor();
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    // Another module's row of the same name, with another digest, listed first by the server.
    db.Semear("INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
              "NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES (0, 2, 'Protocolo.exe', '" +
              std::string(64, 'a') + "');");
    EscreverArquivo(caminho, Modulo("1.2.0.15"));
    EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(nenhum erro)");
    EXPECT_TRUE(LerArquivo(caminho) == Modulo("1.6.0.123"));
    EXPECT_EQ(Contar(s.Log(), "RETR Protocolo.exe"), 1);
    EXPECT_TRUE(caixas.caixas.empty());
}

// An existing file's mode is kept exactly through the replacement, for both 0750 and 0640. A file
// created by the fetch gets at least the owner execute bit.
TEST_F(VersaoModuloReal, ArquivoSubstituidoMantemOModoEPrimeiraBuscaEExecutavel)
{
    Servidor();
    Oferecer("Protocolo.exe", Modulo("1.6.0.123"));
    namespace fs = std::filesystem;
    struct Caso {
        int modoAntes; // -1: no file before
        fs::perms esperado;
    } casos[] = {{0750, fs::perms(0750)}, {0640, fs::perms(0640)}, {-1, fs::perms::owner_exec}};
    for (const Caso& c : casos) {
        fs::remove(caminho);
        if (c.modoAntes >= 0) {
            EscreverArquivo(caminho, Modulo("1.2.0.15"));
            fs::permissions(caminho, fs::perms(c.modoAntes));
        }
        FTamanhoModulo = 0;
        Versao().BaixarModulo(caminho, true, 1);
        EXPECT_TRUE(LerArquivo(caminho) == Modulo("1.6.0.123"));
        const fs::perms modo = fs::status(caminho).permissions();
        if (c.modoAntes >= 0)
            EXPECT_EQ(modo, c.esperado) << c.modoAntes;
        else
            EXPECT_NE(modo & fs::perms::owner_exec, fs::perms::none);
    }
}

TEST_F(VersaoModuloReal, TransferenciaMaiorQueOLimiteEOuSemSizeERecusada)
{
    EscreverArquivo(pasta.Raiz() + "Arquivo_Local.ini", "[LIMITE_DOWNLOAD]\nVALOR=1\n"); // 1 MB
    const std::string antigo = Modulo("1.2.0.15");
    for (bool semSize : {false, true}) {
        // versao is reset before dm because it was built from *dm. The next Versao() then builds
        // both again against the new server.
        versao.reset();
        dm.reset();
        TServidorFTP& s = Servidor({.semSize = semSize});
        Oferecer("Protocolo.exe", ConteudoDeTeste(3 * 1024 * 1024));
        caixas.caixas.clear();
        EscreverArquivo(caminho, antigo);
        EXPECT_EQ(MensagemDe([&] { Versao().BaixarModulo(caminho, true, 1); }), "(abortado)");
        ASSERT_EQ(caixas.caixas.size(), 1u);
        // 1048576 is the 1 MB limit written above, counted in bytes.
        EXPECT_NE(caixas.caixas[0].texto.find("maior que o limite de 1048576 bytes"), std::string::npos)
            << caixas.caixas[0].texto;
        EXPECT_TRUE(LerArquivo(caminho) == antigo);
        // With SIZE the file is refused before any byte comes; without it, as soon as the bound is passed.
        EXPECT_EQ(Contar(s.Log(), "RETR Protocolo.exe"), semSize ? 1 : 0);
    }
}

// Records the wait-cursor level at the moment each box is shown.
class CaixasComCursor : public IMensagens {
  public:
    // Installs itself as the message sink for its lifetime. Its destructor installs nullptr, not
    // whatever sink was there before.
    CaixasComCursor() { InstalarMensagens(this); }
    ~CaixasComCursor() override { InstalarMensagens(nullptr); }
    RespostaMensagem Mostrar(const CaixaMensagem& caixa) override
    {
        niveis.push_back(NivelCursorEspera());
        // Returns each box's default answer, which makes the maker's question end in Yes as the
        // test expects.
        return caixa.padrao;
    }
    std::vector<int> niveis;
};

// Three boxes are expected: the connection failure, the fetch error, and the maker's question. The
// wait cursor must be back at level 0 for each of them.
TEST_F(VersaoModuloReal, CursorNormalAntesDeCadaCaixa)
{
    Servidor({.recusarLogin = true});
    CaixasComCursor gravadas;
    EscreverArquivo(caminho, Modulo("1.2.0.15"));
    EXPECT_EQ(MensagemDe([&] { Verificar(); }), "(abortado)"); // the connection box, then the fetch's box
    ControleExe.AtivadorTrivonex = "TRIVONEX";
    EXPECT_EQ(Verificar(), "Yes"); // the maker's installation asks
    EXPECT_EQ(gravadas.niveis, (std::vector<int>{0, 0, 0}));
}

// The inputs cover a short file, an empty file and one larger than a read block. A missing file
// throws EInOutError instead of returning a digest.
TEST(DigestoSHA256Arquivo, VetoresConhecidos)
{
    PastaProgramaTeste pasta;
    EscreverArquivo(pasta.Raiz() + "abc", "abc");
    EscreverArquivo(pasta.Raiz() + "vazio", "");
    EscreverArquivo(pasta.Raiz() + "grande", std::string(1000000, 'a')); // more than one read block
    EXPECT_EQ(DigestoSHA256Arquivo(pasta.Raiz() + "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DigestoSHA256Arquivo(pasta.Raiz() + "vazio"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DigestoSHA256Arquivo(pasta.Raiz() + "grande"),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_THROW(DigestoSHA256Arquivo(pasta.Raiz() + "inexistente"), EInOutError);
}

// The activator's registered version and build (module 16) are compared as numbers with its own. A
// difference in either one makes it outdated, and so does no registration at all, which reads as 0
// and 0.
TEST_F(VersaoModuloReal, AtivadorDesatualizadoComparaComoNumeros)
{
    struct Caso {
        std::string versao, build;
        bool desatualizado;
    } casos[] = {
        {VersaoPropria(), BuildProprio(), false},
        {VersaoPropria(), BuildProprio(1), true}, // same version, another build
        {VersaoPropria(1), BuildProprio(), true},
        {"", "", true}, // not registered: 0 and 0
    };
    for (const Caso& c : casos) {
        db.Registrar(16, c.versao, c.build);
        EXPECT_EQ(Versao().AtivadorDesatualizado(), c.desatualizado) << c.versao << " " << c.build;
    }
}

} // namespace
