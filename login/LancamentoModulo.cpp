#include "login/LancamentoModulo.h"

#include "platform/Cursor.h"

void LancarModulo(TJanelaLogin& janela)
{
    CursorEspera espera;
    janela.TamanhoModulo() = 0;
    janela.ValidarUsuario();
    janela.ValidarSenha();
    // The launch itself (expiry, executable, access record, start) follows the checks.
}
