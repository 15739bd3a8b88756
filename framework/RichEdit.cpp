/*
 * A QTextEdit extended with address links, a selection palette, Windows-1252 file loading and
 * saving, and a context menu with optional entries. The highlighter and URLEm both rerun
 * EncontrarURLs on a block's text, so what is drawn as a link is exactly what a click resolves.
 * LoadFromFile stores the file's line break in m_quebraLinha, which SaveToFile reuses. The menu
 * entries reach both methods through Abrir and SalvarComo.
 */
#include "framework/RichEdit.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/RegrasFramework.h"
#include "platform/Aplicacao.h"
#include "platform/Excecoes.h"
#include "platform/qt/Cp1252.h"

namespace {

// Shows the addresses of each line as links.
class TRealceURL : public QSyntaxHighlighter {
  public:
    explicit TRealceURL(QTextDocument* documento) : QSyntaxHighlighter(documento) {}

  protected:
    void highlightBlock(const QString& texto) override
    {
        // QString holds UTF-16, so the span indices are the block positions that setFormat
        // expects.
        const std::u16string_view linha(reinterpret_cast<const char16_t*>(texto.utf16()),
                                        static_cast<std::size_t>(texto.size()));
        for (const TTrechoURL& trecho : EncontrarURLs(linha)) {
            QTextCharFormat formato;
            formato.setAnchor(true);
            formato.setAnchorHref(
                texto.mid(static_cast<qsizetype>(trecho.inicio), static_cast<qsizetype>(trecho.tamanho)));
            formato.setForeground(QColor(Qt::blue));
            formato.setFontUnderline(true);
            setFormat(static_cast<int>(trecho.inicio), static_cast<int>(trecho.tamanho), formato);
        }
    }
};

std::string MotivoSistema()
{
    return std::strerror(errno);
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Applied from the start so that the default of hiding the selection holds before
    // SetHideSelection is ever called.
    AplicarPaletaSelecao();
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetAutoURLDetect(bool ligado)
{
    // Repeating the current value returns early, so at most one highlighter is attached. It is
    // made on the document and deleted to switch detection off.
    if (ligado == m_autoURLDetect)
        return;
    m_autoURLDetect = ligado;
    if (ligado) {
        m_realceURL = new TRealceURL(document());
    }
    else {
        delete m_realceURL;
        m_realceURL = nullptr;
    }
}

void TRichEdit::SetHideSelection(bool esconder)
{
    m_hideSelection = esconder;
    AplicarPaletaSelecao();
}

void TRichEdit::AplicarPaletaSelecao()
{
    // Without the focus the editor is drawn with the inactive colours: either the selection's own colours
    // (kept visible) or those of the plain text (hidden).
    QPalette paleta = palette();
    // Both choices read the active group, so hiding gives an unfocused selection the plain Base
    // and Text colours.
    const QColor fundo = m_hideSelection ? paleta.color(QPalette::Active, QPalette::Base)
                                         : paleta.color(QPalette::Active, QPalette::Highlight);
    const QColor texto = m_hideSelection ? paleta.color(QPalette::Active, QPalette::Text)
                                         : paleta.color(QPalette::Active, QPalette::HighlightedText);
    paleta.setColor(QPalette::Inactive, QPalette::Highlight, fundo);
    paleta.setColor(QPalette::Inactive, QPalette::HighlightedText, texto);
    setPalette(paleta);
}

void TRichEdit::LoadFromFile(const std::string& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada)
        throw EInOutError("Não foi possível abrir o arquivo " + arquivo + ": " + MotivoSistema());
    const std::string conteudo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    // Reaching the end of the file sets eof and fail but not bad, so only bad marks a read error.
    if (entrada.bad())
        throw EInOutError("Não foi possível ler o arquivo " + arquivo + ": " + MotivoSistema());

    const TLinhasTexto texto = SepararLinhas(conteudo);
    // One paragraph per line, so that no byte of a line is taken for a paragraph break.
    QString documento;
    for (std::size_t i = 0; i < texto.linhas.size(); ++i) {
        if (i > 0)
            documento += QChar::ParagraphSeparator;
        documento += ParaQString(texto.linhas[i]);
    }
    setPlainText(documento);
    // Set only after the text is in place, so a failed open or read leaves both the text and the
    // break unchanged.
    m_quebraLinha = texto.quebra;
}

void TRichEdit::SaveToFile(const std::string& arquivo) const
{
    // The raw text keeps every character as typed (the plain text would turn non-breaking spaces into blanks);
    // paragraphs and forced line breaks are the file's lines.
    TLinhasTexto texto;
    texto.quebra = m_quebraLinha;
    QString linha;
    // Each U+2029 between blocks and each U+2028 forced break ends a line, and the final push adds
    // the last one. So n separators give n + 1 lines, and lines "a" and "b" with CR LF save as
    // "a\r\nb".
    for (QChar c : document()->toRawText()) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            texto.linhas.push_back(DeQString(linha));
            linha.clear();
        }
        else {
            linha += c;
        }
    }
    texto.linhas.push_back(DeQString(linha));

    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (!saida)
        throw EInOutError("Não foi possível criar o arquivo " + arquivo + ": " + MotivoSistema());
    const std::string conteudo = JuntarLinhas(texto);
    saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    saida.close();
    // Checked after close so that a failure while flushing is reported too.
    if (!saida)
        throw EInOutError("Não foi possível gravar o arquivo " + arquivo + ": " + MotivoSistema());
}

QString TRichEdit::URLEm(const QPoint& ponto) const
{
    if (!m_autoURLDetect)
        return {};
    const QTextCursor cursor = cursorForPosition(ponto);
    const QTextBlock bloco = cursor.block();
    // Example: an address spanning {4, 12} covers positions 4 to 15, and a point that lands at
    // position 16 finds nothing.
    const int posicao = cursor.positionInBlock();
    const QString texto = bloco.text();
    const std::u16string_view linha(reinterpret_cast<const char16_t*>(texto.utf16()),
                                    static_cast<std::size_t>(texto.size()));
    for (const TTrechoURL& trecho : EncontrarURLs(linha))
        if (static_cast<std::size_t>(posicao) >= trecho.inicio &&
            static_cast<std::size_t>(posicao) < trecho.inicio + trecho.tamanho)
            return texto.mid(static_cast<qsizetype>(trecho.inicio), static_cast<qsizetype>(trecho.tamanho));
    return {};
}

std::unique_ptr<QMenu> TRichEdit::MenuEditor()
{
    // createStandardContextMenu gives the caller a new menu, which the unique_ptr owns and deletes
    // after exec returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // A single separator is added, and only when at least one option adds an entry.
    if (TemOpcao(TRichEditOption::reoShowLoad) || TemOpcao(TRichEditOption::reoShowSaveAs))
        menu->addSeparator();
    if (TemOpcao(TRichEditOption::reoShowLoad))
        menu->addAction(ParaQString("Abrir..."), this, [this] { ExecutarEvento([this] { Abrir(); }); });
    if (TemOpcao(TRichEditOption::reoShowSaveAs))
        menu->addAction(ParaQString("Salvar como..."), this, [this] { ExecutarEvento([this] { SalvarComo(); }); });
    return menu;
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* evento)
{
    std::unique_ptr<QMenu> menu = MenuEditor();
    menu->exec(evento->globalPos());
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* evento)
{
    // The base class runs first so the selection reflects this click. A release that ends a
    // drag-selection therefore opens no link.
    QTextEdit::mouseReleaseEvent(evento);
    if (evento->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const QString url = URLEm(evento->position().toPoint());
    if (!url.isEmpty() && OnURLClick)
        OnURLClick(url);
}

void TRichEdit::Abrir()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, ParaQString("Abrir"));
    // A cancelled dialog returns an empty name and nothing happens. encodeName gives the local
    // 8-bit path that the std streams open, and a read failure propagates as EInOutError.
    if (!arquivo.isEmpty())
        LoadFromFile(QFile::encodeName(arquivo).toStdString());
}

void TRichEdit::SalvarComo()
{
    const QString arquivo = QFileDialog::getSaveFileName(this, ParaQString("Salvar como"));
    if (!arquivo.isEmpty())
        SaveToFile(QFile::encodeName(arquivo).toStdString());
}
