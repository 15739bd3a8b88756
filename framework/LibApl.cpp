#include "framework/LibApl.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "framework/LibGer.h"
#include "framework/RegrasFramework.h"
#include "workstation/Lib_Geral.h"

TAplicacao* Aplicacao = nullptr;
TEditorDeTextos* EditorDeTextos = nullptr;

namespace {

// A window belongs to its owner: it is destroyed when the owner is (sooner if someone deletes it first).
void EntregarAoDono(QObject* owner, QWidget* janela)
{
    if (owner)
        QObject::connect(owner, &QObject::destroyed, janela, [janela] { delete janela; });
}

QWidget* NovoFormularioOculto(QObject* owner)
{
    auto* form = new QWidget(nullptr, Qt::Window);
    form->hide();
    EntregarAoDono(owner, form);
    return form;
}

// The workstation's address as the launch records it, in dotted form; empty when the workstation has none.
std::string EnderecoDaEstacao()
{
    const TEnderecoIPv4 endereco = EnderecoIPLocal();
    return endereco == TEnderecoIPv4{} ? std::string() : FormatarIPPontuado(endereco);
}

} // namespace

// ---- TConfiguracao ----

TConfiguracao::TConfiguracao(QObject* owner) : QObject(owner)
{
}

// ---- TMessageForm ----

TMessageForm::TMessageForm(QObject* owner) : QObject(owner)
{
    // A dialog frame with a title and no system menu.
    m_form = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const QFontMetrics medidas(m_form->font());
    const int larguraMedia = LarguraMedia(medidas.horizontalAdvance(
        QString::fromLatin1(LETRAS_CARACTERE_MEDIO.data(), static_cast<qsizetype>(LETRAS_CARACTERE_MEDIO.size()))));
    const TGeometriaMensagem geometria = GeometriaMensagem(larguraMedia, medidas.height());
    m_form->setFixedSize(m_form->width(), geometria.alturaCliente);
    m_form->installEventFilter(this);

    m_label = new QLabel(m_form);
    m_label->move(geometria.esquerdaRotulo, geometria.topoRotulo);
    m_label->adjustSize();
}

TMessageForm::~TMessageForm()
{
    delete m_form;
}

bool TMessageForm::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_form) {
        if (evento->type() == QEvent::Show) {
            // Centred on the screen each time it is shown.
            if (QScreen* tela = m_form->screen()) {
                QRect area = m_form->frameGeometry();
                area.moveCenter(tela->geometry().center());
                m_form->move(area.topLeft());
            }
            m_label->adjustSize();
        }
        else if (evento->type() == QEvent::LayoutRequest) {
            // The label's text changed while the window is shown.
            m_label->adjustSize();
        }
    }
    return QObject::eventFilter(objeto, evento);
}

// ---- TAplicacao ----

TAplicacao::TAplicacao(QObject* owner) : QObject(owner)
{
    if (auto* aplicacao = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(aplicacao, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* atual) { ControleAtivoMudou(atual); });
    // The database-access components of the suite's other programs (a statement, two queries and five
    // transactions) are not made: Ativador reaches its database only through DmConexao.
    Configuracao = new TConfiguracao(this);
    MessageForm = new TMessageForm(this);
    EditForm = NovoFormularioOculto(owner);
    Ip = EnderecoDaEstacao();
    ViewForm = NovoFormularioOculto(owner);
    Imagem = new QLabel(ViewForm);
    Imagem->setScaledContents(true);
    auto* disposicao = new QVBoxLayout(ViewForm);
    disposicao->setContentsMargins(0, 0, 0, 0);
    disposicao->addWidget(Imagem);
    m_imagemEdicao1 = new QLabel(EditForm);
    m_imagemEdicao2 = new QLabel(EditForm);
}

TAplicacao::~TAplicacao()
{
    if (Aplicacao == this)
        Aplicacao = nullptr;
}

void TAplicacao::ControleAtivoMudou(QWidget* atual)
{
    if (atual && Aplicacao)
        Aplicacao->m_controleAtivo = atual;
}

// ---- TEditorDeTextos ----

TEditorDeTextos::TEditorDeTextos(QObject* owner) : TRichEdit(Aplicacao ? Aplicacao->EditForm : nullptr)
{
    EntregarAoDono(owner, this);
    SetAutoURLDetect(true);
    SetHideSelection(false);
    SetEditorOptions(EditorOptions() | TRichEditOption::reoShowLoad | TRichEditOption::reoShowSaveAs);

    QFont fonte(QStringLiteral("Courier New"), 10);
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    if (!QFontInfo(fonte).fixedPitch()) {
        fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fonte.setPointSize(10);
    }
    // The system's fixed font is not always one the font database reports as fixed-pitch (a monospace family
    // that declares itself "dual"): then the first family it does.
    if (!QFontInfo(fonte).fixedPitch()) {
        const QStringList familias = QFontDatabase::families();
        for (const QString& familia : familias) {
            QFont candidata(familia, 10);
            if (QFontDatabase::isFixedPitch(familia) && QFontInfo(candidata).fixedPitch()) {
                fonte = candidata;
                break;
            }
        }
    }
    setFont(fonte);
}

TEditorDeTextos::~TEditorDeTextos()
{
    if (EditorDeTextos == this)
        EditorDeTextos = nullptr;
}

// ---- Start-up ----

void IniciarLibApl(QObject* owner)
{
    Aplicacao = new TAplicacao(owner);
    // No INI-file object is made for the program's own settings (see IniciarLibGer).
    EditorDeTextos = new TEditorDeTextos(owner);
}

void IniciarFramework(QObject* owner)
{
    IniciarLibGer(owner);
    IniciarLibApl(owner);
}
