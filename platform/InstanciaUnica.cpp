#include "platform/InstanciaUnica.h"

#include "platform/JanelaUnica.h"
#include "platform/Mensagens.h"

bool InstanciaUnica(const std::string& classe, bool avisar)
{
    if (!ExisteJanelaDaClasse(classe))
        return true;
    if (avisar)
        MostrarMensagem("Programa Aberto", "Este programa já está aberto; não é possível abrir uma nova cópia ...",
                        TipoIcone::Erro);
    return false;
}
