#pragma once
// Date-time as the system counts it: days since 30/12/1899 with the time of day as the fraction.
// The clock is replaceable so tests can stand at any moment (midnight, expiry days).
#include <cstdint>
#include <functional>
#include <string>

struct TDateTime {
    double dias = 0.0;
    auto operator<=>(const TDateTime&) const = default;
};

struct PartesDataHora {
    int ano = 1899, mes = 12, dia = 30;
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

TDateTime EncodeDateTime(const PartesDataHora& partes);
TDateTime EncodeDate(int ano, int mes, int dia);
PartesDataHora DecodeDateTime(TDateTime valor);
// Whole days (the date part) of a date-time.
int DiasInteiros(TDateTime valor);

// The workstation's local time, through the replaceable clock.
TDateTime Now();
// Replaces the clock (tests); an empty function goes back to the system clock.
void DefinirRelogio(std::function<TDateTime()> relogio);

// Formats with the tokens dd mm yyyy hh nn ss zzz (zero-padded); every other character is copied.
std::string FormatarDataHora(const std::string& formato, TDateTime valor);
