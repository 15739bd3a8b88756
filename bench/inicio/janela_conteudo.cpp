// What the login window's content costs by itself: a bare program that shows a window with the login window's
// visible controls at their places and in their fonts (the white panel on the frame, the logo, the entity's name,
// the three labels, the two fields, the module list, the three pictures and the version), with plain pictures of the
// same sizes, and nothing else: no framework components, no data modules, no database.
//
//   janela_conteudo
//
// Ready at its first activation (janela_pronta.h).
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "janela_pronta.h"

namespace {

QPixmap Figura(int largura, int altura, const QColor& cor)
{
    QPixmap figura(largura, altura);
    figura.fill(cor);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::white);
    pintor.drawRoundedRect(QRectF(1.5, 1.5, largura - 3, altura - 3), 4, 4);
    return figura;
}

QFont Fonte(int pixels, bool negrito)
{
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

QLabel* Rotulo(QWidget* dono, const char* texto, int x, int y)
{
    auto* rotulo = new QLabel(QString::fromUtf8(texto), dono);
    rotulo->setFont(Fonte(12, true));
    rotulo->move(x, y);
    rotulo->adjustSize();
    return rotulo;
}

QLabel* Imagem(QWidget* dono, const QRect& onde, const QColor& cor)
{
    auto* imagem = new QLabel(dono);
    imagem->setPixmap(Figura(onde.width(), onde.height(), cor));
    imagem->setGeometry(onde);
    return imagem;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget janela(nullptr, Qt::Window | Qt::FramelessWindowHint);
    janela.resize(372, 485);

    Imagem(&janela, QRect(3, 1, 366, 481), QColor(40, 103, 179));
    auto* painel = new QFrame(&janela);
    painel->setGeometry(7, 6, 349, 446);
    QPalette branco = painel->palette();
    branco.setColor(QPalette::Window, Qt::white);
    painel->setPalette(branco);
    painel->setAutoFillBackground(true);

    Imagem(painel, QRect(39, 16, 274, 126), QColor(30, 80, 150));
    auto* entidade = new QLabel(painel);
    entidade->setGeometry(11, 158, 335, 46);
    entidade->setAlignment(Qt::AlignCenter);
    entidade->setWordWrap(true);
    entidade->setFont(Fonte(14, true));
    entidade->setText(QString::fromUtf8("PREFEITURA MUNICIPAL DE DEMONSTRAÇÃO"));

    Rotulo(painel, "Identificação do Usuário:", 77, 216);
    auto* operador = new QLineEdit(painel);
    operador->setGeometry(43, 235, 259, 22);
    Rotulo(painel, "Senha de acesso:", 110, 268);
    auto* senha = new QLineEdit(painel);
    senha->setGeometry(43, 287, 259, 22);
    senha->setEchoMode(QLineEdit::Password);
    Rotulo(painel, "Módulo:", 140, 320);
    auto* modulos = new QComboBox(painel);
    modulos->setGeometry(43, 337, 259, 22);

    for (const QRect& onde : {QRect(44, 383, 130, 40), QRect(175, 383, 130, 40), QRect(337, 0, 12, 12)})
        Imagem(painel, onde, QColor(20, 60, 120))->setCursor(Qt::PointingHandCursor);
    auto* versao = new QLabel(painel);
    versao->setFont(Fonte(9, false));
    versao->setText(QStringLiteral("1.0.0.0"));
    versao->move(334, 434);

    operador->setFocus();
    return MostrarERelatarPronta(app, janela);
}
