#pragma once
// The planning half of the component update, without effects of its own: version texts are split and
// compared, the registered rows are held against what the disk has, and the update list comes out. Trace lines
// and refusals go to the functions the caller gives, in the order they happen.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Receives one trace line (the caller decides where it goes).
using TRastro = std::function<void(const std::string& linha)>;

// The four parts of a version text, major first.
using TPartesVersao = std::array<std::int64_t, 4>;

// Trace lines of the version routines (effective level "2").
inline constexpr const char* LINHA_EXPLODINDO = "- Explodindo a \"Versão\" e o \"Build\" ...";
inline constexpr const char* LINHA_COMPARANDO = "- Manda explodir as \"Versões\" e faz as comparações.";

// Splits a dotted text into four numbers (missing parts 0, characters after a fourth dot dropped); a part that
// is not a number raises EConvertError. At level "2" writes LINHA_EXPLODINDO first.
TPartesVersao ExplodirVersao(const std::string& versao, const std::string& nivel, const TRastro& rastro);
// 1 when a is higher than b, -1 when lower, 0 when equal, part by part as numbers. At level "2" writes
// LINHA_COMPARANDO, then each split writes its own line.
int CompararVersoes(const std::string& a, const std::string& b, const std::string& nivel, const TRastro& rastro);

// ---- Numbers of the database as texts ----

// "##0.00000": at least one digit before the separator, five after, rounded.
std::string FormatarVersaoBanco(double valor, char separador);
// General format: up to 15 significant digits, no trailing zeros.
std::string FormatarNumeroGeral(double valor, char separador);
// The version that marks a file always fetched, in general format with ".".
inline constexpr const char* VERSAO_SEMPRE_BAIXAR = "9999.99999";
// The version text of a copy that does not exist.
inline constexpr const char* VERSAO_AUSENTE = "0.0.0.0";

// ---- Planning ----

// One shared file as the module list registers it; the planning passes on the records it lists, and the transfer
// fetches and swaps each of them.
struct TLinhaModulo {
    TLinhaModulo(std::string nome = {}, int idModulo = 0, double versao = 0, double build = 0, std::string digesto = {})
        : NomeArquivo(std::move(nome)), IdModulo(idModulo), Versao(versao), Build(build), Digesto(std::move(digesto))
    {
    }
    std::string NomeArquivo; // relative to both folders, "\" between folders
    int IdModulo = 0;
    double Versao = 0;   // major + minor / 100000
    double Build = 0;    // release + build / 100000
    std::string Digesto; // registered SHA-256 (hexadecimal), empty when none is registered
};

enum class TLugarArquivo { Livre, ForaDaPasta, Pasta };

// What the planning asks of the disk.
class IDiscoVersoes {
  public:
    virtual ~IDiscoVersoes() = default;
    // Whether a file exists at the path (blanks around it removed).
    virtual bool Existe(const std::string& caminho) = 0;
    // The installed version text with the last three parts zero-filled to five digits; raises when the file
    // has no readable version.
    virtual std::string VersaoTexto(const std::string& caminho) = 0;
    // What stands in the way of writing a file at the path: a folder on the way that is not a real folder inside
    // the program folder (a link out of it), or a folder at the path itself.
    virtual TLugarArquivo Lugar(const std::string& caminho)
    {
        static_cast<void>(caminho);
        return TLugarArquivo::Livre;
    }
};

struct TEntradaPlano {
    std::string pasta;    // program folder, with its trailing separator
    std::string nivel;    // effective debug level
    char separador = '.'; // decimal separator the database numbers are written with
    TRastro rastro;       // trace lines
    // A name that points outside the program folder (by its text or through a link on disk): not listed,
    // reported through this function.
    std::function<void(const std::string& nome)> recusar;
    // A name that is a folder on disk: not listed, reported through this function.
    std::function<void(const std::string& nome)> recusarPasta;
};

// The names to fetch, in row order, duplicates kept: a name whose database version is 9999.99999, a name
// missing from the program folder, and a name whose copy in either folder ("Executaveis\") differs from the
// database version, upwards or downwards. Versions are read only when needed; a read error raises.
std::vector<TLinhaModulo> PlanejarArquivos(const std::vector<TLinhaModulo>& linhas, IDiscoVersoes& disco,
                                           const TEntradaPlano& entrada);
// The names of PlanejarArquivos.
std::vector<std::string> PlanejarAtualizacao(const std::vector<TLinhaModulo>& linhas, IDiscoVersoes& disco,
                                             const TEntradaPlano& entrada);
