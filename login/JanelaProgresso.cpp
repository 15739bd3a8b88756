/*
 * Shows fetch progress in one of two modes, chosen once at construction from DialogosEmTexto: a
 * frame with a label, a bar and a cancel button, or lines written to standard error. Iniciar
 * resets the per-file state, Atualizar reports bytes received and Esperar reports a wait. Both
 * return false once the user has cancelled, which never happens in text mode. Terminar hides the
 * frame or writes the last pending line. The event processing inside these calls keeps the frame
 * painted and the cancel button clickable while the caller's transfer loop holds the thread.
 */
#include "login/JanelaProgresso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Mensagens.h"
#include "platform/qt/Cp1252.h"

namespace {

// " (n de m)" of a file of a list; empty for a file fetched alone.
std::string Posicao(const TArquivoEmBusca& arquivo)
{
    // A number of zero or less marks a file fetched alone; numero 2 with quantidade 5 gives " (2
    // de 5)".
    if (arquivo.numero <= 0)
        return {};
    return " (" + std::to_string(arquivo.numero) + " de " + std::to_string(arquivo.quantidade) + ")";
}

} // namespace

std::string TextoProgresso(const TArquivoEmBusca& arquivo, std::int64_t recebidos, std::int64_t total)
{
    std::string texto = "Buscando \"" + arquivo.nome + "\" no \"FTP\"" + Posicao(arquivo) + "...";
    texto += "\n" + std::to_string(recebidos);
    // A negative total means the size is unknown: 2048 of 10000 ends "2048 de 10000 bytes
    // recebidos", while 2048 of -1 ends "2048 bytes recebidos".
    if (total >= 0)
        texto += " de " + std::to_string(total);
    return texto + " bytes recebidos";
}

std::string LinhaEspera(const std::string& motivo)
{
    return "[espera] " + motivo;
}

std::string LinhaProgresso(const TArquivoEmBusca& arquivo, std::int64_t recebidos, std::int64_t total)
{
    return "[progresso] " + arquivo.nome + Posicao(arquivo) + ": " + std::to_string(recebidos) + " de " +
           (total >= 0 ? std::to_string(total) : std::string("?")) + " bytes";
}

TJanelaProgresso::TJanelaProgresso(QWidget* dono) : QFrame(dono)
{
    setObjectName(QStringLiteral("JanelaProgresso"));
    setFrameShape(QFrame::Box);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setAutoFillBackground(true);
    auto* leiaute = new QVBoxLayout(this);
    m_texto = new QLabel(this);
    m_texto->setWordWrap(true);
    m_barra = new QProgressBar(this);
    btCancelar = new QPushButton(ParaQString("Cancelar"), this);
    btCancelar->setFocusPolicy(Qt::NoFocus);
    leiaute->addWidget(m_texto);
    leiaute->addWidget(m_barra);
    leiaute->addWidget(btCancelar);
    // The click only sets the flag; the caller learns of it from the next return value of
    // Atualizar or Esperar.
    connect(btCancelar, &QPushButton::clicked, this, [this] { m_cancelado = true; });
    m_texto_erro = DialogosEmTexto();
    // With an owner the frame is a panel inside it; without one it becomes a top-level window that
    // shows without being activated or taking the focus. In both cases it stays hidden until
    // Exibir.
    if (!dono) {
        setWindowTitle(ParaQString("Atualização"));
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(480, 130);
    }
    hide();
}

void TJanelaProgresso::Exibir()
{
    if (QWidget* pai = parentWidget()) {
        // The panel spans the owner's width less 30 pixels on each side and is 120 high, centred
        // vertically: an owner 481 high puts it at y 180.
        setGeometry(30, pai->height() / 2 - 60, pai->width() - 60, 120);
    }
    else if (!isVisible()) {
        if (const QScreen* tela = QGuiApplication::primaryScreen()) {
            const QRect area = tela->availableGeometry();
            move(area.center() - rect().center());
        }
    }
    show();
    raise();
    // Processing events here makes the frame paint at once, even though the caller then holds the
    // thread for the transfer.
    QCoreApplication::processEvents();
}

void TJanelaProgresso::closeEvent(QCloseEvent* evento)
{
    // Closing the update's window is cancelling what it waits for; the window stays until the wait ends.
    m_cancelado = true;
    // Ignoring the event keeps the window open; the cancellation reaches the caller through the
    // next Atualizar or Esperar.
    evento->ignore();
}

void TJanelaProgresso::Iniciar(const TArquivoEmBusca& arquivo)
{
    m_arquivo = arquivo;
    m_cancelado = false;
    m_ultimaLinha = {};
    m_recebidos = 0;
    m_total = -1;
    // Pending, with the last line time at the clock's epoch, makes the first Atualizar in text
    // mode write a line at once.
    m_pendente = true;
    m_motivo.clear();
    if (m_texto_erro)
        return;
    Mostrar(0, -1);
    Exibir();
}

bool TJanelaProgresso::Esperar(const std::string& motivo)
{
    if (m_texto_erro) {
        // A line is written only when the reason changes, so a loop calling Esperar each turn with
        // the same reason writes a single line.
        if (motivo != m_motivo) {
            m_motivo = motivo;
            const std::string linha = LinhaEspera(motivo) + "\n";
            std::fwrite(linha.data(), 1, linha.size(), stderr);
            std::fflush(stderr);
        }
        return true;
    }
    if (motivo != m_motivo || !isVisible()) {
        // Once the frame has been hidden, a cancel left from an earlier wait is cleared, so a new
        // wait starts uncancelled; the range 0..0 turns the bar into a busy indicator.
        if (!isVisible())
            m_cancelado = false;
        m_motivo = motivo;
        m_texto->setText(ParaQString(motivo));
        m_barra->setRange(0, 0);
        Exibir();
    }
    QCoreApplication::processEvents();
    return !m_cancelado;
}

void TJanelaProgresso::Mostrar(std::int64_t recebidos, std::int64_t total)
{
    m_texto->setText(ParaQString(TextoProgresso(m_arquivo, recebidos, total)));
    if (total > 0) {
        // The bar counts kilobytes: a file of several gigabytes stays within its range.
        m_barra->setRange(0, static_cast<int>(total / 1024 + 1));
        m_barra->setValue(static_cast<int>(recebidos / 1024));
    }
    else {
        // An unknown or zero total leaves the bar as a busy indicator.
        m_barra->setRange(0, 0);
    }
}

bool TJanelaProgresso::Atualizar(std::int64_t recebidos, std::int64_t total)
{
    if (m_texto_erro) {
        // One line a second, and the last one when the fetch ends.
        const auto agora = std::chrono::steady_clock::now();
        const bool mudou = recebidos != m_recebidos || total != m_total;
        m_recebidos = recebidos;
        m_total = total;
        // A change that arrives within the second stays pending, so a later call or Terminar still
        // writes it.
        m_pendente = m_pendente || mudou;
        if (m_pendente && agora - m_ultimaLinha >= std::chrono::seconds(1))
            EscreverLinha();
        return true;
    }
    Mostrar(recebidos, total);
    QCoreApplication::processEvents();
    return !m_cancelado;
}

void TJanelaProgresso::EscreverLinha()
{
    m_ultimaLinha = std::chrono::steady_clock::now();
    m_pendente = false;
    const std::string linha = LinhaProgresso(m_arquivo, m_recebidos, m_total) + "\n";
    std::fwrite(linha.data(), 1, linha.size(), stderr);
    std::fflush(stderr);
}

void TJanelaProgresso::Terminar()
{
    // The last values reach standard error even when the second since the previous line had not
    // passed.
    if (m_texto_erro && m_pendente)
        EscreverLinha();
    m_motivo.clear();
    hide();
    // The update's own window goes before the box that may follow is drawn.
    if (!parentWidget())
        QCoreApplication::processEvents();
}

std::string TJanelaProgresso::Texto() const
{
    return DeQString(m_texto->text());
}
