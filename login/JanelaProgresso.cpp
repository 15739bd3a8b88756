#include "login/JanelaProgresso.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/Cp1252.h"

namespace {

bool ModoTexto()
{
    const char* modo = std::getenv("ATIVADOR_DIALOGOS");
    return modo && std::strcmp(modo, "texto") == 0;
}

std::string TextoProgresso(const std::string& arquivo, std::int64_t recebidos, std::int64_t total)
{
    std::string texto = "Buscando \"" + arquivo + "\" no \"FTP\"...\n" + std::to_string(recebidos);
    if (total >= 0)
        texto += " de " + std::to_string(total);
    return texto + " bytes recebidos";
}

} // namespace

std::string LinhaProgresso(const std::string& arquivo, std::int64_t recebidos, std::int64_t total)
{
    return "[progresso] " + arquivo + ": " + std::to_string(recebidos) + " de " +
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
    connect(btCancelar, &QPushButton::clicked, this, [this] { m_cancelado = true; });
    m_texto_erro = ModoTexto();
    hide();
}

void TJanelaProgresso::Iniciar(const std::string& arquivo)
{
    m_arquivo = arquivo;
    m_cancelado = false;
    m_ultimaLinha = {};
    m_recebidos = 0;
    m_total = -1;
    m_pendente = true;
    if (m_texto_erro)
        return;
    if (QWidget* pai = parentWidget())
        setGeometry(30, pai->height() / 2 - 60, pai->width() - 60, 120);
    Mostrar(0, -1);
    show();
    raise();
    QCoreApplication::processEvents();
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
    if (m_texto_erro && m_pendente)
        EscreverLinha();
    hide();
}

std::string TJanelaProgresso::Texto() const
{
    return DeQString(m_texto->text());
}
