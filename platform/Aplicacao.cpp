/*
 * Guards the message loop and shows errors that escape window events.
 */
#include "platform/Aplicacao.h"

#include "platform/Excecoes.h"
#include "platform/Mensagens.h"

TApplication* Application = nullptr;

void TApplication::Run()
{
    if (m_terminado || !TemJanelaPrincipal())
        return;
    // Set before the loop, so Executou tells whether Run got past its guards.
    m_executouLaco = true;
    ExecutarLaco();
}

void TApplication::HandleException(const std::exception& erro)
{
    if (dynamic_cast<const EAbort*>(&erro))
        return;
    MostrarMensagem(m_titulo, erro.what(), TipoIcone::Erro);
}
