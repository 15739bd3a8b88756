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

// Blocks the signals and opens the descriptor; false when the system refused (the signals then keep their
// default action). Calling it again does nothing.
bool PrepararSinaisTermino();

// The descriptor that is readable while a termination signal is pending; -1 before PrepararSinaisTermino.
// Read it only through the functions below.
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
