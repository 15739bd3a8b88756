#pragma once
// The database client library, loaded when the connection first calls into it (ClienteFirebird.cpp provides the
// library's entry points the program uses and resolves them there).

// The client library's file name, as the dynamic linker finds it.
constexpr const char* BIBLIOTECA_CLIENTE_BANCO = "libfbclient.so.2";
