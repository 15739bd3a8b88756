#pragma once
// Application framework unit shared by the suite's programs: TAplicacao (the current application and user) with
// its companions TConfiguracao and TMessageForm, and the text editor TEditorDeTextos. The unit's start-up
// creates one TAplicacao and one TEditorDeTextos before the program's own start-up runs; they live until the
// application's components are destroyed.
//
// Texts are the system's Windows-1252 bytes. Components take an owner that destroys them with itself; windows,
// which Qt cannot give a non-window parent, are destroyed when their owner is.
#include <QObject>
#include <QPointer>
#include <set>
#include <string>
#include <vector>

#include "framework/RichEdit.h"
#include "platform/DataHora.h"

class QLabel;
class QWidget;

// User interface settings.
class TConfiguracao : public QObject {
    Q_OBJECT
  public:
    explicit TConfiguracao(QObject* owner);

    bool GridPadrao = true;
    bool Paginacao = true;
    std::string EMail;
};

// A small message window: a dialog three lines of its font high, centred on the screen, without a system menu,
// and the label that carries the message (sized to its text).
class TMessageForm : public QObject {
    Q_OBJECT
  public:
    explicit TMessageForm(QObject* owner);
    ~TMessageForm() override;

    QWidget* Formulario() const { return m_form; }
    QLabel* Rotulo() const { return m_label; }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    QWidget* m_form = nullptr;
    QLabel* m_label = nullptr;
};

class TAplicacao : public QObject {
    Q_OBJECT
  public:
    explicit TAplicacao(QObject* owner);
    ~TAplicacao() override;

    std::string Usuario;
    std::string NomeDoUsuario;
    int AcessoDoUsuario = 0;
    std::string SenhaDoUsuario;
    std::set<std::string> RotinasDoUsuario; // sorted, each routine once
    std::string Ip;                         // the workstation's dotted IPv4 address; empty when there is none
    std::string Aplicativo;
    std::string Sistema;
    std::string Titulo;
    std::string Versao;
    TDateTime Release;
    std::string SubRelease;
    int Tag = 0;
    bool Flag = false;
    TConfiguracao* Configuracao = nullptr; // owned by this object
    TMessageForm* MessageForm = nullptr;   // owned by this object
    QWidget* ViewForm = nullptr;           // hidden; destroyed with the owner
    QWidget* EditForm = nullptr;           // hidden; destroyed with the owner
    QLabel* Imagem = nullptr;              // fills ViewForm, its picture stretched to fit

    // The control that last took the focus on screen (none until one does, or after it is destroyed).
    QWidget* ControleAtivo() const { return m_controleAtivo; }

  private:
    void ControleAtivoMudou(QWidget* atual);

    QPointer<QWidget> m_controleAtivo;
    std::vector<std::string> m_lista;
    QLabel* m_imagemEdicao1 = nullptr;
    QLabel* m_imagemEdicao2 = nullptr;
};

// The framework's text editor: our rich-text editor placed on the application's EditForm, finding addresses,
// keeping its selection shown, offering load and save-as, in Courier New 10 (or the closest monospaced font).
class TEditorDeTextos : public TRichEdit {
    Q_OBJECT
  public:
    explicit TEditorDeTextos(QObject* owner);
    ~TEditorDeTextos() override;
};

// The running program's instances, created by the unit's start-up.
extern TAplicacao* Aplicacao;
extern TEditorDeTextos* EditorDeTextos;

// The unit's start-up: creates Aplicacao and then EditorDeTextos, owned by the given owner.
void IniciarLibApl(QObject* owner);

// Both units' start-up, in the order the program runs it: LibGer, then LibApl.
void IniciarFramework(QObject* owner);
