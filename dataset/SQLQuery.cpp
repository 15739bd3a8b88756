/*
 * Runs its SQL text on the connection in SQLConnection, both to fetch rows and to execute
 * commands. The OnChange hook set in the constructor keeps Params in step with the text.
 */
#include "dataset/SQLQuery.h"

#include "platform/Excecoes.h"

TSQLQuery::TSQLQuery()
{
    SQL.OnChange = [this] { AtualizarParametros(); };
}

void TSQLQuery::AtualizarParametros()
{
    TParams novos;
    // Builds a fresh list in the order NomesParametros gives, copying the type and value of any
    // old parameter with the same name. Names no longer in the text are dropped.
    for (const auto& nome : NomesParametros(SQL.Text())) {
        TParam& param = novos.CreateParam(nome);
        if (TParam* antigo = Params.FindParam(nome)) {
            param.tipo = antigo->tipo;
            param.valor = antigo->valor;
        }
    }
    Params = std::move(novos);
}

TConexaoSQL& TSQLQuery::Conexao()
{
    if (!SQLConnection)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Conexão não informada");
    return *SQLConnection;
}

TResultadoSQL TSQLQuery::Buscar()
{
    return Conexao().Abrir(SQL.Text(), Params);
}

TResultadoSQL TSQLQuery::BuscarDados()
{
    return Buscar();
}

std::int64_t TSQLQuery::ExecSQL()
{
    // The count is kept so that RowsAffected can report it later.
    m_linhasAfetadas = Conexao().Executar(SQL.Text(), Params);
    return m_linhasAfetadas;
}
