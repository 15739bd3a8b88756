/*
 * Enciphers text the way the program's Decifrar3DES expects, with OpenSSL's EVP interface. Triple
 * DES with a key taken from the SHA-1 of the passphrase is used twice. ECB mode first turns a zero
 * block into the starting register. CFB-8 then enciphers the text byte by byte, and the result is
 * returned in Base64. Each EVP context is released by the unique_ptr deleter, even when a step
 * throws.
 */
#include "support/CifraTeste.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
// Deleter that lets unique_ptr free an EVP cipher context on every exit path.
struct Liberar {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_CIPHER_CTX, Liberar>;
} // namespace

std::string Cifrar3DES(const std::string& plano, const std::string& frase)
{
    // SHA-1 of the passphrase as the key, zero-filled to 24 bytes; the register starts as E(0).
    std::array<unsigned char, 24> chave{};
    // SHA-1 fills 20 of the 24 key bytes; the last 4 stay zero from the value-initialised array.
    SHA1(reinterpret_cast<const unsigned char*>(frase.data()), frase.size(), chave.data());
    std::array<unsigned char, 8> vetor{};
    const std::array<unsigned char, 8> zeros{};
    int n = 0;
    Contexto ecb(EVP_CIPHER_CTX_new());
    // Padding is off, so exactly the 8 zero bytes are enciphered into `vetor`, with nothing left
    // for a final call.
    if (EVP_EncryptInit_ex(ecb.get(), EVP_des_ede3_ecb(), nullptr, chave.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ecb.get(), 0) != 1 ||
        EVP_EncryptUpdate(ecb.get(), vetor.data(), &n, zeros.data(), 8) != 1)
        throw std::runtime_error("EVP ecb");
    // CFB-8 is a stream mode: the ciphertext is exactly as long as the text, so no final block or
    // padding call is needed.
    std::vector<unsigned char> cifrado(plano.size());
    Contexto cfb(EVP_CIPHER_CTX_new());
    if (EVP_EncryptInit_ex(cfb.get(), EVP_des_ede3_cfb8(), nullptr, chave.data(), vetor.data()) != 1 ||
        EVP_EncryptUpdate(cfb.get(), cifrado.data(), &n, reinterpret_cast<const unsigned char*>(plano.data()),
                          static_cast<int>(plano.size())) != 1)
        throw std::runtime_error("EVP cfb8");
    // Base64 needs 4 characters per started 3-byte group, plus 1 for the NUL that EVP_EncodeBlock
    // writes; e.g. 5 bytes give 4*((5+2)/3)+1 = 9.
    std::string base64(4 * ((cifrado.size() + 2) / 3) + 1, '\0');
    const int tamanho = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cifrado.data(),
                                        static_cast<int>(cifrado.size()));
    // Drops the NUL: for 5 bytes EVP_EncodeBlock returns 8, and the string ends at 8 characters.
    base64.resize(static_cast<std::size_t>(tamanho));
    return base64;
}
