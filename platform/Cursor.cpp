/*
 * Counts open wait-cursor scopes in one shared level; only the outermost scope switches the
 * installed cursor to wait and back.
 */
#include "platform/Cursor.h"

namespace {
ICursor* g_cursor = nullptr;
int g_nivel = 0;
} // namespace

void InstalarCursor(ICursor* implementacao)
{
    g_cursor = implementacao;
}

CursorEspera::CursorEspera()
{
    if (g_nivel++ == 0 && g_cursor)
        g_cursor->Espera();
}

CursorEspera::~CursorEspera()
{
    if (--g_nivel == 0 && g_cursor)
        g_cursor->Normal();
}

int NivelCursorEspera()
{
    return g_nivel;
}
