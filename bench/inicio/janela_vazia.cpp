// What any window costs: a bare program that shows an empty frameless window of the login window's size, and
// nothing else.
//
//   janela_vazia
//
// Ready at its first activation (janela_pronta.h).
#include "janela_pronta.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget janela(nullptr, Qt::Window | Qt::FramelessWindowHint);
    janela.resize(372, 485);
    return MostrarERelatarPronta(app, janela);
}
