#pragma once
// The debug log "Ativador.log" in the program folder: one line per call, CP1252, CR LF after each line.
#include <string>

#include "platform/DataHora.h"

// Appends one line (the text, its control characters but LF and CR written as "\xHH", then CR LF); the file is
// created when missing and closed again.
// Any input/output failure raises EInOutError carrying the file layer's message; so does a name that is not a
// regular file (a symbolic link, which is never followed, a FIFO or a device, which are never waited for).
void GravarLog(const std::string& texto);
// The same for a line that reports a failure: a log that cannot be written does not hide the failure reported.
void GravarLogSeguro(const std::string& texto);

std::string CaminhoLog();

// dd/mm/yyyy hh:nn:ss
std::string CarimboLog(TDateTime momento);

namespace Log {
inline const std::string REGUA_DUPLA(81, '=');
extern const std::string REGUA_TRACEJADA; // "- " forty times and a final "-"
inline const std::string REGUA_DUPLA_CURTA(71, '=');

// Level switches: compared exactly; levels are not cumulative.
inline bool Nivel(const std::string& nivel, const char* exigido)
{
    return nivel == exigido;
}
// The level sorts at or after "2", character by character by code ("2", "3", "<..." do; "1", "10" do not).
bool NivelPeloMenos2(const std::string& nivel);

void BlocoAbertura(const std::string& nivelConfigurado, TDateTime momento);
void BlocoManutencao();
void BlocoFechamento(TDateTime momento);
} // namespace Log
