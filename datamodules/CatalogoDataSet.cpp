/*
 * Turns the static tables of dataset and statement definitions into live objects. ComAuditoria and
 * ComAuditoriaSoDosUsuarios append the six audit columns to a field list. DeclararCampos creates a
 * client dataset's persistent, lookup and calculated fields from one definition. TConsultasModulo
 * declares each stand-alone statement on the connection and hands it out by name. Lookup lists are
 * fetched through the caller's function while the fields are being declared, so those lists must
 * already be reachable at that point.
 */
#include "datamodules/CatalogoDataSet.h"

#include "platform/Excecoes.h"

std::vector<TDefinicaoCadeia> CadeiasDe(std::span<const TDefinicaoDataSet> definicoes)
{
    std::vector<TDefinicaoCadeia> cadeias;
    cadeias.reserve(definicoes.size());
    for (const TDefinicaoDataSet& definicao : definicoes)
        cadeias.push_back(definicao.cadeia);
    return cadeias;
}

namespace {

std::vector<TDefinicaoCampo> Auditoria(std::vector<TDefinicaoCampo> campos, bool enderecosEMomentosObrigatorios,
                                       const std::vector<TDefinicaoCampo>& depois)
{
    // The two user columns are required in both variants. Only the address and moment columns
    // follow the flag, so ComAuditoriaSoDosUsuarios leaves four of the six optional.
    const bool outros = enderecosEMomentosObrigatorios;
    campos.insert(campos.end(), {{"ID_SYS_USUARIO_CADASTRO", TipoCampo::Inteiro, 0, true},
                                 {"ENDERECO_IP_CADASTRO", TipoCampo::Texto, 15, outros},
                                 {"DATA_CADASTRO", TipoCampo::DataHora, 0, outros},
                                 {"ID_SYS_USUARIO_ATUALIZACAO", TipoCampo::Inteiro, 0, true},
                                 {"ENDERECO_IP_ULTIMA_ATUALIZACAO", TipoCampo::Texto, 15, outros},
                                 {"DATA_ULTIMA_ATUALIZACAO", TipoCampo::DataHora, 0, outros}});
    // Columns a join adds always come after the audit block, never among a registry's own columns.
    campos.insert(campos.end(), depois.begin(), depois.end());
    return campos;
}

} // namespace

std::vector<TDefinicaoCampo> ComAuditoria(std::vector<TDefinicaoCampo> proprios,
                                          const std::vector<TDefinicaoCampo>& depois)
{
    return Auditoria(std::move(proprios), true, depois);
}

std::vector<TDefinicaoCampo> ComAuditoriaSoDosUsuarios(std::vector<TDefinicaoCampo> proprios)
{
    return Auditoria(std::move(proprios), false, {});
}

void DeclararCampos(TClientDataSet& cds, const TDefinicaoDataSet& definicao,
                    const std::function<TDataSet&(std::string_view)>& lista)
{
    for (const TDefinicaoCampo& campo : definicao.campos) {
        TField& field = cds.CreateField(campo.nome, campo.tipo, campo.tamanho, campo.obrigatorio);
        if (campo.formato)
            field.DisplayFormat = campo.formato;
        if (campo.mascara)
            field.EditMask = campo.mascara;
    }
    for (const TDefinicaoLookup& lookup : definicao.lookups)
        cds.CreateLookupField(lookup.nome, lookup.tipo, lookup.tamanho, lookup.chave, lista(lookup.lista),
                              lookup.chaveLista, lookup.resultado);
    for (const TDefinicaoCalculado& calculado : definicao.calculados)
        cds.CreateCalcField(calculado.nome, calculado.tipo, calculado.tamanho);
}

TConsultasModulo::TConsultasModulo(TConexaoSQL& conexao, std::span<const TDefinicaoConsulta> definicoes)
{
    // A deque keeps references to its earlier elements valid when new ones are appended at the
    // end, so statements already handed out by operator[] or Item stay usable.
    for (const TDefinicaoConsulta& definicao : definicoes)
        DeclararConsulta(m_consultas.emplace_back(), conexao, definicao.nome, definicao.sql, definicao.parametros);
}

TSQLQuery& TConsultasModulo::operator[](std::string_view nome)
{
    // Linear search in table order: the first statement whose Name equals nome exactly, case
    // included, is returned.
    for (TSQLQuery& consulta : m_consultas)
        if (consulta.Name == nome)
            return consulta;
    throw Exception("Consulta '" + std::string(nome) + "' não declarada");
}
