#include "login/ufrmAtvPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "login/Figuras.h"
#include "login/JanelaProgresso.h"
#include "platform/Aplicacao.h"
#include "platform/Cursor.h"
#include "platform/Excecoes.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processos.h"
#include "platform/TextoSistema.h"
#include "platform/qt/Cp1252.h"
#include "security/ValidacaoAcesso.h"
#include "security/uDmSeguranca.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

TfrmAtvPrincipal* frmAtvPrincipal = nullptr;

namespace {

bool EhEnter(int tecla)
{
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

// The running executable, as the file layer names it.
std::string CaminhoExecutavel()
{
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

QFont FonteRotulo()
{
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(12);
    fonte.setBold(true);
    return fonte;
}

const QColor COR_ROTULO(22, 62, 120);

// The version label's place on the panel, and the room it leaves at the panel's right edge.
const QPoint POSICAO_VERSAO(334, 434);
constexpr int MARGEM_VERSAO = 2;

void PintarTexto(QWidget* w, const QColor& cor)
{
    QPalette paleta = w->palette();
    paleta.setColor(QPalette::WindowText, cor);
    w->setPalette(paleta);
}

// The password field shows one "*" for each character typed.
class EstiloSenha : public QProxyStyle {
  public:
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override
    {
        if (dica == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

// The background picture, painted where the panel leaves it showing.
class FundoJanela : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* /*evento*/) override
    {
        QPainter p(this);
        PintarFundo(p);
    }
};

} // namespace

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TDataSet& dataSet) : m_dataSet(dataSet)
{
    m_afterOpenAnterior = m_dataSet.AfterOpen;
    m_afterCloseAnterior = m_dataSet.AfterClose;
    m_dataSet.AfterOpen = [this](TDataSet& ds) {
        if (m_afterOpenAnterior)
            m_afterOpenAnterior(ds);
        if (OnDataChange)
            OnDataChange();
    };
    m_dataSet.AfterClose = [this](TDataSet& ds) {
        if (m_afterCloseAnterior)
            m_afterCloseAnterior(ds);
        if (OnDataChange)
            OnDataChange();
    };
}

TDataSource::~TDataSource()
{
    m_dataSet.AfterOpen = m_afterOpenAnterior;
    m_dataSet.AfterClose = m_afterCloseAnterior;
}

// ---------------------------------------------------------------- the window

TfrmAtvPrincipal::TfrmAtvPrincipal(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    if (!DmConexao || !DmSeguranca)
        throw Exception("A janela de acesso precisa dos módulos de dados de conexão e de segurança.");
    setObjectName(QStringLiteral("frmAtvPrincipal"));
    setWindowTitle(ParaQString("Ativador"));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setAutoFillBackground(true);
    // Built at its final size: a window resized when it is shown reaches the window manager with its position
    // unknown, which then drags it by the wrong offset and opens its drop-down lists elsewhere.
    resize(LARGURA, ALTURA);

    MontarControles();
    JanelaProgresso = new TJanelaProgresso(this);
    // What fetches killed in the middle left behind goes at the next start.
    RemoverRestosDeBuscaDoPrograma();

    DsUnidades = std::make_unique<TDataSource>(DmSeguranca->cdsDomMod);
    DsUnidades->OnDataChange = [this] { AtualizarListaModulos(); };
    AtualizarListaModulos();
    IdFTP.ReadTimeout = 0;

    connect(qApp, &QApplication::focusChanged, this, &TfrmAtvPrincipal::FocoMudou);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfrmAtvPrincipal::JanelaFocoMudou);

    // Centred on the screen.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - QPoint(LARGURA / 2, ALTURA / 2));
    m_posicaoNormal = pos();

    FormCreate();
    edtOperador->setFocus();
    if (!frmAtvPrincipal)
        frmAtvPrincipal = this;
}

TfrmAtvPrincipal::~TfrmAtvPrincipal()
{
    disconnect(qApp, nullptr, this, nullptr);
    if (frmAtvPrincipal == this)
        frmAtvPrincipal = nullptr;
}

void TfrmAtvPrincipal::MontarControles()
{
    auto rotulo = [](QWidget* dono, const char* texto, int x, int y) {
        auto* r = new QLabel(ParaQString(texto), dono);
        r->setFont(FonteRotulo());
        PintarTexto(r, COR_ROTULO);
        r->move(x, y);
        r->adjustSize();
        return r;
    };
    auto figura = [](QWidget* dono, const QPixmap& pixmap, int x, int y) {
        auto* r = new QLabel(dono);
        r->setPixmap(pixmap);
        r->setGeometry(x, y, pixmap.width(), pixmap.height());
        r->setCursor(Qt::PointingHandCursor);
        return r;
    };

    Image3 = new FundoJanela(this);
    Image3->setGeometry(QRect(QPoint(3, 1), TamanhoFundo()));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(7, 6, 349, 446);
    QPalette branco = Panel1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(branco);
    Panel1->setAutoFillBackground(true);

    Image1 = new QLabel(Panel1);
    Image1->setPixmap(FiguraLogo());
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(39, 16, 274, 126);
    // Clickable as the other pictures are: it opens the help desk.
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(ParaQString(DICA_LOGO));

    labEntidade2 = new QLabel(Panel1);
    labEntidade2->setGeometry(11, 158, 335, 46);
    labEntidade2->setAlignment(Qt::AlignCenter);
    labEntidade2->setWordWrap(true);
    labEntidade2->setAttribute(Qt::WA_TranslucentBackground);
    QFont fonteEntidade(QStringLiteral("DejaVu Sans"));
    fonteEntidade.setPixelSize(14);
    fonteEntidade.setBold(true);
    labEntidade2->setFont(fonteEntidade);
    PintarTexto(labEntidade2, COR_ROTULO);

    Label2 = rotulo(Panel1, "Identificação do Usuário:", 77, 216);
    edtOperador = new QLineEdit(Panel1);
    edtOperador->setObjectName(QStringLiteral("edtOperador"));
    edtOperador->setGeometry(43, 235, 259, 22);

    Label3 = rotulo(Panel1, "Senha de acesso:", 110, 268);
    edtSenha = new QLineEdit(Panel1);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setGeometry(43, 287, 259, 22);
    edtSenha->setEchoMode(QLineEdit::Password);
    // One style for the program's life: it belongs to the application object, which outlives every window.
    static QPointer<EstiloSenha> estiloSenha;
    if (!estiloSenha) {
        estiloSenha = new EstiloSenha;
        estiloSenha->setParent(qApp);
    }
    edtSenha->setStyle(estiloSenha);

    Label1 = rotulo(Panel1, "Módulo:", 140, 320);
    DBLookup_Dominio = new QComboBox(Panel1);
    DBLookup_Dominio->setObjectName(QStringLiteral("DBLookup_Dominio"));
    DBLookup_Dominio->setGeometry(43, 337, 259, 22);
    // Whatever the box shows is the current row of the list, which the OK action launches.
    connect(DBLookup_Dominio, &QComboBox::currentIndexChanged, this, &TfrmAtvPrincipal::EscolherModulo);
    // The module list belongs to the user whose password was checked: another name or password closes it.
    auto fecharModulos = [this](const QString&) {
        m_modulosPedidos = false;
        if (DmSeguranca && DmSeguranca->cdsDomMod.Active())
            DmSeguranca->cdsDomMod.Close();
    };
    connect(edtOperador, &QLineEdit::textEdited, this, fecharModulos);
    connect(edtSenha, &QLineEdit::textEdited, this, fecharModulos);

    Image4 = figura(Panel1, FiguraBotaoOk(), 44, 383);
    Image5 = figura(Panel1, FiguraBotaoSair(), 175, 383);
    Image2 = figura(Panel1, FiguraFechar(), 337, 0);

    Label_Versao = new QLabel(Panel1);
    QFont fonteVersao(QStringLiteral("DejaVu Sans"));
    fonteVersao.setPixelSize(9);
    Label_Versao->setFont(fonteVersao);
    PintarTexto(Label_Versao, QColor(90, 110, 140));
    Label_Versao->move(POSICAO_VERSAO);

    // Hidden controls: nothing shows them.
    Label4 = rotulo(Panel1, "Entidade:", 12, 424);
    Label4->hide();
    ComboBox_Entidade = new QComboBox(Panel1);
    ComboBox_Entidade->setObjectName(QStringLiteral("ComboBox_Entidade"));
    ComboBox_Entidade->setGeometry(72, 420, 233, 22);
    ComboBox_Entidade->hide();
    connect(ComboBox_Entidade, &QComboBox::activated, this,
            [this](int) { ExecutarEvento([this] { ComboBox_EntidadeClick(); }); });
    SP_Atualizar = new QToolButton(Panel1);
    SP_Atualizar->setAutoRaise(true);
    SP_Atualizar->setToolTip(ParaQString("Atualiza Entidades"));
    SP_Atualizar->setGeometry(308, 420, 22, 22);
    SP_Atualizar->hide();
    connect(SP_Atualizar, &QToolButton::clicked, this, [this] { ExecutarEvento([this] { SP_AtualizarClick(); }); });
    Memo_Cod_Usuario = new QLineEdit(Panel1);
    Memo_Cod_Usuario->setObjectName(QStringLiteral("Memo_Cod_Usuario"));
    Memo_Cod_Usuario->setReadOnly(true);
    Memo_Cod_Usuario->setEnabled(false);
    Memo_Cod_Usuario->setAlignment(Qt::AlignRight);
    Memo_Cod_Usuario->hide();
    btOk = new QPushButton(ParaQString("&OK"), Panel1);
    btOk->hide();
    connect(btOk, &QPushButton::clicked, this, [this] { ExecutarEvento([this] { btOkClick(); }); });
    btCancelar = new QPushButton(ParaQString("&Sair"), Panel1);
    btCancelar->hide();
    StringGrid = new QTableWidget(0, 3, this);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->hide();

    // Tab order: the hidden controls are never reached, which leaves these three.
    setTabOrder(ComboBox_Entidade, edtOperador);
    setTabOrder(edtOperador, Memo_Cod_Usuario);
    setTabOrder(Memo_Cod_Usuario, edtSenha);
    setTabOrder(edtSenha, DBLookup_Dominio);
    setTabOrder(DBLookup_Dominio, btOk);
    setTabOrder(btOk, btCancelar);

    for (QWidget* w : std::initializer_list<QWidget*>{edtOperador, edtSenha, DBLookup_Dominio, ComboBox_Entidade,
                                                      Memo_Cod_Usuario, Panel1, Image1, Image2, Image4, Image5})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------- events of the window

void TfrmAtvPrincipal::FormCreate()
{
    Label_Versao->setText(ParaQString(VersaoArquivoTexto(CaminhoExecutavel(), true, 2)));
    Label_Versao->adjustSize();
    // At its place when the version fits there; a longer one ("12.10") ends at the panel's edge instead of being
    // cut by it.
    Label_Versao->move(std::min(POSICAO_VERSAO.x(), Panel1->width() - MARGEM_VERSAO - Label_Versao->width()),
                       POSICAO_VERSAO.y());
}

void TfrmAtvPrincipal::FormShow()
{
    AjustarTamanho();
}

void TfrmAtvPrincipal::FormResize()
{
    AjustarTamanho();
}

void TfrmAtvPrincipal::FormActivate()
{
    CarregarEntidades();
}

void TfrmAtvPrincipal::AjustarTamanho()
{
    // A maximised window is given back its state and its place first (changeEvent).
    if (isMinimized() || isMaximized() || isFullScreen())
        return;
    if (width() != LARGURA || height() != ALTURA)
        resize(LARGURA, ALTURA);
}

void TfrmAtvPrincipal::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // The main window takes the keyboard when it appears, also where no window manager hands it over.
    activateWindow();
    FormShow();
}

void TfrmAtvPrincipal::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    FormResize();
}

void TfrmAtvPrincipal::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The window keeps its size and its place: a maximised window comes back at once.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        AjustarTamanho();
        move(m_posicaoNormal);
        m_devolucao.start();
    }
}

void TfrmAtvPrincipal::moveEvent(QMoveEvent* evento)
{
    QWidget::moveEvent(evento);
    // The window manager announces a maximise before it moves the window to the screen's corner: that move, when
    // it comes after the window took its place back, is undone too.
    constexpr int ESPERA_MOVIMENTO_GERENCIADOR_MS = 1000;
    if (m_devolucao.isValid() && !m_devolucao.hasExpired(ESPERA_MOVIMENTO_GERENCIADOR_MS) && pos() != m_posicaoNormal) {
        move(m_posicaoNormal);
        return;
    }
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_posicaoNormal = pos();
}

// The window becomes the application's active window: on first display and whenever it comes back from
// another window of this program (a message box among them), not when the user returns from another program.
void TfrmAtvPrincipal::JanelaFocoMudou(QWindow* janela)
{
    if (!janela)
        return;
    // A drop-down list, a menu or a tool tip belongs to the window that opened it: going there and back is no
    // change of window (choosing a module from the open list must not empty the list).
    if (janela->type() == Qt::Popup || janela->type() == Qt::ToolTip)
        return;
    QWindow* anterior = m_ultimaJanelaFoco;
    m_ultimaJanelaFoco = janela;
    if (janela != windowHandle() || anterior == janela)
        return;
    QTimer::singleShot(0, this, [this] {
        // The return from the error box of a failed reload does not reload again, or a database that stays
        // out of reach would bring the same box back for ever.
        if (m_recargaFalhou) {
            m_recargaFalhou = false;
            return;
        }
        try {
            FormActivate();
            // The OK action asked for a module from the list it loaded: the return from its box keeps that list.
            if (m_modulosPedidos) {
                m_modulosPedidos = false;
                if (!Trim(CodigoUsuario()).empty()) {
                    CarregarModulos();
                    DBLookup_Dominio->setFocus();
                }
            }
        }
        catch (const std::exception& erro) {
            m_recargaFalhou = true;
            if (Application)
                Application->HandleException(erro);
        }
        if (!m_ativouAntes) {
            m_ativouAntes = true;
            if (AoFicarPronta)
                AoFicarPronta();
        }
    });
}

void TfrmAtvPrincipal::FocoMudou(QWidget* anterior, QWidget* atual)
{
    // Focus moving to or from another window (a message box) is no exit.
    if (!anterior || !atual || anterior->window() != this || atual->window() != this)
        return;
    if (anterior == edtOperador)
        ExecutarEvento([this] { edtOperadorExit(); });
    else if (anterior == edtSenha)
        ExecutarEvento([this] { edtSenhaExit(); });
    else if (anterior == ComboBox_Entidade)
        ExecutarEvento([this] { ComboBox_EntidadeExit(); });
}

bool TfrmAtvPrincipal::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (objeto == edtOperador)
            return edtOperadorKeyDown(tecla);
        if (objeto == edtSenha)
            return edtSenhaKeyDown(tecla);
        if (objeto == DBLookup_Dominio)
            return DBLookup_DominioKeyDown(tecla);
        if (objeto == ComboBox_Entidade)
            return ComboBox_EntidadeKeyDown(tecla);
        if (objeto == Memo_Cod_Usuario)
            return Memo_Cod_UsuarioKeyDown(tecla);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        const bool figuraOuPainel =
            objeto == Panel1 || objeto == Image1 || objeto == Image2 || objeto == Image4 || objeto == Image5;
        if (!figuraOuPainel || mouse->button() != Qt::LeftButton)
            break;
        m_pressionado = qobject_cast<QWidget*>(objeto);
        m_arrastando = false;
        m_inicioArraste = mouse->globalPosition().toPoint();
        m_janelaNoInicio = pos();
        // Taken here, so that the press does not travel on to the panel under the picture.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        if ((objeto == Panel1 || objeto == Image1) && (mouse->buttons() & Qt::LeftButton)) {
            m_posicaoPonteiro = mouse->globalPosition().toPoint();
            if (objeto == Panel1)
                Panel1MouseMove();
            else
                Image1MouseMove();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        auto* widget = qobject_cast<QWidget*>(objeto);
        const bool clique = mouse->button() == Qt::LeftButton && widget && widget == m_pressionado && !m_arrastando &&
                            widget->rect().contains(mouse->position().toPoint());
        m_pressionado = nullptr;
        m_arrastando = false;
        if (!clique)
            break;
        if (objeto == Image1)
            ExecutarEvento([this] { Image1Click(); });
        else if (objeto == Image2)
            ExecutarEvento([this] { Image2Click(); });
        else if (objeto == Image4)
            ExecutarEvento([this] { btOkClick(); });
        else if (objeto == Image5)
            ExecutarEvento([this] { Image5Click(); });
        else
            break;
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- Enter navigation

bool TfrmAtvPrincipal::edtOperadorKeyDown(int key)
{
    if (!EhEnter(key))
        return false;
    edtSenha->setFocus();
    return true;
}

bool TfrmAtvPrincipal::edtSenhaKeyDown(int key)
{
    if (!EhEnter(key))
        return false;
    DBLookup_Dominio->setFocus();
    return true;
}

bool TfrmAtvPrincipal::DBLookup_DominioKeyDown(int key)
{
    if (!EhEnter(key))
        return false;
    btOk->click();
    return true;
}

bool TfrmAtvPrincipal::ComboBox_EntidadeKeyDown(int key)
{
    if (!EhEnter(key))
        return false;
    edtOperador->setFocus();
    return true;
}

bool TfrmAtvPrincipal::Memo_Cod_UsuarioKeyDown(int key)
{
    if (!EhEnter(key))
        return false;
    edtSenha->setFocus();
    return true;
}

// ---------------------------------------------------------------- entities

void TfrmAtvPrincipal::CarregarEntidades()
{
    // The hourglass shows while the list comes from the database; a list read while the window was being built
    // is there at once.
    std::optional<CursorEspera> espera;
    if (!DmConexao->SqlCon.LidoAoFundo(DmSeguranca->Cadeias["Entidade"].qry.SQL.Text()))
        espera.emplace();
    DmSeguranca->cdsDomMod.Close();
    ComboBox_Entidade->clear();
    TClientDataSet& entidades = DmSeguranca->cdsEntidade;
    entidades.Close();
    entidades.Open();
    entidades.First();
    StringGrid->setRowCount(0);
    while (!entidades.Eof()) {
        const std::string codigo = PreencherEsquerda(entidades.FieldByName("ID_COD_PESSOA").AsString(), "0", 4);
        const std::string nome = entidades.FieldByName("NOME_PESSOA").AsString();
        const std::string caminho = entidades.FieldByName("CAMINHO_ROOT").AsString() +
                                    entidades.FieldByName("CAMINHO_RELATIVO").AsString() +
                                    entidades.FieldByName("NOME_ARQUIVO_BANCO_DADOS").AsString();
        ComboBox_Entidade->addItem(ParaQString(codigo + " - " + nome));
        // The label names the entity in use: the first one listed.
        if (ComboBox_Entidade->count() == 1)
            labEntidade2->setText(ParaQString(nome));
        const int linha = StringGrid->rowCount();
        StringGrid->insertRow(linha);
        StringGrid->setItem(linha, 0, new QTableWidgetItem(ParaQString(codigo)));
        StringGrid->setItem(linha, 1, new QTableWidgetItem(ParaQString(caminho)));
        StringGrid->setItem(linha, 2, new QTableWidgetItem(ParaQString(entidades.FieldByName("CNPJ").AsString())));
        entidades.Next();
    }
    DesconectarBanco();
    if (ComboBox_Entidade->count() > 0)
        ComboBox_Entidade->setCurrentIndex(0);
}

std::string TfrmAtvPrincipal::CodigoEntidade()
{
    const std::string texto = Trim(DeQString(ComboBox_Entidade->currentText()));
    const std::size_t hifen = texto.find('-');
    return hifen == std::string::npos ? std::string() : texto.substr(0, hifen);
}

std::string TfrmAtvPrincipal::DadoEntidade(const std::string& nome)
{
    const int coluna = nome == "CAMINHO" ? 1 : 2;
    const std::string codigo = Trim(CodigoEntidade());
    for (int linha = 0; linha < StringGrid->rowCount(); ++linha) {
        const QTableWidgetItem* celula = StringGrid->item(linha, 0);
        if (celula && Trim(DeQString(celula->text())) == codigo) {
            const QTableWidgetItem* dado = StringGrid->item(linha, coluna);
            return dado ? Trim(DeQString(dado->text())) : std::string();
        }
    }
    return {};
}

void TfrmAtvPrincipal::ConectarEntidade(const std::string& banco, const std::string& usuario, const std::string& senha)
{
    CursorEspera espera;
    try {
        TSQLConnection& conexao = DmConexao->SqlCon;
        conexao.Close();
        conexao.LoadParamsOnConnect = false;
        conexao.Params["DATABASE"] = banco;
        conexao.Params["USER_NAME"] = usuario;
        conexao.Params["PASSWORD"] = senha;
        conexao.Open();
    }
    catch (const std::exception& erro) {
        throw Exception("Erro ao tentar conexão com o \"Banco(Entidade)\" selecionado!\n\rMensagem : \n\r" +
                        std::string(erro.what()));
    }
}

void TfrmAtvPrincipal::DesconectarBanco()
{
    DmConexao->SqlCon.LoadParamsOnConnect = false;
    // The detach goes on in the background: the next use of the connection waits for it.
    DmConexao->SqlCon.FecharAoFundo();
}

void TfrmAtvPrincipal::ComboBox_EntidadeExit()
{
    if (Trim(DeQString(ComboBox_Entidade->currentText())).empty() || QApplication::focusWidget() == btCancelar)
        return;
    const std::string caminho = DadoEntidade("CAMINHO");
    const std::string usuario = DmConexao->SqlCon.Params.Valor("USER_NAME");
    const std::string senha = DmConexao->SqlCon.Params.Valor("PASSWORD");
    ConectarEntidade(caminho, usuario, senha);
    DadosConexao.BancoDados = caminho;
    FecharModulosSeIncompleto();
    edtOperador->setFocus();
}

void TfrmAtvPrincipal::ComboBox_EntidadeClick()
{
    DmSeguranca->cdsDomMod.Close();
    edtSenha->clear();
}

void TfrmAtvPrincipal::SP_AtualizarClick()
{
    CarregarEntidades();
    ComboBox_Entidade->setFocus();
}

// ---------------------------------------------------------------- user and password

bool TfrmAtvPrincipal::RegraFocoSaida()
{
    QWidget* destino = QApplication::focusWidget();
    if (destino == btCancelar)
        return true;
    if (destino == ComboBox_Entidade && QApplication::mouseButtons() == Qt::LeftButton) {
        ComboBox_Entidade->setFocus();
        return true;
    }
    return false;
}

void TfrmAtvPrincipal::edtOperadorExit()
{
    if (RegraFocoSaida())
        return;
    if (Trim(TextoOperador()).empty()) {
        FocarSelecionado(edtOperador);
        Memo_Cod_Usuario->clear();
        throw Exception(MENSAGEM_INFORME_USUARIO);
    }
    // The check reads only: its transaction is committed in the background.
    TAcaoBanco acao(DmConexao->SqlCon);
    ValidarUsuario();
    acao.Concluir(true);
    FecharModulosSeIncompleto();
    if (edtSenha->isEnabled() && edtSenha->isVisible())
        edtSenha->setFocus();
}

void TfrmAtvPrincipal::edtSenhaExit()
{
    if (RegraFocoSaida() || QApplication::focusWidget() == edtOperador)
        return;
    if (Trim(TextoSenha()).empty()) {
        FocarSelecionado(edtSenha);
        throw Exception(MENSAGEM_INFORME_SENHA);
    }
    FecharModulosSeIncompleto();
    // The check and the module list read only, in one transaction committed in the background.
    TAcaoBanco acao(DmConexao->SqlCon);
    ValidarSenha();
    CarregarModulos();
    acao.Concluir(true);
}

void TfrmAtvPrincipal::CarregarModulos()
{
    TClientDataSet& modulos = DmSeguranca->cdsDomMod;
    modulos.Close();
    const int idUsuario = TValor(CodigoUsuario()).AsInteger();
    modulos.Params.ParamByName("ID_SYS_USUARIO_SISTEMA").valor = TValor(idUsuario);
    m_usuarioModulos = std::to_string(idUsuario);
    modulos.Open();
}

std::string TfrmAtvPrincipal::UsuarioDosModulos() const
{
    return DmSeguranca->cdsDomMod.Active() ? m_usuarioModulos : std::string();
}

void TfrmAtvPrincipal::FocarModulos()
{
    DBLookup_Dominio->setFocus();
    m_modulosPedidos = true;
}

void TfrmAtvPrincipal::ProcessarMensagens()
{
    QCoreApplication::processEvents();
}

TProgressoBusca* TfrmAtvPrincipal::ProgressoBusca()
{
    return JanelaProgresso;
}

void TfrmAtvPrincipal::ValidarUsuario()
{
    const TUsuarioConferido usuario = ConferirUsuario(*DmConexao, *DmSeguranca, TextoOperador());
    if (usuario.situacao == TSituacaoUsuario::NaoCadastrado || usuario.situacao == TSituacaoUsuario::NomeRepetido) {
        FocarSelecionado(edtOperador);
        Memo_Cod_Usuario->clear();
        throw Exception(usuario.situacao == TSituacaoUsuario::NomeRepetido ? MENSAGEM_USUARIO_REPETIDO
                                                                           : MENSAGEM_USUARIO_NAO_CADASTRADO);
    }
    if (usuario.situacao == TSituacaoUsuario::NaoHabilitado) {
        FocarSelecionado(edtOperador);
        throw Exception(MENSAGEM_USUARIO_NAO_HABILITADO);
    }
    DefinirTextoSistema(Memo_Cod_Usuario, std::to_string(usuario.id));
}

void TfrmAtvPrincipal::ValidarSenha()
{
    if (!SenhaConfere(*DmConexao, CodigoUsuario(), TextoOperador(), TextoSenha())) {
        FocarSelecionado(edtSenha);
        throw Exception(MENSAGEM_SENHA_INVALIDA);
    }
}

void TfrmAtvPrincipal::FecharModulosSeIncompleto()
{
    if (Trim(TextoOperador()).empty() || Trim(TextoSenha()).empty() ||
        Trim(DeQString(ComboBox_Entidade->currentText())).empty())
        DmSeguranca->cdsDomMod.Close();
}

// ---------------------------------------------------------------- module list

void TfrmAtvPrincipal::AtualizarListaModulos()
{
    const QSignalBlocker bloqueio(DBLookup_Dominio);
    DBLookup_Dominio->clear();
    TDataSet& modulos = DsUnidades->DataSet();
    if (!modulos.Active())
        return;
    modulos.First();
    while (!modulos.Eof()) {
        DBLookup_Dominio->addItem(ParaQString(modulos.FieldByName("NOME_DOMINIO").AsString()),
                                  modulos.FieldByName("ID_SYS_DOMINIO").AsInteger());
        modulos.Next();
    }
    modulos.First();
    // The box shows the current row, the one the OK action launches: the module chosen before when the new list
    // holds it, the first of the list otherwise.
    const int escolhido = m_dominioEscolhido ? DBLookup_Dominio->findData(*m_dominioEscolhido) : -1;
    const int indice = escolhido >= 0 ? escolhido : (DBLookup_Dominio->count() > 0 ? 0 : -1);
    DBLookup_Dominio->setCurrentIndex(indice);
    if (indice > 0)
        modulos.Locate("ID_SYS_DOMINIO", TValor(DBLookup_Dominio->itemData(indice).toInt()));
}

void TfrmAtvPrincipal::EscolherModulo(int indice)
{
    if (indice < 0)
        return;
    m_dominioEscolhido = DBLookup_Dominio->itemData(indice).toInt();
    TDataSet& modulos = DsUnidades->DataSet();
    if (modulos.Active())
        modulos.Locate("ID_SYS_DOMINIO", TValor(*m_dominioEscolhido));
}

// ---------------------------------------------------------------- OK, help desk, drag, close

void TfrmAtvPrincipal::btOkClick()
{
    // The window processes its messages while a module is fetched: a second OK meanwhile starts nothing.
    if (m_lancando)
        return;
    m_lancando = true;
    struct Fim {
        TfrmAtvPrincipal* janela;
        ~Fim()
        {
            janela->m_lancando = false;
            // Closed while the launch ran: the window goes now that the launch gave up.
            if (janela->m_fecharPedido)
                QTimer::singleShot(0, janela, [j = janela] { j->close(); });
        }
    } fim{this};
    LancarModulo(*this);
}

bool TfrmAtvPrincipal::FechamentoPedido() const
{
    return m_fecharPedido;
}

void TfrmAtvPrincipal::closeEvent(QCloseEvent* evento)
{
    // Closed while a module is fetched (the cross, the exit picture, the window manager's close): the launch gives
    // the fetch up and starts nothing, and the window closes when it has.
    if (m_lancando && !m_fechamentoDoLancamento) {
        m_fecharPedido = true;
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

void TfrmAtvPrincipal::Image1Click()
{
    DmConexao->ExecutarSQL("SELECT CAMINHO_HELP_DESK FROM SYS_CONFIGURACAO");
    TClientDataSet& resultado = DmConexao->cdsGenerica;
    const std::string linha =
        resultado.IsEmpty() ? std::string() : resultado.FieldByName("CAMINHO_HELP_DESK").AsString();
    resultado.Close();
    // Started as a command line, not waited for; an empty or wrong one starts nothing and shows nothing.
    // A Windows program goes through the configured runner, as the modules do.
    if (!DividirLinhaComando(linha).empty())
        ExecutarLinhaPrograma(linha, TModoJanela::Normal);
}

void TfrmAtvPrincipal::Panel1MouseMove()
{
    ArrastarJanela(m_posicaoPonteiro);
}

void TfrmAtvPrincipal::Image1MouseMove()
{
    ArrastarJanela(m_posicaoPonteiro);
}

// Moving the frameless window with the mouse: it follows the pointer from where the button went down, by exactly
// as much as the pointer moved. (Handing the move to the window manager loses the motion that starts it: the
// window then lags behind the pointer, or does not move at all after one quick motion.)
void TfrmAtvPrincipal::ArrastarJanela(const QPoint& posicaoGlobal)
{
    m_arrastando = true;
    move(m_janelaNoInicio + (posicaoGlobal - m_inicioArraste));
}

void TfrmAtvPrincipal::Image2Click()
{
    close();
}

void TfrmAtvPrincipal::Image5Click()
{
    close();
}

// ---------------------------------------------------------------- what the OK action sees

std::string TfrmAtvPrincipal::TextoOperador() const
{
    return DeQString(edtOperador->text());
}

std::string TfrmAtvPrincipal::TextoSenha() const
{
    return DeQString(edtSenha->text());
}

std::string TfrmAtvPrincipal::CodigoUsuario() const
{
    return DeQString(Memo_Cod_Usuario->text());
}

TClientDataSet& TfrmAtvPrincipal::ModuloSelecionado()
{
    return DmSeguranca->cdsDomMod;
}

void TfrmAtvPrincipal::LimparSenha()
{
    edtSenha->clear();
}

void TfrmAtvPrincipal::FocarOperador()
{
    FocarSelecionado(edtOperador);
}

// The field that takes the focus after a refusal or a launch holds what was typed, selected: what the user types
// next replaces it.
void TfrmAtvPrincipal::FocarSelecionado(QLineEdit* campo)
{
    campo->setFocus();
    campo->selectAll();
}

void TfrmAtvPrincipal::FecharJanela()
{
    // The launch itself closes the window (the version updater started): that close is no request to give up.
    m_fechamentoDoLancamento = true;
    close();
    m_fechamentoDoLancamento = false;
}

void TfrmAtvPrincipal::DefinirTextoSistema(QLineEdit* campo, const std::string& texto)
{
    campo->setText(ParaQString(texto));
}
