/*
 * Builds chains and stand-alone queries from their table rows. A statement gets its name,
 * connection, text and typed parameters. A chain adds a provider that reads the statement and a
 * client dataset fed by the provider.
 */
#include "dataset/CadeiaDataSet.h"

#include "platform/Excecoes.h"

void DeclararConsulta(TSQLQuery& qry, TConexaoSQL& conexao, const std::string& nome, const char* sql,
                      const std::vector<TParametroCadeia>& parametros)
{
    qry.Name = nome;
    qry.SQLConnection = &conexao;
    qry.SQL.SetText(sql);
    for (const TParametroCadeia& parametro : parametros)
        qry.ParamByName(parametro.nome).tipo = parametro.tipo;
}

TCadeiaDataSet::TCadeiaDataSet(TConexaoSQL& conexao, const TDefinicaoCadeia& definicao) : m_sufixo(definicao.sufixo)
{
    DeclararConsulta(qry, conexao, "qry" + m_sufixo, definicao.sql, definicao.parametros);
    dsp.Name = "dsp" + m_sufixo;
    dsp.DataSet = &qry;
    // The row's update mode, which is upWhereAll unless the row sets another.
    dsp.UpdateMode = definicao.opcoes.UpdateMode;
    cds.Name = "cds" + m_sufixo;
    cds.SetProvider(&dsp);
    for (const TParametroCadeia& parametro : definicao.parametros)
        cds.Params.CreateParam(parametro.nome, parametro.tipo);
}

TCadeiasDataSet::TCadeiasDataSet(TConexaoSQL& conexao, std::span<const TDefinicaoCadeia> definicoes)
{
    for (const TDefinicaoCadeia& definicao : definicoes)
        m_cadeias.emplace_back(conexao, definicao);
}

TCadeiaDataSet& TCadeiasDataSet::operator[](std::string_view sufixo)
{
    // Linear search in table order. With a repeated suffix the first chain wins, and an unknown
    // suffix raises Exception naming it.
    for (TCadeiaDataSet& cadeia : m_cadeias)
        if (cadeia.Sufixo() == sufixo)
            return cadeia;
    throw Exception("Conjunto de dados '" + std::string(sufixo) + "' não declarado");
}
