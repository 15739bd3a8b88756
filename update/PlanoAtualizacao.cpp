/*
 * Plans which registered module files must be fetched. Each row is refused when its name leaves
 * the program folder or is not Livre on disk. A row marked for download every time is taken
 * without reading any version. Any other row is taken when its registered version and build differ
 * from the copy in the program folder or, failing that, from the copy in Executaveis. Versions are
 * compared as four numeric parts. Database numbers are printed with the caller's decimal
 * separator, and trace lines reach entrada.rastro only at the matching level.
 */
#include "update/PlanoAtualizacao.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/Excecoes.h"
#include "update/BuscaArquivo.h"

namespace {

constexpr const char* PASTA_EXECUTAVEIS = "Executaveis\\";

void Rastrear(const TEntradaPlano& entrada, const char* nivel, const std::string& linha)
{
    // Trace lines go out only when the configured level equals the line's level exactly, so level
    // "1" lines do not show at level "2".
    if (entrada.nivel == nivel && entrada.rastro)
        entrada.rastro(linha);
}

std::int64_t ParteComoNumero(const std::string& texto)
{
    std::int64_t valor = 0;
    const char* fim = texto.data() + texto.size();
    auto [ptr, erro] = std::from_chars(texto.data(), fim, valor);
    // Empty text, trailing characters such as letters, values beyond int64 and a leading "-" all
    // raise EConvertError.
    if (erro != std::errc() || ptr != fim || texto.empty() || texto.front() == '-')
        throw EConvertError("'" + texto + "' não é um valor inteiro válido");
    return valor;
}

std::string ComSeparador(std::string texto, char separador)
{
    for (char& c : texto)
        if (c == '.')
            c = separador;
    return texto;
}

} // namespace

TPartesVersao ExplodirVersao(const std::string& versao, const std::string& nivel, const TRastro& rastro)
{
    if (nivel == "2" && rastro)
        rastro(LINHA_EXPLODINDO);
    // Each part starts as "0", so an empty part reads as 0 and digits appended to it keep their
    // value. "3.0.11.33637" gives "03", "00", "011" and "033637", that is 3, 0, 11 and 33637.
    // "1.2" gives 1, 2, 0, 0, and text after a fourth dot is ignored.
    std::array<std::string, 4> partes{"0", "0", "0", "0"};
    int pontos = 0;
    for (char c : versao) {
        if (c == '.')
            ++pontos;
        else if (pontos <= 3)
            partes[static_cast<std::size_t>(pontos)] += c;
    }
    TPartesVersao numeros{};
    for (std::size_t i = 0; i < partes.size(); ++i)
        numeros[i] = ParteComoNumero(partes[i]);
    return numeros;
}

int CompararVersoes(const std::string& a, const std::string& b, const std::string& nivel, const TRastro& rastro)
{
    if (nivel == "2" && rastro)
        rastro(LINHA_COMPARANDO);
    const TPartesVersao pa = ExplodirVersao(a, nivel, rastro);
    const TPartesVersao pb = ExplodirVersao(b, nivel, rastro);
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (pa[i] > pb[i])
            return 1;
        if (pa[i] < pb[i])
            return -1;
    }
    return 0;
}

std::string FormatarVersaoBanco(double valor, char separador)
{
    char buffer[64];
    // Always five decimals, so 3.0 gives "3.00000", and negative zero prints as zero. The
    // separator then replaces the point, and a failed conversion gives an empty text.
    auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, 5);
    if (erro != std::errc())
        return {};
    std::string texto(buffer, fim);
    if (texto == "-0.00000")
        texto = "0.00000";
    return ComSeparador(texto, separador);
}

std::string FormatarNumeroGeral(double valor, char separador)
{
    char buffer[64];
    // Up to 15 significant digits without trailing zeros: 1.0 gives "1" and 6.3 gives "6.3".
    auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::general, 15);
    if (erro != std::errc())
        return {};
    return ComSeparador(std::string(buffer, fim), separador);
}

std::vector<std::string> PlanejarAtualizacao(const std::vector<TLinhaModulo>& linhas, IDiscoVersoes& disco,
                                             const TEntradaPlano& entrada)
{
    std::vector<std::string> nomes;
    for (TLinhaModulo& arquivo : PlanejarArquivos(linhas, disco, entrada))
        nomes.push_back(std::move(arquivo.NomeArquivo));
    return nomes;
}

std::vector<TLinhaModulo> PlanejarArquivos(const std::vector<TLinhaModulo>& linhas, IDiscoVersoes& disco,
                                           const TEntradaPlano& entrada)
{
    std::vector<TLinhaModulo> lista;
    Rastrear(entrada, "2",
             "- Lê o \"Client Data Set\" p/buscar as versões das \"DLLs\" do \"BD\" e compará-las c/as \"Locais\".");
    Rastrear(entrada, "2",
             "- Aqui ele monta a lista, com as identificações das \"DLLs\" que precisam ser atualizadas.");
    // The marker takes the same separator so it can equal FormatarNumeroGeral's text. A matching
    // row skips every version check, but not the place checks before it.
    const std::string sempreBaixar = ComSeparador(VERSAO_SEMPRE_BAIXAR, entrada.separador);

    for (const TLinhaModulo& linha : linhas) {
        const std::string& nome = linha.NomeArquivo;
        if (!NomeDentroDaPasta(nome)) {
            if (entrada.recusar)
                entrada.recusar(nome);
            continue;
        }
        const std::string caminho = CaminhoNaPasta(entrada.pasta, nome);
        const std::string caminhoExecutaveis = CaminhoNaPasta(entrada.pasta, PASTA_EXECUTAVEIS + nome);
        // The greater of the two places, by TLugarArquivo's order, decides. When it is not Livre
        // the name is skipped, with Pasta reported through recusarPasta and any other value
        // through recusar.
        const TLugarArquivo lugar = std::max(disco.Lugar(caminho), disco.Lugar(caminhoExecutaveis));
        if (lugar != TLugarArquivo::Livre) {
            const auto& aviso = lugar == TLugarArquivo::Pasta ? entrada.recusarPasta : entrada.recusar;
            if (aviso)
                aviso(nome);
            continue;
        }
        if (FormatarNumeroGeral(linha.Versao, entrada.separador) == sempreBaixar) {
            lista.push_back(linha);
            continue;
        }
        Rastrear(entrada, "2", "- Vai buscar e explodir a \"Versão\" e o \"Build\" da \"" + nome + "\" do \"BD\".");
        Rastrear(entrada, "2", LINHA_EXPLODINDO);
        Rastrear(entrada, "2", LINHA_EXPLODINDO);
        // With "." as separator, Versao 3.0 and Build 11.0 give "3.00000.11.00000", which
        // ExplodirVersao reads as 3, 0, 11, 0.
        const std::string versaoBanco = FormatarVersaoBanco(linha.Versao, entrada.separador) + "." +
                                        FormatarVersaoBanco(linha.Build, entrada.separador);

        // With no main copy the file is fetched without reading any version.
        if (!disco.Existe(caminho)) {
            lista.push_back(linha);
            continue;
        }
        const std::string versaoLocal = disco.VersaoTexto(caminho);
        const std::string versaoExecutaveis =
            disco.Existe(caminhoExecutaveis) ? disco.VersaoTexto(caminhoExecutaveis) : VERSAO_AUSENTE;

        Rastrear(entrada, "1", "- Vai comparar a \"Versão Completa\" da \"" + nome + "\" do \"BD\", com a \"Local\".");
        Rastrear(entrada, "1",
                 "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona p/\"Atualização\".");
        // Any difference, older or newer, fetches the file. The Executaveis copy is checked only
        // when the main one matches, so each row is listed at most once. A version text with a
        // non-numeric part makes CompararVersoes raise EConvertError out of this function.
        if (CompararVersoes(versaoBanco, versaoLocal, entrada.nivel, entrada.rastro) != 0) {
            lista.push_back(linha);
            Rastrear(entrada, "1", "- " + nome + " : Vs_Local = " + versaoLocal + ", Vs_Banco = " + versaoBanco);
        }
        else if (CompararVersoes(versaoBanco, versaoExecutaveis, entrada.nivel, entrada.rastro) != 0) {
            lista.push_back(linha);
            Rastrear(entrada, "1",
                     "- " + nome + " : Exec Vs_Local = " + versaoExecutaveis + ", Vs_Banco = " + versaoBanco);
        }
    }
    return lista;
}
