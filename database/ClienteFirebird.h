#pragma once
// The database client library, loaded when the connection first calls into it (ClienteFirebird.cpp provides the
// library's entry points the program uses and resolves them there).
#include <string>

// The client library's file name, as the dynamic linker finds it.
constexpr const char* BIBLIOTECA_CLIENTE_BANCO = "libfbclient.so.2";

// Empty when the client library and every function the program calls were found; otherwise why not, in words that
// fit into a message. Loads the library on the first call.
std::string FalhaBibliotecaCliente();
