#pragma once
// A notice of what a long wait is waiting for (the database server, for instance), shown while the wait lasts so
// that the user sees that the program waits and for what. The program installs the toolkit's notice; without
// one (tests, unattended runs) nothing is shown.
#include <chrono>
#include <string>

// How a wait for work done on another thread ended.
enum class FimEspera {
    Concluida,     // the work ended
    Desistencia,   // the user gave the wait up
    TempoEsgotado, // the limit passed
};

class IAvisoEspera {
  public:
    virtual ~IAvisoEspera() = default;
    virtual void Mostrar(const std::string& texto) = 0; // text in CP1252
    virtual void Ocultar() = 0;
    // Waits until `descritor` is readable (the work on another thread ended) or `limite` has passed; a wait
    // that lasts shows `texto` with a way to give it up. A termination signal raises ETerminoSolicitado at
    // once. Without a toolkit: only the descriptor, the limit and the signals.
    virtual FimEspera Esperar(int descritor, const std::string& texto, std::chrono::milliseconds limite);
};

void InstalarAvisoEspera(IAvisoEspera* implementacao); // not owned; nullptr: none

// Hides the notice shown now, if any (a message box is about to be shown over the wait).
void OcultarAvisoEspera();

// The wait of IAvisoEspera::Esperar through the notice installed (without one: no notice, no way to give up).
FimEspera EsperarComAviso(int descritor, const std::string& texto, std::chrono::milliseconds limite);

// Shows the notice while it lives.
class AvisoEspera {
  public:
    explicit AvisoEspera(const std::string& texto);
    ~AvisoEspera();
    AvisoEspera(const AvisoEspera&) = delete;
    AvisoEspera& operator=(const AvisoEspera&) = delete;
};
