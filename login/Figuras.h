#pragma once
// The pictures of the login window, drawn by the program itself: background frame, logo, the OK and exit
// button faces and the corner close mark. Each comes at the size its control has on the window.
#include <QPixmap>
#include <QSize>

class QPainter;

// Frame behind the white panel, filling the window but for a thin margin: 366 x 481. Most of it lies under the
// panel, so it is painted where it shows rather than kept as a picture.
QSize TamanhoFundo();
void PintarFundo(QPainter& p);
// Logo of the suite: 274 x 126.
QPixmap FiguraLogo();
// Button faces: 126 x 31.
QPixmap FiguraBotaoOk();
QPixmap FiguraBotaoSair();
// Close mark of the upper right corner: 17 x 22.
QPixmap FiguraFechar();

// Draws every figure now and keeps the drawings, which the functions above then hand out: for a moment when the
// window thread would otherwise wait (the connection still being made). Without it they draw when asked.
void DesenharFigurasAntes();
