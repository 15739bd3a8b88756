/*
 * Looks up statement parameters by name, ignoring case. TLeitorSQL splits SQL text into pieces and
 * marks parameter tokens, so literals and comments pass through unchanged. The text is scanned
 * twice: once to build positional text with its names, and once to list the distinct names.
 */
#include "dataset/ConexaoSQL.h"

#include "dataset/LexicoSQL.h"
#include "platform/Excecoes.h"

TParam* TParams::FindParam(const std::string& nome)
{
    // Returns the first match; CreateParam keeps names unique.
    for (auto& p : m_itens)
        if (MesmoNome(p.nome, nome))
            return &p;
    return nullptr;
}

TParam& TParams::ParamByName(const std::string& nome)
{
    if (TParam* p = FindParam(nome))
        return *p;
    throw Exception("Parâmetro '" + nome + "' não encontrado");
}

TParam& TParams::CreateParam(const std::string& nome, TipoCampo tipo)
{
    // An existing name only has its type updated; its value is kept. The returned reference points
    // into a vector, so it is valid only until a later CreateParam adds a name.
    if (TParam* p = FindParam(nome)) {
        p->tipo = tipo;
        return *p;
    }
    m_itens.push_back(TParam{nome, tipo, TValor{}});
    return m_itens.back();
}

TSQLPosicional TraduzirParametros(const std::string& sql)
{
    TSQLPosicional r;
    r.sql.reserve(sql.size());
    TLeitorSQL leitor(sql);
    for (TPedacoSQL pedaco; leitor.Proximo(pedaco);) {
        if (pedaco.tipo == TipoPedacoSQL::Parametro) {
            // The piece's text starts with ':'. Example: "A = :ID OR B = :id" becomes "A = ? OR B
            // = ?" with the names ID and id.
            r.nomes.emplace_back(pedaco.texto.substr(1));
            r.sql += '?';
        }
        else {
            r.sql += pedaco.texto;
        }
    }
    return r;
}

// Read by every statement a data module declares, at start-up: the names only, without the positional text.
std::vector<std::string> NomesParametros(const std::string& sql)
{
    std::vector<std::string> distintos;
    TLeitorSQL leitor(sql);
    for (TPedacoSQL pedaco; leitor.Proximo(pedaco);) {
        if (pedaco.tipo != TipoPedacoSQL::Parametro)
            continue;
        std::string nome(pedaco.texto.substr(1));
        bool visto = false;
        // The spelling of first use is kept. Example: ":A, :b, :a" yields A and b.
        for (auto& d : distintos)
            visto = visto || MesmoNome(d, nome);
        if (!visto)
            distintos.push_back(std::move(nome));
    }
    return distintos;
}
