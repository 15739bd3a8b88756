#pragma once
// Runs helper programs of the test fixtures (isql-fb, the Firebird server) without a shell.
#include <string>
#include <sys/types.h>
#include <vector>

#include "comum/PastaTemporaria.h"

struct ResultadoProcesso {
    int codigo = -1;   // exit status; -1 when it did not end normally
    std::string saida; // standard output and standard error together
};

// Runs the program to its end with `entrada` on its standard input and the extra environment entries
// ("NOME=valor") added to ours.
ResultadoProcesso RodarProcesso(const std::vector<std::string>& argumentos, const std::string& entrada = {},
                                const std::vector<std::string>& ambiente = {});

// Starts the program in the background with output going to `arquivoSaida`; it receives SIGTERM if this
// process dies first. Returns its pid.
pid_t IniciarProcesso(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente,
                      const std::string& arquivoSaida);

// Ends a process started by IniciarProcesso: SIGTERM, then SIGKILL when it has not ended within the grace.
void EncerrarProcesso(pid_t pid, int esperaMs = 5000);
