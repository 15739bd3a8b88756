/*
 * Keeps a change log on top of the record list that TDataSet edits. Deleted records move to
 * m_excluidos. Inserted and modified records stay in m_registros and carry a status. Pendentes
 * merges the two lists in the order each change was numbered. ApplyUpdates turns each pending
 * record into a delta with MontarDelta and sends it through the provider. A record that goes
 * through is accepted with Aceitar; a refused one is collected and later passed to
 * OnReconcileError. Reconciliar then maps the chosen action to accepting, undoing with Desfazer,
 * correcting or rereading the record. CancelUpdates and MergeChangeLog undo or accept every
 * pending record without the provider.
 */
#include "dataset/ClientDataSet.h"

#include <algorithm>

#include "platform/Excecoes.h"

// Open calls this to fetch rows. Without a provider the dataset can only be opened with
// CreateDataSet.
TResultadoSQL TClientDataSet::BuscarDados()
{
    if (!m_provider)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Provedor de dados não informado");
    return m_provider->Buscar(Params);
}

// Builds an empty result with one column per declared data field, so MontarCampos binds each of
// them to a column of the same name. Calculated and lookup fields have no column and are skipped.
void TClientDataSet::CreateDataSet()
{
    // An open dataset keeps its rows; nothing is rebuilt.
    if (Active())
        return;
    TResultadoSQL vazio;
    for (int i = 0; i < FieldCount(); ++i) {
        TField& campo = Fields(i);
        if (campo.FieldKind() != fkData)
            continue;
        TColunaSQL coluna;
        coluna.nome = campo.FieldName();
        coluna.tipo = campo.DataType();
        // This mirrors MontarCampos, which reads a decimal column's size back from escala.
        if (coluna.tipo == TipoCampo::Decimal)
            coluna.escala = campo.Size;
        else
            coluna.tamanho = campo.Size;
        vazio.colunas.push_back(coluna);
    }
    // The hooks fire as in Open, but BuscarDados is not called, so no provider is needed.
    if (BeforeOpen)
        BeforeOpen(*this);
    AbrirCom(std::move(vazio));
    if (AfterOpen)
        AfterOpen(*this);
}

// Delete calls this only for records that existed before this session's changes. They are kept
// here so their deletion can be sent; a deleted record that was inserted in this session simply
// vanishes.
void TClientDataSet::RegistroExcluido(PRegistro registro)
{
    m_excluidos.push_back(std::move(registro));
}

// Each pending record is counted once, because a record has a single status. Example: one delete,
// two edits of the same record and one insert count 1 + 1 + 1 = 3.
int TClientDataSet::ChangeCount() const
{
    int total = static_cast<int>(m_excluidos.size());
    for (const auto& registro : m_registros)
        if (registro->status != usUnmodified)
            ++total;
    return total;
}

// While inserting, usInserted is reported even before Post. Otherwise the result is the status of
// the record under the cursor.
TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (State() == dsInsert)
        return usInserted;
    if (!Active() || m_registros.empty())
        return usUnmodified;
    return m_registros[m_atual]->status;
}

// The result copies shared pointers, so Aceitar and Desfazer act on the records themselves. ordem
// is set on insert, on the first modification of an unmodified record, and on delete. A later edit
// of an already modified record therefore keeps its first place.
std::vector<TDataSet::PRegistro> TClientDataSet::Pendentes() const
{
    std::vector<PRegistro> pendentes = m_excluidos;
    for (const auto& registro : m_registros)
        if (registro->status != usUnmodified)
            pendentes.push_back(registro);
    std::sort(pendentes.begin(), pendentes.end(),
              [](const PRegistro& a, const PRegistro& b) { return a->ordem < b->ordem; });
    return pendentes;
}

// Builds one delta field per column, in column order, so Campos[i] lines up with valores[i].
// Reconciliar relies on that match for raCorrect.
TRegistroDelta TClientDataSet::MontarDelta(const TRegistro& registro) const
{
    TRegistroDelta delta;
    delta.UpdateKind = registro.status == usInserted ? ukInsert : registro.status == usDeleted ? ukDelete : ukModify;
    delta.Campos.reserve(m_colunas.size());
    for (std::size_t i = 0; i < m_colunas.size(); ++i) {
        const TColunaSQL& coluna = m_colunas[i];
        TCampoDelta campo;
        campo.FieldName = coluna.nome;
        campo.DataType = coluna.tipo;
        campo.Tabela = coluna.tabela;
        campo.Coluna = coluna.coluna;
        campo.ProviderFlags = m_provider ? m_provider->FlagsIniciais(coluna.nome) : (pfInUpdate | pfInWhere);
        const TValor& atual = registro.valores[i];
        switch (delta.UpdateKind) {
        // Only non-null values count as modified on an insert; OldValue stays empty.
        case ukInsert:
            campo.NewValue = atual;
            campo.Modificado = !atual.IsNull();
            break;
        // Delete swapped the values as read back into valores, so the row is identified by what
        // was read.
        case ukDelete:
            campo.OldValue = atual;
            campo.NewValue = atual;
            break;
        case ukModify:
            // Without saved originals the old value equals the new one, so the field is not marked
            // modified.
            campo.OldValue = registro.originais.empty() ? atual : registro.originais[i];
            campo.NewValue = atual;
            campo.Modificado = !(campo.OldValue == campo.NewValue);
            break;
        }
        delta.Campos.push_back(std::move(campo));
    }
    return delta;
}

// Only the visible list is touched, and an absent record is ignored. The cursor is not adjusted
// here; callers clamp m_atual.
void TClientDataSet::RetirarVisivel(const PRegistro& registro)
{
    auto achado = std::find(m_registros.begin(), m_registros.end(), registro);
    if (achado != m_registros.end())
        m_registros.erase(achado);
}

// An accepted deleted record leaves m_excluidos, the only list of this dataset that still held it.
// Any other record becomes unmodified and drops its saved originals.
void TClientDataSet::Aceitar(const PRegistro& registro)
{
    if (registro->status == usDeleted) {
        m_excluidos.erase(std::remove(m_excluidos.begin(), m_excluidos.end(), registro), m_excluidos.end());
        return;
    }
    registro->status = usUnmodified;
    registro->originais.clear();
}

void TClientDataSet::Desfazer(const PRegistro& registro)
{
    switch (registro->status) {
    case usInserted:
        RetirarVisivel(registro);
        break;
    case usModified:
        // A moved-from vector is valid but unspecified; clear() makes it empty for sure.
        registro->valores = std::move(registro->originais);
        registro->originais.clear();
        registro->status = usUnmodified;
        CalcularCampos(*registro);
        break;
    case usDeleted: {
        m_excluidos.erase(std::remove(m_excluidos.begin(), m_excluidos.end(), registro), m_excluidos.end());
        registro->status = usUnmodified;
        // The list may have shrunk since the delete. Example: a record deleted at index 5 when
        // only 3 records remain is put back at index 3, the end.
        const std::size_t posicao = std::min(registro->posicaoExcluido, m_registros.size());
        m_registros.insert(m_registros.begin() + static_cast<std::ptrdiff_t>(posicao), registro);
        CalcularCampos(*registro);
        break;
    }
    case usUnmodified:
        break;
    }
}

// raSkip and raAbort leave the record pending; raAbort also stops the loop in ApplyUpdates.
// raMerge accepts the record as if the database had taken it. raCorrect copies the delta's
// NewValue, possibly edited by the handler, into the record and leaves it pending for the next
// ApplyUpdates.
void TClientDataSet::Reconciliar(const PRegistro& registro, TRegistroDelta& delta, TReconcileAction acao)
{
    switch (acao) {
    case raSkip:
    case raAbort:
        break;
    case raMerge:
        Aceitar(registro);
        break;
    case raCancel:
        Desfazer(registro);
        break;
    case raCorrect:
        if (registro->status != usDeleted) {
            for (std::size_t i = 0; i < delta.Campos.size() && i < registro->valores.size(); ++i)
                registro->valores[i] = delta.Campos[i].NewValue;
            CalcularCampos(*registro);
        }
        break;
    case raRefresh: {
        // An empty result means the row is no longer in the database.
        auto atual = m_provider->LerRegistroAtual(delta);
        if (!atual) {
            // the row is gone from the database: so is the record
            if (registro->status == usDeleted)
                Aceitar(registro);
            else
                RetirarVisivel(registro);
            break;
        }
        // The record first returns to what was read; for an inserted record that removes it, hence
        // the break. Then each non-empty entry of the reread row overwrites its value, and empty
        // entries keep the value as read.
        Desfazer(registro);
        if (registro->status == usInserted)
            break;
        for (std::size_t i = 0; i < atual->size() && i < registro->valores.size(); ++i)
            if ((*atual)[i])
                registro->valores[i] = *(*atual)[i];
        CalcularCampos(*registro);
        break;
    }
    }
}

// Returns 0 when closed. CheckBrowseMode first posts a modified edit, so it joins the log, or
// cancels an unmodified one.
int TClientDataSet::ApplyUpdates(int MaxErrors)
{
    if (!Active())
        return 0;
    CheckBrowseMode();
    if (!m_provider)
        throw Exception((Name.empty() ? std::string() : Name + ": ") + "Provedor de dados não informado");

    struct TFalha {
        PRegistro registro;
        TRegistroDelta delta;
        std::string mensagem;
    };
    std::vector<TFalha> falhas;
    // Each record is sent on its own. A failure does not undo records already accepted, and the
    // loop goes on to the next one.
    for (const PRegistro& registro : Pendentes()) {
        TRegistroDelta delta = MontarDelta(*registro);
        try {
            m_provider->AplicarRegistro(delta);
            Aceitar(registro);
        }
        catch (const std::exception& erro) {
            falhas.push_back(TFalha{registro, std::move(delta), erro.what()});
            // With MaxErrors 0 the first failure stops the sending; with 2 the third failure does.
            // Untried records stay pending.
            if (MaxErrors >= 0 && static_cast<int>(falhas.size()) > MaxErrors)
                break;
        }
    }

    // Each refused record is shown to the handler as the current record, then the cursor returns.
    const PRegistro atual = m_registros.empty() ? nullptr : m_registros[m_atual];
    // A refused delete is not in the visible list, so the cursor stays where it is for that
    // handler call.
    auto reposicionar = [&](const PRegistro& alvo) {
        auto achado = std::find(m_registros.begin(), m_registros.end(), alvo);
        if (achado != m_registros.end())
            PosicionarEm(static_cast<std::size_t>(achado - m_registros.begin()));
    };
    for (auto& falha : falhas) {
        TReconcileAction acao = raSkip;
        if (OnReconcileError) {
            reposicionar(falha.registro);
            EReconcileError erro(falha.mensagem, falha.delta);
            OnReconcileError(*this, erro, falha.delta.UpdateKind, acao);
            // The handler's edits to E.Registro come back into the delta that raCorrect copies
            // from.
            falha.delta = std::move(erro.Registro);
        }
        Reconciliar(falha.registro, falha.delta, acao);
        // Reconciliar may have removed visible records, leaving the cursor past the end.
        if (!m_registros.empty() && m_atual >= m_registros.size())
            m_atual = m_registros.size() - 1;
        if (acao == raAbort)
            break;
    }
    // The cursor goes back to the record it was on before reconciling. If that record is gone, it
    // goes to the nearest valid index; an empty list goes through First.
    if (!m_registros.empty()) {
        auto achado = atual ? std::find(m_registros.begin(), m_registros.end(), atual) : m_registros.end();
        if (achado != m_registros.end())
            PosicionarEm(static_cast<std::size_t>(achado - m_registros.begin()));
        else
            PosicionarEm(std::min(m_atual, m_registros.size() - 1));
    }
    else {
        First();
    }
    return static_cast<int>(falhas.size());
}

void TClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    // An edit not yet posted is dropped here, unlike ApplyUpdates, which posts it.
    Cancel();
    auto pendentes = Pendentes();
    std::reverse(pendentes.begin(), pendentes.end()); // the latest change is undone first
    for (const PRegistro& registro : pendentes) {
        if (registro->status == usInserted)
            RetirarVisivel(registro);
        else
            Desfazer(registro);
    }
    // Desfazer has already taken each deleted record out of m_excluidos; this makes sure the list
    // ends empty.
    m_excluidos.clear();
    First();
}

// Deleted records are dropped for good, and the others keep their current values as read. The
// cursor and the state are not touched, so an edit not yet posted stays in the buffer.
void TClientDataSet::MergeChangeLog()
{
    for (const PRegistro& registro : Pendentes())
        Aceitar(registro);
}
