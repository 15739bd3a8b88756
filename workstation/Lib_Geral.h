#pragma once
// General library of the suite: the workstation's identity, file versions and sizes, and small text and
// taxpayer-number functions. Texts are CP1252 bytes; positions count from 1.
#include <cstdint>
#include <string>

#include "workstation/ServicosEstacao.h"

// ---- Workstation identity ----

// The first IPv4 address of the host name's resolution; 0.0.0.0 when it cannot be found.
TEnderecoIPv4 EnderecoIPLocal();
// Dotted text ("192.168.0.5") when dotted, otherwise twelve digits, three per byte ("192168000005").
std::string EnderecoIPTexto(bool pontuado);
// The twelve-digit text read as a number (10.0.0.1 gives 10000000001); 0 when it does not read.
std::int64_t EnderecoIPNumero();
// Formats of one address (the functions above apply them to EnderecoIPLocal).
std::string FormatarIPPontuado(const TEnderecoIPv4& endereco);
std::string FormatarIPDozeDigitos(const TEnderecoIPv4& endereco);

// The serial of a volume as eight upper-case hexadecimal digits, or the empty text when there is no volume.
// There are no drive letters on this system: a volume is the file system that holds a path. The argument is
// that path (the program folder stands for its own drive); a lone drive letter "C" or "C:" stands for the root
// file system "/", any other lone letter names no volume. The serial is taken from the file system's UUID, so it
// stays the same across reboots; a file system without one gives the identifier the kernel reports for it.
std::string SerialVolume(const std::string& unidade);

// The host name registered for a dotted IPv4 address, or "Host inválido ou não encontrado".
std::string NomeHostPorIP(const std::string& ipPontuado);

// The name of the logged-on user; a name that does not fit the 21-character buffer (20 and the terminator) or any
// other failure gives the system's error code in decimal ("122" for a name that does not fit).
std::string UsuarioLogado();

// The computer's name, read into a 16-character buffer: the empty text when it does not fit or cannot be read.
std::string NomeComputador();

// ---- File versions and sizes ----

// The four parts of the file version of a file's fixed version information (a Windows PE version resource, or the
// version note of our own executables). False, leaving the parts untouched, when the file is missing, has no
// version or cannot be read. Never raises.
bool LerVersaoArquivo(const std::string& caminho, std::uint16_t& Major, std::uint16_t& Minor, std::uint16_t& Release,
                      std::uint16_t& Build);

// Version text in layout 1 (Major.Minor.Release), 2 (Major.Minor) or any other (four parts); plain parts have no
// leading zeros, otherwise Minor, Release and Build are zero-filled to five digits. Raises Exception when the
// version cannot be read.
std::string VersaoArquivoTexto(const std::string& caminho, bool simples, int layout);

// Splits a version text at its second "." and reads both sides as numbers with the current DecimalSeparator
// (1.00005.00002.04731 gives 1.00005 and 2.04731). An output whose text is empty is left unchanged.
// Raises EConvertError on a side that is not a number.
void SepararVersao(const std::string& texto, double& versao, double& build);

// The program-wide decimal separator used when texts are read as numbers (Brazilian default ",").
// The version work sets it to "." and back to "," when done.
extern char DecimalSeparator;

// The file's size in bytes divided by 1024 to the power given. Opens the file for exclusive use and raises
// EInOutError when it is missing or another process holds it.
double TamanhoArquivo(const std::string& caminho, int potencia);

// ---- Text and taxpayer numbers ----

// The first count characters (count 0 to 255), the whole text when shorter.
std::string Esquerda(const std::string& texto, int quantidade);
// The text trimmed of blanks and control characters, with the fill text put in front (width - trimmed length)
// times; a text already that long is returned trimmed and uncut.
// The text without blanks and control characters at both ends.
std::string Trim(const std::string& texto);

std::string PreencherEsquerda(const std::string& texto, const std::string& preenchimento, int largura);
// Every character equal to procurado replaced by the whole substituto; a procurado longer than one
// character matches nothing.
std::string SubstituirCaractere(const std::string& texto, const std::string& procurado, const std::string& substituto);
// Each "."-separated number rewritten without leading zeros (010.001.002.003 gives 10.1.2.3).
// Raises EConvertError on a group that is not a number.
std::string NormalizarIP(const std::string& texto);
// True when the text holds at least two different characters.
bool DigitosDiferentes(const std::string& texto);
// CPF check digits (text of up to 11 digits, left-filled with zeros). Raises EConvertError on a non-digit read.
bool ValidarCPF(const std::string& cpf);
// CNPJ check digits (exactly 14 characters). Raises EConvertError on a non-digit read.
bool ValidarCNPJ(const std::string& cnpj);
