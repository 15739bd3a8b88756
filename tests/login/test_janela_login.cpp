// The login window, driven as a user drives it (keys, Enter, focus changes, clicks), offscreen, on a fresh copy of
// the demo database for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <memory>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "login/Figuras.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/Aplicacao.h"
#include "platform/Cursor.h"
#include "platform/JanelaUnica.h"
#include "platform/MensagensGravadas.h"
#include "platform/Processos.h"
#include "platform/qt/AplicacaoQt.h"
#include "platform/qt/Cp1252.h"
#include "security/uDmSeguranca.h"
#include "support/BancoTeste.h"
#include "support/ModulosDados.h"
#include "workstation/Lib_Criptografia.h"

namespace {

const std::string NAO_CADASTRADO = "\"Usuário\" não cadastrado no \"Sistema\".";
const std::string NAO_HABILITADO = "\"Usuário\" não habilitado no \"Sistema\".";
const std::string INFORME_USUARIO = "Informe o nome do \"Usuário\".";
const std::string INFORME_SENHA = "Informe a senha de acesso.";
const std::string SENHA_INVALIDA = "\"Senha inválida\".";

class JanelaLogin : public ::testing::Test {
  protected:
    void SetUp() override
    {
        banco = std::make_unique<BancoTeste>(true);
        LimparVariaveis();
        modulos = std::make_unique<ModulosDados>(banco->Caminho());
        conexao = modulos->conexao;
        seguranca = modulos->seguranca;
        aplicacao.SetTitle("Ativador");
        Application = &aplicacao;
        // The first entity's database is this copy.
        Executar("UPDATE SYS_CAMINHO_ROOT SET CAMINHO_ROOT = " + QuotedStr(banco->Caminho()) +
                 " WHERE ID_SYS_CAMINHO_ROOT = 1");
    }
    void TearDown() override
    {
        janela.reset();
        modulos.reset();
        Application = nullptr;
        LimparVariaveis();
    }

    void Executar(const std::string& sql) { conexao->SqlCon.Executar(sql, {}); }

    // Creates the window, shows it and lets its first activation run.
    void Abrir()
    {
        janela = std::make_unique<TfrmAtvPrincipal>();
        janela->show();
        Ativar(janela.get());
    }
    static void Ativar(QWidget* w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
    }
    // Another window of the program takes the activation, then the login window gets it back.
    void VoltarParaJanela()
    {
        QWidget outra;
        outra.show();
        Ativar(&outra);
        Ativar(janela.get());
    }

    static void Digitar(QWidget* w, const std::string& texto) { QTest::keyClicks(w, ParaQString(texto)); }
    static void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    static QWidget* Foco() { return QApplication::focusWidget(); }
    // Lets the events run until the condition holds (false after 5 s).
    template <class Condicao> static bool Esperar(Condicao condicao)
    {
        QDeadlineTimer prazo(5000);
        while (!condicao()) {
            if (prazo.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::vector<std::string> Textos() const
    {
        std::vector<std::string> r;
        for (const CaixaMensagem& c : caixas.caixas) {
            EXPECT_EQ(c.titulo, "Ativador");
            EXPECT_EQ(c.icone, TipoIcone::Erro);
            r.push_back(c.texto);
        }
        return r;
    }
    std::vector<std::string> Modulos() const
    {
        std::vector<std::string> r;
        for (int i = 0; i < janela->DBLookup_Dominio->count(); ++i)
            r.push_back(DeQString(janela->DBLookup_Dominio->itemText(i)));
        return r;
    }
    // Real Qt boxes from now on, read by a person who notes the text of each (in `lida`) and closes it.
    void LerCaixasReais()
    {
        InstalarMensagens(&dialogos);
        QObject::connect(&leitor, &QTimer::timeout, [this] {
            if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                lida = caixa->text();
                caixa->close();
            }
        });
        leitor.start(20);
    }

    // User and password typed, each confirmed with Enter: the module list is then loaded.
    void Entrar(const std::string& usuario, const std::string& senha)
    {
        Digitar(janela->edtOperador, usuario);
        Enter(janela->edtOperador);
        Digitar(janela->edtSenha, senha);
        Enter(janela->edtSenha);
    }

    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<ModulosDados> modulos;
    TDmConexao* conexao = nullptr;
    TDmSeguranca* seguranca = nullptr;
    std::unique_ptr<TfrmAtvPrincipal> janela;
    TApplication aplicacao;
    MensagensGravadas caixas;
    ProcessosGravados processos;
    MensagensQt dialogos;
    QString lida;
    QTimer leitor;
};

TEST(FigurasLogin, DrawnAheadWhileTheConnectionIsMadeTheyAreTheSamePictures)
{
    auto todas = [] {
        return std::vector<QImage>{FiguraLogo().toImage(), FiguraBotaoOk().toImage(), FiguraBotaoSair().toImage(),
                                   FiguraFechar().toImage()};
    };
    const std::vector<QImage> naHora = todas();
    const std::vector<QSize> tamanhos{{274, 126}, {126, 31}, {126, 31}, {17, 22}};
    for (std::size_t i = 0; i < naHora.size(); ++i) {
        EXPECT_EQ(naHora[i].size(), tamanhos[i]) << i;
        QImage vazia(naHora[i].size(), naHora[i].format());
        vazia.fill(Qt::transparent);
        EXPECT_NE(naHora[i], vazia) << i;
    }
    EXPECT_NE(naHora[1], naHora[2]);
    DesenharFigurasAntes();
    EXPECT_EQ(todas(), naHora);
}

TEST_F(JanelaLogin, StartsFramelessAtItsSizeWithEveryControlInPlace)
{
    Abrir();
    EXPECT_TRUE(janela->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(janela->size(), QSize(372, 485));
    EXPECT_EQ(janela->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(Foco(), janela->edtOperador);
    EXPECT_TRUE(ExisteJanelaDaClasse("TfrmAtvPrincipal"));

    struct Controle {
        QWidget* w;
        QRect lugar; // width and height 0: sized to its content
        bool visivel;
    };
    const Controle controles[] = {
        {janela->Image3, {3, 1, 366, 481}, true},
        {janela->Panel1, {7, 6, 349, 446}, true},
        {janela->Image1, {39, 16, 274, 126}, true},
        {janela->labEntidade2, {11, 158, 335, 46}, true},
        {janela->Label2, {77, 216, 0, 0}, true},
        {janela->edtOperador, {43, 235, 259, 22}, true},
        {janela->Label3, {110, 268, 0, 0}, true},
        {janela->edtSenha, {43, 287, 259, 22}, true},
        {janela->Label1, {140, 320, 0, 0}, true},
        {janela->DBLookup_Dominio, {43, 337, 259, 22}, true},
        {janela->Image4, {44, 383, 126, 31}, true},
        {janela->Image5, {175, 383, 126, 31}, true},
        {janela->Image2, {337, 0, 17, 22}, true},
        {janela->Label_Versao, {334, 434, 0, 0}, true},
        {janela->Label4, {12, 424, 0, 0}, false},
        {janela->ComboBox_Entidade, {72, 420, 233, 22}, false},
        {janela->SP_Atualizar, {}, false},
        {janela->Memo_Cod_Usuario, {}, false},
        {janela->btOk, {}, false},
        {janela->btCancelar, {}, false},
        {janela->StringGrid, {}, false},
    };
    for (const Controle& c : controles) {
        SCOPED_TRACE(c.w->metaObject()->className() + std::string(" ") + DeQString(c.w->objectName()));
        EXPECT_EQ(c.w->isVisible(), c.visivel);
        if (c.lugar.isNull())
            continue;
        EXPECT_EQ(c.w->pos(), c.lugar.topLeft());
        if (c.lugar.width() > 0) {
            EXPECT_EQ(c.w->size(), c.lugar.size());
        }
    }
    EXPECT_EQ(DeQString(janela->Label2->text()), "Identificação do Usuário:");
    EXPECT_EQ(DeQString(janela->Label3->text()), "Senha de acesso:");
    EXPECT_EQ(DeQString(janela->Label1->text()), "Módulo:");
    EXPECT_EQ(DeQString(janela->SP_Atualizar->toolTip()), "Atualiza Entidades");
    EXPECT_EQ(janela->edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(janela->edtSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, janela->edtSenha),
              '*');
    EXPECT_FALSE(janela->Memo_Cod_Usuario->isEnabled());
    EXPECT_EQ(DeQString(janela->Label_Versao->text()),
              std::to_string(ATIVADOR_VERSAO_MAJOR) + "." + std::to_string(ATIVADOR_VERSAO_MINOR));
    // The background frame shows around the panel, darker from the top left to the bottom right; its rounded
    // corners and the margin outside it leave the window's white.
    EXPECT_EQ(janela->Image3->size(), TamanhoFundo());
    const QImage tela = janela->grab().toImage();
    struct Ponto {
        QPoint lugar;
        QColor cor;
    };
    const Ponto pontos[] = {
        {{5, 10}, {40, 103, 179}},   // left edge, near the top
        {{362, 440}, {23, 65, 124}}, // right edge, near the bottom
        {{200, 470}, {25, 70, 131}}, // bottom edge, below the panel
        {{30, 220}, Qt::white},      // the panel
        {{3, 1}, Qt::white},         // outside the rounded corner
        {{371, 484}, Qt::white},     // the margin
    };
    for (const Ponto& ponto : pontos) {
        const QColor cor = tela.pixelColor(ponto.lugar);
        EXPECT_LE(std::abs(cor.red() - ponto.cor.red()) + std::abs(cor.green() - ponto.cor.green()) +
                      std::abs(cor.blue() - ponto.cor.blue()),
                  4)
            << ponto.lugar.x() << "," << ponto.lugar.y() << ": " << cor.red() << " " << cor.green() << " "
            << cor.blue();
    }
    EXPECT_FALSE(janela->Image1->pixmap().isNull());

    janela.reset();
    EXPECT_FALSE(ExisteJanelaDaClasse("TfrmAtvPrincipal"));
}

TEST_F(JanelaLogin, EnterLeadsFromUserToPasswordToModuleListAndTabSkipsTheHiddenControls)
{
    Abrir();
    // Capitals and blanks around the name find the user stored in lower case.
    Digitar(janela->edtOperador, "  ADMIN  ");
    Enter(janela->edtOperador);
    EXPECT_EQ(Foco(), janela->edtSenha);
    EXPECT_EQ(DeQString(janela->Memo_Cod_Usuario->text()), "1");
    Digitar(janela->edtSenha, "admin");
    Enter(janela->edtSenha);
    EXPECT_EQ(Foco(), janela->DBLookup_Dominio);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Modulos(), (std::vector<std::string>{"Atualizador de Versões", "Legislação", "Protocolo", "Tributos"}));
    // With no choice made the box shows the first row, which the OK action reads.
    EXPECT_EQ(janela->DBLookup_Dominio->currentIndex(), 0);
    EXPECT_EQ(seguranca->cdsDomMod.FieldByName("ID_SYS_DOMINIO").AsInteger(), 4);

    QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Tab);
    EXPECT_EQ(Foco(), janela->edtOperador);
    QTest::keyClick(janela->edtOperador, Qt::Key_Tab);
    EXPECT_EQ(Foco(), janela->edtSenha);
    QTest::keyClick(janela->edtSenha, Qt::Key_Tab);
    EXPECT_EQ(Foco(), janela->DBLookup_Dominio);
    EXPECT_TRUE(Textos().empty());
}

TEST_F(JanelaLogin, UserNameCheckRefusesWithItsMessageAndKeepsTheFocusOnTheName)
{
    struct Caso {
        const char* nome;
        std::string mensagem;
        const char* codigo; // Memo_Cod_Usuario afterwards
    };
    const Caso casos[] = {
        {"ninguem", NAO_CADASTRADO, ""},
        {"x' OR '1'='1", NAO_CADASTRADO, ""},
        {"   ", INFORME_USUARIO, ""},
        {"pedro", NAO_HABILITADO, "1"}, // disabled: the id found before stays
    };
    Abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        janela->edtOperador->clear();
        Digitar(janela->edtOperador, "admin");
        Enter(janela->edtOperador);
        ASSERT_EQ(DeQString(janela->Memo_Cod_Usuario->text()), "1");
        janela->edtOperador->setFocus(); // back from the password: nothing is checked
        janela->edtOperador->clear();
        caixas.caixas.clear();

        Digitar(janela->edtOperador, caso.nome);
        Enter(janela->edtOperador);
        EXPECT_EQ(Textos(), std::vector<std::string>{caso.mensagem});
        EXPECT_EQ(Foco(), janela->edtOperador);
        EXPECT_EQ(DeQString(janela->Memo_Cod_Usuario->text()), caso.codigo);
        // What the user types next replaces the refused name.
        Digitar(janela->edtOperador, "admin");
        EXPECT_EQ(janela->edtOperador->text(), QStringLiteral("admin"));
    }
    // The quoted name reached the database as a literal: the users are all still there.
    EXPECT_EQ(conexao->SqlCon.Abrir("SELECT COUNT(*) FROM SYS_USUARIO_SISTEMA", {}).linhas[0][0].AsInteger(), 4);
}

TEST_F(JanelaLogin, DisabledUserIsRefusedEvenWithTheRightPassword)
{
    Abrir();
    Digitar(janela->edtOperador, "pedro");
    QTest::mouseClick(janela->edtSenha, Qt::LeftButton);
    EXPECT_EQ(Textos(), std::vector<std::string>{NAO_HABILITADO});
    EXPECT_EQ(Foco(), janela->edtOperador);

    // The OK picture runs both checks again.
    Digitar(janela->edtSenha, "pedro");
    caixas.caixas.clear();
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    EXPECT_EQ(Textos(), std::vector<std::string>{NAO_HABILITADO});
    EXPECT_FALSE(seguranca->cdsDomMod.Active());
}

TEST_F(JanelaLogin, PasswordIsDigestedExactlyAsTypedAndABlankOneCountsAsEmpty)
{
    Executar("UPDATE SYS_USUARIO_SISTEMA SET SENHA_ACESSO = " + QuotedStr(DigestoHex(DigestoMD5(" segredo "))) +
             " WHERE NOME_USUARIO = 'maria'");
    struct Caso {
        const char* usuario;
        const char* senha;
        std::string mensagem; // empty: accepted
    };
    const Caso casos[] = {
        {"maria", " segredo ", ""},      {"maria", "segredo", SENHA_INVALIDA}, {"maria", " segredo", SENHA_INVALIDA},
        {"admin", "   ", INFORME_SENHA}, {"admin", "Admin", SENHA_INVALIDA},   {"admin", "maria", SENHA_INVALIDA},
    };
    Abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.usuario) + "/" + caso.senha);
        janela->edtOperador->setFocus();
        janela->edtOperador->clear();
        janela->edtSenha->clear();
        caixas.caixas.clear();
        Entrar(caso.usuario, caso.senha);
        if (caso.mensagem.empty()) {
            EXPECT_TRUE(Textos().empty());
            EXPECT_EQ(Modulos(), (std::vector<std::string>{"Protocolo", "Tributos"}));
            continue;
        }
        EXPECT_EQ(Textos(), std::vector<std::string>{caso.mensagem});
        EXPECT_EQ(Foco(), janela->edtSenha);
        EXPECT_TRUE(Modulos().empty());
        EXPECT_FALSE(seguranca->cdsDomMod.Active());
        // A refused password is selected: what is typed next replaces it.
        if (caso.mensagem == SENHA_INVALIDA) {
            Digitar(janela->edtSenha, "x");
            EXPECT_EQ(janela->edtSenha->text(), QStringLiteral("x"));
        }
    }
}

TEST_F(JanelaLogin, ARealErrorBoxFromLeavingAFieldReturnsToTheWindowWhichReloads)
{
    Abrir();
    LerCaixasReais();
    Digitar(janela->edtOperador, "admin");
    Enter(janela->edtOperador);
    ASSERT_TRUE(conexao->SqlCon.Connected()); // the check reopened it

    janela->edtOperador->setFocus();
    janela->edtOperador->clear();
    Digitar(janela->edtOperador, "ninguem");
    Enter(janela->edtOperador);
    ASSERT_TRUE(Esperar([&] { return !lida.isEmpty(); }));
    InstalarMensagens(&caixas);
    EXPECT_EQ(DeQString(lida), NAO_CADASTRADO);
    // The window system hands the keyboard back to the window the box came from.
    janela->activateWindow();
    ASSERT_TRUE(Esperar([&] { return QApplication::activeWindow() == janela.get(); }));
    EXPECT_EQ(Foco(), janela->edtOperador);
    // Back in the window, its activation rebuilt the entity list and closed the connection again.
    EXPECT_TRUE(Esperar([&] { return !conexao->SqlCon.Connected(); }));
    EXPECT_EQ(janela->ComboBox_Entidade->count(), 2);
}

TEST_F(JanelaLogin, TheModuleListLoadedByOkSurvivesTheReturnFromItsRealBox)
{
    Abrir();
    LerCaixasReais();
    Digitar(janela->edtOperador, "admin");
    Enter(janela->edtOperador);
    Digitar(janela->edtSenha, "admin");
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    ASSERT_TRUE(Esperar([&] { return !lida.isEmpty(); }));
    InstalarMensagens(&caixas);
    EXPECT_EQ(DeQString(lida), "Escolha, na lista, o \"Módulo\" que deseja abrir.");
    janela->activateWindow();
    ASSERT_TRUE(Esperar([&] { return QApplication::activeWindow() == janela.get(); }));
    // The return to the window rebuilt the entities and kept the module list the user was asked to choose from.
    QTest::qWait(300);
    EXPECT_TRUE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(janela->DBLookup_Dominio->count(), 4);
    EXPECT_EQ(Foco(), janela->DBLookup_Dominio);
}

TEST_F(JanelaLogin, LeavingThePasswordBackToTheUserNameChecksNothing)
{
    Abrir();
    Digitar(janela->edtOperador, "admin");
    Enter(janela->edtOperador);
    Digitar(janela->edtSenha, "errada");
    QTest::mouseClick(janela->edtOperador, Qt::LeftButton);
    EXPECT_EQ(Foco(), janela->edtOperador);
    EXPECT_TRUE(Textos().empty());
    EXPECT_FALSE(seguranca->cdsDomMod.Active());
}

TEST_F(JanelaLogin, OkPictureClickedFromThePasswordFieldAsksForAModuleAndLoadsTheList)
{
    Abrir();
    Digitar(janela->edtOperador, "admin");
    Enter(janela->edtOperador);
    Digitar(janela->edtSenha, "admin");
    QTest::mouseClick(janela->Image4, Qt::LeftButton);
    // The checks pass; no module was chosen yet: the list is loaded, the user is asked to choose from it, and
    // nothing is recorded or started.
    EXPECT_EQ(Textos(), std::vector<std::string>{"Escolha, na lista, o \"Módulo\" que deseja abrir."});
    EXPECT_TRUE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(Modulos(), (std::vector<std::string>{"Atualizador de Versões", "Legislação", "Protocolo", "Tributos"}));
    EXPECT_EQ(Foco(), janela->DBLookup_Dominio);
    EXPECT_TRUE(processos.comandos.empty());
    EXPECT_EQ(conexao->SqlCon.Abrir("SELECT COUNT(*) FROM SYS_LOG_ABERTURA", {}).linhas[0][0].AsInteger(), 0);
}

TEST_F(JanelaLogin, ChoosingAModuleMovesTheListToItsRowAndEnterRunsTheOkAction)
{
    Abrir();
    Entrar("admin", "admin");
    ASSERT_EQ(Foco(), janela->DBLookup_Dominio);
    QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Down);
    EXPECT_EQ(DeQString(janela->DBLookup_Dominio->currentText()), "Legislação");
    EXPECT_EQ(seguranca->cdsDomMod.FieldByName("ID_SYS_DOMINIO").AsInteger(), 3);
    EXPECT_EQ(janela->ModuloSelecionado().FieldByName("IDENTIFICACAO_MODULO").AsString(), "LEG");

    // The password typed again closes the list and loads it again: the box shows the module chosen, still the
    // current row.
    janela->edtSenha->setFocus();
    janela->edtSenha->selectAll();
    Digitar(janela->edtSenha, "admin");
    EXPECT_FALSE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(janela->DBLookup_Dominio->currentIndex(), -1);
    Enter(janela->edtSenha);
    EXPECT_EQ(DeQString(janela->DBLookup_Dominio->currentText()), "Legislação");
    EXPECT_EQ(janela->ModuloSelecionado().FieldByName("IDENTIFICACAO_MODULO").AsString(), "LEG");

    // The OK action checks the user again: a user disabled meanwhile is refused.
    Executar("UPDATE SYS_USUARIO_SISTEMA SET ID_COD_STATUS = 2 WHERE ID_SYS_USUARIO_SISTEMA = 1");
    Enter(janela->DBLookup_Dominio);
    EXPECT_EQ(Textos(), std::vector<std::string>{NAO_HABILITADO});
}

TEST_F(JanelaLogin, TwoEntitiesShowAndSelectTheFirstAndCloseTheConnection)
{
    Abrir();
    // The label names the entity in use, the first one, whose code and CNPJ the module receives.
    EXPECT_EQ(janela->labEntidade2->text(), QStringLiteral("Prefeitura Municipal de Vespera"));
    EXPECT_EQ(janela->ComboBox_Entidade->count(), 2);
    EXPECT_EQ(DeQString(janela->ComboBox_Entidade->currentText()), "0001 - Prefeitura Municipal de Vespera");
    EXPECT_EQ(janela->CodigoEntidade(), "0001 ");
    EXPECT_EQ(janela->DadoEntidade("CNPJ"), "12345678000195");
    EXPECT_EQ(janela->DadoEntidade("CAMINHO"), banco->Caminho());
    EXPECT_FALSE(conexao->SqlCon.Connected());
    EXPECT_FALSE(conexao->SqlCon.LoadParamsOnConnect);

    // The next query opens it again with the same parameters.
    Digitar(janela->edtOperador, "admin");
    Enter(janela->edtOperador);
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(conexao->SqlCon.Connected());
    EXPECT_EQ(conexao->SqlCon.Params.Valor("DATABASE"), banco->Caminho());
}

TEST_F(JanelaLogin, EntityCodeIsPaddedToFourDigitsAndNeverCut)
{
    Abrir();
    Executar("DELETE FROM SYS_BANCO");
    const std::pair<int, const char*> casos[] = {{7, "0007 "}, {12345, "12345 "}};
    for (const auto& [id, codigo] : casos) {
        SCOPED_TRACE(codigo);
        const std::string n = std::to_string(id);
        Executar("INSERT INTO COD_PESSOA (ID_COD_PESSOA, NOME_PESSOA) VALUES (" + n + ", 'Entidade " + n + "')");
        Executar("INSERT INTO COD_PESSOA_JURIDICA (ID_COD_PESSOA_JURIDICA, ID_COD_PESSOA, CNPJ) VALUES (" + n + ", " +
                 n + ", '" + n + "')");
        Executar("DELETE FROM SYS_BANCO");
        Executar("INSERT INTO SYS_BANCO (ID_SYS_BANCO, ID_COD_PESSOA_JURIDICA, ID_SYS_CAMINHO_BANCO, "
                 "NOME_ARQUIVO_BANCO_DADOS) VALUES (1, " +
                 n + ", 2, 'E.FDB')");
        janela->CarregarEntidades();
        EXPECT_EQ(janela->CodigoEntidade(), codigo);
        EXPECT_EQ(janela->DadoEntidade("CNPJ"), n);
        EXPECT_EQ(janela->DadoEntidade("CAMINHO"), "127.0.0.1:/srv/firebird/camara/E.FDB");
    }
}

TEST_F(JanelaLogin, EmptyEntityListLeavesNoSelectionAndTheLabelAsItWas)
{
    Abrir();
    Executar("DELETE FROM SYS_BANCO");
    janela->CarregarEntidades();
    EXPECT_EQ(janela->ComboBox_Entidade->count(), 0);
    EXPECT_EQ(janela->ComboBox_Entidade->currentIndex(), -1);
    EXPECT_EQ(janela->labEntidade2->text(), QStringLiteral("Prefeitura Municipal de Vespera"));
    EXPECT_EQ(janela->CodigoEntidade(), "");
    EXPECT_EQ(janela->DadoEntidade("CNPJ"), "");
    EXPECT_EQ(janela->DadoEntidade("CAMINHO"), "");
}

TEST_F(JanelaLogin, ChoosingFromTheOpenListKeepsTheModulesLoaded)
{
    Abrir();
    Entrar("admin", "admin");
    ASSERT_EQ(Modulos().size(), 4u);
    // The drop-down list is a window of its own, and on a real display it takes the keyboard while open (the
    // offscreen platform does not say so, hence the focus changes told here as the window system tells them).
    // Its closing is no return from another window: the modules stay loaded.
    janela->DBLookup_Dominio->showPopup();
    QWidget* lista = janela->DBLookup_Dominio->view()->window();
    ASSERT_TRUE(Esperar([&] { return lista->isVisible(); }));
    Q_EMIT qApp->focusWindowChanged(lista->windowHandle());
    QCoreApplication::processEvents();
    QTest::keyClick(janela->DBLookup_Dominio->view(), Qt::Key_Down);
    QTest::keyClick(janela->DBLookup_Dominio->view(), Qt::Key_Down);
    QTest::keyClick(janela->DBLookup_Dominio->view(), Qt::Key_Return);
    ASSERT_TRUE(Esperar([&] { return !lista->isVisible(); }));
    Q_EMIT qApp->focusWindowChanged(janela->windowHandle());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Modulos().size(), 4u);
    EXPECT_TRUE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(DeQString(janela->DBLookup_Dominio->currentText()), "Protocolo");
    EXPECT_EQ(janela->ModuloSelecionado().FieldByName("IDENTIFICACAO_MODULO").AsString(), "PRT");
}

TEST_F(JanelaLogin, ReturningToTheWindowRebuildsTheEntitiesAndEmptiesTheModuleList)
{
    Abrir();
    Entrar("admin", "admin");
    ASSERT_EQ(Modulos().size(), 4u);
    Executar("DELETE FROM SYS_BANCO WHERE ID_SYS_BANCO = 2");
    VoltarParaJanela();
    EXPECT_TRUE(Modulos().empty());
    EXPECT_FALSE(seguranca->cdsDomMod.Active());
    EXPECT_EQ(DeQString(janela->labEntidade2->text()), "Prefeitura Municipal de Vespera");
    EXPECT_EQ(janela->ComboBox_Entidade->count(), 1);
    EXPECT_FALSE(conexao->SqlCon.Connected());
}

TEST_F(JanelaLogin, AFailedReloadIsShownOnceAndNotAgainOnTheReturnFromItsBox)
{
    Abrir();
    conexao->SqlCon.Close();
    conexao->SqlCon.Params["DATABASE"] = banco->Pasta() + "/nao-existe.fdb";
    VoltarParaJanela();
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_NE(caixas.caixas[0].texto.find("nao-existe.fdb"), std::string::npos);
    VoltarParaJanela(); // the return from that box
    EXPECT_EQ(caixas.caixas.size(), 1u);
    VoltarParaJanela(); // any later return tries again
    EXPECT_EQ(caixas.caixas.size(), 2u);
}

TEST_F(JanelaLogin, EntitySwitchReconnectsTheMainConnectionToTheEntitysDatabase)
{
    BancoTeste outro(true);
    Executar("UPDATE SYS_CAMINHO_ROOT SET CAMINHO_ROOT = " + QuotedStr(outro.Caminho()) +
             " WHERE ID_SYS_CAMINHO_ROOT = 2");
    Executar("UPDATE SYS_CAMINHO_BANCO SET CAMINHO_RELATIVO = '' WHERE ID_SYS_CAMINHO_BANCO = 2");
    Executar("UPDATE SYS_BANCO SET NOME_ARQUIVO_BANCO_DADOS = '' WHERE ID_SYS_BANCO = 2");
    Abrir();
    Entrar("admin", "admin");
    ASSERT_TRUE(seguranca->cdsDomMod.Active());

    janela->ComboBox_Entidade->setCurrentIndex(1);
    janela->ComboBox_EntidadeExit();
    EXPECT_TRUE(conexao->SqlCon.Connected());
    EXPECT_EQ(conexao->SqlCon.Params.Valor("DATABASE"), outro.Caminho());
    EXPECT_EQ(conexao->SqlCon.Params.Valor("USER_NAME"), "SYSDBA");
    EXPECT_EQ(DadosConexao.BancoDados, outro.Caminho());
    EXPECT_EQ(Foco(), janela->edtOperador);
    // User, password and entity are all filled: the module list stays.
    EXPECT_TRUE(seguranca->cdsDomMod.Active());
}

TEST_F(JanelaLogin, EntitySwitchToAnUnreachableDatabaseReportsItAndKeepsTheConnectionData)
{
    Abrir();
    janela->ComboBox_Entidade->setCurrentIndex(1); // 127.0.0.1:/srv/firebird/camara/CAMARA.FDB
    try {
        janela->ComboBox_EntidadeExit();
        FAIL() << "sem erro";
    }
    catch (const Exception& erro) {
        const std::string inicio = "Erro ao tentar conexão com o \"Banco(Entidade)\" selecionado!\n\rMensagem : \n\r";
        EXPECT_EQ(erro.Message().substr(0, inicio.size()), inicio);
        EXPECT_GT(erro.Message().size(), inicio.size());
    }
    EXPECT_EQ(DadosConexao.BancoDados, banco->Caminho());
    EXPECT_EQ(NivelCursorEspera(), 0);
}

TEST_F(JanelaLogin, LogoStartsTheHelpDeskCommandLineWithoutWaiting)
{
    struct Caso {
        const char* valor; // SQL value of CAMINHO_HELP_DESK; nullptr: no settings row
        std::vector<std::string> argumentos;
    };
    const Caso casos[] = {
        {"'xmessage -center \"Central de atendimento: ramal 2121\"'",
         {"xmessage", "-center", "Central de atendimento: ramal 2121"}},
        {"''", {}},
        {"NULL", {}},
        {nullptr, {}},
    };
    Abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor ? caso.valor : "sem linha");
        if (caso.valor)
            Executar(std::string("UPDATE SYS_CONFIGURACAO SET CAMINHO_HELP_DESK = ") + caso.valor);
        else
            Executar("DELETE FROM SYS_CONFIGURACAO");
        processos.comandos.clear();
        QTest::mouseClick(janela->Image1, Qt::LeftButton);
        EXPECT_TRUE(caixas.caixas.empty());
        if (caso.argumentos.empty()) {
            EXPECT_TRUE(processos.comandos.empty());
            continue;
        }
        ASSERT_EQ(processos.comandos.size(), 1u);
        EXPECT_EQ(processos.comandos[0].argumentos, caso.argumentos);
        EXPECT_FALSE(processos.comandos[0].oculto);
    }
}

// A box without an icon (the maintenance notice) starts its text at its margin, with no empty place for an icon;
// a box with one keeps its icon beside the text.
TEST_F(JanelaLogin, ARealBoxWithoutAnIconHasNoEmptyPlaceForIt)
{
    InstalarMensagens(&dialogos);
    std::map<TipoIcone, int> inicioTexto;
    TipoIcone icone = TipoIcone::Nenhum;
    QObject::connect(&leitor, &QTimer::timeout, [&] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (auto* texto = caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                inicioTexto[icone] = texto->mapTo(caixa, QPoint()).x();
            caixa->close();
        }
    });
    leitor.start(20);
    for (TipoIcone i : {TipoIcone::Nenhum, TipoIcone::Informacao}) {
        icone = i;
        MostrarMensagem("Ativador", "O \"ATIVADOR\" não pode ser aberto no momento.", i);
    }
    ASSERT_EQ(inicioTexto.size(), 2u);
    EXPECT_LT(inicioTexto[TipoIcone::Nenhum], 20);
    EXPECT_GT(inicioTexto[TipoIcone::Informacao], inicioTexto[TipoIcone::Nenhum] + 20);
}

TEST_F(JanelaLogin, BothCloseButtonsCloseTheWindow)
{
    for (bool porCanto : {false, true}) {
        SCOPED_TRACE(porCanto ? "Image2" : "Image5");
        Abrir();
        QTest::mouseClick(porCanto ? janela->Image2 : janela->Image5, Qt::LeftButton);
        EXPECT_FALSE(janela->isVisible());
    }
}

TEST_F(JanelaLogin, KeepsItsSizeWhenMaximisedOrResizedButMayBeMinimised)
{
    Abrir();
    janela->move(janela->pos() + QPoint(30, 20));
    const QPoint lugar = janela->pos();
    janela->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela->isMaximized());
    EXPECT_EQ(janela->size(), QSize(372, 485));
    EXPECT_EQ(janela->pos(), lugar);
    janela->resize(600, 300);
    EXPECT_EQ(janela->size(), QSize(372, 485));
    janela->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela->isMinimized());
}

TEST_F(JanelaLogin, DraggingThePanelOrTheLogoMovesTheWindow)
{
    Abrir();
    for (QWidget* alca : {static_cast<QWidget*>(janela->Panel1), static_cast<QWidget*>(janela->Image1)}) {
        SCOPED_TRACE(DeQString(alca->objectName()));
        const QPoint antes = janela->pos();
        QTest::mousePress(alca, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(alca, QPoint(45, 25));
        // The window followed the pointer, which now stands where it was pressed, relative to the window.
        QTest::mouseRelease(alca, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(janela->pos(), antes + QPoint(40, 20));
    }
    // Dragging the logo is no click on it: the help desk did not start.
    EXPECT_TRUE(processos.comandos.empty());
}

} // namespace
