#include "dataset/ConexaoSQL.h"

#include "platform/Excecoes.h"

bool MesmoNome(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MaiusculaAZ(a[i]) != MaiusculaAZ(b[i]))
            return false;
    return true;
}

namespace {

bool CaractereDeNome(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

} // namespace

TParam* TParams::FindParam(const std::string& nome)
{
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
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // literal or quoted name; a doubled delimiter stays inside
            std::size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const std::size_t fim = j < n ? j + 1 : n;
            r.sql.append(sql, i, fim - i);
            i = fim;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            const std::size_t fim = j == std::string::npos ? n : j;
            r.sql.append(sql, i, fim - i);
            i = fim;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            const std::size_t fim = j == std::string::npos ? n : j + 2;
            r.sql.append(sql, i, fim - i);
            i = fim;
        } else if (c == ':' && i + 1 < n && CaractereDeNome(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && CaractereDeNome(sql[j]))
                ++j;
            r.nomes.push_back(sql.substr(i + 1, j - i - 1));
            r.sql += '?';
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

std::vector<std::string> NomesParametros(const std::string& sql)
{
    std::vector<std::string> distintos;
    for (auto& nome : TraduzirParametros(sql).nomes) {
        bool visto = false;
        for (auto& d : distintos)
            visto = visto || MesmoNome(d, nome);
        if (!visto)
            distintos.push_back(nome);
    }
    return distintos;
}
