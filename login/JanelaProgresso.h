#pragma once
// What the user sees while files are fetched: the file's name, the bytes that arrived, what a wait is waiting
// for, and a button that cancels the transfer or the wait. For a module fetch it is a small panel inside the
// login window, so it never covers the system's own boxes and never takes the focus from the window; for the
// update, which runs before the login window exists, it is a small window of its own (no owner given), never
// kept above other windows and hidden before any box about a file is shown. In the unattended text mode
// (ATIVADOR_DIALOGOS=texto) the same facts go to standard error, one line at a time.
#include <QFrame>
#include <chrono>
#include <cstdint>
#include <string>

#include "update/ProgressoBusca.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TJanelaProgresso : public QFrame, public TProgressoBusca {
    Q_OBJECT
  public:
    explicit TJanelaProgresso(QWidget* dono);

    void Iniciar(const std::string& arquivo) override;
    bool Atualizar(std::int64_t recebidos, std::int64_t total) override;
    void Terminar() override;
    bool Esperar(const std::string& motivo) override;

    // The text the panel shows now (tests).
    std::string Texto() const;
    QPushButton* btCancelar;

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    void Exibir();
    void Mostrar(std::int64_t recebidos, std::int64_t total);
    void EscreverLinha();

    QLabel* m_texto;
    QProgressBar* m_barra;
    std::string m_arquivo;
    bool m_cancelado = false;
    bool m_texto_erro = false;
    std::chrono::steady_clock::time_point m_ultimaLinha{};
    std::int64_t m_recebidos = 0;
    std::int64_t m_total = -1;
    bool m_pendente = false;
    std::string m_motivo;
};

// One line of progress as the text mode writes it: "[progresso] <file>: <n> de <total> bytes" (total "?" when
// unknown).
std::string LinhaProgresso(const std::string& arquivo, std::int64_t recebidos, std::int64_t total);
// The line of a wait: "[espera] <what it waits for>".
std::string LinhaEspera(const std::string& motivo);
// What the window says of a fetch; a name ending in " (n de m)" (the update's count) keeps the count outside
// the quotes.
std::string TextoProgresso(const std::string& arquivo, std::int64_t recebidos, std::int64_t total);
