#pragma once
// The wait cursor over database or network work; the normal cursor comes back when the work ends.

class ICursor {
  public:
    virtual ~ICursor() = default;
    virtual void Espera() = 0;
    virtual void Normal() = 0;
};

void InstalarCursor(ICursor* implementacao); // not owned; nullptr: none (tests)

// Shows the wait cursor while it lives (nested uses keep it until the outermost ends).
class CursorEspera {
  public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// How many wait-cursor scopes are open now (tests).
int NivelCursorEspera();
