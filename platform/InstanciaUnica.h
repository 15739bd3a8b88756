#pragma once
#include <string>

// True when no window of that class exists; otherwise, with `avisar`, shows the "Programa Aberto" warning first.
bool InstanciaUnica(const std::string& classe, bool avisar);

inline constexpr const char* CLASSE_JANELA_PRINCIPAL = "TfrmAtvPrincipal";
