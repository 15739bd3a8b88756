/*
 * Rules written as plain functions over standard strings. They cover trimming a file name, integer
 * layout for the message window, scanning a UTF-16 line for addresses, and splitting a text into
 * lines and joining it back. EncontrarURLs relies on small helpers: one matches prefixes ignoring
 * ASCII case, one decides where a word starts, one decides where an address ends, and one drops
 * closing punctuation. SepararLinhas and JuntarLinhas are exact inverses around the chosen break.
 */
#include "framework/RegrasFramework.h"

#include <array>

std::string NomeSemExtensao(const std::string& arquivo)
{
    // Only the last dot counts, so "a.b.exe" gives "a.b". A dot at position 0 (".perfil") keeps
    // the name whole.
    const std::size_t ponto = arquivo.rfind('.');
    if (ponto == std::string::npos || ponto == 0)
        return arquivo;
    return arquivo.substr(0, ponto);
}

TGeometriaMensagem GeometriaMensagem(int larguraMedia, int alturaMedia)
{
    TGeometriaMensagem g;
    // Multiplying before dividing gives exact integer results: an average height of 13 gives a
    // client height of 39 and a label top of 13, and an average width of 7 gives a label left of
    // 14.
    g.alturaCliente = 24 * alturaMedia / 8;
    g.esquerdaRotulo = 8 * larguraMedia / 4;
    g.topoRotulo = 8 * alturaMedia / 8;
    return g;
}

int LarguraMedia(int larguraDasLetras)
{
    // Truncating division over the 52 letters: a total of 370 pixels gives 7.
    return larguraDasLetras / static_cast<int>(LETRAS_CARACTERE_MEDIO.size());
}

namespace {

char16_t Minuscula(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool ComecaCom(std::u16string_view texto, std::size_t pos, std::u16string_view prefixo)
{
    if (texto.size() - pos < prefixo.size())
        return false;
    for (std::size_t i = 0; i < prefixo.size(); ++i)
        if (Minuscula(texto[pos + i]) != prefixo[i])
            return false;
    return true;
}

bool LetraOuDigito(char16_t c)
{
    // Any code unit from 0xC0 up counts as a letter, so a prefix glued to an accented letter does
    // not start a word.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
}

bool FimDeEndereco(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0xA0 || c == u'<' || c == u'>' || c == u'"' || c == u'\r' || c == u'\n' ||
           c == 0x2028 || c == 0x2029;
}

bool PontuacaoFinal(char16_t c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' || c == u'\'' ||
           c == u']';
}

constexpr std::array<std::u16string_view, 7> PREFIXOS = {u"http://", u"https://", u"ftp://", u"file://",
                                                         u"mailto:", u"news:",    u"www."};

} // namespace

std::vector<TTrechoURL> EncontrarURLs(std::u16string_view linha)
{
    std::vector<TTrechoURL> achados;
    std::size_t pos = 0;
    while (pos < linha.size()) {
        std::size_t prefixo = 0;
        if (pos == 0 || !LetraOuDigito(linha[pos - 1]))
            for (std::u16string_view p : PREFIXOS)
                if (ComecaCom(linha, pos, p)) {
                    prefixo = p.size();
                    break;
                }
        if (prefixo == 0) {
            ++pos;
            continue;
        }
        std::size_t fim = pos + prefixo;
        while (fim < linha.size() && !FimDeEndereco(linha[fim]))
            ++fim;
        while (fim > pos + prefixo && PontuacaoFinal(linha[fim - 1]))
            --fim;
        if (fim > pos + prefixo)
            achados.push_back({pos, fim - pos});
        // Resuming after the address, or after a bare prefix, keeps spans from overlapping and
        // always moves forward.
        pos = fim > pos + prefixo ? fim : pos + prefixo;
    }
    return achados;
}

TLinhasTexto SepararLinhas(const std::string& conteudo)
{
    TLinhasTexto texto;
    const std::size_t primeira = conteudo.find_first_of("\r\n");
    if (primeira != std::string::npos) {
        const char c = conteudo[primeira];
        // The first CR or LF pairs with the next character only when that is the other one, so
        // "a\n\nb" uses a single LF.
        const bool par = primeira + 1 < conteudo.size() &&
                         (conteudo[primeira + 1] == '\r' || conteudo[primeira + 1] == '\n') &&
                         conteudo[primeira + 1] != c;
        texto.quebra = par ? conteudo.substr(primeira, 2) : std::string(1, c);
    }
    std::size_t inicio = 0;
    for (;;) {
        // Only the chosen break splits. In "a\r\nb\nc" the lone LF stays inside the second line,
        // and empty content gives one empty line.
        const std::size_t q = conteudo.find(texto.quebra, inicio);
        if (q == std::string::npos) {
            texto.linhas.push_back(conteudo.substr(inicio));
            break;
        }
        texto.linhas.push_back(conteudo.substr(inicio, q - inicio));
        inicio = q + texto.quebra.size();
    }
    return texto;
}

std::string JuntarLinhas(const TLinhasTexto& texto)
{
    std::string conteudo;
    for (std::size_t i = 0; i < texto.linhas.size(); ++i) {
        if (i > 0)
            conteudo += texto.quebra;
        conteudo += texto.linhas[i];
    }
    return conteudo;
}
