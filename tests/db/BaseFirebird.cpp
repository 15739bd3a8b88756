/*
 * Talks straight to the Firebird client library to attach a database file, run statements and hold
 * a transaction open. Executar prepares one statement inside its own transaction, binds each
 * parameter as nullable text, rewrites each output column to nullable VARCHAR so the server does
 * the conversions, fetches all rows as strings and then commits. Transacao and Comando are scope
 * guards, so an exception at any step rolls the transaction back and drops the statement. Each
 * call fills a fresh status vector that Verificar turns into ErroBanco with the server's message
 * and SQLCODE. TransacaoAberta runs parameterless commands in one transaction until Confirmar or
 * Desfazer.
 */
#include "BaseFirebird.h"

#include <ibase.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// fb_interpret writes one message per call and advances p through the status vector; the lines are
// joined with newlines until it returns zero.
std::string Mensagem(const ISC_STATUS* status)
{
    std::string texto;
    char parte[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(parte, sizeof parte, &p) > 0) {
        if (!texto.empty())
            texto += "\n";
        texto += parte;
    }
    return texto;
}

void Verificar(const ISC_STATUS* status)
{
    // A status vector starting with 1 and holding a nonzero code in its second slot reports an
    // error; anything else is success.
    if (status[0] == 1 && status[1] != 0)
        throw ErroBanco(Mensagem(status), isc_sqlcode(status));
}

struct LiberarSqlda {
    void operator()(XSQLDA* d) const { std::free(d); }
};
using Sqlda = std::unique_ptr<XSQLDA, LiberarSqlda>;

// Clamped to at least one slot so a statement with no parameters or columns still gets a valid
// descriptor; calloc leaves every variable zeroed.
Sqlda NovoSqlda(short n)
{
    if (n < 1)
        n = 1;
    Sqlda d(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n))));
    d->version = SQLDA_VERSION1;
    d->sqln = n;
    return d;
}

// Owns a transaction: rolled back unless committed.
class Transacao {
  public:
    explicit Transacao(isc_db_handle* banco)
    {
        // Read-write, read committed reading the latest committed record version, and waiting on
        // lock conflicts instead of failing at once.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait};
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &m_tr, 1, banco, static_cast<unsigned short>(sizeof tpb), tpb);
        Verificar(status);
    }
    // Runs when Confirmar was not reached, including after an exception; a successful commit
    // leaves m_tr zero, so nothing is rolled back then.
    ~Transacao()
    {
        if (m_tr) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_tr);
        }
    }
    void Confirmar()
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &m_tr);
        Verificar(status);
    }
    isc_tr_handle* Handle() { return &m_tr; }

  private:
    isc_tr_handle m_tr = 0;
};

class Comando {
  public:
    explicit Comando(isc_db_handle* banco)
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, banco, &m_st);
        Verificar(status);
    }
    ~Comando()
    {
        ISC_STATUS_ARRAY status;
        // DSQL_drop releases the statement handle; the status is not checked, so the destructor
        // never throws.
        isc_dsql_free_statement(status, &m_st, DSQL_drop);
    }
    isc_stmt_handle* Handle() { return &m_st; }

  private:
    isc_stmt_handle m_st = 0;
};

} // namespace

BaseFirebird::BaseFirebird(const std::string& arquivo)
{
    // The buffer is a version byte followed by items written as tag, one length byte and the
    // bytes: "SYSDBA" adds the user-name tag, 6 and its six characters.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    auto acrescentar = [&dpb](char item, const std::string& valor) {
        dpb += item;
        dpb += static_cast<char>(valor.size());
        dpb += valor;
    };
    acrescentar(isc_dpb_user_name, "SYSDBA");
    acrescentar(isc_dpb_lc_ctype, "WIN1252");
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = 0;
    // Attaches into a local handle and stores it only after Verificar passes, so a failed attach
    // throws before m_banco is set and the destructor never runs.
    isc_attach_database(status, 0, arquivo.c_str(), &banco, static_cast<short>(dpb.size()), dpb.data());
    Verificar(status);
    m_banco = banco;
}

BaseFirebird::~BaseFirebird()
{
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = m_banco;
    isc_detach_database(status, &banco);
}

std::vector<Linha> BaseFirebird::Executar(const std::string& sql, const std::vector<Texto>& parametros)
{
    // Transacao is declared before Comando, so on any exit the statement is dropped first and the
    // transaction is then rolled back if it was not committed.
    isc_db_handle banco = m_banco;
    Transacao tr(&banco);
    Comando st(&banco);
    ISC_STATUS_ARRAY status;

    // Prepared with room for 20 columns; when sqld reports more, the descriptor is rebuilt at that
    // size and described again.
    Sqlda saida = NovoSqlda(20);
    isc_dsql_prepare(status, tr.Handle(), st.Handle(), 0, sql.c_str(), SQL_DIALECT_V6, saida.get());
    Verificar(status);
    if (saida->sqld > saida->sqln) {
        saida = NovoSqlda(saida->sqld);
        isc_dsql_describe(status, st.Handle(), SQL_DIALECT_V6, saida.get());
        Verificar(status);
    }

    // describe_bind reports how many markers the statement has; a count different from the
    // caller's vector throws logic_error before anything runs.
    Sqlda entrada = NovoSqlda(static_cast<short>(parametros.size()));
    isc_dsql_describe_bind(status, st.Handle(), SQL_DIALECT_V6, entrada.get());
    Verificar(status);
    if (entrada->sqld != static_cast<short>(parametros.size()))
        throw std::logic_error("parâmetros: a instrução pede " + std::to_string(entrada->sqld));
    // valores and nulos are sized before the loop and never grow, because sqldata and sqlind keep
    // pointers into them until execute.
    std::vector<std::string> valores(parametros.size());
    std::vector<short> nulos(parametros.size());
    for (size_t i = 0; i < parametros.size(); ++i) {
        XSQLVAR& v = entrada->sqlvar[i];
        const bool texto = (v.sqltype & ~1) == SQL_TEXT || (v.sqltype & ~1) == SQL_VARYING;
        valores[i] = parametros[i].value_or("");
        nulos[i] = parametros[i] ? 0 : -1;
        // Each parameter goes out as nullable CHAR of the value's length (the +1 marks it
        // nullable) and the server converts it to the real type; text parameters keep their
        // character-set subtype, the rest get 0.
        v.sqltype = SQL_TEXT + 1;
        v.sqllen = static_cast<short>(valores[i].size());
        v.sqldata = valores[i].data();
        v.sqlind = &nulos[i];
        v.sqlscale = 0;
        if (!texto)
            v.sqlsubtype = 0;
    }

    // Every column comes back as VARCHAR: the server converts numbers and dates to text.
    const short colunas = saida->sqld;
    std::vector<std::vector<char>> buffers(colunas);
    std::vector<short> indicadores(colunas);
    for (short i = 0; i < colunas; ++i) {
        XSQLVAR& v = saida->sqlvar[i];
        const bool texto = (v.sqltype & ~1) == SQL_TEXT || (v.sqltype & ~1) == SQL_VARYING;
        // Text columns keep their declared length; every other type gets room for 64 characters of
        // the text the server writes.
        const short tamanho = texto ? v.sqllen : 64;
        v.sqltype = SQL_VARYING + 1;
        v.sqllen = tamanho;
        if (!texto) {
            v.sqlscale = 0;
            v.sqlsubtype = 0;
        }
        // Two extra bytes hold the VARCHAR length prefix: a VARCHAR(16) column gets an 18-byte
        // buffer.
        buffers[i].assign(static_cast<size_t>(tamanho) + 2, 0);
        v.sqldata = buffers[i].data();
        v.sqlind = &indicadores[i];
    }

    std::vector<Linha> linhas;
    if (colunas == 0) {
        // With no output columns the statement is only executed and nothing is fetched.
        isc_dsql_execute(status, tr.Handle(), st.Handle(), SQL_DIALECT_V6,
                         parametros.empty() ? nullptr : entrada.get());
        Verificar(status);
    }
    else {
        isc_dsql_execute(status, tr.Handle(), st.Handle(), SQL_DIALECT_V6,
                         parametros.empty() ? nullptr : entrada.get());
        Verificar(status);
        for (;;) {
            // Fetch returns 100 when the rows run out; any other failure reaches Verificar.
            const ISC_STATUS r = isc_dsql_fetch(status, st.Handle(), SQL_DIALECT_V6, saida.get());
            if (r == 100)
                break;
            Verificar(status);
            Linha linha;
            for (short i = 0; i < colunas; ++i) {
                // A negative indicator means NULL and becomes nullopt; otherwise the first two
                // bytes give the length, read with memcpy since the buffer need not be aligned for
                // a short, and the text follows them.
                if (indicadores[i] < 0) {
                    linha.emplace_back(std::nullopt);
                }
                else {
                    unsigned short n;
                    std::memcpy(&n, buffers[i].data(), sizeof n);
                    linha.emplace_back(std::string(buffers[i].data() + 2, n));
                }
            }
            linhas.push_back(std::move(linha));
        }
        // Closes the cursor before the commit; the statement handle itself is dropped by Comando.
        isc_dsql_free_statement(status, st.Handle(), DSQL_close);
    }
    // The commit comes only after every row is read, so a failure at any earlier step leaves the
    // work rolled back.
    tr.Confirmar();
    return linhas;
}

Texto BaseFirebird::Valor(const std::string& sql, const std::vector<Texto>& parametros)
{
    const auto linhas = Executar(sql, parametros);
    // Throws logic_error when the query gives no row; a NULL in the first column comes back as
    // nullopt.
    if (linhas.empty() || linhas[0].empty())
        throw std::logic_error("nenhuma linha: " + sql);
    return linhas[0][0];
}

TransacaoAberta::TransacaoAberta(BaseFirebird& base) : m_banco(base.m_banco)
{
    // Same transaction parameters as Transacao; the handle is kept in m_tr until Terminar.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = m_banco;
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &banco, static_cast<unsigned short>(sizeof tpb), tpb);
    Verificar(status);
    m_tr = tr;
}

TransacaoAberta::~TransacaoAberta()
{
    if (m_tr) {
        ISC_STATUS_ARRAY status;
        isc_tr_handle tr = m_tr;
        isc_rollback_transaction(status, &tr);
    }
}

void TransacaoAberta::Executar(const std::string& sql)
{
    ISC_STATUS_ARRAY status;
    isc_db_handle banco = m_banco;
    isc_tr_handle tr = m_tr;
    // Runs with no input or output descriptor, so the statement must have no ? markers and return
    // no rows.
    isc_dsql_execute_immediate(status, &banco, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    Verificar(status);
}

void TransacaoAberta::Terminar(bool confirmar)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = m_tr;
    if (confirmar)
        isc_commit_transaction(status, &tr);
    else
        isc_rollback_transaction(status, &tr);
    // If the commit or rollback fails, Verificar throws before m_tr is cleared, so the destructor
    // still tries a rollback.
    Verificar(status);
    m_tr = 0;
}
