#pragma once
// The rules of the framework components that need no window: the program's name, the message window's layout,
// where the editor finds addresses in a line and how it keeps a text file's line breaks. Plain functions, so
// they are checked without a screen.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The program's file name without its extension: "Ativador.exe" gives "Ativador". A name without an extension
// is kept whole ("Ativador" stays "Ativador"); a leading dot does not start an extension.
std::string NomeSemExtensao(const std::string& arquivo);

// The message window laid out from the average character of its font (width and height in pixels), scaled by
// integer multiply-then-divide: three lines high, the label two average widths from the left and one line from
// the top.
struct TGeometriaMensagem {
    int alturaCliente = 0;
    int esquerdaRotulo = 0;
    int topoRotulo = 0;
};
TGeometriaMensagem GeometriaMensagem(int larguraMedia, int alturaMedia);

// The letters whose average gives a font's average character, and that average width from their total width.
inline constexpr std::string_view LETRAS_CARACTERE_MEDIO = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
int LarguraMedia(int larguraDasLetras);

// One address found in a line of text: where it starts and how many characters it takes.
struct TTrechoURL {
    std::size_t inicio = 0;
    std::size_t tamanho = 0;
    bool operator==(const TTrechoURL&) const = default;
};
// The addresses in a line: a scheme (http://, https://, ftp://, file://, mailto:, news:) or "www." that starts a
// word, up to the next blank or < > " character, without the punctuation that closes a sentence. A prefix with
// nothing after it is no address.
std::vector<TTrechoURL> EncontrarURLs(std::u16string_view linha);

// A text file's lines and the line break it uses (the first one found: CR LF, LF CR, LF or CR; CR LF when it has
// none). A break at the very end gives a last, empty line, so joining the lines again gives the file back.
struct TLinhasTexto {
    std::vector<std::string> linhas;
    std::string quebra = "\r\n";
};
TLinhasTexto SepararLinhas(const std::string& conteudo);
std::string JuntarLinhas(const TLinhasTexto& texto);
