#pragma once
// The program's GUI: the Qt application object, the Qt message boxes and the Qt wait cursor.
#include <memory>

#include "platform/Aplicacao.h"
#include "platform/Cursor.h"
#include "platform/Mensagens.h"

class QApplication;
class QWidget;

class TApplicationQt : public TApplication {
public:
    TApplicationQt(int& argc, char** argv);
    ~TApplicationQt() override;

    void Terminate() override;
    bool TemJanelaPrincipal() const override { return m_principal != nullptr; }
    // The first window created becomes the main window; closing it ends the loop.
    void DefinirJanelaPrincipal(QWidget* janela);
    QWidget* JanelaPrincipal() const { return m_principal; }

protected:
    void ExecutarLaco() override;

private:
    std::unique_ptr<QApplication> m_app;
    QWidget* m_principal = nullptr;
};

class MensagensQt : public IMensagens {
public:
    RespostaMensagem Mostrar(const CaixaMensagem& caixa) override;
};

class CursorQt : public ICursor {
public:
    void Espera() override;
    void Normal() override;
};
