#pragma once
// SQL text in the pieces the server reads it in, for the two readers of statements in this folder: the
// parameter markers (ConexaoSQL) and the table a provider writes to (DataSetProvider).
#include <string>
#include <string_view>
#include <vector>

// A character of a plain name or keyword: letters A to Z in either case, digits, '_' and '$'.
inline bool CaractereDeNome(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

enum class TipoPedacoSQL {
    Literal,    // '...' (a doubled quote stays inside); an unclosed one runs to the end
    NomeCitado, // "..." (the same)
    Comentario, // -- to the end of the line, or /* ... */
    Palavra,    // a run of name characters: a name, a keyword or a number
    Parametro,  // ':' followed by a name
    Outro,      // any other character, on its own (blanks, operators, parentheses)
};

struct TPedacoSQL {
    TipoPedacoSQL tipo;
    std::string_view texto; // as written, delimiters included; a parameter with its ':'
};

// Reads the pieces of a text one at a time, in order, without keeping them.
class TLeitorSQL {
  public:
    explicit TLeitorSQL(std::string_view sql) : m_sql(sql) {}
    // The next piece; false at the end of the text.
    bool Proximo(TPedacoSQL& pedaco);

  private:
    std::string_view m_sql;
    std::size_t m_posicao = 0;
};

// The pieces of the text, in order; together they are the whole text.
std::vector<TPedacoSQL> PedacosSQL(std::string_view sql);
