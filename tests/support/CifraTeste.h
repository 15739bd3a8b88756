#pragma once
// The inverse of Decifrar3DES, for tests that need credentials enciphered as an installation holds them
// (the program itself never enciphers).
#include <string>

std::string Cifrar3DES(const std::string& plano, const std::string& frase);
