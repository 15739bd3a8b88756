/*
 * Links a query to a client dataset: it copies the client's parameter values into the query before
 * fetching, and writes each changed record back with a generated INSERT, UPDATE or DELETE. The
 * target table comes from the query's SQL text, or from OnGetTableName. Key columns come from
 * fields flagged pfInKey, or else from the database's primary-key catalog, cached per upper-cased
 * table name. Both AplicarRegistro and LerRegistroAtual resolve the table and then call
 * CamposChave, which may set pfInKey on the delta's fields as a side effect. Values go into
 * numbered parameters P1, P2, and so on.
 */
#include "dataset/DataSetProvider.h"

#include "dataset/LexicoSQL.h"
#include "platform/Excecoes.h"

namespace {

// A table or column name as it goes into a statement: plain names as they are, others quoted.
std::string Identificador(const std::string& nome)
{
    // A name is plain only when it is non-empty, does not start with a digit and every character
    // passes CaractereDeNome, so an empty name comes out as a pair of quotes.
    bool simples = !nome.empty() && !(nome[0] >= '0' && nome[0] <= '9');
    for (char c : nome)
        simples = simples && CaractereDeNome(c);
    if (simples)
        return nome;
    std::string citado = "\"";
    // Each embedded quote is doubled, so a"b becomes "a""b".
    for (char c : nome) {
        citado += c;
        if (c == '"')
            citado += '"';
    }
    return citado + "\"";
}

// Memo and binary columns are left out of WHERE clauses in AplicarRegistro.
bool Blob(TipoCampo tipo)
{
    return tipo == TipoCampo::Memo || tipo == TipoCampo::Binario;
}

// The first table after a FROM of the statement itself: outside literals, quoted names, comments and
// parentheses (EXTRACT(YEAR FROM ...), SUBSTRING(... FROM ...) and sub-selects have their own FROM).
std::string TabelaDoTexto(const std::string& sql)
{
    const std::vector<TPedacoSQL> pedacos = PedacosSQL(sql);
    // Tracks nesting depth; an unmatched ")" never drives it below zero, so a FROM counts only at
    // depth 0.
    int parenteses = 0;
    for (std::size_t i = 0; i < pedacos.size(); ++i) {
        const TPedacoSQL& pedaco = pedacos[i];
        if (pedaco.texto == "(")
            ++parenteses;
        else if (pedaco.texto == ")" && parenteses > 0)
            --parenteses;
        if (pedaco.tipo != TipoPedacoSQL::Palavra || parenteses != 0 || !MesmoNome(std::string(pedaco.texto), "FROM"))
            continue;
        // Skips the comments and the whitespace pieces (those whose first character is a space,
        // tab, CR or LF) between FROM and the name.
        std::size_t k = i + 1;
        while (k < pedacos.size() &&
               (pedacos[k].tipo == TipoPedacoSQL::Comentario ||
                (pedacos[k].tipo == TipoPedacoSQL::Outro &&
                 std::string_view(" \t\r\n").find(pedacos[k].texto[0]) != std::string_view::npos)))
            ++k;
        // A FROM at the end of the text yields an empty name, which ResolverTabela rejects unless
        // OnGetTableName supplies one.
        if (k == pedacos.size())
            return {};
        if (pedacos[k].tipo == TipoPedacoSQL::NomeCitado) {
            // The name between the quotes, a doubled quote as one.
            std::string nome;
            const std::string_view citado = pedacos[k].texto;
            // Starts after the opening quote. A quote followed by another is kept once and the
            // second is skipped; a lone quote ends the name. For example, "Itens ""A""" gives
            // Itens "A".
            for (std::size_t c = 1; c < citado.size(); ++c) {
                if (citado[c] == '"' && (c + 1 == citado.size() || citado[c + 1] != '"'))
                    break;
                nome += citado[c];
                if (citado[c] == '"')
                    ++c;
            }
            return nome;
        }
        // Anything else after FROM, such as a parenthesised sub-select, yields an empty name.
        return pedacos[k].tipo == TipoPedacoSQL::Palavra ? std::string(pedacos[k].texto) : std::string();
    }
    return {};
}

} // namespace

TSQLQuery& TDataSetProvider::Consulta() const
{
    if (!DataSet)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Conjunto de dados do provedor não informado");
    return *DataSet;
}

TResultadoSQL TDataSetProvider::Buscar(const TParams& params)
{
    TSQLQuery& consulta = Consulta();
    for (int i = 0; i < params.Count(); ++i) {
        // Parameters the query does not have are ignored, and the query's type is kept when the
        // incoming type is Desconhecido.
        if (TParam* destino = consulta.Params.FindParam(params[i].nome)) {
            if (params[i].tipo != TipoCampo::Desconhecido)
                destino->tipo = params[i].tipo;
            destino->valor = params[i].valor;
        }
    }
    return consulta.Buscar();
}

TProviderFlags TDataSetProvider::FlagsIniciais(const std::string& campo) const
{
    // The cast selects the const FindField. Without a persistent field, a column is neither a key
    // nor excluded, so its key status is left to CamposChave.
    if (DataSet)
        if (const TField* persistente = static_cast<const TDataSet*>(DataSet)->FindField(campo))
            return persistente->ProviderFlags;
    return pfInUpdate | pfInWhere;
}

std::string TDataSetProvider::ResolverTabela()
{
    TSQLQuery& consulta = Consulta();
    std::string tabela = TabelaDoTexto(consulta.SQL.Text());
    // The handler sees the parsed name and may replace it; an empty result still raises below.
    if (OnGetTableName)
        OnGetTableName(*this, consulta, tabela);
    if (tabela.empty())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não foi possível determinar a tabela a atualizar");
    return tabela;
}

std::vector<std::string> TDataSetProvider::ChavePrimaria(const std::string& tabela)
{
    // The upper-cased name is both the cache key and the value matched against the catalog's
    // relation names.
    const std::string chave = MaiusculasAscii(tabela);
    if (auto achado = m_chaves.find(chave); achado != m_chaves.end())
        return achado->second;
    TParams params;
    params.CreateParam("TABELA", TipoCampo::Texto).valor = TValor(chave);
    // Without a connection the result is empty, and that empty list is cached too, so CamposChave
    // then raises for this table.
    const TResultadoSQL resultado =
        Consulta().SQLConnection ? Consulta().SQLConnection->Abrir(
                                       "SELECT TRIM(S.RDB$FIELD_NAME) AS CAMPO FROM RDB$RELATION_CONSTRAINTS C "
                                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                       "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                       "ORDER BY S.RDB$FIELD_POSITION",
                                       params)
                                 : TResultadoSQL{};
    std::vector<std::string> campos;
    for (const auto& linha : resultado.linhas)
        if (!linha.empty())
            campos.push_back(linha[0].AsString());
    m_chaves[chave] = campos;
    return campos;
}

std::vector<TCampoDelta*> TDataSetProvider::CamposChave(TRegistroDelta& delta, const std::string& tabela)
{
    // Fields already flagged pfInKey take priority; the catalog is consulted only when none is
    // flagged.
    std::vector<TCampoDelta*> chaves;
    for (auto& campo : delta.Campos)
        if (campo.ProviderFlags & pfInKey)
            chaves.push_back(&campo);
    if (!chaves.empty())
        return chaves;
    for (const auto& nome : ChavePrimaria(tabela)) {
        for (auto& campo : delta.Campos) {
            const std::string& coluna = campo.Coluna.empty() ? campo.FieldName : campo.Coluna;
            // A delta field matches a key column by its column name (or field name) and must come
            // from this table, or name no table at all.
            if (MesmoNome(coluna, nome) && (campo.Tabela.empty() || MesmoNome(campo.Tabela, tabela))) {
                // Flagging the field makes later calls with the same delta return from the first
                // loop.
                campo.ProviderFlags |= pfInKey;
                chaves.push_back(&campo);
                break;
            }
        }
    }
    if (chaves.empty())
        throw Exception("Não foi possível localizar o registro: a tabela " + tabela + " não tem chave definida");
    return chaves;
}

void TDataSetProvider::AplicarRegistro(TRegistroDelta& delta)
{
    TSQLQuery& consulta = Consulta();
    // The table is resolved again for every record, so OnGetTableName runs once per record.
    const std::string tabela = ResolverTabela();
    const TUpdateKind tipo = delta.UpdateKind;
    bool aplicado = false;
    // A handler that sets aplicado skips statement generation entirely, yet AfterUpdateRecord
    // below still runs.
    if (BeforeUpdateRecord)
        BeforeUpdateRecord(*this, consulta, delta, tipo, aplicado);
    if (!aplicado) {
        // When any field names its source table, only the fields of the resolved table take part;
        // otherwise all fields do.
        bool origens = false;
        for (const auto& campo : delta.Campos)
            origens = origens || !campo.Tabela.empty();
        auto daTabela = [&](const TCampoDelta& campo) { return !origens || MesmoNome(campo.Tabela, tabela); };
        auto coluna = [](const TCampoDelta& campo) {
            return Identificador(campo.Coluna.empty() ? campo.FieldName : campo.Coluna);
        };
        TParams params;
        // One counter serves SET and WHERE, so an update reads UPDATE T SET NOME = :P1 WHERE ID =
        // :P2.
        int numero = 0;
        auto parametro = [&](const TCampoDelta& campo, const TValor& valor) {
            const std::string nome = "P" + std::to_string(++numero);
            params.CreateParam(nome, campo.DataType).valor = valor;
            return ":" + nome;
        };

        std::string sql;
        if (tipo == ukInsert) {
            std::string colunas, valores;
            for (const auto& campo : delta.Campos) {
                // Null new values are omitted so the column defaults apply; with no columns left,
                // DEFAULT VALUES is used.
                if (!daTabela(campo) || !(campo.ProviderFlags & pfInUpdate) || campo.NewValue.IsNull())
                    continue;
                colunas += (colunas.empty() ? "" : ", ") + coluna(campo);
                valores += (valores.empty() ? "" : ", ") + parametro(campo, campo.NewValue);
            }
            sql = colunas.empty()
                      ? "INSERT INTO " + Identificador(tabela) + " DEFAULT VALUES"
                      : "INSERT INTO " + Identificador(tabela) + " (" + colunas + ") VALUES (" + valores + ")";
        }
        else {
            std::string atribuicoes;
            if (tipo == ukModify) {
                for (const auto& campo : delta.Campos) {
                    if (!daTabela(campo) || !(campo.ProviderFlags & pfInUpdate) || !campo.Modificado)
                        continue;
                    atribuicoes +=
                        (atribuicoes.empty() ? "" : ", ") + coluna(campo) + " = " + parametro(campo, campo.NewValue);
                }
                // A modification that changed no column of this table runs no statement, but
                // AfterUpdateRecord still fires.
                if (atribuicoes.empty())
                    aplicado = true; // nothing of this table changed
            }
            if (!aplicado) {
                std::vector<const TCampoDelta*> localizar;
                // The key locates the row in upWhereKeyOnly and upWhereChanged. upWhereAll (the
                // default) uses every pfInWhere non-blob column instead, and includes a key column
                // only when it carries pfInWhere.
                if (UpdateMode == upWhereKeyOnly || UpdateMode == upWhereChanged)
                    for (const TCampoDelta* campo : CamposChave(delta, tabela))
                        localizar.push_back(campo);
                if (UpdateMode != upWhereKeyOnly) {
                    for (const auto& campo : delta.Campos) {
                        if (!daTabela(campo) || !(campo.ProviderFlags & pfInWhere) || Blob(campo.DataType))
                            continue;
                        // upWhereChanged adds changed columns to the key, skipping key columns
                        // already listed.
                        if (UpdateMode == upWhereChanged && (!campo.Modificado || (campo.ProviderFlags & pfInKey)))
                            continue;
                        localizar.push_back(&campo);
                    }
                }
                if (localizar.empty())
                    throw Exception("Não foi possível localizar o registro na tabela " + tabela +
                                    ": nenhum campo para a seleção");
                std::string onde;
                for (const TCampoDelta* campo : localizar) {
                    onde += onde.empty() ? " WHERE " : " AND ";
                    // A null old value becomes IS NULL, because "= NULL" never matches a row.
                    onde += campo->OldValue.IsNull() ? coluna(*campo) + " IS NULL"
                                                     : coluna(*campo) + " = " + parametro(*campo, campo->OldValue);
                }
                sql = tipo == ukModify ? "UPDATE " + Identificador(tabela) + " SET " + atribuicoes + onde
                                       : "DELETE FROM " + Identificador(tabela) + onde;
            }
        }
        if (!aplicado) {
            if (!consulta.SQLConnection)
                throw Exception((Name.empty() ? std::string() : Name + ": ") + "Conexão não informada");
            const std::int64_t linhas = consulta.SQLConnection->Executar(sql, params);
            // For updates and deletes, zero affected rows means the row no longer holds the values
            // it was read with; the row count of an insert is not checked.
            if (tipo != ukInsert && linhas == 0)
                throw Exception("O registro não foi encontrado ou foi alterado por outro usuário");
        }
    }
    if (AfterUpdateRecord)
        AfterUpdateRecord(*this, consulta, delta, tipo);
}

std::optional<std::vector<std::optional<TValor>>> TDataSetProvider::LerRegistroAtual(TRegistroDelta& delta)
{
    TSQLQuery& consulta = Consulta();
    const std::string tabela = ResolverTabela();
    bool origens = false;
    for (const auto& campo : delta.Campos)
        origens = origens || !campo.Tabela.empty();
    std::string colunas;
    std::vector<std::size_t> lidos;
    for (std::size_t i = 0; i < delta.Campos.size(); ++i) {
        const auto& campo = delta.Campos[i];
        // Uses the same source-table filter as AplicarRegistro; lidos records which delta position
        // each selected column maps back to.
        if (origens && !MesmoNome(campo.Tabela, tabela))
            continue;
        colunas += (colunas.empty() ? "" : ", ") + Identificador(campo.Coluna.empty() ? campo.FieldName : campo.Coluna);
        lidos.push_back(i);
    }
    TParams params;
    std::string onde;
    int numero = 0;
    for (const TCampoDelta* campo : CamposChave(delta, tabela)) {
        // A key with no old value, as in a freshly inserted record, is searched by its new value.
        const TValor& valor = campo->OldValue.IsNull() ? campo->NewValue : campo->OldValue;
        const std::string nome = "P" + std::to_string(++numero);
        params.CreateParam(nome, campo->DataType).valor = valor;
        onde += (onde.empty() ? " WHERE " : " AND ") +
                Identificador(campo->Coluna.empty() ? campo->FieldName : campo->Coluna) + " = :" + nome;
    }
    if (!consulta.SQLConnection)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Conexão não informada");
    TResultadoSQL resultado =
        consulta.SQLConnection->Abrir("SELECT " + colunas + " FROM " + Identificador(tabela) + onde, params);
    // No matching row means the row was deleted since it was read.
    if (resultado.linhas.empty())
        return std::nullopt;
    std::vector<std::optional<TValor>> valores(delta.Campos.size());
    // Only the first row is used. Positions for other tables' columns stay empty, and extra result
    // columns are ignored.
    for (std::size_t k = 0; k < lidos.size() && k < resultado.linhas[0].size(); ++k)
        valores[lidos[k]] = std::move(resultado.linhas[0][k]);
    return valores;
}
