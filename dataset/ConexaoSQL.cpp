#include "dataset/ConexaoSQL.h"

#include "dataset/LexicoSQL.h"
#include "platform/Excecoes.h"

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
    for (const TPedacoSQL& pedaco : PedacosSQL(sql)) {
        if (pedaco.tipo == TipoPedacoSQL::Parametro) {
            r.nomes.emplace_back(pedaco.texto.substr(1));
            r.sql += '?';
        }
        else {
            r.sql += pedaco.texto;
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
