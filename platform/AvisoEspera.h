#pragma once
// A notice of what a long wait is waiting for (the database server, for instance), shown while the wait lasts so
// that the user sees that the program waits and for what. The program installs the toolkit's notice; without
// one (tests, unattended runs) nothing is shown.
#include <string>

class IAvisoEspera {
  public:
    virtual ~IAvisoEspera() = default;
    virtual void Mostrar(const std::string& texto) = 0; // text in CP1252
    virtual void Ocultar() = 0;
};

void InstalarAvisoEspera(IAvisoEspera* implementacao); // not owned; nullptr: none

// Hides the notice shown now, if any (a message box is about to be shown over the wait).
void OcultarAvisoEspera();

// Shows the notice while it lives.
class AvisoEspera {
  public:
    explicit AvisoEspera(const std::string& texto);
    ~AvisoEspera();
    AvisoEspera(const AvisoEspera&) = delete;
    AvisoEspera& operator=(const AvisoEspera&) = delete;
};
