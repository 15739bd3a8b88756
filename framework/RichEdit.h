#pragma once
// The rich-text editor control of the framework: a text editor that finds addresses as they are typed, can keep
// its selection shown while another control has the focus, and offers loading a text file and saving it under
// another name from its context menu. The files are the system's Windows-1252 text; their line breaks are kept.
#include <QFlags>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QSyntaxHighlighter;

// Entries the editor adds to its context menu.
enum class TRichEditOption {
    reoShowLoad = 0x1,   // "Abrir..."
    reoShowSaveAs = 0x2, // "Salvar como..."
};
Q_DECLARE_FLAGS(TRichEditOptions, TRichEditOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRichEditOptions)

class TRichEdit : public QTextEdit {
    Q_OBJECT
  public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    // Addresses in the text shown as links (default off); a click on one calls OnURLClick with it.
    bool AutoURLDetect() const { return m_autoURLDetect; }
    void SetAutoURLDetect(bool ligado);
    std::function<void(const QString& url)> OnURLClick;

    // Whether the selection disappears while the editor does not have the focus (default true).
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool esconder);

    TRichEditOptions EditorOptions() const { return m_opcoes; }
    void SetEditorOptions(TRichEditOptions opcoes) { m_opcoes = opcoes; }
    bool TemOpcao(TRichEditOption opcao) const { return m_opcoes.testFlag(opcao); }

    // Replaces the text with the file's (Windows-1252 text). Raises EInOutError when it cannot be read.
    void LoadFromFile(const std::string& arquivo);
    // Writes the text as Windows-1252, with the line break of the file last loaded (CR LF otherwise); a character
    // the code page does not hold is written as '?'. Raises EInOutError when it cannot be written.
    void SaveToFile(const std::string& arquivo) const;

    // The address under a point of the viewport; empty when there is none or detection is off.
    QString URLEm(const QPoint& ponto) const;

    // The context menu: the standard entries and those the options add.
    std::unique_ptr<QMenu> MenuEditor();

  protected:
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

  private:
    void AplicarPaletaSelecao();
    void Abrir();
    void SalvarComo();

    bool m_autoURLDetect = false;
    bool m_hideSelection = true;
    TRichEditOptions m_opcoes;
    std::string m_quebraLinha = "\r\n";
    QSyntaxHighlighter* m_realceURL = nullptr;
};
