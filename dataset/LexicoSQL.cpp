/*
 * Splits SQL text into consecutive pieces, choosing each piece's kind from the one or two
 * characters at the current position. TLeitorSQL::Proximo classifies the piece, finds its end with
 * FimCitado or FimNome, returns a view into the text and advances; PedacosSQL collects every
 * piece. The views point into the caller's text, which must outlive them.
 */
#include "dataset/LexicoSQL.h"

namespace {

// The end of a literal or quoted name that starts at `inicio`.
std::size_t FimCitado(std::string_view sql, std::size_t inicio)
{
    const char delimitador = sql[inicio];
    std::size_t j = inicio + 1;
    while (j < sql.size()) {
        if (sql[j] == delimitador) {
            // A doubled delimiter is an escaped one inside the literal, so 'it''s' ends only after
            // its last quote.
            if (j + 1 < sql.size() && sql[j + 1] == delimitador) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return sql.size();
}

std::size_t FimNome(std::string_view sql, std::size_t inicio)
{
    std::size_t j = inicio;
    while (j < sql.size() && CaractereDeNome(sql[j]))
        ++j;
    return j;
}

} // namespace

bool TLeitorSQL::Proximo(TPedacoSQL& pedaco)
{
    const std::string_view sql = m_sql;
    const std::size_t n = sql.size();
    const std::size_t i = m_posicao;
    if (i >= n)
        return false;
    const char c = sql[i];
    TipoPedacoSQL tipo = TipoPedacoSQL::Outro;
    // Each piece is at least one character long, so the reader always advances and the loop in
    // PedacosSQL ends.
    std::size_t fim = i + 1;
    if (c == '\'' || c == '"') {
        tipo = c == '\'' ? TipoPedacoSQL::Literal : TipoPedacoSQL::NomeCitado;
        fim = FimCitado(sql, i);
    }
    else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        tipo = TipoPedacoSQL::Comentario;
        const auto j = sql.find('\n', i);
        // The line feed is not part of the comment; it becomes the next piece.
        fim = j == std::string_view::npos ? n : j;
    }
    else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        tipo = TipoPedacoSQL::Comentario;
        const auto j = sql.find("*/", i + 2);
        fim = j == std::string_view::npos ? n : j + 2;
    }
    else if (c == ':' && i + 1 < n && CaractereDeNome(sql[i + 1])) {
        tipo = TipoPedacoSQL::Parametro;
        fim = FimNome(sql, i + 1);
    }
    else if (CaractereDeNome(c)) {
        tipo = TipoPedacoSQL::Palavra;
        fim = FimNome(sql, i);
    }
    pedaco = {tipo, sql.substr(i, fim - i)};
    m_posicao = fim;
    return true;
}

std::vector<TPedacoSQL> PedacosSQL(std::string_view sql)
{
    std::vector<TPedacoSQL> pedacos;
    TLeitorSQL leitor(sql);
    for (TPedacoSQL pedaco; leitor.Proximo(pedaco);)
        pedacos.push_back(pedaco);
    return pedacos;
}
