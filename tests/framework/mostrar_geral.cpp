// Starts the framework units as the program does and prints TGeral's Sistema and RotaDoSistema, one a line.
#include <QApplication>
#include <iostream>

#include "framework/LibApl.h"
#include "framework/LibGer.h"

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    QObject componentes;
    IniciarFramework(&componentes);
    std::cout << Geral->Sistema() << '\n' << Geral->RotaDoSistema() << '\n';
    return 0;
}
