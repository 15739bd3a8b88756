// The framework's text editor as the start-up creates it: its font, the addresses it shows as links, the selection
// it keeps shown, its load and save-as entries, and files of the system's text that it loads and saves unchanged.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "comum/PastaTemporaria.h"
#include "framework/LibApl.h"
#include "platform/Excecoes.h"

namespace {

class Editor : public ::testing::Test {
  protected:
    void SetUp() override
    {
        IniciarFramework(componentes.get());
        ASSERT_NE(EditorDeTextos, nullptr);
    }
    std::unique_ptr<QObject> componentes = std::make_unique<QObject>();
    PastaTemporaria pasta;
};

// The links the editor draws in one line of its text: each one's text.
QStringList LinksDaLinha(const QTextEdit& editor, int linha)
{
    const QTextBlock bloco = editor.document()->findBlockByNumber(linha);
    QStringList links;
    for (const QTextLayout::FormatRange& trecho : bloco.layout()->formats()) {
        if (!trecho.format.isAnchor())
            continue;
        EXPECT_TRUE(trecho.format.fontUnderline());
        EXPECT_EQ(trecho.format.anchorHref(), bloco.text().mid(trecho.start, trecho.length));
        links << bloco.text().mid(trecho.start, trecho.length);
    }
    return links;
}

QStringList TextosDoMenu(TRichEdit& editor)
{
    QStringList textos;
    const std::unique_ptr<QMenu> menu = editor.MenuEditor();
    for (const QAction* acao : menu->actions())
        textos << acao->text();
    return textos;
}

TEST_F(Editor, FonteMonoespacadaDeDezPontos)
{
    const QFont fonte = EditorDeTextos->font();
    EXPECT_EQ(fonte.pointSize(), 10);
    EXPECT_TRUE(QFontInfo(fonte).fixedPitch()) << QFontInfo(fonte).family().toStdString();
    if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
        EXPECT_EQ(QFontInfo(fonte).family(), QStringLiteral("Courier New"));
    }
}

TEST_F(Editor, MostraOsEnderecosComoLinks)
{
    EditorDeTextos->setPlainText(QString::fromUtf16(u"Protocolo: http://prefeitura.gov.br/protocolo?id=7, veja.\n"
                                                    u"sem endereço aqui\n"
                                                    u"Escreva para mailto:ouvidoria@cidade.br ou www.cidade.br."));
    QCoreApplication::processEvents();
    EXPECT_EQ(LinksDaLinha(*EditorDeTextos, 0), QStringList{"http://prefeitura.gov.br/protocolo?id=7"});
    EXPECT_EQ(LinksDaLinha(*EditorDeTextos, 1), QStringList{});
    EXPECT_EQ(LinksDaLinha(*EditorDeTextos, 2), (QStringList{"mailto:ouvidoria@cidade.br", "www.cidade.br"}));

    // A click on an address hands it over; a click elsewhere does not.
    QStringList clicados;
    EditorDeTextos->OnURLClick = [&](const QString& url) { clicados << url; };
    Aplicacao->EditForm->resize(600, 300);
    EditorDeTextos->resize(600, 300);
    Aplicacao->EditForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Aplicacao->EditForm));
    QTextCursor cursor(EditorDeTextos->document()->findBlockByNumber(0));
    cursor.setPosition(cursor.position() + 15);
    QTest::mouseClick(EditorDeTextos->viewport(), Qt::LeftButton, {}, EditorDeTextos->cursorRect(cursor).center());
    cursor.setPosition(cursor.position() - 12);
    QTest::mouseClick(EditorDeTextos->viewport(), Qt::LeftButton, {}, EditorDeTextos->cursorRect(cursor).center());
    EXPECT_EQ(clicados, QStringList{"http://prefeitura.gov.br/protocolo?id=7"});
    Aplicacao->EditForm->hide();

    // The plain control finds none.
    TRichEdit simples;
    simples.setPlainText(QStringLiteral("http://prefeitura.gov.br"));
    QCoreApplication::processEvents();
    EXPECT_EQ(LinksDaLinha(simples, 0), QStringList{});
}

TEST_F(Editor, SelecaoContinuaVisivelSemOFoco)
{
    // Without the focus the editor draws with the inactive colours.
    const QPalette paleta = EditorDeTextos->palette();
    EXPECT_EQ(paleta.color(QPalette::Inactive, QPalette::Highlight),
              paleta.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(paleta.color(QPalette::Inactive, QPalette::HighlightedText),
              paleta.color(QPalette::Active, QPalette::HighlightedText));
    // The plain control hides it: the selection looks like the rest of the text.
    TRichEdit simples;
    const QPalette simplesPaleta = simples.palette();
    EXPECT_EQ(simplesPaleta.color(QPalette::Inactive, QPalette::Highlight),
              simplesPaleta.color(QPalette::Active, QPalette::Base));
    EXPECT_NE(simplesPaleta.color(QPalette::Inactive, QPalette::Highlight),
              simplesPaleta.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(Editor, MenuOfereceAbrirESalvarComo)
{
    const QStringList textos = TextosDoMenu(*EditorDeTextos);
    EXPECT_TRUE(textos.contains(QStringLiteral("Abrir..."))) << textos.join('|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Salvar como...")));
    TRichEdit simples;
    const QStringList simplesTextos = TextosDoMenu(simples);
    EXPECT_FALSE(simplesTextos.contains(QStringLiteral("Abrir...")));
    EXPECT_FALSE(simplesTextos.contains(QStringLiteral("Salvar como...")));
}

TEST_F(Editor, CarregaEGravaOArquivoSemMudarUmByte)
{
    // The system's Windows-1252 text: accents, the code page's own characters (quotes, dash, euro), a hard space,
    // the bytes it leaves undefined, every kind of line break, with and without a break at the end.
    const std::string conteudos[] = {
        "Ação é útil\r\nçÇãõ “aspas” – 50€ ‰\r\n",
        "São Paulo, sem quebra no fim",
        "linhas\nsó com LF\n\nvazia acima\n",
        "quebras do sistema\n\rLF CR\n\r",
        "antigo Mac\rCR só\r",
        "espaço\xA0rígido e indefinidos \x81\x8D\x8F\x90\x9D fim\r\n",
        "tab\tno meio\r\n\r\n",
        "",
    };
    int n = 0;
    for (const std::string& conteudo : conteudos) {
        const std::string entrada = pasta.Escrever("entrada" + std::to_string(n) + ".txt", conteudo);
        const std::string saida = pasta / ("saida" + std::to_string(n) + ".txt");
        ++n;
        EditorDeTextos->LoadFromFile(entrada);
        EditorDeTextos->SaveToFile(saida);
        EXPECT_EQ(PastaTemporaria::LerArquivo(saida), conteudo);
    }

    // What the user reads is the text, one line per line of the file.
    EditorDeTextos->LoadFromFile(pasta / "entrada0.txt");
    EXPECT_EQ(EditorDeTextos->toPlainText(), QString::fromUtf16(u"Ação é útil\nçÇãõ “aspas” – 50€ ‰\n"));
    EXPECT_EQ(EditorDeTextos->document()->blockCount(), 3);
}

TEST_F(Editor, TextoDigitadoEGravadoComAQuebraDoArquivo)
{
    EditorDeTextos->LoadFromFile(pasta.Escrever("lf.txt", "primeira\n"));
    QTextCursor cursor(EditorDeTextos->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromUtf16(u"digitada à mão\nnova ☺"));
    EditorDeTextos->SaveToFile(pasta / "lf-salvo.txt");
    // A character the code page does not hold is written as '?'.
    EXPECT_EQ(pasta.Ler("lf-salvo.txt"), "primeira\ndigitada à mão\nnova ?");
}

TEST_F(Editor, ArquivoQueNaoAbreNaoMudaOTexto)
{
    EditorDeTextos->setPlainText(QStringLiteral("mantido"));
    try {
        EditorDeTextos->LoadFromFile(pasta / "nao-existe.txt");
        FAIL() << "abriu um arquivo que não existe";
    }
    catch (const EInOutError& erro) {
        EXPECT_EQ(erro.Message(),
                  "Não foi possível abrir o arquivo " + pasta / "nao-existe.txt" + ": No such file or directory");
    }
    EXPECT_EQ(EditorDeTextos->toPlainText(), QStringLiteral("mantido"));
    EXPECT_THROW(EditorDeTextos->SaveToFile(pasta / "sem-pasta/x.txt"), EInOutError);
}

} // namespace
