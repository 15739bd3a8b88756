#pragma once
// A virtual display of its own (Xvfb) for one test, with a window manager on it as every workstation has (openbox,
// when it is installed), and what a person does on it: find a window by its title, type, press keys, click, drag,
// look at the screen. Everything goes through the X server with xdotool, as keyboard and mouse input, to the real
// program; nothing reaches into its widgets.
//
// ATIVADOR_E2E_GERENCIADOR=nenhum leaves the window manager out (the suite passes either way; the tests that are
// about the window manager's part skip without one).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "comum/PastaTemporaria.h"

struct Retangulo {
    int x = 0, y = 0, largura = 0, altura = 0;
};

class TelaVirtual {
  public:
    // Starts Xvfb on a display number it picks itself (1024x768, 24 bits), then the window manager and waits until
    // it manages the screen; both stopped by their pids when the object goes.
    TelaVirtual();
    ~TelaVirtual();
    TelaVirtual(const TelaVirtual&) = delete;
    TelaVirtual& operator=(const TelaVirtual&) = delete;

    // ":<n>", for DISPLAY.
    const std::string& Display() const { return m_display; }
    // True when a window manager runs on this display.
    bool ComGerenciador() const { return m_gerenciador > 0; }

    // The first visible window whose title matches `regex` (extended, as xdotool takes it), waiting up to
    // `espera`; empty when there is none by then.
    std::string EsperarJanela(const std::string& regex,
                              std::chrono::milliseconds espera = std::chrono::seconds(30)) const;
    // True when a visible window has that title now.
    bool ExisteJanela(const std::string& regex) const;
    Retangulo Geometria(const std::string& janela) const;
    // Raises the window and gives it the keyboard (through the window manager when there is one).
    void Focar(const std::string& janela) const;

    void Digitar(const std::string& textoUtf8) const;
    // Keys as xdotool names them ("Tab", "Return", "ctrl+a"), one after the other.
    void Teclas(const std::string& teclas) const;
    // A left click at (x, y) inside the window.
    void Clicar(const std::string& janela, int x, int y) const;
    // Presses the left button at (x, y) inside the window, moves the pointer by (dx, dy) in small steps, as a hand
    // does, and releases it there.
    void Arrastar(const std::string& janela, int x, int y, int dx, int dy) const;
    // Every visible window of a program by its class (as xdotool takes it), its drop-down lists and menus among
    // them, which have no title.
    std::vector<std::string> JanelasDaClasse(const std::string& regex) const;

    // The text of a message box that is open, in Windows-1252, its lines separated by LF.
    std::string TextoDaCaixa(const std::string& janela) const;

    // Saves a PNG of the whole screen, or of a part of it.
    void Capturar(const std::string& arquivo, std::optional<Retangulo> parte = {}) const;
    // The text a screenshot of that part shows (OCR), blanks and line ends as the reader gives them.
    std::string LerTexto(const Retangulo& parte) const;

  private:
    std::string Executar(const std::vector<std::string>& argumentos, bool exigir = true) const;

    PastaTemporaria m_pasta{"ativador-tela"};
    pid_t m_pid = -1;
    pid_t m_gerenciador = -1;
    std::string m_display;
};
