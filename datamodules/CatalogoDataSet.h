#pragma once
// The dataset definitions the shared data modules are built from: for each client dataset its chain (suffix,
// statement, parameters, provider options), its persistent fields with type, size and required flag, its lookup
// columns (LK_, shown from a list of the selection module) and its calculated columns (C_); and the stand-alone
// statements of a module (no provider), by name.
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/CadeiaDataSet.h"

// Display settings of the amounts and dates.
inline constexpr const char* FORMATO_VALOR = "###,###,###,##0.00";
inline constexpr const char* FORMATO_VALOR_CURTO = "###,###,##0.00";
inline constexpr const char* MASCARA_DATA = "99/99/0000;1;";

struct TDefinicaoCampo {
    const char* nome;
    TipoCampo tipo;
    int tamanho = 0; // characters of a text; decimals of an exact decimal
    bool obrigatorio = false;
    const char* formato = nullptr; // DisplayFormat
    const char* mascara = nullptr; // EditMask
};

// A lookup column: the result column of the row of a selection list whose key holds this record's key.
struct TDefinicaoLookup {
    const char* nome;
    TipoCampo tipo;
    int tamanho;
    const char* chave;      // this dataset's key field(s)
    const char* lista;      // suffix of the list in the selection module (cdsStatus: "Status")
    const char* chaveLista; // the list's key field(s)
    const char* resultado;  // the list's field shown
};

struct TDefinicaoCalculado {
    const char* nome;
    TipoCampo tipo;
    int tamanho;
};

struct TDefinicaoDataSet {
    TDefinicaoCadeia cadeia;
    std::vector<TDefinicaoCampo> campos = {}; // none: the fields come from the statement's columns
    std::vector<TDefinicaoLookup> lookups = {};
    std::vector<TDefinicaoCalculado> calculados = {};
};

// A registry's fields: its own, then the six audit columns every registry table carries (the user, address and
// moment of the row's creation, then of its last change), all required, then `depois` (columns a join adds).
std::vector<TDefinicaoCampo> ComAuditoria(std::vector<TDefinicaoCampo> proprios,
                                          const std::vector<TDefinicaoCampo>& depois = {});
// The same with only the two users required: the addresses and moments may stay empty.
std::vector<TDefinicaoCampo> ComAuditoriaSoDosUsuarios(std::vector<TDefinicaoCampo> proprios);

// A stand-alone statement: name, text and declared parameters.
struct TDefinicaoConsulta {
    const char* nome;
    const char* sql;
    std::vector<TParametroCadeia> parametros = {};
};

// The chains of a module's definitions.
std::vector<TDefinicaoCadeia> CadeiasDe(std::span<const TDefinicaoDataSet> definicoes);

// Declares the persistent, lookup and calculated fields of a definition on its client dataset. Lookup lists are
// found with `lista(suffix)`.
void DeclararCampos(TClientDataSet& cds, const TDefinicaoDataSet& definicao,
                    const std::function<TDataSet&(std::string_view)>& lista);

// The stand-alone statements of a module, in the order of its table.
class TConsultasModulo {
  public:
    TConsultasModulo(TConexaoSQL& conexao, std::span<const TDefinicaoConsulta> definicoes);
    TConsultasModulo(const TConsultasModulo&) = delete;
    TConsultasModulo& operator=(const TConsultasModulo&) = delete;

    // The statement of a name; raises Exception when the table declares none.
    TSQLQuery& operator[](std::string_view nome);
    std::size_t Count() const { return m_consultas.size(); }
    TSQLQuery& Item(std::size_t i) { return m_consultas.at(i); }

  private:
    std::deque<TSQLQuery> m_consultas;
};
