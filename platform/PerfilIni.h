#pragma once
// Reading of INI profile files as the system's private-profile functions do it:
// - section and key names match without regard to case (ASCII letters), blanks around them ignored;
// - the value is trimmed of blanks and tabs, then one pair of enclosing double or single quotes is removed,
//   then it is cut to 2047 characters; a present empty value is the empty text;
// - a missing key, section or file gives the default;
// - the first of duplicate sections and the first of duplicate keys in it win;
// - lines whose first non-blank character is ';' are comments; there is no inline comment: a ';' after the
//   '=' belongs to the value; lines without '=' are ignored;
// - a section's name runs from '[' to the last ']' of its line; a line that starts with '[' and has no ']'
//   opens no section (it is an ordinary line of the section it stands in);
// - a line ends at LF, at CR, or at any run of them (CR LF, LF, CR alone); bytes above 127 are kept as they are;
// - only a regular file is read (a FIFO or a device gives the default, without waiting), and only its first
//   TAMANHO_MAXIMO_ARQUIVO_PERFIL bytes: keys beyond them are not found.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t TAMANHO_MAXIMO_VALOR_PERFIL = 2047;
inline constexpr std::size_t TAMANHO_MAXIMO_ARQUIVO_PERFIL = 1024 * 1024;

// True when the path names a regular file (after symbolic links): what the INI reader accepts as a file.
bool EhArquivoRegular(const std::string& caminho);

// The value of [secao] chave in the file, or the default.
std::string LerPerfilPrivado(const std::string& secao, const std::string& chave, const std::string& padrao,
                             const std::string& arquivo);

// The same over the file's content already in memory.
std::string LerPerfilTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                           const std::string& padrao);
