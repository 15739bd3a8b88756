// The OK action of the login window, driven as a user drives it, on a copy of the demo database, with the
// module fetched from a real FTP server on 127.0.0.1 and started as a real process through the runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "lancamento/VersaoModulo.h"
#include "login/JanelaProgresso.h"

#include "ApoioBanco.h"
#include "ApoioLancamento.h"
#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/Aplicacao.h"
#include "platform/JanelaUnica.h"
#include "platform/MensagensGravadas.h"
#include "platform/Processos.h"
#include "platform/qt/Cp1252.h"
#include "security/uDmSeguranca.h"
#include "support/ModulosDados.h"
#include "workstation/Lib_Geral.h"
#include "workstation/Lib_MAC.h"

namespace {

// Reads the prepared module binary for a version; the file name carries the four-part version,
// e.g. "modulo-1.6.0.123.exe".
std::string Modulo(const std::string& versao)
{
    return LerArquivo(std::string(PASTA_MODULOS) + "/modulo-" + versao + ".exe");
}

// Counts exact lines of the FTP server's log, such as "RETR Protocolo.exe", or "CONEXAO" for any
// connection.
long Contar(const std::vector<std::string>& log, const std::string& linha)
{
    return std::count(log.begin(), log.end(), linha);
}

// Starts every program for real and remembers the order.
class ProcessosEmOrdem : public IProcessos {
  public:
    // Installs itself as the process starter for its lifetime. Unlike ProcessosGravados, it also
    // starts each command for real, so the runner writes its "recebido-" files.
    ProcessosEmOrdem() { InstalarProcessos(this); }
    ~ProcessosEmOrdem() override { InstalarProcessos(nullptr); }
    // The command is recorded before the real start, so it is listed even when that start fails;
    // the system's result is returned unchanged.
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
// The clock fixed in SetUp keeps this token and the DATA_HORA of every access record constant.
const char* const TOKEN_16_12_2026 = "44360ca09b18fababf0d6a37e0903516"; // md5("20261216demo-chave-modulos")

class Lancamento : public ::testing::Test {
  protected:
    // Fixes the clock, stocks the FTP server, and seeds the demo copy through db before the data
    // modules open it. Later changes in a test go through conexao->SqlCon.
    void SetUp() override
    {
        LimparVariaveis();
        DefinirRelogio([] { return EncodeDateTime({2026, 12, 16, 23, 59, 58, 0}); });
        servidor.CriarArquivo("Protocolo.exe", Modulo("1.6.0.123"));
        servidor.CriarArquivo("Atualizador.exe", Modulo("1.5.0.42"));
        servidor.CriarArquivo("Atualiza_ATV.exe", Modulo("0.0.0.0"));
        db.ApontarFtp(servidor);
        // Registers each file's SHA-256 digest as the server holds it, so a fetched file can be
        // checked against the database.
        for (const char* nome : {"Protocolo.exe", "Atualizador.exe", "Atualiza_ATV.exe"})
            db.Semear(BancoDemoLancamento::SqlDigesto(servidor, nome) + ";");
        db.Registrar(1, "1.00006", "0.00123");
        // Ativador's own registered version equals the running one, so no self-update starts
        // unless a test changes build 90016.
        db.Registrar(16, VersaoPropria(), BuildProprio());
        // The update workstation is this machine, so the updater is allowed unless a test changes
        // the address.
        db.Semear("UPDATE SYS_CONFIGURACAO SET IP_SERVIDOR_ATUALIZACAO = '" + EnderecoIPTexto(true) + "';");
        pasta.ConfigurarExecutor(pasta.Executor());
        std::filesystem::create_directories(pasta.Raiz() + "Executaveis");

        modulos = std::make_unique<ModulosDados>(db.banco.Caminho());
        conexao = modulos->conexao;
        seguranca = modulos->seguranca;
        DadosConexao.UsuarioCripto = "VXN1w6FyaW8=";
        DadosConexao.SenhaCripto = "U2VuaGE=Ç"; // a byte above 127 must reach the module unchanged
        aplicacao.SetTitle("Ativador");
        Application = &aplicacao;
    }
    // Undoes SetUp in reverse order: the window goes before the data modules, then the global
    // Application pointer, the fixed clock and the variables.
    void TearDown() override
    {
        janela.reset();
        modulos.reset();
        Application = nullptr;
        DefinirRelogio({});
        LimparVariaveis();
    }

    // The login window shown and active, as the start-up leaves it.
    void AbrirJanela()
    {
        janela = std::make_unique<TfrmAtvPrincipal>();
        janela->show();
        janela->activateWindow();
        // A fatal assert inside a void helper only leaves the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        QCoreApplication::processEvents();
    }

    // Types the user and the password, each confirmed with Enter, picks the module and presses Enter in the list.
    void Lancar(const std::string& usuario, const std::string& senha, const std::string& modulo,
                const std::function<void()>& antesDoOk = {})
    {
        // The window is kept between calls, so several launches in one test run on the same
        // window.
        if (!janela) {
            ASSERT_NO_FATAL_FAILURE(AbrirJanela());
        }
        janela->edtOperador->clear();
        janela->edtSenha->clear(); // a launch that ends early keeps the password
        QTest::keyClicks(janela->edtOperador, ParaQString(usuario));
        QTest::keyClick(janela->edtOperador, Qt::Key_Return);
        QTest::keyClicks(janela->edtSenha, ParaQString(senha));
        QTest::keyClick(janela->edtSenha, Qt::Key_Return);
        // The module is chosen by its visible name; -1 means the user's list lacks it.
        const int indice = janela->DBLookup_Dominio->findText(ParaQString(modulo));
        ASSERT_GE(indice, 0) << modulo;
        janela->DBLookup_Dominio->setCurrentIndex(indice);
        // Qt emits activated only for user interaction, not for setCurrentIndex, so the signal is
        // raised by hand.
        Q_EMIT janela->DBLookup_Dominio->activated(indice);
        // The hook runs with the module chosen and before the Enter that starts OK, for example to
        // queue a second click.
        if (antesDoOk)
            antesDoOk();
        QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Return);
    }

    // Reads every access record in insertion order. Every column but the last is taken as text,
    // and DATA_HORA, the last, is formatted so it can be compared with the fixed clock.
    std::vector<std::vector<std::string>> RegistrosAbertura()
    {
        const TResultadoSQL r = conexao->SqlCon.Abrir(
            "SELECT ENDERECO_IP, MAC_ADRESS, NOME_HOST, NOME_COMPUTADOR, USUARIO_LOGADO, SERIAL_HD, EXECUTAVEL, "
            "MENSAGEM_LOG, FORA_ATIVADOR, DATA_HORA FROM SYS_LOG_ABERTURA ORDER BY ID_SYS_LOG_ABERTURA",
            {});
        std::vector<std::vector<std::string>> linhas;
        for (const auto& linha : r.linhas) {
            std::vector<std::string> textos;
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

    TServidorFTP servidor;
    BancoDemoLancamento db;
    PastaProgramaTeste pasta;
    std::unique_ptr<ModulosDados> modulos;
    TDmConexao* conexao = nullptr;
    TDmSeguranca* seguranca = nullptr;
    std::unique_ptr<TfrmAtvPrincipal> janela;
    TApplication aplicacao;
    MensagensGravadas caixas;
};

// The module is absent from Executaveis, so this launch fetches it, checks it and starts it
// through the runner.
TEST_F(Lancamento, BuscaORegistraEIniciaOModuloComAsOnzePecas)
{
    ProcessosEmOrdem processos;
    // At level "1" no diagnostic box appears, so the only box check here is that none shows.
    NivelDepuracaoAtivo = "1";
    Lancar("  Admin ", "admin", "Protocolo"); // the name typed with blanks and capitals

    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
    // The executable followed by eleven pieces: the token, the database path, user, password,
    // three "1"s, the entity code and CNPJ, and the two encrypted values, 12 in all.
    EXPECT_EQ(pasta.Recebido("Protocolo.exe"),
              (std::vector<std::string>{executavel, TOKEN_16_12_2026, db.banco.Caminho(), "SYSDBA", "masterkey", "1",
                                        "1", "1", ENTIDADE_CODIGO, ENTIDADE_CNPJ, "VXN1w6FyaW8=", "U2VuaGE=Ç"}));
    EXPECT_EQ(pasta.PastaRecebida("Protocolo.exe"), PastaAtual() + "\n");
    EXPECT_TRUE(LerArquivo(executavel) == Modulo("1.6.0.123"));
    // Exactly one RETR: the fetch happens once and the checked file is not downloaded again.
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 1);

    ASSERT_EQ(processos.comandos.size(), 1u);
    EXPECT_TRUE(processos.comandos[0].oculto);

    const auto registros = RegistrosAbertura();
    ASSERT_EQ(registros.size(), 1u);
    // USUARIO_LOGADO joins the system user and the name exactly as typed, blanks and capitals
    // kept. EXECUTAVEL is stored in quotes, and DATA_HORA is the fixed clock.
    EXPECT_EQ(registros[0], (std::vector<std::string>{
                                std::to_string(EnderecoIPNumero()), EnderecoMAC(), NomeHostPorIP(EnderecoIPTexto(true)),
                                NomeComputador(), UsuarioLogado() + " |   Admin ", SerialVolume(pasta.Raiz()),
                                "\"" + executavel + "\"", "ATIVADO COM SUCESSO", "N", "2026-12-16 23:59:58"}));

    EXPECT_TRUE(Textos().empty());
    // After a successful launch the password is cleared, the focus goes back to the user field
    // (which keeps its text), and Ativador stays open.
    EXPECT_EQ(Senha(), "");
    EXPECT_EQ(QApplication::focusWidget(), janela->edtOperador);
    EXPECT_EQ(DeQString(janela->edtOperador->text()), "  Admin ");
    EXPECT_FALSE(aplicacao.Terminated());
}

// The module is already on disk, so every case launches without a fetch and only the diagnostic
// box varies.
TEST_F(Lancamento, DiagnosticoNoNivelDoisSemSenhas)
{
    ProcessosGravados processos;
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.6.0.123"));
    // The box shows when the effective level is exactly "2", or at the maker's installation when
    // the configured level is "2" and the effective one is empty. A configured "2" alone, or "2 "
    // with a blank, shows nothing.
    struct Caso {
        std::string efetivo, configurado, fabricante;
        bool mostra;
    } casos[] = {
        {"2", "0", "", true},
        {"1", "2", "", false},
        {"", "2", "TRIVONEX", true}, // at the maker's installation the configured level is enough
        {"2 ", "2", "", false},
    };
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
        // Neither the database password nor the encrypted password may appear in the diagnostic
        // text.
        EXPECT_EQ(caixa.texto.find("masterkey"), std::string::npos);
        EXPECT_EQ(caixa.texto.find("U2VuaGE"), std::string::npos);
    }
    // Four cases give four starts, so showing the box never stops the launch.
    EXPECT_EQ(processos.comandos.size(), 4u);
}

TEST_F(Lancamento, ExecutavelVazioEApagadoEBuscadoDeNovo)
{
    ProcessosGravados processos;
    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
    // A zero-byte executable is treated as missing: it is deleted and fetched again, with one RETR
    // and one start.
    EscreverArquivo(executavel, "");
    Lancar("admin", "admin", "Protocolo");
    EXPECT_TRUE(LerArquivo(executavel) == Modulo("1.6.0.123"));
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 1);
    EXPECT_EQ(processos.comandos.size(), 1u);
    EXPECT_EQ(RegistrosAbertura().size(), 1u);
    EXPECT_TRUE(Textos().empty());
}

// At the maker's installation a missing or empty executable is never fetched: the user gets a box,
// the empty file is deleted, and no FTP connection is made.
TEST_F(Lancamento, InstalacaoDoFabricanteNaoBuscaExecutavelAusenteOuVazio)
{
    ProcessosGravados processos;
    ControleExe.AtivadorTrivonex = "TRIVONEX";
    const std::string executavel = pasta.Raiz() + "Executaveis/Protocolo.exe";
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
    // The first case has no file at all, since SetUp only creates the folder; the second writes an
    // empty one.
    for (const Caso& c : casos) {
        caixas.caixas.clear();
        if (c.vazio)
            EscreverArquivo(executavel, "");
        Lancar("admin", "admin", "Protocolo");
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Informação  do  \"ATIVADOR\" : ");
        EXPECT_EQ(caixas.caixas[0].texto, c.texto);
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
        EXPECT_FALSE(std::filesystem::exists(executavel));
    }
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, VersaoRecusadaEsvaziaASenhaENaoRegistra)
{
    ProcessosGravados processos;
    // The digest of this other build is registered below, so the download passes the digest check
    // and is refused only on its version.
    servidor.CriarArquivo("Protocolo.exe", Modulo("1.6.0.124")); // the server holds another build
    conexao->SqlCon.Executar(BancoDemoLancamento::SqlDigesto(servidor, "Protocolo.exe"), {});
    Lancar("admin", "admin", "Protocolo");
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A versão do \"Aplicativo\" está diferente da registrada no \"Banco de Dados\" !\n\r"
                            "Pode ter havido alguma ocorrência incomum no \"Sistema\".\n\r"
                            "Entre em contato com o \"Suporte Técnico\"."}));
    // A refused version clears the password, returns the focus to the user field and records
    // nothing.
    EXPECT_EQ(Senha(), "");
    EXPECT_EQ(QApplication::focusWidget(), janela->edtOperador);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, AtualizadorSoNaEstacaoConfiguradaEDepoisDaVersao)
{
    ProcessosGravados processos;
    const std::string atualizador = pasta.Raiz() + "Atualizador.exe";
    // Both another workstation's address and an empty address refuse the updater.
    for (const std::string ip : {"10.255.0.9", ""}) {
        caixas.caixas.clear();
        // The updater is removed each round, so each round fetches it again: 2 RETRs over two
        // rounds.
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
        // While a window class of this name is registered, the launch stops at the single-copy box
        // and starts nothing.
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
    Lancar("admin", "admin", "Atualizador de Versões");
    EXPECT_TRUE(Textos().empty());
    ASSERT_EQ(processos.comandos.size(), 1u);
    // Argument 0 is the runner; the program is argument 1.
    EXPECT_EQ(processos.comandos[0].argumentos.at(1), atualizador);
    ASSERT_EQ(RegistrosAbertura().size(), 1u);
    // Column 6 of RegistrosAbertura is EXECUTAVEL, in the SELECT's order.
    EXPECT_EQ(RegistrosAbertura()[0][6], "\"" + atualizador + "\"");
    // Starting the updater hides Ativador's window.
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Lancamento, AtivadorDesatualizadoIniciaOModuloDepoisOAutoAtualizadorETermina)
{
    ProcessosEmOrdem processos;
    // Raises the registered build of Ativador by 0.00001 (one unit in its fifth digit). Row 90016
    // is "900" + 16, as Registrar builds it, so the running build becomes older than the
    // registered one.
    conexao->SqlCon.Executar("UPDATE SYS_BUILD_VERSAO SET BUILD_VERSAO = BUILD_VERSAO + 0.00001 "
                             "WHERE ID_SYS_VERSAO_MODULO = 90016",
                             {});
    // The stale self-updater on disk must be replaced by the server's copy before it starts.
    EscreverArquivo(pasta.Raiz() + "Atualiza_ATV.exe", "versão antiga");
    Lancar("admin", "admin", "Protocolo");

    // The module starts first, then the self-updater, which is not hidden and gets the FTP host,
    // port, user and password. The application then terminates.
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

// Without the Enter in the password field the module list never loaded.
TEST_F(Lancamento, OkSemListaDeModulosPedeOModuloECarregaALista)
{
    ProcessosGravados processos;
    ASSERT_NO_FATAL_FAILURE(AbrirJanela());
    QTest::keyClicks(janela->edtOperador, "admin");
    QTest::keyClick(janela->edtOperador, Qt::Key_Return);
    QTest::keyClicks(janela->edtSenha, "admin");
    // The OK picture clicked with the focus still in the password field: the module list was never loaded.
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    // The click loads the list, asks for a module and moves the focus to the list instead of
    // launching.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Escolha, na lista, o \"Módulo\" que deseja abrir."}));
    EXPECT_TRUE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(QApplication::focusWidget(), janela->DBLookup_Dominio);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
}

TEST_F(Lancamento, ListaDeModulosDeOutroUsuarioNaoLanca)
{
    ProcessosGravados processos;
    // admin loads his list and picks a module that maria may not open.
    ASSERT_NO_FATAL_FAILURE(AbrirJanela());
    QTest::keyClicks(janela->edtOperador, "admin");
    QTest::keyClick(janela->edtOperador, Qt::Key_Return);
    const auto lista = [this] {
        std::vector<std::string> nomes;
        for (int i = 0; i < janela->DBLookup_Dominio->count(); ++i)
            nomes.push_back(DeQString(janela->DBLookup_Dominio->itemText(i)));
        return nomes;
    };
    QTest::keyClicks(janela->edtSenha, "admin");
    QTest::keyClick(janela->edtSenha, Qt::Key_Return);
    // Legislação is in admin's list but not in maria's.
    const int legislacao = janela->DBLookup_Dominio->findText(ParaQString("Legislação"));
    janela->DBLookup_Dominio->setCurrentIndex(legislacao);
    Q_EMIT janela->DBLookup_Dominio->activated(legislacao);

    // maria's name and password typed over it, then the OK picture.
    janela->edtOperador->setFocus();
    janela->edtOperador->selectAll();
    QTest::keyClicks(janela->edtOperador, "maria");
    QTest::keyClick(janela->edtOperador, Qt::Key_Return);
    janela->edtSenha->selectAll();
    QTest::keyClicks(janela->edtSenha, "maria");
    // The box asking for a module comes before the password's expiry is looked at, so that warning
    // appears once, with the launch.
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    // Asked to choose before the password's expiry is looked at: its warning comes once, with the launch.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Escolha, na lista, o \"Módulo\" que deseja abrir."}));
    // Typing maria with Enter reloaded the list as hers.
    EXPECT_EQ(lista(), (std::vector<std::string>{"Protocolo", "Tributos"}));
    EXPECT_TRUE(processos.comandos.empty());

    // A list that stayed open while the fields were filled in by other means is refused all the same.
    caixas.caixas.clear();
    janela->edtOperador->setFocus();
    janela->edtOperador->selectAll();
    QTest::keyClicks(janela->edtOperador, "admin");
    QTest::keyClick(janela->edtOperador, Qt::Key_Return);
    janela->edtSenha->selectAll();
    QTest::keyClicks(janela->edtSenha, "admin");
    QTest::keyClick(janela->edtSenha, Qt::Key_Return);
    ASSERT_EQ(lista().size(), 4u);
    // setText sends no key events, so the list stays admin's four modules while the fields name
    // maria.
    janela->edtOperador->setText("maria");
    janela->edtSenha->setText("maria");
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    // OK checks the list against the user typed, refuses the launch and reloads maria's list.
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "A lista de \"Módulos\" não é a do \"Usuário\" informado. Escolha o \"Módulo\" de novo."}));
    EXPECT_EQ(lista(), (std::vector<std::string>{"Protocolo", "Tributos"}));
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

// A second account whose name differs from admin's only by case or by blanks at the end answers to "admin" too
// (the database ignores trailing blanks when it compares names), with a password of its own. Logging in as admin
// with that password must not start anything under admin's identity: the name identifies nobody.
TEST_F(Lancamento, NomeQueDuasContasAtendemNaoEntraComNenhumaDelas)
{
    ProcessosGravados processos;
    const std::string repetido = "Há mais de um \"Usuário\" com este nome no \"Sistema\": o acesso foi recusado.\n\r"
                                 "Entre em contato com o \"Administrador\" do \"Sistema\".";
    ASSERT_NO_FATAL_FAILURE(AbrirJanela());
    for (const char* semelhante : {"ADMIN ", "Admin"}) {
        for (const char* senha : {"x", "admin"}) {
            SCOPED_TRACE(std::string("'") + semelhante + "' / " + senha);
            // Row 99 is deleted and inserted again each round, so there is exactly one look-alike
            // account at a time; its password is stored as the hex MD5 digest of "x".
            conexao->SqlCon.Executar("DELETE FROM SYS_USUARIO_SISTEMA WHERE ID_SYS_USUARIO_SISTEMA = 99", {});
            conexao->SqlCon.Executar("INSERT INTO SYS_USUARIO_SISTEMA (ID_SYS_USUARIO_SISTEMA, NOME_USUARIO, "
                                     "SENHA_ACESSO, ID_COD_PESSOA, ID_COD_STATUS) VALUES (99, '" +
                                         std::string(semelhante) + "', '" + DigestoHex(DigestoMD5("x")) + "', 3, 1)",
                                     {});
            caixas.caixas.clear();
            janela->edtOperador->setFocus();
            janela->edtOperador->clear();
            janela->edtSenha->clear();
            QTest::keyClicks(janela->edtOperador, "admin");
            QTest::keyClick(janela->edtOperador, Qt::Key_Return);
            QTest::keyClicks(janela->edtSenha, senha);
            QTest::keyClick(janela->edtSenha, Qt::Key_Return);
            // Whatever list came up, its first module is chosen and OK pressed.
            if (janela->DBLookup_Dominio->count() > 0) {
                janela->DBLookup_Dominio->setCurrentIndex(0);
                Q_EMIT janela->DBLookup_Dominio->activated(0);
            }
            // OK is pressed whether or not a list appeared, so every path of the refusal is
            // exercised.
            QTest::mouseClick(janela->Image4, Qt::LeftButton);

            // The refusal of the name is all the user is told, at every step.
            EXPECT_FALSE(Textos().empty());
            for (const std::string& texto : Textos())
                EXPECT_EQ(texto, repetido);
            // The user's id is never filled in and the module list stays closed, so nothing can
            // run under either account.
            EXPECT_EQ(DeQString(janela->Memo_Cod_Usuario->text()), "");
            EXPECT_FALSE(seguranca->cdsDomMod.Active());
        }
    }
    // Nothing started (a module would have received admin's id, 1, as its fifth piece) and nothing recorded.
    for (const ComandoProcesso& comando : processos.comandos) {
        std::string linha;
        for (const std::string& argumento : comando.argumentos)
            linha += argumento + " ";
        ADD_FAILURE() << "iniciado: " << linha;
    }
    EXPECT_TRUE(RegistrosAbertura().empty());
}

// Checks the descriptors the started program inherited, from the runner's "ls -l /proc/<pid>/fd"
// record.
TEST_F(Lancamento, ProgramaIniciadoSoTemEntradaSaidaEErroAbertos)
{
    ProcessosEmOrdem processos;
    Lancar("admin", "admin", "Protocolo");
    ASSERT_EQ(pasta.Recebido("Protocolo.exe").size(), 12u);
    const std::string lista = LerArquivo(pasta.Raiz() + "executor/recebido-Protocolo.exe.fd");
    // The runner's shell keeps its script, /dev/null and copies of its standard files on descriptors of its own
    // (10 and up) while it redirects; anything else was handed down by Ativador.
    std::map<std::string, std::string> alvos;
    std::istringstream linhas(lista);
    for (std::string linha; std::getline(linhas, linha);) {
        const std::size_t seta = linha.find(" -> ");
        if (seta == std::string::npos)
            continue;
        // In an "ls -l" line the descriptor number is the last word before " -> ", and the target
        // comes after it.
        std::string numero = linha.substr(0, seta);
        alvos[numero.substr(numero.find_last_of(' ') + 1)] = linha.substr(seta + 4);
    }
    ASSERT_TRUE(alvos.count("0") && alvos.count("1") && alvos.count("2")) << lista;
    int outros = 0;
    for (const auto& [numero, alvo] : alvos) {
        // Accepts 0, 1 and 2, any copy of their targets, /dev/null and the script itself; any
        // other target fails the test.
        const bool padrao = numero == "0" || numero == "1" || numero == "2" || alvo == alvos["0"] ||
                            alvo == alvos["1"] || alvo == alvos["2"] || alvo == "/dev/null" ||
                            alvo.find("executor.sh") != std::string::npos;
        if (!padrao) {
            ++outros;
            ADD_FAILURE() << "descritor herdado: " << numero << " -> " << alvo;
        }
    }
    EXPECT_EQ(outros, 0) << lista;
    // The database stays usable by this process while the module runs.
    EXPECT_EQ(RegistrosAbertura().size(), 1u);
}

TEST_F(Lancamento, NomeQueSaiDaPastaNuncaEBuscadoGravadoNemIniciado)
{
    ProcessosGravados processos;
    const std::string fora = pasta.Raiz() + "../fora-" + std::to_string(getpid());
    // Five ways out of the folder: relative "..", backslashes, an absolute path, a drive letter,
    // and ".." hidden behind a subfolder.
    const std::string nomes[] = {"../../fora/Protocolo.exe", "..\\..\\fora\\Protocolo.exe", fora + "/Protocolo.exe",
                                 "C:\\Windows\\Protocolo.exe", "sub/../../Protocolo.exe"};
    for (const std::string& nome : nomes) {
        caixas.caixas.clear();
        conexao->SqlCon.Executar("UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = '" + nome +
                                     "' WHERE ID_SYS_MODULO_ARQUIVO = 1",
                                 {});
        Lancar("admin", "admin", "Protocolo");
        ASSERT_EQ(caixas.caixas.size(), 1u) << nome;
        EXPECT_EQ(caixas.caixas[0].titulo, "Informação  do  \"ATIVADOR\" : ");
        EXPECT_EQ(caixas.caixas[0].texto,
                  "O nome de arquivo \"" + nome +
                      "\" registrado no \"Banco de Dados\" aponta para fora da pasta do \"ATIVADOR\": ele não será "
                      "buscado, gravado nem aberto.\n\rEntre em contato com o \"Administrador\" do \"Sistema\".");
        // Each refusal is also logged, with a "\r\n" line end.
        EXPECT_NE(LerArquivo(pasta.Raiz() + "Ativador.log")
                      .find("Nome de arquivo fora da pasta do programa recusado: " + nome + "\r\n"),
                  std::string::npos)
            << nome;
    }
    // Nothing was created outside the program folder and no FTP connection was made.
    EXPECT_FALSE(std::filesystem::exists(fora));
    EXPECT_FALSE(std::filesystem::exists(pasta.Raiz() + "../fora"));
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, ModuloComPastaNoNomeEBuscadoPeloNomeInteiro)
{
    // Served and registered under its whole name; the server's file of the same last name is another one.
    ProcessosEmOrdem processos;
    servidor.CriarArquivo("lnk/Protocolo.exe", Modulo("1.6.0.123"));
    servidor.CriarArquivo("Protocolo.exe", Modulo("1.2.0.15"));
    // In C++ the "\\" is one backslash in the SQL. The stored name "lnk\Protocolo.exe" must be
    // fetched as "lnk/Protocolo.exe" and placed in a new Executaveis/lnk folder.
    conexao->SqlCon.Executar("UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = 'lnk\\Protocolo.exe', "
                             "HASH_SHA256 = '" +
                                 DigestoSHA256Arquivo(servidor.Pasta() + "/lnk/Protocolo.exe") +
                                 "' WHERE ID_SYS_MODULO_ARQUIVO = 1",
                             {});
    Lancar("admin", "admin", "Protocolo"); // its folder is not there yet

    const std::string executavel = pasta.Raiz() + "Executaveis/lnk/Protocolo.exe";
    EXPECT_TRUE(Textos().empty()) << (Textos().empty() ? "" : Textos()[0]);
    EXPECT_TRUE(LerArquivo(executavel) == Modulo("1.6.0.123"));
    const std::vector<std::string> recebido = pasta.Recebido("Protocolo.exe");
    ASSERT_FALSE(recebido.empty());
    EXPECT_EQ(recebido[0], executavel);
    EXPECT_EQ(Contar(servidor.Log(), "RETR lnk/Protocolo.exe"), 1);
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 0);
    EXPECT_FALSE(std::filesystem::exists(pasta.Raiz() + "Executaveis/Protocolo.exe"));
}

TEST_F(Lancamento, DadosDoFtpComControlesSaoRecusadosSemConexao)
{
    ProcessosGravados processos;
    // A CR LF in the FTP user is refused before any connection, so no extra line can reach the
    // server.
    conexao->SqlCon.Executar(
        "UPDATE SYS_FTP SET USUARIO = 'ativador' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DELE Comum.dll'", {});
    Lancar("admin", "admin", "Protocolo");
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{MensagemErroAtualizacaoModulo(
                  "Protocolo.exe", "O \"Usuário\" (SYS_FTP.USUARIO) do \"FTP\" registrado no \"Banco de "
                                   "Dados\" contém caracteres de controle: a conexão com o \"FTP\" não "
                                   "será feita.\n\rEntre em contato com o \"Administrador\" do \"Sistema\".")}));
    EXPECT_EQ(Contar(servidor.Log(), "CONEXAO"), 0);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, InicioQueFalhaEMostradoERegistradoNoLog)
{
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.6.0.123"));
    // A runner that does not exist makes the start fail after the access record is written.
    pasta.ConfigurarExecutor(pasta.Raiz() + "executor-que-nao-existe");
    Lancar("admin", "admin", "Protocolo");
    const std::string executavel = "\"" + pasta.Raiz() + "Executaveis/Protocolo.exe\"";
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Erro);
    // The box carries the system's error text for the failed start.
    EXPECT_EQ(caixas.caixas[0].texto, "Não foi possível abrir o programa " + executavel +
                                          ": No such file or directory.\n\rO acesso foi registrado, mas o programa "
                                          "não está em execução. Entre em contato com o \"Suporte Técnico\".");
    EXPECT_NE(LerArquivo(pasta.Raiz() + "Ativador.log")
                  .find("Falha ao iniciar " + executavel + ": No such file or directory\r\n"),
              std::string::npos);
    // The record was written before the start, as modules may look it up.
    ASSERT_EQ(RegistrosAbertura().size(), 1u);
}

TEST_F(Lancamento, SemEntidadeNadaERegistradoNemIniciado)
{
    ProcessosGravados processos;
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.6.0.123"));
    // With SYS_BANCO empty no entity is selected, so nothing is recorded or started.
    conexao->SqlCon.Executar("DELETE FROM SYS_BANCO", {});
    Lancar("admin", "admin", "Protocolo");
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Nenhuma \"Entidade\" está selecionada: a lista de entidades não pôde ser lida do \"Banco "
                            "de Dados\".\n\rFeche e abra o \"ATIVADOR\" de novo; se persistir, entre em contato com o "
                            "\"Suporte Técnico\"."}));
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, SufixoDaChaveAusenteRecusaNomeandoAConfiguracao)
{
    ProcessosGravados processos;
    EscreverArquivo(pasta.Raiz() + "Executaveis/Protocolo.exe", Modulo("1.6.0.123"));
    const char* const mensagem =
        "A configuração SYS_CONFIGURACAO.SUFIXO_CHAVE_ABERTURA (sufixo da chave de abertura dos módulos) está vazia "
        "ou não existe no \"Banco de Dados\": nenhum \"Módulo\" pode ser aberto.\n\r"
        "Entre em contato com o \"Administrador\" do \"Sistema\".";
    // A null suffix, an empty one and a dropped column all give the same message.
    for (const char* sql : {"UPDATE SYS_CONFIGURACAO SET SUFIXO_CHAVE_ABERTURA = NULL",
                            "UPDATE SYS_CONFIGURACAO SET SUFIXO_CHAVE_ABERTURA = ''",
                            "ALTER TABLE SYS_CONFIGURACAO DROP SUFIXO_CHAVE_ABERTURA"}) {
        caixas.caixas.clear();
        conexao->SqlCon.Executar(sql, {});
        Lancar("admin", "admin", "Protocolo");
        EXPECT_EQ(Textos(), std::vector<std::string>{mensagem}) << sql;
    }
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, SegundoOkDuranteABuscaNaoLancaDeNovo)
{
    ProcessosGravados processos;
    // The module is missing: it is fetched, and the window processes its messages meanwhile.
    bool clicou = false;
    // The zero-delay timer fires only when the event loop runs, which is during the fetch of the
    // missing module, so the second click lands in the middle of the first launch.
    Lancar("admin", "admin", "Protocolo", [&] {
        QTimer::singleShot(0, [&] {
            clicou = true;
            QTest::mouseClick(janela->Image4, Qt::LeftButton);
        });
    });
    EXPECT_TRUE(clicou);
    // One start, one record and one RETR: the second OK was ignored.
    EXPECT_EQ(processos.comandos.size(), 1u);
    EXPECT_EQ(RegistrosAbertura().size(), 1u);
    EXPECT_EQ(Contar(servidor.Log(), "RETR Protocolo.exe"), 1);
    EXPECT_TRUE(Textos().empty()) << Textos().front();
}

TEST_F(Lancamento, BuscaMostraOProgressoEPodeSerCancelada)
{
    ProcessosGravados processos;
    // The progress panel, as a user without the text mode sees it.
    unsetenv("ATIVADOR_DIALOGOS");
    // The destructor puts the text mode back even when an ASSERT leaves the test early.
    struct Restaurar {
        ~Restaurar() { setenv("ATIVADOR_DIALOGOS", "texto", 1); }
    } restaurar;
    // 2 * 1024 * 1024 = 2097152 bytes, the total the panel reports.
    const std::string conteudo = ConteudoDeTeste(2 * 1024 * 1024, 4); // about 6 s from the slow server
    servidor.CriarArquivo("lento-Protocolo.exe", conteudo);
    conexao->SqlCon.Executar(
        "UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = 'lento-Protocolo.exe', HASH_SHA256 = '" +
            DigestoSHA256Arquivo(servidor.Pasta() + "/lento-Protocolo.exe") + "' WHERE ID_SYS_MODULO_ARQUIVO = 1",
        {});
    const std::string executavel = pasta.Raiz() + "Executaveis/lento-Protocolo.exe";
    const std::string antigo = Modulo("1.2.0.15");
    EscreverArquivo(executavel, antigo);

    std::vector<std::string> vistos;
    // Captured by reference so it can queue itself again every 200 ms. It records the panel text
    // while the panel is visible and clicks Cancel on the fifth sighting.
    std::function<void()> olhar = [&] {
        if (janela && janela->JanelaProgresso->isVisible()) {
            vistos.push_back(janela->JanelaProgresso->Texto());
            if (vistos.size() == 5) {
                QTest::mouseClick(janela->JanelaProgresso->btCancelar, Qt::LeftButton);
                return;
            }
        }
        QTimer::singleShot(200, olhar);
    };
    QTimer::singleShot(200, olhar);
    Lancar("admin", "admin", "Protocolo");

    ASSERT_EQ(vistos.size(), 5u);
    EXPECT_EQ(vistos[0].rfind("Buscando \"lento-Protocolo.exe\" no \"FTP\"...\n", 0), 0u) << vistos[0];
    EXPECT_NE(vistos[4].find(" de 2097152 bytes recebidos"), std::string::npos) << vistos[4];
    EXPECT_NE(vistos[4], vistos[0]); // it repaints as the bytes arrive
    EXPECT_FALSE(janela->JanelaProgresso->isVisible());
    // The box says that the fetch was cancelled, not that something failed.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"A busca de \"lento-Protocolo.exe\" no \"FTP\" foi cancelada.\n\r"
                                                  "O arquivo no seu disco ficou como estava."}));
    // A cancelled fetch leaves the old file in place and nothing started or recorded.
    EXPECT_TRUE(LerArquivo(executavel) == antigo);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_TRUE(RegistrosAbertura().empty());
}

TEST_F(Lancamento, NoModoTextoOProgressoVaiParaASaidaDeErros)
{
    ProcessosGravados processos;
    setenv("ATIVADOR_DIALOGOS", "texto", 1);
    const std::string saida = pasta.Raiz() + "stderr.txt";
    // Standard error is sent to a file during the launch; the saved copy is restored after
    // flushing.
    const int copia = dup(STDERR_FILENO);
    const int arquivo = open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(arquivo, STDERR_FILENO);
    close(arquivo);
    Lancar("admin", "admin", "Protocolo");
    fflush(stderr);
    dup2(copia, STDERR_FILENO);
    close(copia);
    const std::string tamanho = std::to_string(Modulo("1.6.0.123").size());
    // The final progress line shows the whole size as both received and total.
    EXPECT_NE(LerArquivo(saida).find("[progresso] Protocolo.exe: " + tamanho + " de " + tamanho + " bytes\n"),
              std::string::npos)
        << LerArquivo(saida);
    EXPECT_EQ(processos.comandos.size(), 1u);
}

TEST_F(Lancamento, CentralDeAjudaDoWindowsVaiPeloExecutor)
{
    ProcessosEmOrdem processos;
    const std::string ajuda = pasta.Raiz() + "Ajuda Tecnica.exe";
    EscreverArquivo(ajuda, "MZ");
    // The quoted path with a space and its two arguments must reach the runner as three arguments.
    conexao->SqlCon.Executar("UPDATE SYS_CONFIGURACAO SET CAMINHO_HELP_DESK = '\"" + ajuda + "\" /chamado 42'", {});
    janela = std::make_unique<TfrmAtvPrincipal>();
    janela->show();
    QTest::mouseClick(janela->Image1, Qt::LeftButton);
    EXPECT_EQ(pasta.Recebido("Ajuda Tecnica.exe"), (std::vector<std::string>{ajuda, "/chamado", "42"}));
    EXPECT_TRUE(Textos().empty());
}

TEST_F(Lancamento, NovaJanelaRemoveRestosDeBuscasMortas)
{
    // The child exits at once and is reaped, so its pid belongs to no running process.
    const pid_t morto = fork();
    if (morto == 0)
        _exit(0);
    waitpid(morto, nullptr, 0);
    const std::string resto = pasta.Raiz() + "Executaveis/New_Protocolo.exe.baixando-" + std::to_string(morto) + "-7";
    const std::string vivo = pasta.Raiz() + "Executaveis/New_Protocolo.exe.baixando-" + std::to_string(getpid()) + "-8";
    const std::string raiz = pasta.Raiz() + "New_Atualiza_ATV.exe.baixando-" + std::to_string(morto) + "-1";
    for (const std::string& f : {resto, vivo, raiz})
        EscreverArquivo(f, std::string(4096, 'x'));
    // Building the window removes leftovers of dead fetches, both in Executaveis and in the
    // program folder, while one named after this running process stays.
    janela = std::make_unique<TfrmAtvPrincipal>();
    EXPECT_FALSE(std::filesystem::exists(resto));
    EXPECT_FALSE(std::filesystem::exists(raiz));
    EXPECT_TRUE(std::filesystem::exists(vivo)); // another copy of the program is still fetching it
}

} // namespace
