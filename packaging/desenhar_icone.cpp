// Draws the program's icon: the emblem of the login window's logo, cut from the logo itself, at each size asked.
//   desenhar-icone FOLDER SIZE...   writes FOLDER/<size>/ativador.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "login/Figuras.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: desenhar-icone PASTA LADO...\n");
        return 2;
    }
    QGuiApplication aplicacao(argc, argv);
    // The emblem is the ring of the logo's left side: a disc of radius 46 around (58, 63), with a margin.
    const QImage emblema = FiguraLogo().toImage().copy(8, 13, 100, 100);
    for (int i = 2; i < argc; ++i) {
        const int lado = std::atoi(argv[i]);
        const QString pasta = QString::fromLocal8Bit(argv[1]) + "/" + QString::number(lado);
        if (lado <= 0 || !QDir().mkpath(pasta) ||
            !emblema.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(pasta + "/ativador.png")) {
            std::fprintf(stderr, "desenhar-icone: não foi possível escrever o ícone de %s pontos\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
