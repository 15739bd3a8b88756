#pragma once
// The termination signals (SIGTERM, SIGINT), taken by the program itself from its start.
//
// PrepararSinaisTermino, called first in main before any thread exists, blocks both signals in the process (every
// thread made later inherits the block) and opens a descriptor that becomes readable when one arrives. No
// library's handler can then swallow them, and nothing is done inside a signal handler. The event loop watches
// the descriptor; a long blocking wait (a transfer, a connection) watches it too or asks TerminoSolicitado
// between its steps, and gives up when it is true. Programs started from here get both signals unblocked again.
//
// Safe to call from any thread.
#include <chrono>

#include "platform/Excecoes.h"

// Blocks the signals and opens the descriptor; false when the system refused (the signals then keep their
// default action). Calling it again does nothing.
bool PrepararSinaisTermino();

// The descriptor that is readable while a termination signal is pending or once one has been received (poll it;
// never read it); -1 before PrepararSinaisTermino.
int DescritorSinaisTermino();

// The number of the first termination signal received (SIGTERM or SIGINT), 0 when none; reads what is pending.
int SinalTerminoRecebido();

// True once a termination signal has been received.
inline bool TerminoSolicitado()
{
    return SinalTerminoRecebido() != 0;
}

// Forgets a received signal (tests that send themselves one).
void EsquecerSinalTermino();

// The silent abort of a wait that a termination signal ended: nothing is shown for it, and the program ends in
// order (as closing its window does).
class ETerminoSolicitado : public EAbort {};

// Raises ETerminoSolicitado once a termination signal has been received.
void VerificarTermino();

// Waits until `descritor` is readable or `limite` has passed (a negative limit: no limit); true when it is
// readable. A termination signal that arrives meanwhile (or came before) raises ETerminoSolicitado at once.
bool EsperarDescritor(int descritor, std::chrono::milliseconds limite);
