/*
 * Reads the fixed file information from an executable's bytes, taken from a buffer or an open file
 * through the Fonte interface. LerVersao picks the format by the first bytes. An "MZ" file is
 * walked as a PE image down its resource tree (type 16, id ID_RECURSO_VERSAO, first language) to
 * the VS_VERSION_INFO block. An ELF file is searched for the version note in its note segments and
 * then in its note sections. Leitor turns bytes into integers in the file's byte order, and every
 * read is bounds-checked by Fonte::Ler, so a short or inconsistent file ends in a TErroVersao.
 */
#include "workstation/VersaoRecurso.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/Arquivos.h"

namespace {

// Where the bytes come from: a buffer, or a file read on demand. Ler gives exactly n bytes at pos, or false when
// any of them would lie outside the file.
class Fonte {
  public:
    virtual ~Fonte() = default;
    virtual std::uint64_t Tamanho() const = 0;
    virtual bool Ler(std::uint64_t pos, void* destino, std::size_t n) const = 0;

  protected:
    // Written as pos <= size - n rather than pos + n <= size so that a huge pos cannot wrap
    // around; with a 100-byte source, pos 96 with n 4 fits and pos 97 with n 4 does not.
    bool Cabe(std::uint64_t pos, std::uint64_t n) const { return n <= Tamanho() && pos <= Tamanho() - n; }
};

class FonteMemoria : public Fonte {
  public:
    explicit FonteMemoria(std::span<const unsigned char> dados) : m_dados(dados) {}
    std::uint64_t Tamanho() const override { return m_dados.size(); }
    bool Ler(std::uint64_t pos, void* destino, std::size_t n) const override
    {
        if (!Cabe(pos, n))
            return false;
        std::memcpy(destino, m_dados.data() + pos, n);
        return true;
    }

  private:
    std::span<const unsigned char> m_dados;
};

// The headers and, in small files, everything else lie at the start: one read brings them in, and only what lies
// beyond is read piece by piece.
class FonteArquivo : public Fonte {
  public:
    // 64 KiB: files up to this size are read once, in full.
    static constexpr std::size_t INICIO = 64 * 1024;

    // A failed first read clears the cached start, which Valida then reports; an empty file gives
    // an empty start and still counts as valid.
    FonteArquivo(int fd, std::uint64_t tamanho) : m_fd(fd), m_tamanho(tamanho)
    {
        m_inicio.resize(static_cast<std::size_t>(std::min<std::uint64_t>(tamanho, INICIO)));
        if (!LerDoDisco(0, m_inicio.data(), m_inicio.size()))
            m_inicio.clear();
    }
    // True when the cached start holds exactly min(file size, 64 KiB) bytes, that is, when the
    // constructor's read succeeded.
    bool Valida() const { return m_inicio.size() == std::min<std::uint64_t>(m_tamanho, INICIO); }
    std::uint64_t Tamanho() const override { return m_tamanho; }
    bool Ler(std::uint64_t pos, void* destino, std::size_t n) const override
    {
        if (!Cabe(pos, n))
            return false;
        // Only a range wholly inside the cached start is served from memory; a range that crosses
        // its end is read from disk in full.
        if (pos + n <= m_inicio.size()) {
            std::memcpy(destino, m_inicio.data() + pos, n);
            return true;
        }
        return LerDoDisco(pos, destino, n);
    }

  private:
    bool LerDoDisco(std::uint64_t pos, void* destino, std::size_t n) const
    {
        auto* p = static_cast<unsigned char*>(destino);
        // pread may return fewer bytes than asked, so the loop continues from where it stopped. An
        // interrupted call is retried, and a return of 0 (end of file reached early) counts as
        // failure.
        while (n > 0) {
            const ssize_t lidos = ::pread(m_fd, p, n, static_cast<off_t>(pos));
            if (lidos < 0 && errno == EINTR)
                continue;
            if (lidos <= 0)
                return false; // error, or the file shrank under us
            p += lidos;
            pos += static_cast<std::uint64_t>(lidos);
            n -= static_cast<std::size_t>(lidos);
        }
        return true;
    }

    int m_fd;
    std::uint64_t m_tamanho;
    std::vector<unsigned char> m_inicio;
};

// Integers of the file in its own byte order.
struct Leitor {
    const Fonte& fonte;
    bool bigEndian = false;

    bool U8(std::uint64_t pos, std::uint8_t& v) const { return fonte.Ler(pos, &v, 1); }
    bool U16(std::uint64_t pos, std::uint16_t& v) const
    {
        std::array<unsigned char, 2> b{};
        if (!fonte.Ler(pos, b.data(), b.size()))
            return false;
        v = bigEndian ? static_cast<std::uint16_t>(b[0] << 8 | b[1]) : static_cast<std::uint16_t>(b[1] << 8 | b[0]);
        return true;
    }
    bool U32(std::uint64_t pos, std::uint32_t& v) const
    {
        std::array<unsigned char, 4> b{};
        if (!fonte.Ler(pos, b.data(), b.size()))
            return false;
        v = 0;
        // Byte i is placed at the value's most significant end first: bytes 01 02 03 04 give
        // 0x01020304 big-endian and 0x04030201 little-endian.
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{b[static_cast<std::size_t>(bigEndian ? i : 3 - i)]} << (8 * (3 - i));
        return true;
    }
    bool U64(std::uint64_t pos, std::uint64_t& v) const
    {
        std::uint32_t a = 0, b = 0;
        if (!U32(pos, a) || !U32(pos + 4, b))
            return false;
        // The two 32-bit halves are read in the file's order: the low half comes first in a
        // little-endian file, the high half in a big-endian one.
        v = bigEndian ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
        return true;
    }
};

TResultadoVersao Falha(TErroVersao erro)
{
    return {std::nullopt, erro};
}

constexpr std::size_t TAMANHO_VERSAO_FIXA = 52;

// The 52-byte fixed file information at pos (whose bounds the caller has checked).
TResultadoVersao LerVersaoFixa(const Leitor& l, std::uint64_t pos)
{
    // Offsets within the structure: signature 0, structure version 4 (not read), file version 8
    // and 12, product version 16 and 20, flags mask and flags 24 and 28 (not read), operating
    // system 32, file type 36. All reads happen before the signature is compared. A failed read or
    // a signature other than ASSINATURA_VERSAO_FIXA gives Corrompido.
    std::uint32_t assinatura = 0;
    TInfoVersaoFixa info;
    if (!l.U32(pos, assinatura) || !l.U32(pos + 8, info.FileVersionMS) || !l.U32(pos + 12, info.FileVersionLS) ||
        !l.U32(pos + 16, info.ProductVersionMS) || !l.U32(pos + 20, info.ProductVersionLS) ||
        !l.U32(pos + 32, info.FileOS) || !l.U32(pos + 36, info.FileType))
        return Falha(TErroVersao::Corrompido);
    if (assinatura != ASSINATURA_VERSAO_FIXA)
        return Falha(TErroVersao::Corrompido);
    return {info, TErroVersao::Nenhum};
}

// ---- PE ----

struct Secao {
    // Per section: VirtualAddress (+12), SizeOfRawData (+16) and PointerToRawData (+20) from its
    // 40-byte table entry.
    std::uint32_t enderecoVirtual, tamanhoBruto, posicaoBruta;
};

class ImagemPE {
  public:
    explicit ImagemPE(const Leitor& l) : m_l(l) {}

    TResultadoVersao Versao()
    {
        std::uint32_t posPE = 0, assinatura = 0;
        // The offset of the PE header is the 32-bit field at 0x3C of the MZ header.
        if (!m_l.U32(0x3C, posPE))
            return Falha(TErroVersao::Corrompido);
        if (!m_l.U32(posPE, assinatura))
            return Falha(TErroVersao::Corrompido);
        if (assinatura != 0x00004550) // "PE\0\0"; an MZ file without it is an older format
            return Falha(TErroVersao::FormatoDesconhecido);

        // The COFF header follows the 4-byte signature, with the section count at +2, the optional
        // header size at +16, and the optional header itself at +20.
        const std::uint64_t coff = std::uint64_t{posPE} + 4;
        std::uint16_t numSecoes = 0, tamOpcional = 0, magico = 0;
        if (!m_l.U16(coff + 2, numSecoes) || !m_l.U16(coff + 16, tamOpcional))
            return Falha(TErroVersao::Corrompido);
        const std::uint64_t opcional = coff + 20;
        if (!m_l.U16(opcional, magico))
            return Falha(TErroVersao::Corrompido);
        std::uint64_t posQtdDiretorios = 0;
        if (magico == 0x10B)
            posQtdDiretorios = 92; // PE32
        else if (magico == 0x20B)
            posQtdDiretorios = 108; // PE32+
        else
            return Falha(TErroVersao::Corrompido);

        // The resource directory is the third data directory.
        const std::uint64_t posRecurso = posQtdDiretorios + 4 + 2 * 8;
        // The data directories start 4 bytes after their count, 8 bytes each, so the resource
        // entry (index 2) lies at 92 + 4 + 16 = 112 in PE32 and at 128 in PE32+. The declared
        // optional header must reach 8 bytes past that point.
        std::uint32_t qtdDiretorios = 0;
        if (tamOpcional < posRecurso + 8 || !m_l.U32(opcional + posQtdDiretorios, qtdDiretorios))
            return Falha(TErroVersao::Corrompido);
        // With fewer than three directories the image has no resource directory at all.
        if (qtdDiretorios < 3)
            return Falha(TErroVersao::SemVersao);
        std::uint32_t rvaRecursos = 0, tamRecursos = 0;
        if (!m_l.U32(opcional + posRecurso, rvaRecursos) || !m_l.U32(opcional + posRecurso + 4, tamRecursos))
            return Falha(TErroVersao::Corrompido);
        if (rvaRecursos == 0 || tamRecursos == 0)
            return Falha(TErroVersao::SemVersao);

        // The section table follows the optional header at its declared size, not at the end of
        // the fields read here.
        const std::uint64_t tabela = opcional + tamOpcional;
        m_secoes.reserve(numSecoes);
        for (std::uint64_t i = 0; i < numSecoes; ++i) {
            Secao s{};
            const std::uint64_t p = tabela + i * 40;
            if (!m_l.U32(p + 12, s.enderecoVirtual) || !m_l.U32(p + 16, s.tamanhoBruto) ||
                !m_l.U32(p + 20, s.posicaoBruta))
                return Falha(TErroVersao::Corrompido);
            m_secoes.push_back(s);
        }

        // The directory's header must lie in a section's file data; the entries that follow are bounded by the
        // declared size and by the data that the section really has in the file, whichever is smaller.
        const auto base = PosicaoNoArquivo(rvaRecursos, 16);
        if (!base)
            return Falha(TErroVersao::Corrompido);
        m_baseRecursos = *base;
        m_tamRecursos = std::min(tamRecursos, DadosNaSecao(rvaRecursos));

        // Type 16 (version), then id 1 (the system's version functions look for no other: a version resource
        // under another id or under a name is not the file's version), then the first language.
        std::uint32_t deslocamento = 0;
        TErroVersao erro = EntradaDoTipo(0, 16, deslocamento);
        if (erro != TErroVersao::Nenhum)
            return Falha(erro);
        // In a directory entry the high bit marks a subdirectory, whose offset is the low 31 bits.
        // The type and id levels must lead to subdirectories, and the language level must lead to
        // a data entry, with the high bit clear.
        if (!(deslocamento & 0x80000000u))
            return Falha(TErroVersao::Corrompido);
        erro = EntradaDoTipo(deslocamento & 0x7FFFFFFFu, ID_RECURSO_VERSAO, deslocamento);
        if (erro != TErroVersao::Nenhum)
            return Falha(erro);
        if (!(deslocamento & 0x80000000u))
            return Falha(TErroVersao::Corrompido);
        erro = PrimeiraEntrada(deslocamento & 0x7FFFFFFFu, deslocamento);
        if (erro != TErroVersao::Nenhum)
            return Falha(erro);
        if (deslocamento & 0x80000000u)
            return Falha(TErroVersao::Corrompido);

        // The data entry gives the version block by its address in memory.
        std::uint32_t rvaDados = 0, tamDados = 0;
        // The 16-byte data entry holds the block's memory address at +0 and its size at +4.
        if (!NoDiretorio(deslocamento, 16) || !m_l.U32(m_baseRecursos + deslocamento, rvaDados) ||
            !m_l.U32(m_baseRecursos + deslocamento + 4, tamDados))
            return Falha(TErroVersao::Corrompido);
        const auto bloco = PosicaoNoArquivo(rvaDados, tamDados);
        if (!bloco)
            return Falha(TErroVersao::Corrompido);
        return BlocoVersao(*bloco, tamDados);
    }

  private:
    // File position of len bytes at a memory address; none when they do not all lie in one section's file data.
    std::optional<std::uint64_t> PosicaoNoArquivo(std::uint32_t rva, std::uint32_t len) const
    {
        // The first section whose file data holds all len bytes wins; a section that holds the
        // address but not the whole length is skipped. Example: a section at 0x2000 with 0x400
        // bytes of data at file position 0x600 maps address 0x2010, len 16, to position 0x610.
        for (const Secao& s : m_secoes) {
            if (rva < s.enderecoVirtual)
                continue;
            const std::uint64_t dentro = rva - s.enderecoVirtual;
            if (dentro < s.tamanhoBruto && len <= s.tamanhoBruto - dentro) {
                const std::uint64_t pos = s.posicaoBruta + dentro;
                // The mapped range must also lie inside the file itself, because a section may
                // declare more data than the file holds.
                if (len <= m_l.fonte.Tamanho() && pos <= m_l.fonte.Tamanho() - len)
                    return pos;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Bytes of file data from an address to the end of its section's data, or of the file.
    std::uint32_t DadosNaSecao(std::uint32_t rva) const
    {
        for (const Secao& s : m_secoes) {
            if (rva < s.enderecoVirtual || rva - s.enderecoVirtual >= s.tamanhoBruto)
                continue;
            const std::uint64_t dentro = rva - s.enderecoVirtual;
            const std::uint64_t pos = s.posicaoBruta + dentro;
            // Example: 0x400 raw bytes, an address 0x100 into them, and only 0x200 bytes of file
            // left after it give min(0x300, 0x200) = 0x200.
            const std::uint64_t noArquivo = pos < m_l.fonte.Tamanho() ? m_l.fonte.Tamanho() - pos : 0;
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(s.tamanhoBruto - dentro, noArquivo));
        }
        return 0;
    }

    bool NoDiretorio(std::uint64_t deslocamento, std::uint64_t n) const
    {
        // The same wrap-free form as Fonte::Cabe, with offsets counted from the start of the
        // resource directory.
        return n <= m_tamRecursos && deslocamento <= m_tamRecursos - n;
    }

    // A directory's entries: first those named, then those numbered.
    TErroVersao Cabecalho(std::uint32_t diretorio, std::uint32_t& nomeadas, std::uint32_t& numeradas) const
    {
        // The 16-byte header holds the count of named entries at +12 and of numbered ones at +14.
        // All the 8-byte entries after it must fit in the tree: 2 named and 3 numbered need 40
        // bytes after the header.
        std::uint16_t a = 0, b = 0;
        if (!NoDiretorio(diretorio, 16) || !m_l.U16(m_baseRecursos + diretorio + 12, a) ||
            !m_l.U16(m_baseRecursos + diretorio + 14, b))
            return TErroVersao::Corrompido;
        nomeadas = a;
        numeradas = b;
        if (!NoDiretorio(std::uint64_t{diretorio} + 16, (std::uint64_t{a} + b) * 8))
            return TErroVersao::Corrompido;
        return TErroVersao::Nenhum;
    }

    TErroVersao EntradaDoTipo(std::uint32_t diretorio, std::uint32_t tipo, std::uint32_t& deslocamento) const
    {
        std::uint32_t nomeadas = 0, numeradas = 0;
        if (TErroVersao e = Cabecalho(diretorio, nomeadas, numeradas); e != TErroVersao::Nenhum)
            return e;
        // Named entries come first and are skipped. Each numbered entry holds its id at +0 and its
        // offset at +4, and deslocamento is overwritten by every entry read, so its value is
        // meaningful only on Nenhum.
        for (std::uint32_t i = 0; i < numeradas; ++i) {
            const std::uint64_t p = m_baseRecursos + diretorio + 16 + (std::uint64_t{nomeadas} + i) * 8;
            std::uint32_t id = 0;
            if (!m_l.U32(p, id) || !m_l.U32(p + 4, deslocamento))
                return TErroVersao::Corrompido;
            if (id == tipo)
                return TErroVersao::Nenhum;
        }
        return TErroVersao::SemVersao;
    }

    TErroVersao PrimeiraEntrada(std::uint32_t diretorio, std::uint32_t& deslocamento) const
    {
        std::uint32_t nomeadas = 0, numeradas = 0;
        if (TErroVersao e = Cabecalho(diretorio, nomeadas, numeradas); e != TErroVersao::Nenhum)
            return e;
        if (nomeadas + numeradas == 0)
            return TErroVersao::SemVersao;
        // The first entry, named or numbered, sits at +16, with its offset at +4.
        return m_l.U32(m_baseRecursos + diretorio + 16 + 4, deslocamento) ? TErroVersao::Nenhum
                                                                          : TErroVersao::Corrompido;
    }

    // The root block: length, value length, type, the key "VS_VERSION_INFO" in UTF-16 with its terminator,
    // padding to a 32-bit boundary, then the fixed file information as its value.
    TResultadoVersao BlocoVersao(std::uint64_t pos, std::uint32_t tamanho) const
    {
        static constexpr char chave[] = "VS_VERSION_INFO";
        // The 6-byte header plus the 16 UTF-16 units of the key with its terminator (32 bytes)
        // make 38, rounded up to 40.
        constexpr std::uint64_t posValor = 40; // 6 + 16 * 2, rounded up to 4
        std::uint16_t comprimento = 0, comprimentoValor = 0;
        if (tamanho < 6 || !m_l.U16(pos, comprimento) || !m_l.U16(pos + 2, comprimentoValor))
            return Falha(TErroVersao::Corrompido);
        // The block's declared length counts only as far as the data entry's size reaches.
        const std::uint64_t util = std::min<std::uint64_t>(comprimento, tamanho);
        if (util < posValor)
            return Falha(TErroVersao::Corrompido);
        // Each UTF-16 unit, terminator included, must equal the key's ASCII byte; the units are
        // read little-endian, as the Leitor is set for PE.
        for (std::uint64_t i = 0; i < sizeof chave; ++i) {
            std::uint16_t c = 0;
            if (!m_l.U16(pos + 6 + 2 * i, c) || c != static_cast<unsigned char>(chave[i]))
                return Falha(TErroVersao::Corrompido);
        }
        // A block with no value carries no fixed information, which counts as a missing version
        // rather than damage.
        if (comprimentoValor == 0)
            return Falha(TErroVersao::SemVersao);
        if (comprimentoValor < TAMANHO_VERSAO_FIXA || util < posValor + TAMANHO_VERSAO_FIXA)
            return Falha(TErroVersao::Corrompido);
        return LerVersaoFixa(m_l, pos + posValor);
    }

    const Leitor& m_l;
    std::vector<Secao> m_secoes;
    std::uint64_t m_baseRecursos = 0;
    std::uint32_t m_tamRecursos = 0;
};

// ---- ELF ----

// Walks the notes of one note area looking for our version note.
TResultadoVersao NotasELF(const Leitor& l, std::uint64_t pos, std::uint64_t tamanho, std::uint64_t alinhamento)
{
    // Notes are padded to 8 bytes only in an area aligned to 8; any other alignment, 0 and 1
    // included, pads to 4.
    const std::uint64_t a = alinhamento == 8 ? 8 : 4;
    auto arredondar = [a](std::uint64_t v) { return (v + a - 1) / a * a; };
    if (tamanho > l.fonte.Tamanho() || pos > l.fonte.Tamanho() - tamanho)
        return Falha(TErroVersao::Corrompido);
    std::uint64_t p = 0;
    // A note header is three 32-bit words (name size, value size, type), 12 bytes for both
    // classes.
    while (tamanho - p >= sizeof(Elf64_Nhdr)) {
        std::uint32_t tamNome = 0, tamValor = 0, tipo = 0;
        if (!l.U32(pos + p + offsetof(Elf64_Nhdr, n_namesz), tamNome) ||
            !l.U32(pos + p + offsetof(Elf64_Nhdr, n_descsz), tamValor) ||
            !l.U32(pos + p + offsetof(Elf64_Nhdr, n_type), tipo))
            return Falha(TErroVersao::Corrompido);
        const std::uint64_t posNome = p + sizeof(Elf64_Nhdr);
        // Example with alignment 4: a note at 0 with a 9-byte name has its name at 12, its value
        // at 12 + 12 = 24, and, with a 52-byte value, the next note at 76.
        const std::uint64_t posValor = posNome + arredondar(tamNome);
        const std::uint64_t fim = posValor + arredondar(tamValor);
        // posValor > tamanho also catches a name that runs past the area, before the name is read.
        if (posValor > tamanho || tamValor > tamanho - posValor)
            return Falha(TErroVersao::Corrompido);
        // Notes of another type, or whose name differs in size or in any byte (terminator
        // included), are skipped.
        if (tipo == TIPO_NOTA_VERSAO && tamNome == sizeof NOME_NOTA_VERSAO) {
            std::array<char, sizeof NOME_NOTA_VERSAO> nome{};
            if (!l.fonte.Ler(pos + posNome, nome.data(), nome.size()))
                return Falha(TErroVersao::Corrompido);
            if (std::memcmp(nome.data(), NOME_NOTA_VERSAO, nome.size()) == 0) {
                if (tamValor < TAMANHO_VERSAO_FIXA)
                    return Falha(TErroVersao::Corrompido);
                return LerVersaoFixa(l, pos + posValor);
            }
        }
        // fim >= tamanho ends the walk after the area's last note; the loop condition ends it when
        // fewer than 12 bytes remain.
        if (fim >= tamanho)
            break;
        p = fim;
    }
    return Falha(TErroVersao::SemVersao);
}

TResultadoVersao VersaoELF(const Fonte& fonte)
{
    std::array<unsigned char, 6> ident{};
    if (!fonte.Ler(0, ident.data(), ident.size()))
        return Falha(TErroVersao::Corrompido);
    // EI_CLASS and EI_DATA are bytes 4 and 5 of the identification, hence the 6-byte read.
    const bool de64 = ident[EI_CLASS] == ELFCLASS64;
    if ((ident[EI_CLASS] != ELFCLASS32 && !de64) || (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB))
        return Falha(TErroVersao::Corrompido);
    // The data byte sets the byte order of every later read.
    const Leitor l{fonte, ident[EI_DATA] == ELFDATA2MSB};

    std::uint64_t posProg = 0, posSecoes = 0;
    std::uint16_t tamProg = 0, numProg = 0, tamSecao = 0, numSecoes = 0;
    bool ok = true;
    if (de64) {
        ok = l.U64(offsetof(Elf64_Ehdr, e_phoff), posProg) && l.U64(offsetof(Elf64_Ehdr, e_shoff), posSecoes) &&
             l.U16(offsetof(Elf64_Ehdr, e_phentsize), tamProg) && l.U16(offsetof(Elf64_Ehdr, e_phnum), numProg) &&
             l.U16(offsetof(Elf64_Ehdr, e_shentsize), tamSecao) && l.U16(offsetof(Elf64_Ehdr, e_shnum), numSecoes);
    }
    else {
        std::uint32_t p = 0, s = 0;
        ok = l.U32(offsetof(Elf32_Ehdr, e_phoff), p) && l.U32(offsetof(Elf32_Ehdr, e_shoff), s) &&
             l.U16(offsetof(Elf32_Ehdr, e_phentsize), tamProg) && l.U16(offsetof(Elf32_Ehdr, e_phnum), numProg) &&
             l.U16(offsetof(Elf32_Ehdr, e_shentsize), tamSecao) && l.U16(offsetof(Elf32_Ehdr, e_shnum), numSecoes);
        posProg = p;
        posSecoes = s;
    }
    if (!ok)
        return Falha(TErroVersao::Corrompido);

    // The note segments of a program, then the note sections (also present in files without segments).
    const std::uint16_t minProg = de64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
    const std::uint16_t minSecao = de64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    // Starts as SemVersao. avaliar raises it to Corrompido when any note area searched was
    // damaged, and the search still goes on through the remaining areas.
    TErroVersao erro = TErroVersao::SemVersao;
    auto avaliar = [&erro](TResultadoVersao r) {
        if (r.info)
            return true;
        if (r.erro == TErroVersao::Corrompido)
            erro = r.erro;
        return false;
    };
    // A file with e_phoff or e_phnum zero skips straight to the sections.
    if (posProg != 0 && numProg != 0) {
        // A declared entry size smaller than the structure cannot hold its fields; a larger one is
        // accepted and used as the stride.
        if (tamProg < minProg)
            return Falha(TErroVersao::Corrompido);
        for (std::uint64_t i = 0; i < numProg; ++i) {
            const std::uint64_t p = posProg + i * tamProg;
            std::uint32_t tipo = 0;
            std::uint64_t pos = 0, tam = 0, alin = 0;
            if (de64)
                ok = l.U32(p + offsetof(Elf64_Phdr, p_type), tipo) && l.U64(p + offsetof(Elf64_Phdr, p_offset), pos) &&
                     l.U64(p + offsetof(Elf64_Phdr, p_filesz), tam) && l.U64(p + offsetof(Elf64_Phdr, p_align), alin);
            else {
                std::uint32_t a = 0, b = 0, c = 0;
                ok = l.U32(p + offsetof(Elf32_Phdr, p_type), tipo) && l.U32(p + offsetof(Elf32_Phdr, p_offset), a) &&
                     l.U32(p + offsetof(Elf32_Phdr, p_filesz), b) && l.U32(p + offsetof(Elf32_Phdr, p_align), c);
                pos = a, tam = b, alin = c;
            }
            if (!ok)
                return Falha(TErroVersao::Corrompido);
            if (tipo == PT_NOTE) {
                TResultadoVersao r = NotasELF(l, pos, tam, alin);
                if (avaliar(r))
                    return r;
            }
        }
    }
    if (posSecoes != 0 && numSecoes != 0) {
        // The same rule as for program headers: a declared section entry size below the
        // structure's is damage.
        if (tamSecao < minSecao)
            return Falha(TErroVersao::Corrompido);
        for (std::uint64_t i = 0; i < numSecoes; ++i) {
            const std::uint64_t p = posSecoes + i * tamSecao;
            std::uint32_t tipo = 0;
            std::uint64_t pos = 0, tam = 0, alin = 0;
            if (de64)
                ok = l.U32(p + offsetof(Elf64_Shdr, sh_type), tipo) &&
                     l.U64(p + offsetof(Elf64_Shdr, sh_offset), pos) && l.U64(p + offsetof(Elf64_Shdr, sh_size), tam) &&
                     l.U64(p + offsetof(Elf64_Shdr, sh_addralign), alin);
            else {
                std::uint32_t a = 0, b = 0, c = 0;
                ok = l.U32(p + offsetof(Elf32_Shdr, sh_type), tipo) && l.U32(p + offsetof(Elf32_Shdr, sh_offset), a) &&
                     l.U32(p + offsetof(Elf32_Shdr, sh_size), b) && l.U32(p + offsetof(Elf32_Shdr, sh_addralign), c);
                pos = a, tam = b, alin = c;
            }
            if (!ok)
                return Falha(TErroVersao::Corrompido);
            if (tipo == SHT_NOTE) {
                TResultadoVersao r = NotasELF(l, pos, tam, alin);
                if (avaliar(r))
                    return r;
            }
        }
    }
    return Falha(erro);
}

TResultadoVersao LerVersao(const Fonte& fonte)
{
    std::array<unsigned char, 4> magico{};
    if (!fonte.Ler(0, magico.data(), magico.size()))
        return Falha(fonte.Tamanho() >= 2 && fonte.Ler(0, magico.data(), 2) && magico[0] == 'M' && magico[1] == 'Z'
                         ? TErroVersao::Corrompido
                         : TErroVersao::FormatoDesconhecido);
    if (magico[0] == 'M' && magico[1] == 'Z') {
        // PE is always little-endian.
        const Leitor l{fonte, false};
        return ImagemPE(l).Versao();
    }
    if (magico[0] == 0x7F && magico[1] == 'E' && magico[2] == 'L' && magico[3] == 'F')
        return VersaoELF(fonte);
    return Falha(TErroVersao::FormatoDesconhecido);
}

} // namespace

TResultadoVersao LerVersaoRecurso(std::span<const unsigned char> arquivo)
{
    // The memory source lives only for this call, so the span needs to stay valid only while it
    // runs.
    return LerVersao(FonteMemoria(arquivo));
}

TResultadoVersao LerVersaoRecursoArquivo(const std::string& caminho)
{
    // Non-blocking, so that a named pipe given by mistake does not hang the open.
    const TDescritor d(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    // A file that cannot be opened or is not a regular file (a directory, device or pipe) gives
    // ArquivoInacessivel before any byte is read.
    if (d.fd() < 0 || ::fstat(d.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return Falha(TErroVersao::ArquivoInacessivel);
    const FonteArquivo fonte(d.fd(), static_cast<std::uint64_t>(st.st_size));
    // The start of the file must have been read in full; otherwise the file is reported unreadable
    // rather than damaged.
    if (!fonte.Valida())
        return Falha(TErroVersao::ArquivoInacessivel);
    return LerVersao(fonte);
}
