/*
 * Implements the base dataset: a list of shared records, a cursor index, and a state of inactive,
 * browse, edit, insert or calcfields. Open fetches rows through BuscarDados, and AbrirCom binds
 * fields to columns. Field reads go through LerCampo, which picks the record from the state via
 * RegistroLido. Writes go through GravarCampo into the edit buffer or into the record being
 * calculated. Edit and Insert copy into m_buffer, and Post moves the buffer back, setting the
 * status and the ordem the change log sorts by. Locate and Lookup switch to dsCalcFields for a
 * moment to read any record without moving the cursor.
 */
#include "dataset/DataSet.h"

#include <algorithm>

#include "platform/Excecoes.h"

namespace {

// Splits on ';', trims spaces only and drops empty items. Example: " A ; B;;" yields "A" and "B".
// The appended ';' flushes the last item.
std::vector<std::string> SepararNomes(const std::string& lista)
{
    std::vector<std::string> nomes;
    std::string atual;
    for (char c : lista + ";") {
        if (c == ';') {
            const auto i = atual.find_first_not_of(' ');
            if (i != std::string::npos)
                nomes.push_back(atual.substr(i, atual.find_last_not_of(' ') - i + 1));
            atual.clear();
        }
        else {
            atual += c;
        }
    }
    return nomes;
}

const char* const kNaoEditando = "O conjunto de dados não está em modo de edição ou inclusão";

} // namespace

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

// ---- fields ---------------------------------------------------------------------------------------------

TField& TDataSet::NovoCampo(const std::string& nome, TipoCampo tipo, int tamanho, TFieldKind kind)
{
    // Fields can be declared only while closed, because MontarCampos binds their indices on open.
    if (Active())
        throw Exception("Não é possível declarar campos com o conjunto de dados aberto");
    if (FindField(nome))
        throw Exception("Campo '" + nome + "' declarado duas vezes");
    m_campos.push_back(std::make_unique<TField>(*this, nome, tipo, tamanho, kind));
    // Every declared field is persistent. m_persistentes marks where the fields created at open
    // begin, so Close and a failed open cut back to it.
    m_persistentes = m_campos.size();
    return *m_campos.back();
}

TField& TDataSet::CreateField(const std::string& nome, TipoCampo tipo, int tamanho, bool obrigatorio)
{
    TField& campo = NovoCampo(nome, tipo, tamanho, fkData);
    campo.Required = obrigatorio;
    return campo;
}

TField& TDataSet::CreateCalcField(const std::string& nome, TipoCampo tipo, int tamanho)
{
    return NovoCampo(nome, tipo, tamanho, fkCalculated);
}

TField& TDataSet::CreateLookupField(const std::string& nome, TipoCampo tipo, int tamanho, const std::string& keyFields,
                                    TDataSet& lookupDataSet, const std::string& lookupKeyFields,
                                    const std::string& lookupResultField)
{
    TField& campo = NovoCampo(nome, tipo, tamanho, fkLookup);
    campo.KeyFields = keyFields;
    campo.LookupDataSet = &lookupDataSet;
    campo.LookupKeyFields = lookupKeyFields;
    campo.LookupResultField = lookupResultField;
    campo.ReadOnly = true;
    return campo;
}

TField* TDataSet::FindField(const std::string& nome)
{
    for (auto& campo : m_campos)
        if (MesmoNome(campo->FieldName(), nome))
            return campo.get();
    return nullptr;
}

const TField* TDataSet::FindField(const std::string& nome) const
{
    return const_cast<TDataSet*>(this)->FindField(nome);
}

TField& TDataSet::FieldByName(const std::string& nome)
{
    if (TField* campo = FindField(nome))
        return *campo;
    throw Exception((Name.empty() ? std::string() : Name + ": ") + "Campo '" + nome + "' não encontrado");
}

// Drops the fields made by the previous open. Calculated fields get slots in declaration order.
// Each data field binds to the column of the same name; when several columns match, the last one
// wins. A data field without a column aborts the open. If no data field is declared, one field is
// created per column, after the persistent ones.
void TDataSet::MontarCampos()
{
    m_campos.resize(m_persistentes);
    bool temDados = false;
    m_calcFields = 0;
    for (auto& campo : m_campos) {
        if (campo->m_kind == fkCalculated)
            campo->m_indice = static_cast<int>(m_calcFields++);
        if (campo->m_kind != fkData)
            continue;
        temDados = true;
        // This reset keeps a binding from an earlier open from surviving.
        campo->m_indice = -1;
        for (std::size_t i = 0; i < m_colunas.size(); ++i)
            if (MesmoNome(m_colunas[i].nome, campo->FieldName()))
                campo->m_indice = static_cast<int>(i);
        if (campo->m_indice < 0)
            throw Exception((Name.empty() ? std::string() : Name + ": ") + "Campo '" + campo->FieldName() +
                            "' não encontrado");
    }
    if (temDados)
        return;
    for (std::size_t i = 0; i < m_colunas.size(); ++i) {
        const TColunaSQL& coluna = m_colunas[i];
        // A decimal column's size is its number of decimals.
        const int tamanho = coluna.tipo == TipoCampo::Decimal ? coluna.escala : coluna.tamanho;
        auto campo = std::make_unique<TField>(*this, coluna.nome, coluna.tipo, tamanho, fkData);
        campo->Required = !coluna.anulavel;
        campo->m_indice = static_cast<int>(i);
        m_campos.push_back(std::move(campo));
    }
}

// ---- open and close -------------------------------------------------------------------------------------

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    AbrirCom(BuscarDados());
    if (AfterOpen)
        AfterOpen(*this);
}

void TDataSet::AbrirCom(TResultadoSQL dados)
{
    // If binding fails, the columns and generated fields are rolled back and the state stays
    // inactive.
    m_colunas = std::move(dados.colunas);
    try {
        MontarCampos();
    }
    catch (...) {
        m_colunas.clear();
        m_campos.resize(m_persistentes);
        throw;
    }
    m_registros.clear();
    m_registros.reserve(dados.linhas.size());
    for (auto& linha : dados.linhas) {
        auto registro = std::make_shared<TRegistro>();
        // Each row is padded or cut to the column count, so valores[m_indice] always exists.
        linha.resize(m_colunas.size());
        registro->valores = std::move(linha);
        registro->calculados.resize(m_calcFields);
        m_registros.push_back(std::move(registro));
    }
    m_state = dsBrowse;
    m_modificado = false;
    m_atual = 0;
    m_bof = true;
    m_eof = m_registros.empty();
    if (OnCalcFields)
        for (auto& registro : m_registros)
            CalcularCampos(*registro);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    m_state = dsInactive;
    // An edit not yet posted is discarded without the cancel hooks. DadosFechados then lets a
    // derived class clear its own state.
    m_buffer = TRegistro{};
    m_modificado = false;
    m_registros.clear();
    m_colunas.clear();
    m_campos.resize(m_persistentes);
    m_atual = 0;
    m_eof = m_bof = true;
    DadosFechados();
    if (AfterClose)
        AfterClose(*this);
}

void TDataSet::SetActive(bool ativo)
{
    if (ativo)
        Open();
    else
        Close();
}

void TDataSet::VerificarAtivo() const
{
    if (!Active())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não é possível executar esta operação num conjunto de dados fechado");
}

// ---- navigation -----------------------------------------------------------------------------------------

void TDataSet::First()
{
    // Moving first ends any edit through CheckBrowseMode, so navigation can raise Post's errors.
    VerificarAtivo();
    CheckBrowseMode();
    m_atual = 0;
    m_bof = true;
    m_eof = m_registros.empty();
}

void TDataSet::Last()
{
    VerificarAtivo();
    CheckBrowseMode();
    // On an empty list the index is 0 and both bof and eof are true.
    m_atual = m_registros.empty() ? 0 : m_registros.size() - 1;
    m_eof = true;
    m_bof = m_registros.empty();
}

void TDataSet::Next()
{
    VerificarAtivo();
    CheckBrowseMode();
    // At the last record the cursor does not move; only eof is set.
    if (m_atual + 1 < m_registros.size()) {
        ++m_atual;
        m_bof = false;
    }
    else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    VerificarAtivo();
    CheckBrowseMode();
    if (m_atual > 0 && !m_registros.empty()) {
        --m_atual;
        m_eof = false;
    }
    else {
        m_bof = true;
    }
}

int TDataSet::RecNo() const
{
    // RecNo is 1-based; it is 0 while inserting, while closed and on an empty list.
    if (m_state == dsInsert || m_state == dsInactive || m_registros.empty())
        return 0;
    return static_cast<int>(m_atual) + 1;
}

// No bounds check and no CheckBrowseMode; callers pass a valid index.
void TDataSet::PosicionarEm(std::size_t indice)
{
    m_atual = indice;
    m_eof = m_bof = false;
}

std::vector<const TField*> TDataSet::CamposDaLista(const std::string& campos) const
{
    std::vector<const TField*> lista;
    for (const auto& nome : SepararNomes(campos)) {
        const TField* campo = FindField(nome);
        if (!campo)
            throw Exception((Name.empty() ? std::string() : Name + ": ") + "Campo '" + nome + "' não encontrado");
        lista.push_back(campo);
    }
    return lista;
}

// A null matches only a null. Text is compared when either side is text, after the field value
// goes through the field's Converter. A partial key means the field text begins with the searched
// text; for example "SIL" matches "SILVA". Then come dates, integers on both sides, decimals on
// either side and finally floats. A conversion error means no match, not an exception.
bool TDataSet::Confere(const TField& campo, const TValor& valorCampo, const TValor& procurado, TLocateOptions opcoes)
{
    if (procurado.IsNull() || valorCampo.IsNull())
        return procurado.IsNull() && valorCampo.IsNull();
    try {
        if (procurado.EhTexto() || valorCampo.EhTexto()) {
            std::string a = procurado.AsString();
            std::string b = campo.Converter(valorCampo).AsString();
            if (opcoes & loCaseInsensitive) {
                a = MaiusculasAscii(std::move(a));
                b = MaiusculasAscii(std::move(b));
            }
            if (opcoes & loPartialKey)
                return b.compare(0, a.size(), a) == 0;
            return a == b;
        }
        if (procurado.EhDataHora() || valorCampo.EhDataHora())
            return procurado.AsDateTime() == valorCampo.AsDateTime();
        if (procurado.EhInteiro() && valorCampo.EhInteiro())
            return procurado.AsInt64() == valorCampo.AsInt64();
        if (procurado.EhDecimal() || valorCampo.EhDecimal())
            return procurado.AsDecimal() == valorCampo.AsDecimal();
        return procurado.AsFloat() == valorCampo.AsFloat();
    }
    catch (const EConvertError&) {
        return false;
    }
}

// Records are scanned in list order and the first match wins. The state and the reading pointer
// are restored even when a comparison raises. Without a match the cursor stays put. A values count
// that differs from the fields count raises.
bool TDataSet::Locate(const std::string& campos, const std::vector<TValor>& valores, TLocateOptions opcoes)
{
    VerificarAtivo();
    CheckBrowseMode();
    const auto lista = CamposDaLista(campos);
    if (lista.size() != valores.size())
        throw Exception("Locate: número de valores diferente do número de campos");
    for (std::size_t r = 0; r < m_registros.size(); ++r) {
        m_calculando = m_registros[r].get();
        const TDataSetState anterior = m_state;
        m_state = dsCalcFields; // read the candidate record without moving the cursor
        bool confere = true;
        try {
            for (std::size_t i = 0; i < lista.size() && confere; ++i)
                confere = Confere(*lista[i], lista[i]->Value(), valores[i], opcoes);
        }
        catch (...) {
            m_state = anterior;
            m_calculando = nullptr;
            throw;
        }
        m_state = anterior;
        m_calculando = nullptr;
        if (confere) {
            PosicionarEm(r);
            return true;
        }
    }
    return false;
}

bool TDataSet::Locate(const std::string& campo, const TValor& valor, TLocateOptions opcoes)
{
    return Locate(campo, std::vector<TValor>{valor}, opcoes);
}

// Closed returns null, and a count mismatch returns null instead of raising. Matching is exact,
// with no options. The previous state and record are restored, so Lookup can run while this
// dataset is editing or calculating.
TValor TDataSet::Lookup(const std::string& campos, const std::vector<TValor>& valores,
                        const std::string& resultado) const
{
    if (!Active())
        return {};
    const auto lista = CamposDaLista(campos);
    const TField* campoResultado = FindField(resultado);
    if (!campoResultado)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Campo '" + resultado + "' não encontrado");
    if (lista.size() != valores.size())
        return {};
    auto& eu = const_cast<TDataSet&>(*this);
    const TDataSetState anterior = m_state;
    TRegistro* anteriorCalculando = m_calculando;
    TValor achado;
    try {
        for (const auto& registro : m_registros) {
            eu.m_calculando = registro.get();
            eu.m_state = dsCalcFields;
            bool confere = true;
            for (std::size_t i = 0; i < lista.size() && confere; ++i)
                confere = Confere(*lista[i], lista[i]->Value(), valores[i], 0);
            if (confere) {
                achado = campoResultado->Value();
                break;
            }
        }
    }
    catch (...) {
        eu.m_state = anterior;
        eu.m_calculando = anteriorCalculando;
        throw;
    }
    eu.m_state = anterior;
    eu.m_calculando = anteriorCalculando;
    return achado;
}

// ---- reading and writing fields ------------------------------------------------------------------------

const TDataSet::TRegistro* TDataSet::RegistroLido() const
{
    // This picks the record that field reads see in each state.
    switch (m_state) {
    case dsCalcFields:
        return m_calculando;
    case dsEdit:
    case dsInsert:
        return &m_buffer;
    case dsBrowse:
        return m_registros.empty() ? nullptr : m_registros[m_atual].get();
    case dsInactive:
        break;
    }
    return nullptr;
}

TValor TDataSet::LerCampo(const TField& campo) const
{
    // Nothing is cached; each read of a lookup field searches the other dataset. A closed lookup
    // dataset, or any null key on this record, gives null.
    if (campo.m_kind == fkLookup) {
        if (!campo.LookupDataSet || !campo.LookupDataSet->Active())
            return {};
        std::vector<TValor> chaves;
        for (const auto& nome : SepararNomes(campo.KeyFields)) {
            const TField* chave = FindField(nome);
            if (!chave)
                throw Exception((Name.empty() ? std::string() : Name + ": ") + "Campo '" + nome + "' não encontrado");
            chaves.push_back(chave->Value());
            if (chaves.back().IsNull())
                return {};
        }
        return campo.LookupDataSet->Lookup(campo.LookupKeyFields, chaves, campo.LookupResultField);
    }
    const TRegistro* registro = RegistroLido();
    // A field without a slot, or an index outside the record, reads as null.
    if (!registro || campo.m_indice < 0)
        return {};
    const auto indice = static_cast<std::size_t>(campo.m_indice);
    if (campo.m_kind == fkCalculated)
        return indice < registro->calculados.size() ? registro->calculados[indice] : TValor{};
    return indice < registro->valores.size() ? registro->valores[indice] : TValor{};
}

void TDataSet::GravarCampo(TField& campo, const TValor& valor)
{
    // Read-only fields can be written only inside OnCalcFields. A data field can never be written
    // in dsCalcFields: only calculated fields pass that state check.
    if (campo.m_kind == fkLookup || (campo.ReadOnly && m_state != dsCalcFields))
        throw Exception("O campo '" + campo.DisplayName() + "' não pode ser alterado");
    const bool calculado = campo.m_kind == fkCalculated;
    if (!(m_state == dsEdit || m_state == dsInsert || (calculado && m_state == dsCalcFields)))
        throw Exception((Name.empty() ? std::string() : Name + ": ") + kNaoEditando);
    if (campo.m_indice < 0)
        throw Exception("O campo '" + campo.DisplayName() + "' não pode ser alterado");
    TValor novo = campo.Converter(valor);
    TRegistro& registro = m_state == dsCalcFields ? *m_calculando : m_buffer;
    auto& destino = calculado ? registro.calculados : registro.valores;
    const auto indice = static_cast<std::size_t>(campo.m_indice);
    if (destino.size() <= indice)
        destino.resize(indice + 1);
    // Calculated values skip OnValidate, OnChange and recalculation, so writing them inside
    // OnCalcFields does not re-enter it.
    if (calculado) {
        destino[indice] = std::move(novo);
        return;
    }
    // The old value is kept so a refusing OnValidate restores it, and m_modificado stays as it
    // was.
    TValor anterior = std::move(destino[indice]);
    destino[indice] = std::move(novo);
    if (campo.OnValidate) {
        try {
            campo.OnValidate(campo);
        }
        catch (...) {
            destino[indice] = std::move(anterior);
            throw;
        }
    }
    m_modificado = true;
    if (campo.OnChange)
        campo.OnChange(campo);
    // Every data write recomputes the buffer's calculated fields, including each write made by
    // OnChange itself.
    CalcularCampos(m_buffer);
}

void TDataSet::CalcularCampos(TRegistro& registro)
{
    if (!OnCalcFields)
        return;
    // All slots are reset to null first, so a slot the handler does not set reads null.
    registro.calculados.assign(m_calcFields, TValor{});
    const TDataSetState anterior = m_state;
    TRegistro* anteriorCalculando = m_calculando;
    m_state = dsCalcFields;
    m_calculando = &registro;
    try {
        OnCalcFields(*this);
    }
    catch (...) {
        m_state = anterior;
        m_calculando = anteriorCalculando;
        throw;
    }
    m_state = anterior;
    m_calculando = anteriorCalculando;
}

// ---- editing --------------------------------------------------------------------------------------------

void TDataSet::CheckBrowseMode()
{
    // An edit with no writes is cancelled rather than posted, so BeforePost does not run for it.
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modificado)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Iniciar(bool inserir, std::size_t posicao)
{
    VerificarAtivo();
    if (!CanModify())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não é possível alterar um conjunto de dados somente leitura");
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    // Append always goes to the end, and an insert position past the end is clamped.
    if (!inserir)
        posicao = m_registros.size();
    else if (posicao > m_registros.size())
        posicao = m_registros.size();
    m_buffer = TRegistro{};
    m_buffer.valores.resize(m_colunas.size());
    m_buffer.calculados.resize(m_calcFields);
    m_posicaoInsercao = posicao;
    m_state = dsInsert;
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
        CalcularCampos(m_buffer);
    }
    catch (...) {
        // the insert is given up: the dataset goes back to where it was
        m_state = dsBrowse;
        m_buffer = TRegistro{};
        m_modificado = false;
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes. A new record holding only defaults is
    // cancelled, not posted, when the cursor moves.
    m_modificado = false;
    if (AfterInsert)
        AfterInsert(*this);
}

void TDataSet::Append()
{
    Iniciar(false, 0);
}

void TDataSet::Insert()
{
    // The new record goes before the current one.
    Iniciar(true, m_registros.empty() ? 0 : m_atual);
}

void TDataSet::Edit()
{
    VerificarAtivo();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (!CanModify())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não é possível alterar um conjunto de dados somente leitura");
    // On an empty list Edit becomes an insert.
    if (m_registros.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    const TRegistro& atual = *m_registros[m_atual];
    m_buffer = TRegistro{};
    m_buffer.valores = atual.valores;
    m_buffer.calculados = atual.calculados;
    m_state = dsEdit;
    m_modificado = false;
    if (AfterEdit)
        AfterEdit(*this);
}

void TDataSet::Post()
{
    VerificarAtivo();
    if (m_state != dsEdit && m_state != dsInsert)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + kNaoEditando);
    if (BeforePost)
        BeforePost(*this);
    for (const auto& campo : m_campos) {
        // Read-only and unbound data fields are not checked for Required.
        if (campo->m_kind != fkData || !campo->Required || campo->ReadOnly || campo->m_indice < 0)
            continue;
        if (m_buffer.valores[static_cast<std::size_t>(campo->m_indice)].IsNull())
            throw Exception("O campo '" + campo->DisplayName() + "' precisa de um valor.");
    }
    if (m_state == dsInsert) {
        auto registro = std::make_shared<TRegistro>(std::move(m_buffer));
        registro->status = usInserted;
        registro->ordem = m_proximaOrdem++;
        const std::size_t posicao = std::min(m_posicaoInsercao, m_registros.size());
        m_registros.insert(m_registros.begin() + static_cast<std::ptrdiff_t>(posicao), std::move(registro));
        m_atual = posicao;
    }
    else {
        TRegistro& registro = *m_registros[m_atual];
        // Values equal to the stored ones leave the record untouched, even after writes. A record
        // that is already modified keeps its first originals and ordem, so delta old values stay
        // the values as read.
        if (registro.valores != m_buffer.valores) {
            if (registro.status == usUnmodified) {
                registro.originais = std::move(registro.valores);
                registro.status = usModified;
                registro.ordem = m_proximaOrdem++;
            }
            registro.valores = std::move(m_buffer.valores);
        }
    }
    m_buffer = TRegistro{};
    m_state = dsBrowse;
    m_modificado = false;
    m_eof = m_bof = false;
    // Recalculation runs on the stored record, because an edit moves only valores out of the
    // buffer.
    CalcularCampos(*m_registros[m_atual]);
    if (AfterPost)
        AfterPost(*this);
}

void TDataSet::Cancel()
{
    // Outside edit and insert this does nothing, and no hooks fire.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    const bool inserindo = m_state == dsInsert;
    m_state = dsBrowse;
    m_buffer = TRegistro{};
    m_modificado = false;
    if (inserindo) {
        // Cancelling an insert clamps the cursor; cancelling an edit leaves it as it was.
        m_atual = m_registros.empty() ? 0 : std::min(m_atual, m_registros.size() - 1);
        m_eof = m_bof = m_registros.empty();
    }
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::Delete()
{
    VerificarAtivo();
    if (!CanModify())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não é possível alterar um conjunto de dados somente leitura");
    // In insert state, deleting only drops the new record that was never posted.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (m_registros.empty())
        throw Exception((Name.empty() ? std::string() : Name + ": ") +
                        "Não é possível executar esta operação num conjunto de dados vazio");
    const PRegistro alvo = m_registros[m_atual];
    if (BeforeDelete)
        BeforeDelete(*this);
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    // BeforeDelete may have saved the record and seen that save refused and undone; when that took the
    // record away there is nothing left to delete, and the record now under the cursor is not the one meant.
    if (std::find(m_registros.begin(), m_registros.end(), alvo) == m_registros.end())
        return;
    PRegistro registro = m_registros[m_atual];
    m_registros.erase(m_registros.begin() + static_cast<std::ptrdiff_t>(m_atual));
    // A record inserted in this session leaves no trace. Any other record is marked deleted with a
    // new ordem and handed to RegistroExcluido.
    if (registro->status != usInserted) {
        if (registro->status == usModified)
            std::swap(registro->valores, registro->originais); // the row is located by what was read
        registro->originais.clear();
        registro->status = usDeleted;
        registro->ordem = m_proximaOrdem++;
        // Desfazer puts a restored record back at this index.
        registro->posicaoExcluido = m_atual;
        RegistroExcluido(registro);
    }
    if (m_atual >= m_registros.size() && !m_registros.empty())
        m_atual = m_registros.size() - 1;
    m_bof = m_registros.empty();
    m_eof = m_registros.empty();
    if (AfterDelete)
        AfterDelete(*this);
}
