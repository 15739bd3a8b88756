// One Ativador of the load test: the program's own start-up (the components and steps exactly as the executable
// wires them, its login window included) on the offscreen platform, with the boxes on standard error. Once the
// login window is ready it says "pronto" on standard output and waits for the file given by --sinal to appear;
// then it types the user, the password and the module into the window and presses Enter in the module list,
// which is the window's OK action, and closes the window after it.
//
//   carga_login --pasta PASTA --sinal ARQUIVO --usuario U --senha S --modulo M
//
// Keyboard input reaches the window as the toolkit's key events: with 50 or more windows on one screen, typing
// through the X server would have to give each window the keyboard in turn, and the launches would not start
// together. Exit status: the start-up's own.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ComponentesAtivador.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/PastaPrograma.h"
#include "platform/qt/AplicacaoQt.h"
#include "platform/qt/Cp1252.h"
#include "startup/Ativador.h"

int main(int argc, char** argv)
{
    std::string pasta, sinal, usuario, senha, modulo;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string nome = argv[i];
        (nome == "--pasta"     ? pasta
         : nome == "--sinal"   ? sinal
         : nome == "--usuario" ? usuario
         : nome == "--senha"   ? senha
                               : modulo) = argv[i + 1];
    }
    if (pasta.empty() || sinal.empty() || usuario.empty() || modulo.empty()) {
        std::fputs("uso: carga_login --pasta P --sinal ARQUIVO --usuario U --senha S --modulo M\n", stderr);
        return 2;
    }
    DefinirPastaPrograma(pasta);

    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;
    MensagensTexto mensagensTexto;
    InstalarMensagens(&mensagensTexto);
    auto componentes = std::make_unique<ComponentesAtivador>(aplicacao);
    // The driver's timer needs the toolkit from the start.
    aplicacao.PrepararInterface();

    bool pronto = false;
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        TfrmAtvPrincipal* janela = frmAtvPrincipal;
        if (!janela || !janela->isVisible() || janela->labEntidade2->text().isEmpty())
            return;
        if (!pronto) {
            pronto = true;
            std::puts("pronto");
            std::fflush(stdout);
        }
        if (!std::filesystem::exists(sinal))
            return;
        espera.stop();
        QTest::keyClicks(janela->edtOperador, ParaQString(usuario));
        QTest::keyClick(janela->edtOperador, Qt::Key_Return);
        QTest::keyClicks(janela->edtSenha, ParaQString(senha));
        QTest::keyClick(janela->edtSenha, Qt::Key_Return);
        const int indice = janela->DBLookup_Dominio->findText(ParaQString(modulo));
        if (indice >= 0) {
            janela->DBLookup_Dominio->setCurrentIndex(indice);
            Q_EMIT janela->DBLookup_Dominio->activated(indice);
        }
        QTest::keyClick(janela->DBLookup_Dominio, Qt::Key_Return);
        janela->close();
    });
    espera.start(10);

    const FimAtivador fim = ExecutarAtivador(aplicacao, componentes->Passos());
    componentes.reset();
    InstalarMensagens(nullptr);
    Application = nullptr;
    return static_cast<int>(fim);
}
