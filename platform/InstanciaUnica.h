#pragma once
#include <optional>
#include <string>

#include "platform/JanelaUnica.h"

// True when no window of that class exists; otherwise, with `avisar`, shows the "Programa Aberto" warning first.
// Only looks: the login window uses it for the windows of other programs (the self-updater's).
bool InstanciaUnica(const std::string& classe, bool avisar);

// The program's own single-copy check: takes the class's name in the same step that looks for it, so that of
// copies started together exactly one goes on, however far the others got. True when `reserva` now holds the
// name (keep it for the whole run: a second copy finds it from then on, before any window exists); false when
// another copy holds it, after the "Programa Aberto" warning when `avisar`.
bool InstanciaUnica(const std::string& classe, bool avisar, std::optional<RegistroClasseJanela>& reserva);

inline constexpr const char* CLASSE_JANELA_PRINCIPAL = "TfrmAtvPrincipal";
