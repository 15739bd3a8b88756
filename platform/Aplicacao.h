#pragma once
// The application object: initialise, title, termination request, message loop.
// A termination request does not interrupt the caller: every later step still runs, and the message loop
// then returns at once, before any window can be used.
#include <exception>
#include <string>

class TApplication {
  public:
    virtual ~TApplication() = default;

    virtual void Initialize() {}
    void SetTitle(const std::string& titulo) { m_titulo = titulo; }
    const std::string& Title() const { return m_titulo; }

    virtual void Terminate() { m_terminado = true; }
    bool Terminated() const { return m_terminado; }

    // Runs the message loop; returns at once with a pending termination request or without a main window.
    void Run();
    bool Executou() const { return m_executouLaco; }

    // Whether a main window exists (the first window created becomes it).
    virtual bool TemJanelaPrincipal() const { return false; }

    // Shows an error raised inside a window event with the title as caption; the silent abort shows nothing.
    void HandleException(const std::exception& erro);

  protected:
    // The loop itself; returns when the main window closes the application.
    virtual void ExecutarLaco() {}

  private:
    std::string m_titulo;
    bool m_terminado = false;
    bool m_executouLaco = false;
};

// The program's application object (not owned here).
extern TApplication* Application;

// Runs a window event's code; an error that escapes it is shown by the application object and the window
// stays open.
template <class F> void ExecutarEvento(F&& codigo)
{
    try {
        codigo();
    }
    catch (const std::exception& erro) {
        if (Application)
            Application->HandleException(erro);
    }
}
