/*
 * Runs the action and turns its outcome into the text a user would read.
 */
#include "comum/MensagemDe.h"

#include "platform/Excecoes.h"

std::string MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    }
    catch (const EAbort&) {
        return "(abortado)";
    }
    catch (const Exception& e) {
        return e.Message();
    }
    return "(nenhum erro)";
}
