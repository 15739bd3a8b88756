#pragma once
// Digests and the cipher of the suite: the MD5 digest under which passwords are stored and compared,
// and the deciphering of the credentials that the connection file may hold enciphered.
// The program only deciphers; it never enciphers anything.
#include <array>
#include <string>

using TDigestoMD5 = std::array<unsigned char, 16>;

// MD5 of the text's bytes exactly as held (no terminator, no change of case, no trimming).
TDigestoMD5 DigestoMD5(const std::string& texto);

// The digest as 32 lower-case hexadecimal digits, high nibble first.
std::string DigestoHex(const TDigestoMD5& digesto);

// The SHA-256 digest of a file's bytes as 64 lower-case hexadecimal digits (the check of a file fetched from the
// FTP server against the digest the database registers). Raises EInOutError when the file cannot be read.
std::string DigestoSHA256Arquivo(const std::string& caminho);

// The same of the file open on `fd`, read from its start whatever its offset (a file fetched is checked through
// the descriptor its process holds, so that no other process can change what is checked). `nome` names the file
// in the EInOutError raised when it cannot be read.
std::string DigestoSHA256Descritor(int fd, const std::string& nome);

// Triple DES (EDE, three keys) in 8-bit cipher feedback, keyed by the 160-bit SHA-1 digest of the passphrase,
// over the Base64 text (complete groups of four only). The result has exactly as many bytes as the Base64 decodes
// to and is never checked: a wrong passphrase gives unrelated bytes of the same length. Characters outside the
// Base64 alphabet make the value undecodable, which gives the empty text. Never raises on ordinary input.
std::string Decifrar3DES(const std::string& cifrado, const std::string& frase);
