// Fuzz target of the file version reader: any bytes must give a clean answer, never a read outside the buffer.
#include <cstddef>
#include <cstdint>

#include "workstation/VersaoRecurso.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const TResultadoVersao r = LerVersaoRecurso(std::span<const unsigned char>(dados, tamanho));
    // A version and an error at once would be a reader that lost track of its own state.
    if (r.info.has_value() == (r.erro != TErroVersao::Nenhum))
        __builtin_trap();
    return 0;
}
