#pragma once
// The MAC address of the workstation's network adapter, recorded with every access.
#include <string>

#include "platform/Excecoes.h"

// Failure of the adapter request: "NetBios error\r\nError code " and the request's return code in decimal.
class ENetBIOSError : public Exception {
  public:
    explicit ENetBIOSError(int codigo);
    int Codigo() const { return m_codigo; }

  private:
    int m_codigo;
};

// MAC text ("00-1A-2B-3C-4D-5E", upper-case hexadecimal) of the first adapter with a non-zero hardware address,
// or the empty text when none has one. The name selects the machine: empty (or this computer's name) asks the
// local machine; other machines cannot be asked here and give the empty text.
// Raises ENetBIOSError when the adapter list cannot be read.
std::string EnderecoMAC(const std::string& nomeNetBIOS = "");
