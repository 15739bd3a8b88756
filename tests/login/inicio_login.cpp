// The program's start-up with the login window wired in, on a real display:
//
//   inicio_login --pasta PASTA           runs the start-up with PASTA as the program folder (its Arquivo_Local.ini
//                                        and the connection file it names); the start-up benchmark uses it with
//                                        ATIVADOR_MEDIR_INICIO=1.
//   inicio_login --servidor PASTA        starts a Firebird server of its own on 127.0.0.1 with a copy of the demo
//                                        database, prepares PASTA as a program folder that connects through it,
//                                        says "pronto" and keeps the server until its standard input closes.
//   inicio_login --captura ARQUIVO.png   makes a copy of the demo database and a program folder for it, runs the
//                                        start-up, takes a screenshot of the screen where the login window stands
//                                        once it is ready for typing, checks what the picture shows and keeps it.
//
// Exit status: the start-up's own, or 4 when the screenshot is missing or does not show the window.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ComponentesAtivador.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmSelGeral.h"
#include "framework/LibApl.h"
#include "framework/LibGer.h"
#include "login/ufrmAtvPrincipal.h"
#include "platform/PastaPrograma.h"
#include "platform/qt/AplicacaoQt.h"
#include "security/uDmSeguranca.h"
#include "startup/Ativador.h"
#include "support/BancoTeste.h"
#include "support/ServidorFirebird.h"

namespace {

void Gravar(const std::filesystem::path& arquivo, const std::string& conteudo)
{
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// A program folder whose connection file names the database; no component update, no log.
void PrepararPasta(const std::filesystem::path& pasta, const std::string& banco, const std::string& senha = "masterkey")
{
    std::filesystem::create_directories(pasta);
    Gravar(pasta / "Arquivo_Local.ini", "[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=" + (pasta / "conexao.ini").string() +
                                            "\n[NIVEL_DEPURACAO]\nVALOR=0\n");
    Gravar(pasta / "conexao.ini", "[CONEXAO]\nDATABASE=" + banco + "\nUSERNAME=SYSDBA\nPASSWORD=" + senha +
                                      "\n[ATUALIZANDO]\nVALOR=N\n"
                                      "[ATIVADOR_TRIVONEX]\nVALOR=TRIVONEX\n");
}

bool Parecido(QRgb pixel, int r, int g, int b)
{
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 && std::abs(qBlue(pixel) - b) < 40;
}

// What the screenshot must show: the window's size, the white panel, the blue frame, the green OK face, and
// dark text where the entity's name is.
std::string ConferirCaptura(const QImage& imagem)
{
    if (imagem.size() != QSize(TfrmAtvPrincipal::LARGURA, TfrmAtvPrincipal::ALTURA))
        return "tamanho " + std::to_string(imagem.width()) + "x" + std::to_string(imagem.height());
    if (!Parecido(imagem.pixel(30, 220), 255, 255, 255))
        return "painel não é branco";
    if (!Parecido(imagem.pixel(362, 300), 35, 90, 160))
        return "moldura não é azul";
    if (!Parecido(imagem.pixel(7 + 44 + 10, 6 + 383 + 15), 50, 150, 95))
        return "botão OK não é verde";
    int escuros = 0;
    for (int x = 18; x < 18 + 335; ++x)
        for (int y = 164; y < 164 + 46; ++y)
            escuros += qGray(imagem.pixel(x, y)) < 128;
    if (escuros < 50)
        return "nome da entidade ausente";
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    std::string pasta, captura;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--servidor") == 0) {
            ServidorFirebird servidor;
            PrepararPasta(argv[i + 1], servidor.NovoBanco("ativador.fdb", true), servidor.SenhaSysdba());
            std::puts("pronto");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return 0;
        }
        if (std::strcmp(argv[i], "--pasta") == 0)
            pasta = argv[i + 1];
        else if (std::strcmp(argv[i], "--captura") == 0)
            captura = argv[i + 1];
    }
    if (pasta.empty() == captura.empty()) {
        std::fputs("uso: inicio_login --pasta PASTA | --captura ARQUIVO.png | --servidor PASTA\n", stderr);
        return 2;
    }

    std::unique_ptr<BancoTeste> banco;
    if (!captura.empty()) {
        banco = std::make_unique<BancoTeste>(true);
        pasta = banco->Pasta() + "/programa";
        PrepararPasta(pasta, banco->Caminho());
    }
    DefinirPastaPrograma(pasta);

    TApplicationQt aplicacao(argc, argv);
    Application = &aplicacao;
    MensagensQt mensagensQt;
    if (!DialogosEmTexto())
        InstalarMensagens(&mensagensQt);
    CursorQt cursor;
    InstalarCursor(&cursor);

    // The components and steps exactly as the program wires them.
    auto componentes = std::make_unique<ComponentesAtivador>(aplicacao, MedirInicio() ? RelatarInicioPronto : nullptr);

    std::string falhaCaptura = captura.empty() ? "" : "janela não ficou pronta";
    // A steady text cursor: the same picture on every run (the capture's timer needs the toolkit at once).
    if (!captura.empty()) {
        aplicacao.PrepararInterface();
        QApplication::setCursorFlashTime(0);
    }
    QTimer espera;
    if (!captura.empty()) {
        QObject::connect(&espera, &QTimer::timeout, [&] {
            TfrmAtvPrincipal* janela = frmAtvPrincipal;
            if (!janela || !janela->isActiveWindow() || janela->labEntidade2->text().isEmpty())
                return;
            espera.stop();
            // One more moment for the window system to draw what the window painted.
            QTimer::singleShot(300, janela, [&falhaCaptura, &captura, janela] {
                const QRect lugar = janela->frameGeometry();
                const QImage imagem = QGuiApplication::primaryScreen()
                                          ->grabWindow(0, lugar.x(), lugar.y(), lugar.width(), lugar.height())
                                          .toImage();
                falhaCaptura = ConferirCaptura(imagem);
                // The framework components every program of the suite makes at start.
                if (falhaCaptura.empty() && !(Geral && Aplicacao && EditorDeTextos))
                    falhaCaptura = "componentes do framework (Geral, Aplicacao, EditorDeTextos) não criados";
                if (falhaCaptura.empty() && !imagem.save(QString::fromLocal8Bit(captura.c_str()), "PNG"))
                    falhaCaptura = "não foi possível gravar " + captura;
                janela->close();
            });
        });
        espera.start(50);
    }

    const FimAtivador fim = ExecutarAtivador(aplicacao, componentes->Passos());

    componentes.reset();
    InstalarCursor(nullptr);
    InstalarMensagens(nullptr);
    Application = nullptr;
    if (!falhaCaptura.empty()) {
        std::fprintf(stderr, "captura: %s\n", falhaCaptura.c_str());
        return 4;
    }
    return static_cast<int>(fim);
}
