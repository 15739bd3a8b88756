#pragma once
// Reader of the fixed file information of an executable file, without the Windows version functions:
// - a Windows PE file (PE32 or PE32+): the version resource (type 16) with id 1 of the resource directory, first
//   language, whose value is the fixed file information (as for the system's functions, a version resource
//   under another id or under a name does not count);
// - an ELF file: the version note that our own executables carry (see NotaVersao.cpp), with the same fields.
// Every offset read from the file is checked against the file's size before it is used; a damaged or hostile file
// gives an error, never a read outside the file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The fields of the fixed file information that the system uses.
struct TInfoVersaoFixa {
    std::uint32_t FileVersionMS = 0; // Major (high half) and Minor (low half)
    std::uint32_t FileVersionLS = 0; // Release (high half) and Build (low half)
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;

    std::uint16_t Major() const { return static_cast<std::uint16_t>(FileVersionMS >> 16); }
    std::uint16_t Minor() const { return static_cast<std::uint16_t>(FileVersionMS & 0xFFFF); }
    std::uint16_t Release() const { return static_cast<std::uint16_t>(FileVersionLS >> 16); }
    std::uint16_t Build() const { return static_cast<std::uint16_t>(FileVersionLS & 0xFFFF); }
};

enum class TErroVersao {
    Nenhum,
    ArquivoInacessivel,  // missing, not a regular file, or unreadable
    FormatoDesconhecido, // neither PE nor ELF
    SemVersao,           // a well-formed file without version information
    Corrompido,          // a header, directory or offset that points outside the file or does not hold
};

struct TResultadoVersao {
    std::optional<TInfoVersaoFixa> info;
    TErroVersao erro = TErroVersao::Nenhum;
};

// From the bytes of a whole file.
TResultadoVersao LerVersaoRecurso(std::span<const unsigned char> arquivo);
// From a file on disk; reads only the headers and directories it needs.
TResultadoVersao LerVersaoRecursoArquivo(const std::string& caminho);

// The id under which the version resource is looked for.
inline constexpr std::uint32_t ID_RECURSO_VERSAO = 1;
// Signature that opens a fixed file information block.
inline constexpr std::uint32_t ASSINATURA_VERSAO_FIXA = 0xFEEF04BD;
// Name and type of the ELF note that holds it in our own executables.
inline constexpr char NOME_NOTA_VERSAO[] = "Ativador";
inline constexpr std::uint32_t TIPO_NOTA_VERSAO = 0x56455253; // "VERS"
