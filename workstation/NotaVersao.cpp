// The fixed file information of the program this file is linked into, in an ELF note named "Ativador" of type
// "VERS", so that the file version reader finds in our own executables what it finds in a Windows version
// resource. The numbers come from the project version (ATIVADOR_VERSAO_*); a missing part counts as 0.
#define ATIVADOR_TEXTO2(x) #x
#define ATIVADOR_TEXTO(x) ATIVADOR_TEXTO2(x)
#define ATIVADOR_PARTE(x) "((" ATIVADOR_TEXTO(x) "+0) & 0xFFFF)"

// Name size, value size and type; the name with its terminator, padded to four bytes; then the 52 bytes of the
// fixed file information: signature, structure version 1.0, file version (two words), product version (two words),
// flags mask, flags, operating system (unknown), file type 1 (application), subtype, date (two words).
// clang-format off
asm(".pushsection .note.ativador.versao,\"a\",@note\n"
    ".balign 4\n"
    ".long 9\n"
    ".long 52\n"
    ".long 0x56455253\n"
    ".asciz \"Ativador\"\n"
    ".balign 4\n"
    ".long 0xFEEF04BD\n"
    ".long 0x00010000\n"
    ".long (" ATIVADOR_PARTE(ATIVADOR_VERSAO_MAJOR) " << 16) | " ATIVADOR_PARTE(ATIVADOR_VERSAO_MINOR) "\n"
    ".long (" ATIVADOR_PARTE(ATIVADOR_VERSAO_RELEASE) " << 16) | " ATIVADOR_PARTE(ATIVADOR_VERSAO_BUILD) "\n"
    ".long (" ATIVADOR_PARTE(ATIVADOR_VERSAO_MAJOR) " << 16) | " ATIVADOR_PARTE(ATIVADOR_VERSAO_MINOR) "\n"
    ".long (" ATIVADOR_PARTE(ATIVADOR_VERSAO_RELEASE) " << 16) | " ATIVADOR_PARTE(ATIVADOR_VERSAO_BUILD) "\n"
    ".long 0x3F\n"
    ".long 0\n"
    ".long 0\n"
    ".long 1\n"
    ".long 0\n"
    ".long 0\n"
    ".long 0\n"
    ".popsection\n");
// clang-format on
