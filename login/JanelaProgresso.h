#pragma once
// What the user sees while a module is fetched: a small panel over the login window with the file's name,
// the bytes that arrived and a button that cancels the transfer. It lives inside the login window, so it never
// covers the system's own boxes and never takes the focus from the window. In the unattended text mode
// (ATIVADOR_DIALOGOS=texto) the same facts go to standard error, one line at a time.
#include <QFrame>
#include <chrono>
#include <cstdint>
#include <string>

#include "lancamento/VersaoModulo.h"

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

    // The text the panel shows now (tests).
    std::string Texto() const;
    QPushButton* btCancelar;

  private:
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
};

// One line of progress as the text mode writes it: "[progresso] <file>: <n> de <total> bytes" (total "?" when
// unknown).
std::string LinhaProgresso(const std::string& arquivo, std::int64_t recebidos, std::int64_t total);
