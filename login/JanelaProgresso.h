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

    void Iniciar(const TArquivoEmBusca& arquivo) override;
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
    TArquivoEmBusca m_arquivo;
    bool m_cancelado = false;
    bool m_texto_erro = false;
    std::chrono::steady_clock::time_point m_ultimaLinha{};
    std::int64_t m_recebidos = 0;
    std::int64_t m_total = -1;
    bool m_pendente = false;
    std::string m_motivo;
};

// One line of progress as the text mode writes it: "[progresso] <file> (<i> de <n>): <r> de <total> bytes" (the
// place in the list only for a file of one; total "?" when unknown).
std::string LinhaProgresso(const TArquivoEmBusca& arquivo, std::int64_t recebidos, std::int64_t total);
// The line of a wait: "[espera] <what it waits for>".
std::string LinhaEspera(const std::string& motivo);
// What the window says of a fetch: the file's name in quotes, its place in a list after them.
std::string TextoProgresso(const TArquivoEmBusca& arquivo, std::int64_t recebidos, std::int64_t total);
