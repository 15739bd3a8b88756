/*
 * Runs the program's GUI on Qt. PrepararInterface, called before anything is shown, makes the
 * application object lazily and watches the termination-signal descriptor, so that a signal ends
 * every event loop running. Message boxes map the system's button sets to Qt standard buttons with
 * Portuguese captions, and none is shown once termination is requested. Esperar watches a
 * descriptor first with no window, then under a modal dialog whose own event loop ends when the
 * descriptor is ready, a signal arrives, the time runs out or Cancelar is pressed.
 */
#include "platform/qt/AplicacaoQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <poll.h>
#include <utility>

#include "platform/SinaisTermino.h"
#include "platform/qt/Cp1252.h"

TApplicationQt::TApplicationQt(int& argc, char** argv) : m_argc(argc), m_argv(argv)
{
}

void TApplicationQt::PrepararInterface()
{
    // Later calls return at once, so the signal watch and the pending action are set up only once.
    if (m_preparada)
        return;
    m_preparada = true;
    if (!QCoreApplication::instance())
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    if (const int descritor = DescritorSinaisTermino(); descritor >= 0) {
        m_sinais = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Read);
        QObject::connect(m_sinais.get(), &QSocketNotifier::activated, [this] {
            // A zero from SinalTerminoRecebido leaves everything running.
            if (SinalTerminoRecebido() == 0)
                return;
            // The descriptor stays readable from now on: once is enough.
            m_sinais->setEnabled(false);
            // TApplication::Terminate runs first; exit(0) then ends each event loop running, a
            // box's included, and that loop returns 0.
            TApplication::Terminate();
            QCoreApplication::exit(0);
        });
    }
    ExecutarAoPreparar();
}

void TApplicationQt::AoPrepararInterface(std::function<void()> acao)
{
    // The action is stored before the check, so one given before preparation waits for
    // PrepararInterface, and one given after it runs now.
    m_aoPreparar = std::move(acao);
    if (m_preparada)
        ExecutarAoPreparar();
}

void TApplicationQt::ExecutarAoPreparar()
{
    // Taken out first: what runs is never run again.
    const std::function<void()> acao = std::exchange(m_aoPreparar, nullptr);
    if (acao)
        acao();
}

void PrepararInterfaceQt()
{
    if (auto* aplicacao = dynamic_cast<TApplicationQt*>(Application))
        aplicacao->PrepararInterface();
}

TApplicationQt::~TApplicationQt() = default;

void TApplicationQt::Terminate()
{
    TApplication::Terminate();
    if (Executou())
        QCoreApplication::quit();
}

void TApplicationQt::DefinirJanelaPrincipal(QWidget* janela)
{
    // Later calls are ignored, so the first window created stays the main one.
    if (!m_principal)
        m_principal = janela;
}

void TApplicationQt::ExecutarLaco()
{
    // The main window must be set by now: it is dereferenced without a check.
    PrepararInterface();
    if (!m_principal->isVisible())
        m_principal->show();
    QApplication::exec();
}

RespostaMensagem MensagensQt::Mostrar(const CaixaMensagem& caixa)
{
    // The wait notice stays on top of other windows, so it is hidden first to keep it off the box.
    OcultarAvisoEspera();
    // For example, an OkCancelar box whose default is Ok answers Cancelar, and a SimNao box whose
    // default is Nao answers Nao.
    if (TerminoSolicitado())
        return caixa.botoes == BotoesMensagem::Ok || caixa.botoes == BotoesMensagem::SimNao
                   ? caixa.padrao
                   : RespostaMensagem::Cancelar;
    PrepararInterfaceQt();
    QMessageBox caixaQt;
    caixaQt.setWindowTitle(ParaQString(caixa.titulo));
    caixaQt.setText(ParaQStringExibicao(caixa.texto));
    switch (caixa.icone) {
    case TipoIcone::Erro:
        caixaQt.setIcon(QMessageBox::Critical);
        break;
    case TipoIcone::Aviso:
        caixaQt.setIcon(QMessageBox::Warning);
        break;
    case TipoIcone::Informacao:
        caixaQt.setIcon(QMessageBox::Information);
        break;
    case TipoIcone::Pergunta:
        caixaQt.setIcon(QMessageBox::Question);
        break;
    case TipoIcone::Nenhum:
        caixaQt.setIcon(QMessageBox::NoIcon);
        // Without an icon the toolkit still indents the text as if for one: the text starts at the box's margin,
        // as its buttons do.
        if (QLayout* leiaute = caixaQt.layout())
            for (int i = 0; i < leiaute->count(); ++i)
                if (QSpacerItem* recuo = leiaute->itemAt(i)->spacerItem())
                    recuo->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    }
    struct Botao {
        QMessageBox::StandardButton padrao;
        RespostaMensagem resposta;
        const char* texto;
    };
    std::vector<Botao> botoes;
    // The set decides which buttons appear, in order, and their captions; the '&' makes S and N
    // keyboard accelerators.
    switch (caixa.botoes) {
    case BotoesMensagem::Ok:
        botoes = {{QMessageBox::Ok, RespostaMensagem::Ok, "OK"}};
        break;
    case BotoesMensagem::OkCancelar:
        botoes = {{QMessageBox::Ok, RespostaMensagem::Ok, "OK"},
                  {QMessageBox::Cancel, RespostaMensagem::Cancelar, "Cancelar"}};
        break;
    case BotoesMensagem::SimNao:
        botoes = {{QMessageBox::Yes, RespostaMensagem::Sim, "&Sim"}, {QMessageBox::No, RespostaMensagem::Nao, "&Não"}};
        break;
    case BotoesMensagem::SimNaoCancelar:
        botoes = {{QMessageBox::Yes, RespostaMensagem::Sim, "&Sim"},
                  {QMessageBox::No, RespostaMensagem::Nao, "&Não"},
                  {QMessageBox::Cancel, RespostaMensagem::Cancelar, "Cancelar"}};
        break;
    }
    for (const Botao& b : botoes) {
        // Each standard button is added and then given its caption; the one whose answer equals
        // caixa.padrao becomes the default, and no button is when none matches.
        caixaQt.addButton(b.padrao);
        caixaQt.button(b.padrao)->setText(ParaQString(b.texto));
        if (b.resposta == caixa.padrao)
            caixaQt.setDefaultButton(b.padrao);
    }
    const int escolhido = caixaQt.exec();
    for (const Botao& b : botoes)
        if (escolhido == b.padrao)
            return b.resposta;
    // Closed without a button: the answer of Cancel where there is one, otherwise the default.
    for (const Botao& b : botoes)
        if (b.resposta == RespostaMensagem::Cancelar)
            return b.resposta;
    return caixa.padrao;
}

void CursorQt::Espera()
{
    PrepararInterfaceQt();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CursorQt::Normal()
{
    // Without an application object no cursor was set, so there is nothing to restore; Qt stacks
    // override cursors, so each Espera is undone by one Normal.
    if (!QCoreApplication::instance())
        return;
    QApplication::restoreOverrideCursor();
}

AvisoEsperaQt::AvisoEsperaQt() = default;

AvisoEsperaQt::~AvisoEsperaQt() = default;

void AvisoEsperaQt::Mostrar(const std::string& texto)
{
    PrepararInterfaceQt();
    if (!m_janela) {
        m_janela = std::make_unique<QLabel>();
        m_janela->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_janela->setAlignment(Qt::AlignCenter);
        m_janela->setMargin(24);
        m_janela->setStyleSheet("QLabel { background: white; color: #1a3f7a; border: 2px solid #1a3f7a; }");
    }
    m_janela->setText(ParaQStringExibicao(texto));
    m_janela->adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        m_janela->move(tela->availableGeometry().center() - m_janela->rect().center());
    m_janela->show();
    // repaint paints at once, and processEvents lets the window system show it; user input is left
    // out, so no click reaches the program during the wait.
    m_janela->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void AvisoEsperaQt::Ocultar()
{
    if (m_janela && m_janela->isVisible()) {
        m_janela->hide();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

namespace {

// A wait that ends sooner shows nothing.
constexpr std::chrono::milliseconds ESPERA_SEM_JANELA{300};

bool Legivel(int descritor)
{
    // With a zero timeout poll returns at once; any event reported on the descriptor counts as
    // readable.
    pollfd p{descritor, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

} // namespace

FimEspera AvisoEsperaQt::Esperar(int descritor, const std::string& texto, std::chrono::milliseconds limite)
{
    using Relogio = std::chrono::steady_clock;
    const auto fim = Relogio::now() + limite;
    // A negative limit means no limit.
    const bool limitada = limite.count() >= 0;
    // The first part has no window: up to 300 ms, or the whole limit when that is shorter. For
    // example, a 100 ms limit that passes ends in TempoEsgotado without showing anything, while a
    // 5 s limit shows the dialog after 300 ms.
    if (EsperarDescritor(descritor, limitada ? std::min(limite, ESPERA_SEM_JANELA) : ESPERA_SEM_JANELA))
        return FimEspera::Concluida;
    if (limitada && Relogio::now() >= fim)
        return FimEspera::TempoEsgotado;

    PrepararInterfaceQt();
    // The layouts, the label and the button have the dialog as parent, so they go with it when it
    // leaves scope.
    QDialog janela(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    janela.setWindowModality(Qt::ApplicationModal);
    janela.setWindowTitle(QStringLiteral("Ativador"));
    janela.setStyleSheet("QDialog { background: white; border: 2px solid #1a3f7a; } QLabel { color: #1a3f7a; }");
    auto* coluna = new QVBoxLayout(&janela);
    coluna->setContentsMargins(24, 18, 24, 18);
    auto* rotulo = new QLabel(ParaQStringExibicao(texto), &janela);
    rotulo->setAlignment(Qt::AlignCenter);
    coluna->addWidget(rotulo);
    auto* linha = new QHBoxLayout();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &janela);
    linha->addStretch();
    linha->addWidget(cancelar);
    linha->addStretch();
    coluna->addLayout(linha);

    // Pronta is 0, the same code that the signal watch's exit(0) gives every loop, so a 0 alone
    // does not prove the descriptor ready; Legivel decides below.
    enum : int { Pronta = 0, Desistiu = 1, Esgotou = 2, Sinal = 3 };
    QEventLoop laco;
    QSocketNotifier pronta(descritor, QSocketNotifier::Read);
    QObject::connect(&pronta, &QSocketNotifier::activated, &laco, [&laco] { laco.exit(Pronta); });
    std::unique_ptr<QSocketNotifier> sinal;
    if (DescritorSinaisTermino() >= 0) {
        sinal = std::make_unique<QSocketNotifier>(DescritorSinaisTermino(), QSocketNotifier::Read);
        QObject::connect(sinal.get(), &QSocketNotifier::activated, &laco, [&laco] { laco.exit(Sinal); });
    }
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&laco] { laco.exit(Esgotou); });
    QObject::connect(cancelar, &QPushButton::clicked, &laco, [&laco] { laco.exit(Desistiu); });
    QObject::connect(&janela, &QDialog::rejected, &laco, [&laco] { laco.exit(Desistiu); });
    janela.adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
    janela.show();
    for (;;) {
        // The single-shot timer is restarted each round with the time that remains, never below 0:
        // with a 2 s limit and 1.5 s gone it gets 500 ms.
        if (limitada) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now());
            relogio.start(static_cast<int>(std::max<long long>(0, resta.count())));
        }
        const int r = laco.exec();
        // The application's own watch ends every loop on a signal (with 0): the signal is asked first.
        VerificarTermino();
        if (r == Desistiu)
            return FimEspera::Desistencia;
        if (r == Esgotou)
            return FimEspera::TempoEsgotado;
        // A loop that ended for any other reason, with the descriptor still not readable, runs
        // again.
        if (Legivel(descritor))
            return FimEspera::Concluida;
    }
}
