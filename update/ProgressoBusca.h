#pragma once
// What the user sees while files are fetched from the suite's FTP server: which file, how many bytes arrived,
// and what a wait is waiting for; every wait can be cancelled. The window libraries and the text mode give
// their own; without one (tests, the library alone) nothing is shown.
#include <cstdint>
#include <string>

// What a fetch is about: the file's name and, when it is one of a list (the update's), its place in it.
struct TArquivoEmBusca {
    std::string nome;
    int numero = 0;     // from 1; 0 when the file is fetched alone (a module, the connection)
    int quantidade = 0; // the files of the list
};

class TProgressoBusca {
  public:
    virtual ~TProgressoBusca() = default;
    // The fetch of `arquivo` begins.
    virtual void Iniciar(const TArquivoEmBusca& arquivo) = 0;
    // Bytes arrived and the size announced (-1: unknown); false when the user cancelled.
    virtual bool Atualizar(std::int64_t recebidos, std::int64_t total) = 0;
    // The fetch ended (before any message about it is shown).
    virtual void Terminar() = 0;
    // A wait that is not a transfer (another copy of the program holding the update, for instance), called
    // about every second while it lasts with what it waits for; false when the user gave the wait up.
    virtual bool Esperar(const std::string& motivo)
    {
        static_cast<void>(motivo);
        return true;
    }
};
