#include "platform/Mensagens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/MensagensGravadas.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"

namespace {
MensagensTexto g_texto;
IMensagens* g_atual = nullptr;
} // namespace

IMensagens& Mensagens()
{
    return g_atual ? *g_atual : g_texto;
}

void InstalarMensagens(IMensagens* implementacao)
{
    g_atual = implementacao;
}

bool DialogosEmTexto()
{
    const char* modo = std::getenv("ATIVADOR_DIALOGOS");
    return modo && std::strcmp(modo, "texto") == 0;
}

RespostaMensagem MostrarMensagem(const std::string& titulo, const std::string& texto, TipoIcone icone,
                                 BotoesMensagem botoes, RespostaMensagem padrao)
{
    // Messages carry texts of servers and of the database: their control characters are shown, not acted on.
    return Mensagens().Mostrar(
        CaixaMensagem{EscaparControles(titulo, true), EscaparControles(texto, true), icone, botoes, padrao});
}

RespostaMensagem MensagensTexto::Mostrar(const CaixaMensagem& caixa)
{
    // After a termination signal, as the dialogs do: nothing is shown, and Cancel answers where there is one.
    if (TerminoSolicitado())
        return caixa.botoes == BotoesMensagem::Ok || caixa.botoes == BotoesMensagem::SimNao
                   ? caixa.padrao
                   : RespostaMensagem::Cancelar;
    std::string saida = "[caixa] " + caixa.titulo + "\n" + caixa.texto + "\n[fim da caixa]\n";
    std::fwrite(saida.data(), 1, saida.size(), stderr);
    std::fflush(stderr);
    return caixa.padrao;
}

MensagensGravadas::MensagensGravadas()
{
    InstalarMensagens(this);
}

MensagensGravadas::~MensagensGravadas()
{
    if (&Mensagens() == this)
        InstalarMensagens(nullptr);
}

RespostaMensagem MensagensGravadas::Mostrar(const CaixaMensagem& caixa)
{
    caixas.push_back(caixa);
    if (m_respostas.empty())
        return caixa.padrao;
    RespostaMensagem r = m_respostas.front();
    m_respostas.pop_front();
    return r;
}
