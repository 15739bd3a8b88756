#pragma once
// The login window: the user types a user name and a password, picks a module and presses OK; the window shows
// the entity whose data the module will open. It is the program's only window and its main window: closing it
// ends the program.
//
// Its controls carry the names the rest of the system knows them by. The system's texts are CP1252 bytes; they
// cross to Qt's strings only where a control shows or returns them.
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dataset/Evento.h"
#include "lancamento/LancamentoModulo.h"
#include "platform/JanelaUnica.h"
#include "update/ClienteFTP.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWindow;
class TDataSet;
class TJanelaProgresso;

// The data source of the module list: follows its dataset's opening and closing (DsUnidades).
class TDataSource {
  public:
    explicit TDataSource(TDataSet& dataSet);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet& DataSet() const { return m_dataSet; }
    bool AutoEdit = false;
    // Called after the dataset opens or closes.
    std::function<void()> OnDataChange;

  private:
    TDataSet& m_dataSet;
    TEvento<void(TDataSet&)> m_afterOpenAnterior, m_afterCloseAnterior; // what the dataset had before, run first
};

class TfrmAtvPrincipal : public QWidget, public TJanelaLogin {
    Q_OBJECT
  public:
    // Window size held by AjustarTamanho.
    static constexpr int LARGURA = 372;
    static constexpr int ALTURA = 485;

    // Needs DmConexao and DmSeguranca; fills the version label (an unreadable version raises Exception).
    explicit TfrmAtvPrincipal(QWidget* parent = nullptr);
    ~TfrmAtvPrincipal() override;

    // Called once, when the window is first active and its first reads are done: ready for typing.
    std::function<void()> AoFicarPronta;

    // ---- Controls ----
    QLabel* Image3;       // background, on the window
    QFrame* Panel1;       // holds every input control
    QLabel* Image1;       // logo: click starts the help desk; dragging moves the window
    QLabel* labEntidade2; // name of the entity
    QLabel* Label2;
    QLineEdit* edtOperador; // user name
    QLabel* Label3;
    QLineEdit* edtSenha; // password
    QLabel* Label1;
    QComboBox* DBLookup_Dominio;  // module list (DsUnidades)
    QLabel* Image4;               // OK picture
    QLabel* Image5;               // exit picture
    QLabel* Image2;               // close mark
    QLabel* Label_Versao;         // Ativador's version
    QLabel* Label4;               // hidden
    QComboBox* ComboBox_Entidade; // hidden: entity selector
    QToolButton* SP_Atualizar;    // hidden: reloads the entity list
    QLineEdit* Memo_Cod_Usuario;  // hidden, read-only, disabled: the user id found by the user-name check
    QPushButton* btOk;            // hidden
    QPushButton* btCancelar;      // hidden: only counts in the focus rule of the exit events
    QTableWidget* StringGrid;     // hidden: the entity table (code, database path, CNPJ)
    std::unique_ptr<TDataSource> DsUnidades;
    TJanelaProgresso* JanelaProgresso; // shown over the window while a module is fetched
    TClienteFTP IdFTP;                 // FTP client of the module download (read time-out 0)

    // Size in bytes of the local executable of the module being launched; 0: not measured.
    double FTamanhoModulo = 0;

    // ---- Event handlers ----
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormActivate();
    void edtOperadorExit();
    void edtSenhaExit();
    void ComboBox_EntidadeExit();
    void ComboBox_EntidadeClick();
    void SP_AtualizarClick();
    void btOkClick();
    void Image1Click();
    void Image2Click();
    void Image5Click();
    void Panel1MouseMove();
    void Image1MouseMove();
    // Enter navigation; every other key behaves normally. True when the key was handled.
    bool edtOperadorKeyDown(int key);
    bool edtSenhaKeyDown(int key);
    bool DBLookup_DominioKeyDown(int key);
    bool ComboBox_EntidadeKeyDown(int key);
    bool Memo_Cod_UsuarioKeyDown(int key);

    // ---- Operations ----
    // Rebuilds the entity list, the table, the selector and the label; leaves the main connection closed.
    void CarregarEntidades();
    std::string CodigoEntidade() override;
    std::string DadoEntidade(const std::string& nome) override;
    // Reconnects the main connection to another database.
    void ConectarEntidade(const std::string& banco, const std::string& usuario, const std::string& senha);
    // Closes the main connection without touching its parameters.
    void DesconectarBanco();
    void ValidarUsuario() override;
    void ValidarSenha() override;
    // Closes the module list when the user name, the password or the entity text is blank.
    void FecharModulosSeIncompleto();
    // Unless minimised, gives the window its fixed size back.
    void AjustarTamanho();

    // ---- TJanelaLogin ----
    std::string TextoOperador() const override;
    std::string TextoSenha() const override;
    std::string CodigoUsuario() const override;
    TClientDataSet& ModuloSelecionado() override;
    std::string UsuarioDosModulos() const override;
    void CarregarModulos() override;
    void FocarModulos() override;
    void ProcessarMensagens() override;
    TProgressoBusca* ProgressoBusca() override;
    double& TamanhoModulo() override { return FTamanhoModulo; }
    TClienteFTP& ClienteFTP() override { return IdFTP; }
    void LimparSenha() override;
    void FocarOperador() override;
    void FecharJanela() override;
    bool FechamentoPedido() const override;

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

  private:
    void MontarControles();
    void AtualizarListaModulos();
    void EscolherModulo(int indice);
    void FocoMudou(QWidget* anterior, QWidget* atual);
    void JanelaFocoMudou(QWindow* janela);
    // The exit events skip their checks when the focus went to btCancelar, and when the user is clicking into
    // the entity selector they only hand it the focus. True when the checks must not run.
    bool RegraFocoSaida();
    void ArrastarJanela(const QPoint& posicaoGlobal);
    void DefinirTextoSistema(QLineEdit* campo, const std::string& texto);
    void FocarSelecionado(QLineEdit* campo);

    RegistroClasseJanela m_registroClasse{"TfrmAtvPrincipal"};
    QWindow* m_ultimaJanelaFoco = nullptr;
    // The user id whose modules the list was loaded for.
    std::string m_usuarioModulos;
    // The OK action asked the user to choose from the list it loaded (kept when its box closes).
    bool m_modulosPedidos = false;
    // The domain of the module last shown in the list; a list loaded again shows it when it holds it.
    std::optional<int> m_dominioEscolhido;
    // A launch runs; the window was closed meanwhile.
    bool m_lancando = false;
    bool m_fecharPedido = false;
    bool m_fechamentoDoLancamento = false;
    // Where the window stands when it is neither maximised nor minimised.
    QPoint m_posicaoNormal;
    // Runs from the moment a maximised window was given back its place: the window manager's own move for the
    // maximise may still come after that, and is undone.
    QElapsedTimer m_devolucao;
    bool m_ativouAntes = false;
    bool m_recargaFalhou = false;
    QWidget* m_pressionado = nullptr;
    bool m_arrastando = false;
    QPoint m_inicioArraste;
    QPoint m_janelaNoInicio;
    QPoint m_posicaoPonteiro;
};

// The logo's tooltip: a click on it opens the help desk.
inline constexpr const char* DICA_LOGO = "Clique para abrir o \"Suporte Técnico\" (Help Desk).";

// The login window of the running program (created at start-up).
extern TfrmAtvPrincipal* frmAtvPrincipal;
