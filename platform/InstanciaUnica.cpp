#include "platform/InstanciaUnica.h"

#include "platform/Mensagens.h"

namespace {

bool Avisar(bool avisar)
{
    if (avisar)
        MostrarMensagem("Programa Aberto", "Este programa já está aberto; não é possível abrir uma nova cópia ...",
                        TipoIcone::Erro);
    return false;
}

} // namespace

bool InstanciaUnica(const std::string& classe, bool avisar)
{
    if (!ExisteJanelaDaClasse(classe))
        return true;
    return Avisar(avisar);
}

bool InstanciaUnica(const std::string& classe, bool avisar, std::optional<RegistroClasseJanela>& reserva)
{
    reserva.emplace(classe);
    if (reserva->Registrada())
        return true;
    const bool ocupado = reserva->NomeOcupado();
    reserva.reset();
    // A name the system could not give for another reason (no descriptor left) is only looked for.
    if (!ocupado)
        return InstanciaUnica(classe, avisar);
    return Avisar(avisar);
}
