#include "platform/qt/AplicacaoQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <utility>

#include "platform/SinaisTermino.h"
#include "platform/qt/Cp1252.h"

TApplicationQt::TApplicationQt(int& argc, char** argv) : m_argc(argc), m_argv(argv)
{
}

void TApplicationQt::PrepararInterface()
{
    if (m_preparada)
        return;
    m_preparada = true;
    if (!QCoreApplication::instance())
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    if (const int descritor = DescritorSinaisTermino(); descritor >= 0) {
        m_sinais = std::make_unique<QSocketNotifier>(descritor, QSocketNotifier::Read);
        QObject::connect(m_sinais.get(), &QSocketNotifier::activated, [this] {
            if (SinalTerminoRecebido() == 0)
                return;
            TApplication::Terminate();
            QCoreApplication::exit(0);
        });
    }
    ExecutarAoPreparar();
}

void TApplicationQt::AoPrepararInterface(std::function<void()> acao)
{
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
    if (!m_principal)
        m_principal = janela;
}

void TApplicationQt::ExecutarLaco()
{
    PrepararInterface();
    if (!m_principal->isVisible())
        m_principal->show();
    QApplication::exec();
}

RespostaMensagem MensagensQt::Mostrar(const CaixaMensagem& caixa)
{
    OcultarAvisoEspera();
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
