// A Firebird server of its own on 127.0.0.1 for the network benchmark, serving a database file made beforehand
// (with the embedded engine, before the server holds it). It prints "porta <port>", "senha <SYSDBA password>"
// and "pronto", and keeps the server until its standard input closes.
//
//   servidor_banco
#include <cstdio>
#include <iostream>
#include <string>

#include "support/ServidorFirebird.h"

int main()
{
    ServidorFirebird servidor;
    std::printf("porta %d\nsenha %s\npronto\n", servidor.Porta(), servidor.SenhaSysdba().c_str());
    std::fflush(stdout);
    std::string linha;
    while (std::getline(std::cin, linha)) {
    }
    return 0;
}
