#pragma once
// The bench's window programs report readiness as the program reports its login window's (RelatarInicioPronto in
// app/ComponentesAtivador): at the window's first activation, the line "[pronta em] <nanoseconds since the epoch>"
// and then "[janela pronta]" on standard output; then the window closes and the program ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

// Shows the window, activates it and runs the event loop until the report.
inline int MostrarERelatarPronta(QApplication& app, QWidget& janela)
{
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&janela](QWindow* ativa) {
        if (ativa && ativa == janela.windowHandle())
            QTimer::singleShot(0, [&janela] {
                timespec agora{};
                clock_gettime(CLOCK_REALTIME, &agora);
                std::printf("[pronta em] %lld%09ld\n", static_cast<long long>(agora.tv_sec), agora.tv_nsec);
                std::fputs("[janela pronta]\n", stdout);
                std::fflush(stdout);
                janela.close();
            });
    });
    janela.show();
    janela.activateWindow();
    return app.exec();
}
