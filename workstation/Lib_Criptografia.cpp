#include "workstation/Lib_Criptografia.h"

#include "platform/Arquivos.h"
#include "platform/BibliotecaDinamica.h"
#include "platform/Excecoes.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The cryptography library is loaded when a digest or a cipher is first needed, not with the program: a start
// needs it only for an enciphered pair of connection settings (then on the connection's thread), and loading its
// relocations would cost every start some milliseconds. Its functions are looked up once; the build needs only
// its headers.
constexpr const char* kBibliotecaCripto = "libcrypto.so.3";

// Each member has the type of the function it is looked up for, as the header declares it.
struct TApiCripto {
    decltype(&::EVP_MD_CTX_new) md_ctx_new;
    decltype(&::EVP_MD_CTX_free) md_ctx_free;
    decltype(&::EVP_DigestInit_ex) digest_init_ex;
    decltype(&::EVP_DigestUpdate) digest_update;
    decltype(&::EVP_DigestFinal_ex) digest_final_ex;
    decltype(&::EVP_md5) md5;
    decltype(&::EVP_sha256) sha256;
    decltype(&::SHA1) sha1;
    decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
    decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
    decltype(&::EVP_CIPHER_CTX_set_padding) cipher_ctx_set_padding;
    decltype(&::EVP_EncryptInit_ex) encrypt_init_ex;
    decltype(&::EVP_EncryptUpdate) encrypt_update;
    decltype(&::EVP_DecryptInit_ex) decrypt_init_ex;
    decltype(&::EVP_DecryptUpdate) decrypt_update;
    decltype(&::EVP_des_ede3_ecb) des_ede3_ecb;
    decltype(&::EVP_des_ede3_cfb8) des_ede3_cfb8;
    decltype(&::EVP_DecodeBlock) decode_block;
};

// The library's functions; raises, with the reason, when it is missing.
const TApiCripto& Cripto()
{
    static const TFuncoesBiblioteca<TApiCripto> carga =
        ProcurarFuncoes<TApiCripto>(kBibliotecaCripto, [](TBibliotecaDinamica& b, TApiCripto& a) {
            b.Procurar("EVP_MD_CTX_new", a.md_ctx_new);
            b.Procurar("EVP_MD_CTX_free", a.md_ctx_free);
            b.Procurar("EVP_DigestInit_ex", a.digest_init_ex);
            b.Procurar("EVP_DigestUpdate", a.digest_update);
            b.Procurar("EVP_DigestFinal_ex", a.digest_final_ex);
            b.Procurar("EVP_md5", a.md5);
            b.Procurar("EVP_sha256", a.sha256);
            b.Procurar("SHA1", a.sha1);
            b.Procurar("EVP_CIPHER_CTX_new", a.cipher_ctx_new);
            b.Procurar("EVP_CIPHER_CTX_free", a.cipher_ctx_free);
            b.Procurar("EVP_CIPHER_CTX_set_padding", a.cipher_ctx_set_padding);
            b.Procurar("EVP_EncryptInit_ex", a.encrypt_init_ex);
            b.Procurar("EVP_EncryptUpdate", a.encrypt_update);
            b.Procurar("EVP_DecryptInit_ex", a.decrypt_init_ex);
            b.Procurar("EVP_DecryptUpdate", a.decrypt_update);
            b.Procurar("EVP_des_ede3_ecb", a.des_ede3_ecb);
            b.Procurar("EVP_des_ede3_cfb8", a.des_ede3_cfb8);
            b.Procurar("EVP_DecodeBlock", a.decode_block);
        });
    if (!carga.falha.empty())
        throw Exception("Falha na biblioteca de criptografia: " + carga.falha + ".");
    return carga.api;
}

// Only a library without the algorithms or without memory gets here.
[[noreturn]] void FalhaBiblioteca()
{
    throw Exception("Falha interna da biblioteca de criptografia.");
}

struct LiberaContextoCifra {
    void operator()(EVP_CIPHER_CTX* c) const { Cripto().cipher_ctx_free(c); }
};
using ContextoCifra = std::unique_ptr<EVP_CIPHER_CTX, LiberaContextoCifra>;

struct LiberaContextoDigesto {
    void operator()(EVP_MD_CTX* c) const { Cripto().md_ctx_free(c); }
};

// Key material wiped when it leaves scope, on every path out.
template <std::size_t N> struct Segredo {
    std::array<unsigned char, N> bytes{};
    ~Segredo() { explicit_bzero(bytes.data(), bytes.size()); }
    unsigned char* data() { return bytes.data(); }
};

// Base64 in complete groups of four; characters after the last complete group are ignored. The decoder
// counts "=" padding as bytes, so the padding of the last group is taken off. Not Base64 at all: no bytes.
std::vector<unsigned char> DecodificarBase64(const std::string& texto)
{
    const std::size_t tamanho = texto.size() / 4 * 4;
    std::vector<unsigned char> bytes(tamanho / 4 * 3);
    if (tamanho == 0)
        return {};
    const int n = Cripto().decode_block(bytes.data(), reinterpret_cast<const unsigned char*>(texto.data()),
                                        static_cast<int>(tamanho));
    if (n < 0)
        return {};
    std::size_t util = static_cast<std::size_t>(n);
    for (std::size_t i = tamanho; i > tamanho - 2 && texto[i - 1] == '=' && util > 0; --i)
        --util;
    bytes.resize(util);
    return bytes;
}

} // namespace

TDigestoMD5 DigestoMD5(const std::string& texto)
{
    TDigestoMD5 digesto{};
    std::unique_ptr<EVP_MD_CTX, LiberaContextoDigesto> ctx(Cripto().md_ctx_new());
    unsigned int n = 0;
    // The context is cleared when it is freed.
    if (!ctx || Cripto().digest_init_ex(ctx.get(), Cripto().md5(), nullptr) != 1 ||
        Cripto().digest_update(ctx.get(), texto.data(), texto.size()) != 1 ||
        Cripto().digest_final_ex(ctx.get(), digesto.data(), &n) != 1 || n != digesto.size())
        FalhaBiblioteca();
    return digesto;
}

std::string DigestoSHA256Arquivo(const std::string& caminho)
{
    const TDescritor arquivo(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0)
        throw EInOutError("Não foi possível ler o arquivo \"" + caminho + "\": " + std::strerror(errno));
    return DigestoSHA256Descritor(arquivo.fd(), caminho);
}

std::string DigestoSHA256Descritor(int fd, const std::string& nome)
{
    std::unique_ptr<EVP_MD_CTX, LiberaContextoDigesto> ctx(Cripto().md_ctx_new());
    if (!ctx || Cripto().digest_init_ex(ctx.get(), Cripto().sha256(), nullptr) != 1)
        FalhaBiblioteca();
    std::vector<unsigned char> bloco(64 * 1024);
    for (off_t posicao = 0;;) {
        const ssize_t lidos = ::pread(fd, bloco.data(), bloco.size(), posicao);
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            throw EInOutError("Não foi possível ler o arquivo \"" + nome + "\": " + std::strerror(errno));
        if (lidos == 0)
            break;
        if (Cripto().digest_update(ctx.get(), bloco.data(), static_cast<std::size_t>(lidos)) != 1)
            FalhaBiblioteca();
        posicao += lidos;
    }
    unsigned char digesto[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (Cripto().digest_final_ex(ctx.get(), digesto, &n) != 1)
        FalhaBiblioteca();
    static constexpr char digitos[] = "0123456789abcdef";
    std::string texto;
    for (unsigned int i = 0; i < n; ++i) {
        texto += digitos[digesto[i] >> 4];
        texto += digitos[digesto[i] & 0x0F];
    }
    return texto;
}

std::string DigestoHex(const TDigestoMD5& digesto)
{
    static constexpr char digitos[] = "0123456789abcdef";
    std::string texto;
    texto.reserve(32);
    for (unsigned char b : digesto) {
        texto += digitos[b >> 4];
        texto += digitos[b & 0x0F];
    }
    return texto;
}

std::string Decifrar3DES(const std::string& cifrado, const std::string& frase)
{
    const std::vector<unsigned char> dados = DecodificarBase64(cifrado);

    // 160-bit key from the SHA-1 of the passphrase: keys 1 and 2 are bytes 0-7 and 8-15, key 3 is bytes 16-19
    // followed by four zero bytes. DES parity bits are not looked at.
    Segredo<24> chave;
    Cripto().sha1(reinterpret_cast<const unsigned char*>(frase.data()), frase.size(), chave.data());

    // The feedback register starts as the encryption of eight zero bytes under that key.
    Segredo<8> vetor;
    {
        ContextoCifra ecb(Cripto().cipher_ctx_new());
        const Segredo<8> zeros;
        int n = 0;
        if (!ecb || Cripto().encrypt_init_ex(ecb.get(), Cripto().des_ede3_ecb(), nullptr, chave.data(), nullptr) != 1 ||
            Cripto().cipher_ctx_set_padding(ecb.get(), 0) != 1 ||
            Cripto().encrypt_update(ecb.get(), vetor.data(), &n, zeros.bytes.data(), 8) != 1 || n != 8)
            FalhaBiblioteca();
    }
    if (dados.empty())
        return {};

    std::string plano(dados.size(), '\0');
    ContextoCifra cfb(Cripto().cipher_ctx_new());
    int n = 0;
    if (!cfb ||
        Cripto().decrypt_init_ex(cfb.get(), Cripto().des_ede3_cfb8(), nullptr, chave.data(), vetor.data()) != 1 ||
        Cripto().decrypt_update(cfb.get(), reinterpret_cast<unsigned char*>(plano.data()), &n, dados.data(),
                                static_cast<int>(dados.size())) != 1 ||
        static_cast<std::size_t>(n) != dados.size())
        FalhaBiblioteca();
    return plano;
}
