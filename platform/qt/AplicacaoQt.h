#pragma once
// The program's GUI: the Qt application object, the Qt message boxes and the Qt wait cursor.
#include <functional>
#include <memory>

#include "platform/Aplicacao.h"
#include "platform/AvisoEspera.h"
#include "platform/Cursor.h"
#include "platform/Mensagens.h"

class QApplication;
class QLabel;
class QSocketNotifier;
class QWidget;

// The toolkit's application object is made the first time something is to be shown (a box, a notice, a
// window): the start-up's first steps do not wait for it, and the database attach that the connection step
// begins on a thread goes on while it is made. Nothing is shown before it exists, so the order of what the
// user sees does not change.
class TApplicationQt : public TApplication {
  public:
    TApplicationQt(int& argc, char** argv);
    ~TApplicationQt() override;

    // Makes the toolkit's application object when it does not exist yet, and watches the termination signals
    // (see SinaisTermino.h) when they were prepared: one that arrives requests termination and ends every
    // event loop running, the message loop and any box's. Then runs, once, what AoPrepararInterface gave.
    void PrepararInterface();
    // What to make as soon as the application object exists (the hidden components that windows use); made at
    // once when it exists already.
    void AoPrepararInterface(std::function<void()> acao);

    void Terminate() override;
    bool TemJanelaPrincipal() const override { return m_principal != nullptr; }
    // The first window created becomes the main window; closing it ends the loop.
    void DefinirJanelaPrincipal(QWidget* janela);
    QWidget* JanelaPrincipal() const { return m_principal; }

  protected:
    void ExecutarLaco() override;

  private:
    void ExecutarAoPreparar();

    int& m_argc;
    char** m_argv;
    std::function<void()> m_aoPreparar;
    bool m_preparada = false;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QSocketNotifier> m_sinais;
    QWidget* m_principal = nullptr;
};

// PrepararInterface of the program's application object, when there is one (Application is a TApplicationQt).
void PrepararInterfaceQt();

// After a termination signal no box waits for a person: it is not shown and answers Cancel where it has it,
// its default button otherwise.
class MensagensQt : public IMensagens {
  public:
    RespostaMensagem Mostrar(const CaixaMensagem& caixa) override;
};

class CursorQt : public ICursor {
  public:
    void Espera() override;
    void Normal() override;
};

// A small frameless window in the middle of the screen with the text of the wait; it is painted before the wait
// begins, since a blocking wait does not let the toolkit paint.
class AvisoEsperaQt : public IAvisoEspera {
  public:
    AvisoEsperaQt();
    ~AvisoEsperaQt() override;
    void Mostrar(const std::string& texto) override;
    void Ocultar() override;
    // A wait that lasts more than a moment shows a small window over the others, which takes their input, with
    // the text and a "Cancelar" button; the toolkit goes on painting meanwhile.
    FimEspera Esperar(int descritor, const std::string& texto, std::chrono::milliseconds limite) override;

  private:
    std::unique_ptr<QLabel> m_janela;
};
