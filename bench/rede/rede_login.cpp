// One run of the program for the network benchmark: the program's own start-up (the components and steps exactly
// as the executable wires them, its login window included) on the offscreen platform, with the boxes on standard
// error, driven through the toolkit's key events one user action at a time. Each action is timed and written on
// standard output as
//
//   [fase] <name> <start ns> <end ns>          (CLOCK_REALTIME)
//
// with a pause between them, so that what the program does in the background after an action is seen apart from
// the next one. The phases: "inicio" (process start to the login window ready: shown, entity list read),
// "usuario" (the user name typed and Tab), "senha" (the password and Tab), "ok" (the module picked and Enter in the
// list, the window's OK action, until it returns: the module started). Then the window closes.
//
//   rede_login --pasta PASTA [--usuario U --senha S --modulo M] [--pausa-ms N]
//
// Without a user only the start-up is measured. Exit status: the start-up's own.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/ComponentesAtivador.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/PastaPrograma.h"
#include "platform/qt/AplicacaoQt.h"
#include "platform/qt/Cp1252.h"
#include "startup/Ativador.h"

namespace {

long long AgoraNs()
{
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    return static_cast<long long>(agora.tv_sec) * 1000000000LL + agora.tv_nsec;
}

void Fase(const char* nome, long long inicio)
{
    std::printf("[fase] %s %lld %lld\n", nome, inicio, AgoraNs());
    std::fflush(stdout);
}

// Lets the window's events and the background work run for a while.
void Pausa(int ms)
{
    QTest::qWait(ms);
}

} // namespace

int main(int argc, char** argv)
{
    const long long inicio = AgoraNs();
    std::string pasta, usuario, senha, modulo;
    int pausa = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string nome = argv[i];
        const std::string valor = argv[i + 1];
        if (nome == "--pasta")
            pasta = valor;
        else if (nome == "--usuario")
            usuario = valor;
        else if (nome == "--senha")
            senha = valor;
        else if (nome == "--modulo")
            modulo = valor;
        else if (nome == "--pausa-ms")
            pausa = std::atoi(valor.c_str());
    }
    if (pasta.empty()) {
        std::fputs("uso: rede_login --pasta P [--usuario U --senha S --modulo M] [--pausa-ms N]\n", stderr);
        return 2;
    }
    DefinirPastaPrograma(pasta);

    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;
    MensagensTexto mensagensTexto;
    InstalarMensagens(&mensagensTexto);
    auto componentes = std::make_unique<ComponentesAtivador>(aplicacao);
    aplicacao.PrepararInterface();

    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        TfrmAtvPrincipal* janela = frmAtvPrincipal;
        if (!janela || !janela->isVisible() || janela->labEntidade2->text().isEmpty())
            return;
        espera.stop();
        Fase("inicio", inicio);
        if (!usuario.empty()) {
            Pausa(pausa);
            long long t = AgoraNs();
            QTest::keyClicks(janela->edtOperador, ParaQString(usuario));
            QTest::keyClick(janela->edtOperador, Qt::Key_Tab);
            Fase("usuario", t);
            Pausa(pausa);
            t = AgoraNs();
            QTest::keyClicks(janela->edtSenha, ParaQString(senha));
            QTest::keyClick(janela->edtSenha, Qt::Key_Tab);
            Fase("senha", t);
            Pausa(pausa);
            const int indice = janela->DBLookup_Dominio->findText(ParaQString(modulo));
            if (indice >= 0) {
                janela->DBLookup_Dominio->setCurrentIndex(indice);
                Q_EMIT janela->DBLookup_Dominio->activated(indice);
            }
            t = AgoraNs();
            QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Return);
            Fase("ok", t);
            Pausa(pausa);
        }
        janela->close();
    });
    espera.start(2);

    const FimAtivador fim = ExecutarAtivador(aplicacao, componentes->Passos());
    componentes.reset();
    InstalarMensagens(nullptr);
    Application = nullptr;
    return static_cast<int>(fim);
}
