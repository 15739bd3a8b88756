#pragma once
// Message boxes behind one interface: the Qt dialogs for the program, a text mode for unattended runs,
// and a recording double for tests.
#include <string>

enum class TipoIcone { Nenhum, Erro, Aviso, Informacao, Pergunta };
enum class BotoesMensagem { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class RespostaMensagem { Ok, Cancelar, Sim, Nao };

struct CaixaMensagem {
    std::string titulo; // caption, CP1252
    std::string texto;  // text, CP1252, line breaks as the system writes them
    TipoIcone icone = TipoIcone::Nenhum;
    BotoesMensagem botoes = BotoesMensagem::Ok;
    RespostaMensagem padrao = RespostaMensagem::Ok; // the default button
};

class IMensagens {
  public:
    virtual ~IMensagens() = default;
    virtual RespostaMensagem Mostrar(const CaixaMensagem& caixa) = 0;
};

// The implementation in use; the text mode until another is installed.
IMensagens& Mensagens();
// Installs an implementation (not owned); nullptr goes back to the text mode.
void InstalarMensagens(IMensagens* implementacao);

// Shows one box through the implementation in use and returns the answer. Control characters of the caption and
// the text, but line feeds and carriage returns, are written as "\xHH" (EscaparControles).
RespostaMensagem MostrarMensagem(const std::string& titulo, const std::string& texto, TipoIcone icone,
                                 BotoesMensagem botoes = BotoesMensagem::Ok,
                                 RespostaMensagem padrao = RespostaMensagem::Ok);

// Whether the run is unattended (ATIVADOR_DIALOGOS=texto): nobody at the screen, so the program installs no
// dialogs and its boxes and progress go to standard error in text mode. Read from the environment at each call.
bool DialogosEmTexto();

// Text mode (ATIVADOR_DIALOGOS=texto): every box is written to standard error as
//   "[caixa] " caption LF, the text's bytes, LF, "[fim da caixa]" LF
// and answered with its default button; nothing waits for a person. After a termination signal nothing is
// written, and the box answers Cancel where it has it (its default button otherwise), as the dialogs do.
class MensagensTexto : public IMensagens {
  public:
    RespostaMensagem Mostrar(const CaixaMensagem& caixa) override;
};
