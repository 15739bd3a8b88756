// The OK action of the login window, driven as a user drives it, on a copy of the demo database, with the
// module fetched from a real FTP server on 127.0.0.1 and started as a real process through the runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ApoioBanco.h"
#include "ApoioLancamento.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/Aplicacao.h"
#include "platform/qt/Cp1252.h"
#include "platform/JanelaUnica.h"
#include "platform/MensagensGravadas.h"
#include "platform/Processos.h"
#include "security/uDmSeguranca.h"
#include "configuracao/Lib_Variaveis.h"
#include "support/ModulosDados.h"
#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

std::string Modulo(const std::string& versao)
{
    return LerArquivo(std::string(PASTA_MODULOS) + "/modulo-" + versao + ".exe");
}

long Contar(const std::vector<std::string>& log, const std::string& linha)
{
    return std::count(log.begin(), log.end(), linha);
}

// Starts every program for real and remembers the order.
class ProcessosEmOrdem : public IProcessos {
  public:
    ProcessosEmOrdem() { InstalarProcessos(this); }
    ~ProcessosEmOrdem() override { InstalarProcessos(nullptr); }
    bool Iniciar(const ComandoProcesso& comando) override
    {
        comandos.push_back(comando);
        return m_sistema.Iniciar(comando);
    }
    std::vector<ComandoProcesso> comandos;

  private:
    ProcessosSistema m_sistema;
};

const char* const ENTIDADE_CODIGO = "0001";
const char* const ENTIDADE_CNPJ = "12345678000195";
const char* const TOKEN_16_12_2026 = "44360ca09b18fababf0d6a37e0903516"; // md5("20261216demo-chave-modulos")

class Lancamento : public ::testing::Test {
  protected:
    void SetUp() override
    {
        LimparVariaveis();
        // Fixes the clock so that DATA_HORA in the opening log can be checked as an exact
        // formatted text, to the second.
        DefinirRelogio([] { return EncodeDateTime({2026, 12, 16, 23, 59, 58, 0}); });
        servidor.CriarArquivo("Protocolo.exe", Modulo("1.6.0.123"));
        servidor.CriarArquivo("Atualizador.exe", Modulo("1.5.0.42"));
        servidor.CriarArquivo("Atualiza_ATV.exe", Modulo("0.0.0.0"));
        db.ApontarFtp(servidor);
        // Writes one digest row per served file, computed from the server's current content; the
        // trailing semicolon ends each statement of the seed script.
        for (const char* nome : {"Protocolo.exe", "Atualizador.exe", "Atualiza_ATV.exe"})
            db.Semear(BancoDemoLancamento::SqlDigesto(servidor, nome) + ";");
        db.Registrar(1, "1.00006", "0.00123");
        db.Registrar(16, VersaoPropria(), BuildProprio());
        // Sets the update server's address to this machine's own IP, so the updater module is
        // allowed from here until a test changes the address.
        db.Semear("UPDATE SYS_CONFIGURACAO SET IP_SERVIDOR_ATUALIZACAO = '" + EnderecoIPTexto(true) + "';");
        // Gives the program folder its runner and an empty Executaveis folder, into which fetched
        // modules are written.
        pasta.ConfigurarExecutor(pasta.Executor());
        std::filesystem::create_directories(pasta.Raiz() + "Executaveis");

        // conexao and seguranca are plain pointers into the data modules owned by modulos, so they
        // are only usable until TearDown resets modulos.
        modulos = std::make_unique<ModulosDados>(db.banco.Caminho());
        conexao = modulos->conexao;
        seguranca = modulos->seguranca;
        DadosConexao.UsuarioCripto = "VXN1w6FyaW8=";
        DadosConexao.SenhaCripto = "U2VuaGE=Ç"; // a byte above 127 must reach the module unchanged
        aplicacao.SetTitle("Ativador");
        Application = &aplicacao;
    }
    void TearDown() override
    {
        // Destroys the window before the data modules it reads from, then clears the globals, the
        // clock and the variables so that the next test starts from nothing.
        janela.reset();
        modulos.reset();
        Application = nullptr;
        DefinirRelogio({});
        LimparVariaveis();
    }

    // Types the user and the password, each confirmed with Enter, picks the module and presses Enter in the list.
    void Lancar(const std::string& usuario, const std::string& senha, const std::string& modulo)
    {
        // Creates the window once per test and reuses it, so a test that loops over cases launches
        // each one on the same window.
        if (!janela) {
            janela = std::make_unique<TfrmAtvPrincipal>();
            janela->show();
            janela->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
            // Lets the window's activation handling run before any key reaches it.
            QCoreApplication::processEvents();
        }
        janela->edtOperador->clear();
        janela->edtSenha->clear(); // a launch that ends early keeps the password
        QTest::keyClicks(janela->edtOperador, ParaQString(usuario));
        QTest::keyClick(janela->edtOperador, Qt::Key_Return);
        QTest::keyClicks(janela->edtSenha, ParaQString(senha));
        QTest::keyClick(janela->edtSenha, Qt::Key_Return);
        // The module is found by its shown text. A missing name fails the test here, with the name
        // printed, before anything is pressed in the list.
        const int indice = janela->DBLookup_Dominio->findText(ParaQString(modulo));
        ASSERT_GE(indice, 0) << modulo;
        janela->DBLookup_Dominio->setCurrentIndex(indice);
        // setCurrentIndex does not emit activated, which is the signal Qt sends for a user's
        // choice, so it is emitted by hand to make the choice count as the user's.
        Q_EMIT janela->DBLookup_Dominio->activated(indice);
        // Enter in the module list runs the OK action.
        QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Return);
    }

    // Reads the opening log in insert order, as one vector of texts per row, so that a whole row
    // can be compared with one expected vector.
    std::vector<std::vector<std::string>> RegistrosAbertura()
    {
        const TResultadoSQL r = conexao->SqlCon.Abrir(
            "SELECT ENDERECO_IP, MAC_ADRESS, NOME_HOST, NOME_COMPUTADOR, USUARIO_LOGADO, SERIAL_HD, EXECUTAVEL, "
            "MENSAGEM_LOG, FORA_ATIVADOR, DATA_HORA FROM SYS_LOG_ABERTURA ORDER BY ID_SYS_LOG_ABERTURA",
            {});
        std::vector<std::vector<std::string>> linhas;
        for (const auto& linha : r.linhas) {
            std::vector<std::string> textos;
            // The SELECT lists ten columns, so this loop takes the first nine as text and
            // DATA_HORA is formatted separately below, down to the seconds.
            for (std::size_t i = 0; i + 1 < linha.size(); ++i)
                textos.push_back(linha[i].AsString());
            textos.push_back(FormatarDataHora("yyyy-mm-dd hh:nn:ss", linha.back().AsDateTime()));
            linhas.push_back(textos);
        }
        return linhas;
    }
    std::string Senha() const { return DeQString(janela->edtSenha->text()); }
    std::vector<std::string> Textos() const
    {
        std::vector<std::string> r;
        for (const CaixaMensagem& c : caixas.caixas)
            r.push_back(c.texto);
        return r;
    }

    // TearDown resets janela and modulos explicitly first, because the window reads through the
    // data modules.
    TServidorFTP servidor;
    BancoDemoLancamento db;
    PastaProgramaTeste pasta;
    std::unique_ptr<ModulosDados> modulos;
    TDmConexao* conexao = nullptr;
    TDmSeguranca* seguranca = nullptr;
    std::unique_ptr<TfrmAtvPrincipal> janela;
    TApplication aplicacao;
    // Collects the message boxes the window shows, in order, with their title, text and icon.
    MensagensGravadas caixas;
};

TEST_F(Lancamento, BuscaORegistraEIniciaOModuloComAsOnzePecas)
{
    ProcessosEmOrdem processos;
    // At level "1" the diagnostic box is not shown (see the next test), so this launch must
    // produce no box at all.
    NivelDepuracaoAtivo = "1";
    // The login accepts the name despite the blanks and capitals, and the opening log keeps it
    // exactly as typed.
    Lancar("  Admin ", "admin", "Protocolo"); // the name typed with blanks and capitals

    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
    // The module receives twelve arguments: its own path, the token, the database path, the
    // database user and password, three "1" values, the entity code and CNPJ, and both encrypted
    // credentials unchanged.
    EXPECT_EQ(pasta.Recebido("Protocolo.exe"),
              (std::vector<std::string>{executavel, TOKEN_16_12_2026, db.banco.Caminho(), "SYSDBA", "masterkey", "1",
                                        "1", "1", ENTIDADE_CODIGO, ENTIDADE_CNPJ, "VXN1w6FyaW8=", "U2VuaGE=Ç"}));
    // Expects the program's current folder as the module's working folder, as recorded by the
    // runner with a trailing newline.
    EXPECT_EQ(pasta.PastaRecebida("Protocolo.exe"), PastaAtual() + "\n");
    EXPECT_TRUE(LerArquivo(executavel) == Modulo("1.6.0.123"));
    // Executaveis started empty, so the module was fetched, and only once.
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 1);

    ASSERT_EQ(processos.comandos.size(), 1u);
    EXPECT_TRUE(processos.comandos[0].oculto);

    const auto registros = RegistrosAbertura();
    ASSERT_EQ(registros.size(), 1u);
    // Expects one log row: the IP as a number, the MAC, host, computer, the system user joined to
    // the typed name by " | ", the volume serial, the quoted executable path, the success text,
    // "N" and the fixed clock.
    EXPECT_EQ(registros[0], (std::vector<std::string>{
                                std::to_string(EnderecoIPNumero()), EnderecoMAC(), NomeHostPorIP(EnderecoIPTexto(true)),
                                NomeComputador(), UsuarioLogado() + " |   Admin ", SerialVolume(pasta.Raiz()),
                                "\"" + executavel + "\"", "ATIVADO COM SUCESSO", "N", "2026-12-16 23:59:58"}));

    EXPECT_TRUE(Textos().empty());
    // After a launch that succeeds, the password is emptied, focus returns to the kept user name,
    // and the program keeps running.
    EXPECT_EQ(Senha(), "");
    EXPECT_EQ(QApplication::focusWidget(), janela->edtOperador);
    EXPECT_EQ(DeQString(janela->edtOperador->text()), "  Admin ");
    EXPECT_FALSE(aplicacao.Terminated());
}

TEST_F(Lancamento, DiagnosticoNoNivelDoisSemSenhas)
{
    ProcessosGravados processos;
    // The module is already on disk with the served content, so each case is expected to start it
    // without a failure.
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.6.0.123"));
    // The box shows for an effective level of exactly "2", or for an empty effective level with
    // "2" configured at the maker's installation. Configured "2" alone is not enough, and "2 "
    // with a blank does not count.
    struct Caso {
        std::string efetivo, configurado, fabricante;
        bool mostra;
    } casos[] = {
        {"2", "0", "", true},
        {"1", "2", "", false},
        {"", "2", "TRIVONEX", true}, // at the maker's installation the configured level is enough
        {"2 ", "2", "", false},
    };
    // Each case reuses the window and clears the recorded boxes, so the count is per case, while
    // the four starts add up across cases.
    for (const Caso& c : casos) {
        NivelDepuracaoAtivo = c.efetivo;
        ControleExe.NivelDepuracao = c.configurado;
        ControleExe.AtivadorTrivonex = c.fabricante;
        caixas.caixas.clear();
        Lancar("admin", "admin", "Protocolo");
        SCOPED_TRACE(c.efetivo + "/" + c.configurado + "/" + c.fabricante);
        ASSERT_EQ(caixas.caixas.size(), c.mostra ? 1u : 0u);
        if (!c.mostra)
            continue;
        const CaixaMensagem& caixa = caixas.caixas[0];
        EXPECT_EQ(caixa.titulo, "Ativador");
        EXPECT_EQ(caixa.icone, TipoIcone::Nenhum);
        EXPECT_NE(caixa.texto.find(" - Endereço e Nome do \"BD\" =  \"" + db.banco.Caminho() + "\"\n\r"),
                  std::string::npos);
        EXPECT_NE(caixa.texto.find(" - Código da Entidade  =  0001 \n\r - CNPJ da Entidade     =  12345678000195\n\r"),
                  std::string::npos);
        // The diagnostic shows the database and the entity but neither the database password nor
        // the encrypted user password.
        EXPECT_EQ(caixa.texto.find("masterkey"), std::string::npos);
        EXPECT_EQ(caixa.texto.find("U2VuaGE"), std::string::npos);
    }
    EXPECT_EQ(processos.comandos.size(), 4u);
}

TEST_F(Lancamento, ExecutavelVazioEApagadoEBuscadoDeNovo)
{
    ProcessosGravados processos;
    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
    // A file of zero bytes is expected to be deleted and fetched again; the launch then goes on as
    // normal, with one start and one log row.
    EscreverArquivo(executavel, "");
    Lancar("admin", "admin", "Protocolo");
    EXPECT_TRUE(LerArquivo(executavel) == Modulo("1.6.0.123"));
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 1);
    EXPECT_EQ(processos.comandos.size(), 1u);
    EXPECT_EQ(RegistrosAbertura().size(), 1u);
    EXPECT_TRUE(Textos().empty());
}

TEST_F(Lancamento, InstalacaoDoFabricanteNaoBuscaExecutavelAusenteOuVazio)
{
    ProcessosGravados processos;
    ControleExe.AtivadorTrivonex = "TRIVONEX";
    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
    // The first case runs on a folder with no executable; the second writes an empty one. Both
    // refuse with an error box, and no FTP connection is ever made.
    struct Caso {
        bool vazio;
        std::string texto;
    } casos[] = {
        {false, "O \"Executável\" que você está tentando abrir, não existe no seu disco.   \n\r"
                "Você deve copiá-lo do seu \"Servidor\" para o seu disco. \n\r"
                "Se for o caso, abra o \"Gerenciador\" e verifique em que versão ele está. \n\r"
                "Lembre-se que poderá haver a necessidade de aplicação de algum \"Script\" no \"Banco\" ..."},
        {true, "O \"Executável\", no seu disco, estava com tamanho de \"0KB\" e foi excluído. \n\r"
               "Você deve copiá-lo do seu \"Servidor\" para o seu disco. \n\r"
               "Se for o caso, abra o \"Gerenciador\" e verifique em que versão ele está.   \n\r"
               "Lembre-se que poderá haver a necessidade de aplicação de algum \"Script\" no \"Banco\" ..."},
    };
    for (const Caso& c : casos) {
        caixas.caixas.clear();
        if (c.vazio)
            EscreverArquivo(executavel, "");
        Lancar("admin", "admin", "Protocolo");
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Informação  do  \"ATIVADOR\" : ");
        EXPECT_EQ(caixas.caixas[0].texto, c.texto);
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
        // In both cases the file is absent afterwards: it was never there, or it was deleted for
        // being empty.
        EXPECT_FALSE(std::filesystem::exists(executavel));
    }
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, VersaoRecusadaEsvaziaASenhaENaoRegistra)
{
    ProcessosGravados processos;
    servidor.CriarArquivo("Protocolo.exe", Modulo("1.6.0.124")); // the server holds another build
    // Even with the database digest rewritten to match the new file, the launch is refused with
    // the version message.
    conexao->SqlCon.Executar(BancoDemoLancamento::SqlDigesto(servidor, "Protocolo.exe"), {});
    Lancar("admin", "admin", "Protocolo");
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A versão do \"Aplicativo\" está diferente da registrada no \"Banco de Dados\" !\n\r"
                            "Pode ter havido alguma ocorrência incomum no \"Sistema\".\n\r"
                            "Entre em contato com o \"Suporte Técnico\"."}));
    // A refused version empties the password and puts the focus back on the user name; nothing is
    // started or logged.
    EXPECT_EQ(Senha(), "");
    EXPECT_EQ(QApplication::focusWidget(), janela->edtOperador);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, AtualizadorSoNaEstacaoConfiguradaEDepoisDaVersao)
{
    ProcessosGravados processos;
    const std::string atualizador = pasta.Raiz() + "Atualizador.exe";
    // Runs once with a foreign address and once with an empty one. The updater is deleted before
    // each run, so each run downloads it again, which gives the two RETR lines below.
    for (const std::string ip : {"10.255.0.9", ""}) {
        caixas.caixas.clear();
        std::filesystem::remove(atualizador);
        conexao->SqlCon.Executar("UPDATE SYS_CONFIGURACAO SET IP_SERVIDOR_ATUALIZACAO = '" + ip + "'", {});
        Lancar("admin", "admin", "Atualizador de Versões");
        EXPECT_EQ(Textos(), (std::vector<std::string>{"Esta máquina não tem permissão para acessar o Módulo \n\r"
                                                      "\"Atualizador de Versões : (ATU)\"."}))
            << ip;
        // The refusal comes after the version check: the updater was already fetched into the program folder.
        EXPECT_TRUE(LerArquivo(atualizador) == Modulo("1.5.0.42"));
    }
    EXPECT_EQ(Contar(servidor.Log(), "RETR Atualizador.exe"), 2);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());

    // Already open elsewhere: only the single-copy warning.
    conexao->SqlCon.Executar("UPDATE SYS_CONFIGURACAO SET IP_SERVIDOR_ATUALIZACAO = '" + EnderecoIPTexto(true) + "'",
                             {});
    {
        // While this object exists, a window of class TfrmAtuPrincipal counts as open, so the
        // launch stops at the single-copy warning.
        RegistroClasseJanela aberto("TfrmAtuPrincipal");
        caixas.caixas.clear();
        Lancar("admin", "admin", "Atualizador de Versões");
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Programa Aberto");
        EXPECT_TRUE(processos.comandos.empty());
        EXPECT_TRUE(RegistrosAbertura().empty());
    }

    // From the configured workstation it starts, and Ativador's window closes.
    caixas.caixas.clear();
    // The window-class record is gone after the scope, so the same launch now starts the updater
    // from the program folder. Its path appears as argument 1 and, quoted, in the log's EXECUTAVEL
    // column.
    Lancar("admin", "admin", "Atualizador de Versões");
    EXPECT_TRUE(Textos().empty());
    ASSERT_EQ(processos.comandos.size(), 1u);
    EXPECT_EQ(processos.comandos[0].argumentos.at(1), atualizador);
    ASSERT_EQ(RegistrosAbertura().size(), 1u);
    EXPECT_EQ(RegistrosAbertura()[0][6], "\"" + atualizador + "\"");
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Lancamento, AtivadorDesatualizadoIniciaOModuloDepoisOAutoAtualizadorETermina)
{
    ProcessosEmOrdem processos;
    // Raises the registered build in the row with ID_SYS_VERSAO_MODULO 90016 by 0.00001; the
    // expectations below show what follows, in order.
    conexao->SqlCon.Executar("UPDATE SYS_BUILD_VERSAO SET BUILD_VERSAO = BUILD_VERSAO + 0.00001 "
                             "WHERE ID_SYS_VERSAO_MODULO = 90016",
                             {});
    // The stale self-updater on disk is expected to be replaced by the server's copy before it is
    // started.
    EscreverArquivo(pasta.Raiz() + "Atualiza_ATV.exe", "versão antiga");
    Lancar("admin", "admin", "Protocolo");

    // The module starts first, hidden, with its twelve arguments. The self-updater starts second,
    // visible, and receives the FTP host, port, user and password. Then the application
    // terminates.
    ASSERT_EQ(processos.comandos.size(), 2u);
    EXPECT_EQ(processos.comandos[0].argumentos.at(1), pasta.Raiz() + "Executaveis/Protocolo.exe");
    EXPECT_EQ(processos.comandos[1].argumentos.at(1), pasta.Raiz() + "Atualiza_ATV.exe");
    EXPECT_FALSE(processos.comandos[1].oculto);
    EXPECT_EQ(
        pasta.Recebido("Atualiza_ATV.exe"),
        (std::vector<std::string>{pasta.Raiz() + "Atualiza_ATV.exe", "127.0.0.1", std::to_string(servidor.Porta()),
                                  TServidorFTP::kUsuario, TServidorFTP::kSenha}));
    EXPECT_TRUE(LerArquivo(pasta.Raiz() + "Atualiza_ATV.exe") == Modulo("0.0.0.0"));
    EXPECT_EQ(pasta.Recebido("Protocolo.exe").size(), 12u);
    EXPECT_TRUE(aplicacao.Terminated());
    EXPECT_EQ(RegistrosAbertura().size(), 1u);
}

TEST_F(Lancamento, SemListaDeModulosFalhaNaConversaoSemRegistrarNada)
{
    ProcessosGravados processos;
    janela = std::make_unique<TfrmAtvPrincipal>();
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    // Enter is pressed only in the user field, so the password check that would load the module
    // list never runs.
    QTest::keyClicks(janela->edtOperador, "admin");
    QTest::keyClick(janela->edtOperador, Qt::Key_Return);
    QTest::keyClicks(janela->edtSenha, "admin");
    // The OK picture clicked with the focus still in the password field: the module list was never loaded.
    ExecutarEvento([this] { janela->btOkClick(); });
    EXPECT_EQ(Textos(), (std::vector<std::string>{"'' não é um valor inteiro válido"}));
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
}

} // namespace
