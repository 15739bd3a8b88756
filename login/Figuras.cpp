/*
 * Draws the login window's pictures with QPainter into transparent images of fixed size and hands
 * them out as pixmaps. DesenharFigurasAntes draws the logo, both button faces and the close mark
 * once and stores them in a function-local optional. Each Figura* function then converts the
 * stored image, or draws a fresh one when nothing was stored. The background is never stored:
 * PintarFundo paints it straight onto the caller's painter at the size TamanhoFundo gives. The
 * stored drawings are read and written from the window thread only.
 */
#include "login/Figuras.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <optional>

#include "platform/qt/Cp1252.h"

namespace {

// The shared palette: the blues go to the logo, the close mark and the background, the green and
// the red to the OK and exit faces.
const QColor AZUL_ESCURO(22, 62, 120);
const QColor AZUL(40, 104, 180);
const QColor AZUL_CLARO(214, 228, 245);
const QColor VERDE(46, 139, 87);
const QColor VERMELHO(178, 48, 48);

// Drawn into images, kept as such, and made pixmaps for the window.
QImage Tela(int largura, int altura)
{
    // The transparent fill leaves everything outside the drawn shapes see-through, so the rounded
    // corners show whatever lies beneath.
    QImage figura(largura, altura, QImage::Format_ARGB32_Premultiplied);
    figura.fill(Qt::transparent);
    return figura;
}

// A rounded button face with its caption, lighter at the top.
QImage Botao(const QColor& cor, const char* legenda)
{
    QImage figura = Tela(126, 31);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 0, 31);
    fundo.setColorAt(0.0, cor.lighter(135));
    fundo.setColorAt(1.0, cor.darker(115));
    p.setPen(QPen(cor.darker(150), 1));
    p.setBrush(fundo);
    // The half-pixel offset with a width of 125 puts the 1-pixel pen on pixel centres, so the
    // whole border falls inside the 126 x 31 image and stays crisp.
    p.drawRoundedRect(QRectF(0.5, 0.5, 125, 30), 6, 6);
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(13);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 126, 31), Qt::AlignCenter, ParaQString(legenda));
    return figura;
}

QImage DesenharLogo()
{
    QImage figura = Tela(274, 126);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);

    // Emblem: a ring with a switch stroke, the sign of starting something.
    const QPointF centro(58, 63);
    QRadialGradient disco(centro, 46);
    disco.setColorAt(0.0, AZUL_CLARO);
    disco.setColorAt(1.0, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(disco);
    p.drawEllipse(centro, 46, 46);
    QPen traco(AZUL, 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(traco);
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: the arc starts at 120° and sweeps 300° to 60°,
    // leaving a 60° gap centred on the top, where the vertical stroke from 36 to 6 pixels above
    // the centre crosses the ring of radius 30.
    p.drawArc(QRectF(centro.x() - 30, centro.y() - 30, 60, 60), 120 * 16, 300 * 16);
    p.drawLine(centro + QPointF(0, -36), centro + QPointF(0, -6));

    QFont titulo(QStringLiteral("DejaVu Sans"));
    titulo.setPixelSize(30);
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(AZUL_ESCURO);
    // The title and subtitle start right of the emblem, which spans x 12 to 104; the rule at y 94
    // runs under the subtitle.
    p.drawText(QRect(114, 30, 160, 40), Qt::AlignLeft | Qt::AlignVCenter, ParaQString("Ativador"));
    QFont subtitulo(QStringLiteral("DejaVu Sans"));
    subtitulo.setPixelSize(12);
    p.setFont(subtitulo);
    p.setPen(AZUL);
    p.drawText(QRect(116, 70, 158, 20), Qt::AlignLeft | Qt::AlignVCenter, ParaQString("Gestão Municipal"));
    p.setPen(QPen(AZUL_CLARO, 2));
    p.drawLine(QPointF(116, 94), QPointF(262, 94));
    return figura;
}

QImage DesenharFechar()
{
    QImage figura = Tela(17, 22);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AZUL_ESCURO, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The two diagonals span 4 to 13, an X centred on the 17-pixel width.
    p.drawLine(QPointF(4, 7), QPointF(13, 16));
    p.drawLine(QPointF(13, 7), QPointF(4, 16));
    return figura;
}

struct Desenhos {
    QImage logo, ok, sair, fechar;
};

// What DesenharFigurasAntes drew; used by the window thread only.
std::optional<Desenhos>& Guardadas()
{
    // Stays empty until DesenharFigurasAntes fills it.
    static std::optional<Desenhos> desenhos;
    return desenhos;
}

} // namespace

void DesenharFigurasAntes()
{
    // Only the first call draws; later calls keep the images already stored.
    if (!Guardadas())
        Guardadas() = Desenhos{DesenharLogo(), Botao(VERDE, "OK"), Botao(VERMELHO, "Sair"), DesenharFechar()};
}

QSize TamanhoFundo()
{
    return {366, 481};
}

void PintarFundo(QPainter& p)
{
    const QSize tamanho = TamanhoFundo();
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from the top-left corner in AZUL to the bottom-right in AZUL_ESCURO,
    // under corners of radius 10.
    QLinearGradient fundo(0, 0, tamanho.width(), tamanho.height());
    fundo.setColorAt(0.0, AZUL);
    fundo.setColorAt(1.0, AZUL_ESCURO);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(QRectF(QPointF(0, 0), tamanho), 10, 10);
}

QPixmap FiguraLogo()
{
    // When nothing was drawn beforehand, every call draws the logo again.
    return QPixmap::fromImage(Guardadas() ? Guardadas()->logo : DesenharLogo());
}

QPixmap FiguraBotaoOk()
{
    return QPixmap::fromImage(Guardadas() ? Guardadas()->ok : Botao(VERDE, "OK"));
}

QPixmap FiguraBotaoSair()
{
    return QPixmap::fromImage(Guardadas() ? Guardadas()->sair : Botao(VERMELHO, "Sair"));
}

QPixmap FiguraFechar()
{
    return QPixmap::fromImage(Guardadas() ? Guardadas()->fechar : DesenharFechar());
}
