// The framework components as the program's start-up creates them: TGeral's facts about the program, the defaults
// of TAplicacao and TConfiguracao, the message window's layout, the tracking of the active control, and the
// lifetime given by the owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "framework/LibApl.h"
#include "framework/LibGer.h"
#include "workstation/Lib_Geral.h"

namespace {

// The components of one start-up, owned as the program's components own them.
class Framework : public ::testing::Test {
  protected:
    // Each test starts the framework afresh under its own owner; the asserts that follow show
    // IniciarFramework sets the globals Geral, Aplicacao and EditorDeTextos. A unique_ptr holds
    // the owner so one test can destroy it early with reset().
    void SetUp() override { IniciarFramework(componentes.get()); }
    std::unique_ptr<QObject> componentes = std::make_unique<QObject>();
};

TEST_F(Framework, GeralDescreveOProgramaEmExecucao)
{
    ASSERT_NE(Geral, nullptr);
    EXPECT_EQ(Geral->Sistema(), "teste_framework");
    // canonical resolves links and dots, so this compares against the test binary's real folder,
    // with the trailing slash as part of the expected text.
    EXPECT_EQ(Geral->RotaDoSistema(), std::filesystem::canonical(ATIVADOR_BINARIOS "/tests/framework").string() + "/");
    EXPECT_EQ(Geral->Versao, "1.00");
    EXPECT_EQ(Geral->Tag, 0);
    EXPECT_FALSE(Geral->Flag);
}

TEST_F(Framework, AplicacaoComecaVaziaComSeusCompanheiros)
{
    ASSERT_NE(Aplicacao, nullptr);
    const TAplicacao& a = *Aplicacao;
    // Pointers to the members let one loop check that each string field starts empty.
    for (const std::string* texto : {&a.Usuario, &a.NomeDoUsuario, &a.SenhaDoUsuario, &a.Aplicativo, &a.Sistema,
                                     &a.Titulo, &a.Versao, &a.SubRelease})
        EXPECT_EQ(*texto, "");
    EXPECT_EQ(a.AcessoDoUsuario, 0);
    EXPECT_TRUE(a.RotinasDoUsuario.empty());
    EXPECT_EQ(a.Release.dias, 0.0);
    EXPECT_EQ(a.Tag, 0);
    EXPECT_FALSE(a.Flag);

    ASSERT_NE(a.Configuracao, nullptr);
    EXPECT_TRUE(a.Configuracao->GridPadrao);
    EXPECT_TRUE(a.Configuracao->Paginacao);
    EXPECT_EQ(a.Configuracao->EMail, "");
    // Configuracao and MessageForm are QObject children of the application, so they go with it
    // when it is destroyed.
    EXPECT_EQ(a.Configuracao->parent(), &a);
    ASSERT_NE(a.MessageForm, nullptr);
    EXPECT_EQ(a.MessageForm->parent(), &a);

    // The forms exist, hidden; the picture fills the viewing form and stretches its image.
    for (QWidget* form : {a.ViewForm, a.EditForm}) {
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isWindow());
        EXPECT_FALSE(form->isVisible());
    }
    ASSERT_NE(a.Imagem, nullptr);
    EXPECT_EQ(a.Imagem->parentWidget(), a.ViewForm);
    EXPECT_TRUE(a.Imagem->hasScaledContents());
    // The form is hidden, so activate() is called to make the layout place the picture now. A
    // 300x200 form giving QRect(0, 0, 300, 200) shows the layout has no margins.
    a.ViewForm->resize(300, 200);
    a.ViewForm->layout()->activate();
    EXPECT_EQ(a.Imagem->geometry(), QRect(0, 0, 300, 200));

    ASSERT_NE(EditorDeTextos, nullptr);
    EXPECT_EQ(EditorDeTextos->parentWidget(), a.EditForm);
}

TEST_F(Framework, IpEOEnderecoQueOLancamentoRegistra)
{
    // The same workstation address the access record carries, empty where the launch finds none.
    const std::string lancamento = EnderecoIPTexto(true);
    EXPECT_EQ(Aplicacao->Ip, lancamento == "0.0.0.0" ? "" : lancamento);
}

TEST_F(Framework, ODonoLevaTudoConsigo)
{
    // A QPointer turns null when its object is destroyed, so each one shows whether reset() took
    // that object with it.
    QPointer<QWidget> viewForm = Aplicacao->ViewForm, editForm = Aplicacao->EditForm,
                      mensagem = Aplicacao->MessageForm->Formulario();
    QPointer<QObject> aplicacao = Aplicacao, geral = Geral;
    QPointer<QWidget> editor = EditorDeTextos;
    // Deleting the owner must destroy every object the start-up created and also clear the global
    // pointers.
    componentes.reset();
    EXPECT_TRUE(viewForm.isNull());
    EXPECT_TRUE(editForm.isNull());
    EXPECT_TRUE(mensagem.isNull());
    EXPECT_TRUE(aplicacao.isNull());
    EXPECT_TRUE(geral.isNull());
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(Geral, nullptr);
    EXPECT_EQ(Aplicacao, nullptr);
    EXPECT_EQ(EditorDeTextos, nullptr);
}

TEST_F(Framework, GuardaOUltimoControleQueRecebeuOFoco)
{
    EXPECT_EQ(Aplicacao->ControleAtivo(), nullptr);
    QWidget janela;
    auto* disposicao = new QVBoxLayout(&janela);
    auto* usuario = new QLineEdit;
    auto* senha = new QLineEdit;
    disposicao->addWidget(usuario);
    disposicao->addWidget(senha);
    janela.show();
    janela.activateWindow();
    // Focus is only given inside the active window, so setFocus waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    usuario->setFocus();
    // processEvents lets the focus change reach the tracking before ControleAtivo is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Aplicacao->ControleAtivo(), usuario);
    senha->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Aplicacao->ControleAtivo(), senha);
    // The focus goes nowhere: the last control stays.
    senha->clearFocus();
    QCoreApplication::processEvents();
    // This confirms that the focus really went nowhere, so the next check is meaningful.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(Aplicacao->ControleAtivo(), senha);
    // A destroyed control is not kept.
    delete senha;
    EXPECT_EQ(Aplicacao->ControleAtivo(), nullptr);
}

// The message window of a start-up under another application font.
TEST(MensagemFramework, RotuloADuasLargurasMediasDaEsquerdaEAUmaLinhaDoTopo)
{
    // setFont is application-wide, so the original font is saved and restored to keep later tests
    // unaffected.
    const QFont original = QApplication::font();
    const QFont fontes[] = {QFont("DejaVu Sans", 8), QFont("DejaVu Serif", 22, QFont::Bold)};
    std::vector<QPoint> posicoes;
    for (const QFont& fonte : fontes) {
        QApplication::setFont(fonte);
        {
            // The inner scope destroys each start-up's components before the next font is set.
            QObject componentes;
            IniciarFramework(&componentes);
            const QFontMetrics medidas(fonte);
            // Average width is the advance of the 52 letters divided by 52, with integer division.
            // For example, an advance of 312 gives 6, which puts the label at x = 12.
            const int larguraMedia =
                medidas.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
            const int linha = medidas.height();
            const QWidget* form = Aplicacao->MessageForm->Formulario();
            const QLabel* rotulo = Aplicacao->MessageForm->Rotulo();
            EXPECT_EQ(rotulo->parentWidget(), form);
            EXPECT_EQ(rotulo->pos(), QPoint(2 * larguraMedia, linha)) << fonte.family().toStdString();
            EXPECT_EQ(form->height(), 3 * linha) << fonte.family().toStdString();
            posicoes.push_back(rotulo->pos());
        }
    }
    QApplication::setFont(original);
    ASSERT_EQ(posicoes.size(), 2u);
    // Different positions under the two fonts show that the layout follows the font and is not
    // fixed.
    EXPECT_NE(posicoes[0], posicoes[1]);
}

TEST_F(Framework, JanelaDeMensagemCentradaSemMenuDoSistemaComORotuloDoTamanhoDoTexto)
{
    QWidget* form = Aplicacao->MessageForm->Formulario();
    QLabel* rotulo = Aplicacao->MessageForm->Rotulo();
    EXPECT_FALSE(form->windowFlags() & Qt::WindowSystemMenuHint);
    // WindowType_Mask keeps only the window type bits and drops the hint flags.
    EXPECT_TRUE((form->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    rotulo->setText(QStringLiteral("Aguarde, gravando o registro..."));
    QCoreApplication::processEvents();
    EXPECT_EQ(rotulo->size(), rotulo->sizeHint());
    const QPoint centro = form->screen()->geometry().center();
    // One pixel of slack allows for rounding when the sizes are odd.
    EXPECT_LE((form->frameGeometry().center() - centro).manhattanLength(), 1);
    form->hide();
}

// A copy of a program that starts the framework, under the given file name: what its TGeral read.
ResultadoProcesso ExecutarComoPrograma(const PastaTemporaria& pasta, const std::string& nome)
{
    // The copy and run use the given name, so the helper program reads that name as its own. The
    // offscreen platform lets it run without a display.
    std::filesystem::copy_file(MOSTRAR_GERAL_EXE, pasta / nome);
    return ExecutarProcesso({pasta / nome}, {"QT_QPA_PLATFORM=offscreen"});
}

TEST(ProgramaFramework, SistemaEONomeDoProgramaSemExtensaoERotaSuaPasta)
{
    PastaTemporaria pasta;
    const std::string rota = std::filesystem::canonical(pasta.Raiz()).string() + "/";
    // The two names can live in the same folder side by side. Both must print Ativador, because
    // the extension is cut only where one exists.
    for (const std::string nome : {"Ativador.exe", "Ativador"}) {
        const ResultadoProcesso r = ExecutarComoPrograma(pasta, nome);
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.saida, "Ativador\n" + rota + "\n") << nome;
    }
}

} // namespace
