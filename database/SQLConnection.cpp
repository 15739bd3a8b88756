#include "database/SQLConnection.h"

#include <ibase.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/AvisoEspera.h"
#include "platform/Excecoes.h"
#include "platform/SinaisTermino.h"

namespace {

constexpr unsigned short DIALETO = 3;
constexpr const char* CONJUNTO_CARACTERES = "WIN1252";
// The server's number of that character set, for the texts of a statement run in one exchange.
constexpr short ID_CONJUNTO_CARACTERES = 53;
// Characters a text column of such a statement is read into when it gives no size.
constexpr short TAMANHO_TEXTO_LINHA = 4096;
// Days between the server's day zero (17/11/1858) and the system's (30/12/1899).
constexpr int DIAS_ATE_DATA_ZERO = static_cast<int>((std::chrono::sys_days{std::chrono::year{1899} / 12 / 30} -
                                                     std::chrono::sys_days{std::chrono::year{1858} / 11 / 17})
                                                        .count());
constexpr double FRACOES_POR_DIA = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// A failure of the client library: the server's message lines and the first error code.
struct FalhaFirebird {
    std::string mensagem;
    ISC_STATUS codigo = 0;
};

std::string MensagemDoStatus(const ISC_STATUS* status)
{
    std::string mensagem;
    const ISC_STATUS* vetor = status;
    char linha[1024];
    while (fb_interpret(linha, sizeof linha, &vetor) > 0) {
        if (!mensagem.empty())
            mensagem += "\n";
        mensagem += linha;
    }
    return mensagem;
}

void Verificar(const ISC_STATUS* status)
{
    if (status[0] == 1 && status[1] != 0)
        throw FalhaFirebird{MensagemDoStatus(status), status[1]};
}

bool ConexaoPerdida(ISC_STATUS codigo)
{
    return codigo == isc_network_error || codigo == isc_lost_db_connection || codigo == isc_att_shutdown ||
           codigo == isc_shutdown || codigo == isc_net_read_err || codigo == isc_net_write_err;
}

TDateTime ParaDateTime(ISC_DATE data, ISC_TIME hora)
{
    const double dias = static_cast<double>(data - DIAS_ATE_DATA_ZERO);
    const double fracao = static_cast<double>(hora) / FRACOES_POR_DIA;
    // Before day zero the system counts the time of day away from zero, as the date part.
    return TDateTime{dias < 0 ? dias - fracao : dias + fracao};
}

void DeDateTime(TDateTime valor, ISC_DATE& data, ISC_TIME& hora)
{
    double inteiro = std::trunc(valor.dias);
    long long fracoes = std::llround(std::fabs(valor.dias - inteiro) * FRACOES_POR_DIA);
    if (fracoes >= static_cast<long long>(FRACOES_POR_DIA)) {
        fracoes = 0;
        inteiro += valor.dias < 0 ? -1 : 1;
    }
    data = static_cast<ISC_DATE>(static_cast<long long>(inteiro) + DIAS_ATE_DATA_ZERO);
    hora = static_cast<ISC_TIME>(fracoes);
}

// A value of the client library's buffers, which need not be aligned for its type.
template <typename T> T Ler(const char* dados)
{
    T valor;
    std::memcpy(&valor, dados, sizeof valor);
    return valor;
}

// An XSQLDA with room for n columns, released with free().
struct LiberarXsqlda {
    void operator()(XSQLDA* d) const { std::free(d); }
};
using PtrXsqlda = std::unique_ptr<XSQLDA, LiberarXsqlda>;

PtrXsqlda NovoXsqlda(short n)
{
    if (n < 1)
        n = 1;
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!d)
        throw std::bad_alloc();
    d->version = SQLDA_VERSION1;
    d->sqln = n;
    return PtrXsqlda(d);
}

// A transaction of one statement: read committed, newest committed versions, waiting on locks.
class Transacao {
  public:
    explicit Transacao(isc_db_handle* banco)
    {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait};
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &m_handle, 1, banco, static_cast<unsigned short>(sizeof tpb), tpb);
        Verificar(status);
    }
    ~Transacao()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_handle);
        }
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void Commit()
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &m_handle);
        Verificar(status);
    }
    isc_tr_handle* Handle() { return &m_handle; }

  private:
    isc_tr_handle m_handle = 0;
};

class Blob {
  public:
    ~Blob()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_cancel_blob(status, &m_handle);
        }
    }
    isc_blob_handle* Handle() { return &m_handle; }
    void Fechar()
    {
        ISC_STATUS_ARRAY status;
        isc_close_blob(status, &m_handle);
        Verificar(status);
    }

  private:
    isc_blob_handle m_handle = 0;
};

std::string LerBlob(isc_db_handle* banco, isc_tr_handle* transacao, ISC_QUAD id)
{
    ISC_STATUS_ARRAY status;
    Blob blob;
    isc_open_blob2(status, banco, transacao, blob.Handle(), &id, 0, nullptr);
    Verificar(status);
    std::string conteudo;
    char trecho[32768];
    for (;;) {
        unsigned short lidos = 0;
        const ISC_STATUS r = isc_get_segment(status, blob.Handle(), &lidos, sizeof trecho, trecho);
        if (r == isc_segstr_eof)
            break;
        if (r != 0 && r != isc_segment)
            Verificar(status);
        conteudo.append(trecho, lidos);
    }
    blob.Fechar();
    return conteudo;
}

ISC_QUAD GravarBlob(isc_db_handle* banco, isc_tr_handle* transacao, const std::string& conteudo)
{
    ISC_STATUS_ARRAY status;
    ISC_QUAD id{};
    Blob blob;
    isc_create_blob2(status, banco, transacao, blob.Handle(), &id, 0, nullptr);
    Verificar(status);
    constexpr std::size_t TRECHO = 32768;
    for (std::size_t pos = 0; pos < conteudo.size(); pos += TRECHO) {
        const auto n = static_cast<unsigned short>(std::min(TRECHO, conteudo.size() - pos));
        isc_put_segment(status, blob.Handle(), n, conteudo.data() + pos);
        Verificar(status);
    }
    blob.Fechar();
    return id;
}

// A prepared statement with its column and parameter descriptions and their buffers.
class Instrucao {
  public:
    Instrucao(isc_db_handle* banco, isc_tr_handle* transacao, const std::string& sql)
        : m_banco(banco), m_transacao(transacao)
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, banco, &m_handle);
        Verificar(status);
        m_saida = NovoXsqlda(20);
        isc_dsql_prepare(status, transacao, &m_handle, 0, sql.c_str(), DIALETO, m_saida.get());
        Verificar(status);
        if (m_saida->sqld > m_saida->sqln) {
            m_saida = NovoXsqlda(m_saida->sqld);
            isc_dsql_describe(status, &m_handle, DIALETO, m_saida.get());
            Verificar(status);
        }
        m_entrada = NovoXsqlda(10);
        isc_dsql_describe_bind(status, &m_handle, DIALETO, m_entrada.get());
        Verificar(status);
        if (m_entrada->sqld > m_entrada->sqln) {
            m_entrada = NovoXsqlda(m_entrada->sqld);
            isc_dsql_describe_bind(status, &m_handle, DIALETO, m_entrada.get());
            Verificar(status);
        }
        m_tipo = Informacao(isc_info_sql_stmt_type);
        PrepararColunas();
        m_entradaDescrita.assign(m_entrada->sqlvar, m_entrada->sqlvar + m_entrada->sqld);
    }
    ~Instrucao()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_handle, DSQL_drop);
        }
    }
    Instrucao(const Instrucao&) = delete;
    Instrucao& operator=(const Instrucao&) = delete;

    int QuantidadeParametros() const { return m_entrada->sqld; }

    // A statement kept prepared runs again in another transaction, with its parameters as described.
    void Reutilizar(isc_tr_handle* transacao)
    {
        m_transacao = transacao;
        std::copy(m_entradaDescrita.begin(), m_entradaDescrita.end(), m_entrada->sqlvar);
    }
    // Statements worth keeping prepared: queries and data changes (never DDL or procedure calls, whose
    // objects a prepared statement would keep in use).
    bool Reutilizavel() const
    {
        return m_tipo == isc_info_sql_stmt_select || m_tipo == isc_info_sql_stmt_insert ||
               m_tipo == isc_info_sql_stmt_update || m_tipo == isc_info_sql_stmt_delete;
    }
    bool AlteraEstrutura() const { return m_tipo == isc_info_sql_stmt_ddl; }
    // A plain SELECT: it reads and locks nothing.
    bool SoLe() const { return m_tipo == isc_info_sql_stmt_select; }
    // Closes the cursor of a query before its transaction ends.
    void FecharCursor()
    {
        if (TemCursor() && m_cursorAberto) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &m_handle, DSQL_close);
            Verificar(status);
        }
        m_cursorAberto = false;
    }

    void Vincular(int indice, const TValor& valor, const std::string& nome)
    {
        XSQLVAR& v = m_entrada->sqlvar[indice];
        auto& buffer = m_bufEntrada[static_cast<std::size_t>(indice)];
        auto& indicador = m_indEntrada[static_cast<std::size_t>(indice)];
        const short tipo = static_cast<short>(v.sqltype & ~1);
        v.sqlind = &indicador;
        if (valor.IsNull()) {
            indicador = -1;
            buffer.assign(static_cast<std::size_t>(std::max<short>(v.sqllen, 8)) + 2, 0);
            v.sqltype = static_cast<short>(tipo | 1);
            v.sqldata = buffer.data();
            return;
        }
        indicador = 0;
        if (valor.EhTexto() && tipo != SQL_BLOB) {
            // A text goes as text and the server converts it to the parameter's type, as it would convert
            // a literal (dates as "yyyy-mm-dd hh:nn:ss", numbers with "." as the decimal separator).
            VincularTexto(v, buffer, valor.AsString(), nome);
            return;
        }
        auto guardar = [&](const void* dados, std::size_t n, short novoTipo) {
            buffer.assign(static_cast<const char*>(dados), static_cast<const char*>(dados) + n);
            v.sqltype = static_cast<short>(novoTipo | 1);
            v.sqldata = buffer.data();
        };
        switch (tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            ISC_INT64 n;
            if (v.sqlscale < 0)
                n = valor.AsDecimal().ComEscala(-v.sqlscale).Unidades();
            else if (valor.EhReal())
                n = std::llround(valor.AsFloat());
            else
                n = valor.AsInt64();
            guardar(&n, sizeof n, SQL_INT64);
            v.sqllen = sizeof n;
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double d = valor.AsFloat();
            guardar(&d, sizeof d, SQL_DOUBLE);
            v.sqllen = sizeof d;
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING:
            VincularTexto(v, buffer, valor.AsString(), nome);
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            DeDateTime(valor.AsDateTime(), ts.timestamp_date, ts.timestamp_time);
            if (tipo == SQL_TYPE_DATE) {
                guardar(&ts.timestamp_date, sizeof ts.timestamp_date, SQL_TYPE_DATE);
                v.sqllen = sizeof ts.timestamp_date;
            }
            else if (tipo == SQL_TYPE_TIME) {
                guardar(&ts.timestamp_time, sizeof ts.timestamp_time, SQL_TYPE_TIME);
                v.sqllen = sizeof ts.timestamp_time;
            }
            else {
                guardar(&ts, sizeof ts, SQL_TIMESTAMP);
                v.sqllen = sizeof ts;
            }
            break;
        }
        case SQL_BLOB: {
            const ISC_QUAD id = GravarBlob(m_banco, m_transacao, valor.AsString());
            guardar(&id, sizeof id, SQL_BLOB);
            v.sqllen = sizeof id;
            break;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN b = valor.AsInt64() != 0 ? FB_TRUE : FB_FALSE;
            guardar(&b, sizeof b, SQL_BOOLEAN);
            v.sqllen = sizeof b;
            break;
        }
        case SQL_NULL: {
            const char nada = 0;
            guardar(&nada, 1, SQL_NULL);
            break;
        }
        default:
            throw Exception("Tipo de dado não suportado no parâmetro '" + nome + "'.");
        }
    }

    static void VincularTexto(XSQLVAR& v, std::vector<char>& buffer, const std::string& texto, const std::string& nome)
    {
        if (texto.size() > 32765)
            throw Exception("Texto longo demais para o parâmetro '" + nome + "'.");
        buffer.assign(texto.begin(), texto.end());
        buffer.push_back(0);
        // Text parameters other than texts take the connection's character set.
        if ((v.sqltype & ~1) != SQL_TEXT && (v.sqltype & ~1) != SQL_VARYING)
            v.sqlsubtype = 0;
        v.sqltype = SQL_TEXT | 1;
        v.sqllen = static_cast<ISC_SHORT>(texto.size());
        v.sqldata = buffer.data();
    }

    bool TemCursor() const { return m_tipo == isc_info_sql_stmt_select || m_tipo == isc_info_sql_stmt_select_for_upd; }
    bool DevolveLinha() const { return m_saida->sqld > 0; }

    void Executar()
    {
        ISC_STATUS_ARRAY status;
        if (!TemCursor() && DevolveLinha())
            isc_dsql_execute2(status, m_transacao, &m_handle, DIALETO, m_entrada.get(), m_saida.get());
        else
            isc_dsql_execute(status, m_transacao, &m_handle, DIALETO, m_entrada.get());
        Verificar(status);
        m_cursorAberto = TemCursor();
    }

    // Next row of the cursor into the buffers; false at the end.
    bool Buscar()
    {
        ISC_STATUS_ARRAY status;
        const ISC_STATUS r = isc_dsql_fetch(status, &m_handle, DIALETO, m_saida.get());
        if (r == 100)
            return false;
        Verificar(status);
        return true;
    }

    std::vector<TColunaSQL> Colunas() const
    {
        std::vector<TColunaSQL> colunas;
        colunas.reserve(static_cast<std::size_t>(m_saida->sqld));
        for (int i = 0; i < m_saida->sqld; ++i) {
            const XSQLVAR& v = m_saida->sqlvar[i];
            TColunaSQL c;
            c.nome.assign(v.aliasname, static_cast<std::size_t>(v.aliasname_length));
            c.tabela.assign(v.relname, static_cast<std::size_t>(v.relname_length));
            c.coluna.assign(v.sqlname, static_cast<std::size_t>(v.sqlname_length));
            c.tipo = TipoDaColuna(v);
            if (c.tipo == TipoCampo::Texto)
                c.tamanho = v.sqllen;
            c.escala = v.sqlscale < 0 ? -v.sqlscale : 0;
            c.anulavel = m_anulavel[static_cast<std::size_t>(i)];
            colunas.push_back(std::move(c));
        }
        return colunas;
    }

    // The current row, appended to the rows read so far.
    void AcrescentarLinha(std::vector<std::vector<TValor>>& linhas) const
    {
        std::vector<TValor>& linha = linhas.emplace_back();
        linha.reserve(static_cast<std::size_t>(m_saida->sqld));
        for (int i = 0; i < m_saida->sqld; ++i)
            linha.push_back(ValorDaColuna(m_saida->sqlvar[i]));
    }

    std::int64_t LinhasAlteradas()
    {
        const char item = isc_info_sql_records;
        char resposta[128];
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &m_handle, 1, &item, sizeof resposta, resposta);
        Verificar(status);
        std::int64_t total = 0;
        if (resposta[0] != isc_info_sql_records)
            return 0;
        const char* p = resposta + 3;
        const char* fim = resposta + sizeof resposta;
        while (p < fim && *p != isc_info_end) {
            const char sub = *p++;
            const short n = static_cast<short>(isc_vax_integer(p, 2));
            p += 2;
            const ISC_LONG quantidade = isc_vax_integer(p, n);
            p += n;
            if (sub == isc_info_req_insert_count || sub == isc_info_req_update_count ||
                sub == isc_info_req_delete_count)
                total += quantidade;
        }
        return total;
    }

  private:
    int Informacao(char item)
    {
        char resposta[16];
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &m_handle, 1, &item, sizeof resposta, resposta);
        Verificar(status);
        if (resposta[0] != item)
            return 0;
        const short n = static_cast<short>(isc_vax_integer(resposta + 1, 2));
        return static_cast<int>(isc_vax_integer(resposta + 3, n));
    }

    void PrepararColunas()
    {
        std::size_t total = 0;
        std::vector<std::size_t> posicoes;
        for (int i = 0; i < m_saida->sqld; ++i) {
            const XSQLVAR& v = m_saida->sqlvar[i];
            std::size_t n = static_cast<std::size_t>(v.sqllen);
            if ((v.sqltype & ~1) == SQL_VARYING)
                n += 2;
            total = (total + 7) & ~std::size_t{7};
            posicoes.push_back(total);
            total += std::max<std::size_t>(n, 1);
        }
        m_bufSaida.assign(total + 8, 0);
        // Whether the server says the column accepts null, before every column gets an indicator.
        m_anulavel.clear();
        for (int i = 0; i < m_saida->sqld; ++i)
            m_anulavel.push_back((m_saida->sqlvar[i].sqltype & 1) != 0);
        m_indSaida.assign(static_cast<std::size_t>(m_saida->sqld), 0);
        for (int i = 0; i < m_saida->sqld; ++i) {
            XSQLVAR& v = m_saida->sqlvar[i];
            v.sqldata = m_bufSaida.data() + posicoes[static_cast<std::size_t>(i)];
            v.sqlind = &m_indSaida[static_cast<std::size_t>(i)];
            v.sqltype = static_cast<short>(v.sqltype | 1);
        }
        m_bufEntrada.resize(static_cast<std::size_t>(m_entrada->sqld));
        m_indEntrada.assign(static_cast<std::size_t>(m_entrada->sqld), -1);
    }

    static TipoCampo TipoDaColuna(const XSQLVAR& v)
    {
        switch (v.sqltype & ~1) {
        case SQL_SHORT:
            return v.sqlscale < 0 ? TipoCampo::Decimal : TipoCampo::Smallint;
        case SQL_LONG:
            return v.sqlscale < 0 ? TipoCampo::Decimal : TipoCampo::Inteiro;
        case SQL_INT64:
            return v.sqlscale < 0 ? TipoCampo::Decimal : TipoCampo::Bigint;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return TipoCampo::Duplo;
        case SQL_TEXT:
        case SQL_VARYING:
            return TipoCampo::Texto;
        case SQL_TYPE_DATE:
            return TipoCampo::Data;
        case SQL_TYPE_TIME:
            return TipoCampo::Hora;
        case SQL_TIMESTAMP:
            return TipoCampo::DataHora;
        case SQL_BLOB:
            return v.sqlsubtype == 1 ? TipoCampo::Memo : TipoCampo::Binario;
        case SQL_BOOLEAN:
            return TipoCampo::Smallint;
        default:
            return TipoCampo::Desconhecido;
        }
    }

    TValor ValorDaColuna(const XSQLVAR& v) const
    {
        if ((v.sqltype & ~1) == SQL_BLOB && !(v.sqlind && *v.sqlind < 0))
            return TValor(LerBlob(m_banco, m_transacao, Ler<ISC_QUAD>(v.sqldata)));
        return ValorSimples(v);
    }

  public:
    // The value of a column of any type but blob, from its buffer.
    static TValor ValorSimples(const XSQLVAR& v)
    {
        if (v.sqlind && *v.sqlind < 0)
            return TValor();
        const char* d = v.sqldata;
        auto inteiro = [&](ISC_INT64 n) -> TValor {
            if (v.sqlscale < 0)
                return TValor(TDecimal(n, -v.sqlscale));
            return TValor(static_cast<std::int64_t>(n));
        };
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
            return TValor(std::string(d, static_cast<std::size_t>(v.sqllen)));
        case SQL_VARYING:
            return TValor(std::string(d + 2, static_cast<std::size_t>(Ler<short>(d))));
        case SQL_SHORT:
            return inteiro(Ler<ISC_SHORT>(d));
        case SQL_LONG:
            return inteiro(Ler<ISC_LONG>(d));
        case SQL_INT64:
            return inteiro(Ler<ISC_INT64>(d));
        case SQL_FLOAT:
            return TValor(static_cast<double>(Ler<float>(d)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return TValor(Ler<double>(d));
        case SQL_TYPE_DATE:
            return TValor(ParaDateTime(Ler<ISC_DATE>(d), 0));
        case SQL_TYPE_TIME:
            return TValor(ParaDateTime(DIAS_ATE_DATA_ZERO, Ler<ISC_TIME>(d)));
        case SQL_TIMESTAMP: {
            const auto ts = Ler<ISC_TIMESTAMP>(d);
            return TValor(ParaDateTime(ts.timestamp_date, ts.timestamp_time));
        }
        case SQL_BOOLEAN:
            return TValor(static_cast<std::int64_t>(*d != FB_FALSE ? 1 : 0));
        default:
            return TValor();
        }
    }

  private:
    isc_db_handle* m_banco;
    isc_tr_handle* m_transacao;
    isc_stmt_handle m_handle = 0;
    int m_tipo = 0;
    PtrXsqlda m_saida;
    PtrXsqlda m_entrada;
    std::vector<char> m_bufSaida;
    std::vector<short> m_indSaida;
    std::vector<bool> m_anulavel;
    std::vector<XSQLVAR> m_entradaDescrita;
    bool m_cursorAberto = false;
    std::vector<std::vector<char>> m_bufEntrada;
    std::vector<short> m_indEntrada;
};

// Work on an attachment on a thread of its own; its descriptor becomes readable when the work has ended.
class TarefaBanco {
  public:
    TarefaBanco() = default;
    ~TarefaBanco()
    {
        Juntar();
        if (m_fim >= 0)
            close(m_fim);
    }
    TarefaBanco(const TarefaBanco&) = delete;
    TarefaBanco& operator=(const TarefaBanco&) = delete;

    // Runs the work on the attachment `banco` (the one to cut when the wait is given up).
    void Iniciar(isc_db_handle banco, std::function<void()> corpo)
    {
        Juntar();
        if (m_fim < 0)
            m_fim = eventfd(0, EFD_CLOEXEC);
        alvo = banco;
        m_fio = std::thread([this, corpo = std::move(corpo)] {
            corpo();
            eventfd_write(m_fim, 1);
        });
    }
    bool Ativa() const { return m_fio.joinable(); }
    int Descritor() const { return m_fim; }
    void Juntar()
    {
        if (!m_fio.joinable())
            return;
        m_fio.join();
        eventfd_t valor = 0;
        eventfd_read(m_fim, &valor);
        alvo = 0;
    }

    isc_db_handle alvo = 0;

  private:
    std::thread m_fio;
    int m_fim = -1;
};

std::atomic<int> g_anexacoesAbandonadas{0};

// One attach, which may be left behind by a wait given up: what it opens then is detached when it ends.
class Anexacao {
  public:
    Anexacao() : m_fim(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Anexacao()
    {
        if (m_fim >= 0)
            close(m_fim);
    }
    Anexacao(const Anexacao&) = delete;
    Anexacao& operator=(const Anexacao&) = delete;

    void Anexar(const std::string& caminho, const std::string& dpb)
    {
        ISC_STATUS_ARRAY status;
        isc_db_handle aberto = 0;
        isc_attach_database(status, 0, caminho.c_str(), &aberto, static_cast<short>(dpb.size()), dpb.data());
        std::string mensagem;
        if (status[0] == 1 && status[1] != 0) {
            mensagem = MensagemDoStatus(status);
            Desanexar(aberto);
        }
        const std::lock_guard trava(m_guarda);
        m_terminou = true;
        if (m_abandonada) {
            Desanexar(aberto);
            --g_anexacoesAbandonadas;
        }
        else {
            banco = aberto;
            falha = mensagem;
        }
        eventfd_write(m_fim, 1);
    }
    void Abandonar()
    {
        const std::lock_guard trava(m_guarda);
        m_abandonada = true;
        Desanexar(banco);
        if (!m_terminou)
            ++g_anexacoesAbandonadas;
    }
    int Descritor() const { return m_fim; }

    isc_db_handle banco = 0;
    std::string falha;

  private:
    static void Desanexar(isc_db_handle& aberto)
    {
        if (aberto) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &aberto);
            aberto = 0;
        }
    }

    std::mutex m_guarda;
    bool m_abandonada = false;
    bool m_terminou = false;
    int m_fim;
};

// A database given as "host:file", "host/port:file" or "inet://...": a server, not the embedded engine.
bool NoServidor(const std::string& caminho)
{
    const std::size_t doisPontos = caminho.find(':');
    return doisPontos != std::string::npos && doisPontos > 0 && caminho[0] != '/';
}

void AcrescentarDpb(std::string& dpb, char item, const std::string& valor)
{
    if (valor.size() > 255)
        throw Exception("Parâmetro de conexão longo demais.");
    dpb += item;
    dpb += static_cast<char>(valor.size());
    dpb += valor;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

std::string& TParametrosConexao::operator[](const std::string& nome)
{
    for (auto& [n, v] : m_itens)
        if (MesmoNome(n, nome))
            return v;
    m_itens.emplace_back(nome, std::string());
    return m_itens.back().second;
}

std::string TParametrosConexao::Valor(const std::string& nome) const
{
    for (const auto& [n, v] : m_itens)
        if (MesmoNome(n, nome))
            return v;
    return {};
}

// ---------------------------------------------------------------------------------------------------------------

struct TSQLConnection::Impl {
    isc_db_handle banco = 0;
    // Attached to a server (not the embedded engine): its calls wait for the network.
    bool remoto = false;
    // Seconds a call may wait for the server (the connection's time-out).
    int limiteSegundos = TEMPO_LIMITE_CONEXAO_PADRAO;
    // The message of an attach that let its whole time-out pass, and its database: a statement that finds the
    // connection closed does not wait for that server again (an explicit Open does).
    std::string esgotada, esgotadaCaminho;

    // Work on the attachment on a thread of its own: the background reads and detach (LerAoFundo, FecharAoFundo)
    // and, on a server, every statement, so that the window thread waits with a way out. Every other use of the
    // connection waits for it to end.
    TarefaBanco tarefaAoFundo;
    std::atomic<bool> tarefaTerminou{true};
    // A wait for the work is running (its notice runs the event loop): the connection takes no other work.
    bool esperando = false;

    // Waits for the work in the background. On a server the wait is bounded by the connection's time-out, shows
    // that it waits and can be given up; then, and on a termination signal, the attachment is cut on this side
    // (the blocked call returns at once) and closed. The result says how it ended.
    FimEspera EsperarTarefa(bool& termino)
    {
        termino = false;
        if (!tarefaAoFundo.Ativa())
            return FimEspera::Concluida;
        if (!remoto) {
            tarefaAoFundo.Juntar();
            return FimEspera::Concluida;
        }
        FimEspera fim = FimEspera::Concluida;
        esperando = true;
        try {
            fim = EsperarComAviso(tarefaAoFundo.Descritor(), TEXTO_ESPERA_BANCO, std::chrono::seconds(limiteSegundos));
        }
        catch (const ETerminoSolicitado&) {
            termino = true;
        }
        esperando = false;
        if (!termino && fim == FimEspera::Concluida) {
            tarefaAoFundo.Juntar();
            return fim;
        }
        ISC_STATUS_ARRAY status;
        isc_db_handle alvo = tarefaAoFundo.alvo;
        fb_cancel_operation(status, &alvo, fb_cancel_abort);
        tarefaAoFundo.Juntar();
        preparadas.clear();
        lidos.clear();
        transacaoAcao.reset();
        if (banco) {
            isc_detach_database(status, &banco);
            banco = 0;
        }
        return fim;
    }

    void AguardarTarefaAoFundo()
    {
        if (esperando)
            throw Exception(MENSAGEM_CONEXAO_OCUPADA);
        bool termino = false;
        const FimEspera fim = EsperarTarefa(termino);
        if (termino)
            throw ETerminoSolicitado();
        if (fim == FimEspera::Desistencia)
            throw Exception(MENSAGEM_ESPERA_CANCELADA);
        if (fim == FimEspera::TempoEsgotado)
            throw Exception(MensagemServidorSemResposta(limiteSegundos));
    }

    // The transaction of the user action in course (IniciarAcao to ConcluirAcao), started by its first statement;
    // while there is one, every statement runs in it. An attachment handed over brings it along, and closing the
    // attachment commits it.
    int niveisAcao = 0;
    std::unique_ptr<Transacao> transacaoAcao;

    // Commits the action's transaction: on a server bounded as a statement is, or in the background (the next use
    // of the connection waits for it; a failure there is not reported: only for actions that wrote nothing).
    void Efetivar(TSQLConnection& conexao, bool aoFundo)
    {
        AguardarTarefaAoFundo();
        if (!transacaoAcao)
            return;
        if (aoFundo && remoto) {
            tarefaTerminou = false;
            tarefaAoFundo.Iniciar(banco, [this] {
                try {
                    transacaoAcao->Commit();
                }
                catch (...) {
                }
                transacaoAcao.reset();
                tarefaTerminou = true;
            });
            return;
        }
        std::exception_ptr falha;
        auto efetivar = [&] {
            try {
                transacaoAcao->Commit();
            }
            catch (...) {
                falha = std::current_exception();
            }
            transacaoAcao.reset();
        };
        if (!remoto) {
            efetivar();
        }
        else {
            tarefaAoFundo.Iniciar(banco, efetivar);
            AguardarTarefaAoFundo();
        }
        if (!falha)
            return;
        try {
            std::rethrow_exception(falha);
        }
        catch (const FalhaFirebird& f) {
            if (ConexaoPerdida(f.codigo))
                conexao.Close();
            throw Exception(f.mensagem);
        }
    }

    // What LerAoFundo read, by text: answers only the statement that comes next, and goes with the attachment.
    std::vector<std::pair<std::string, TResultadoSQL>> lidos;

    auto Lido(const std::string& sql)
    {
        return std::find_if(lidos.begin(), lidos.end(), [&](const auto& item) { return item.first == sql; });
    }

    // An attachment let go, with the transaction of the action it was in (none: nothing to commit).
    struct Anexo {
        isc_db_handle banco = 0;
        std::unique_ptr<Transacao> transacao;
        bool remoto = false;
        int limiteSegundos = TEMPO_LIMITE_CONEXAO_PADRAO;
    };

    // Lets the attachment go (banco 0 when there is none), once the work in the background has ended, with what
    // was kept for it: its prepared statements and the rows read ahead go; its open transaction comes along.
    Anexo Soltar()
    {
        bool termino = false;
        EsperarTarefa(termino);
        preparadas.clear();
        lidos.clear();
        Anexo anexo;
        anexo.transacao = std::move(transacaoAcao);
        anexo.remoto = remoto;
        anexo.limiteSegundos = limiteSegundos;
        anexo.banco = std::exchange(banco, 0);
        return anexo;
    }

    // Commits the transaction of an attachment let go (a failure is not reported: the attachment is closing) and
    // detaches it.
    static void Desanexar(Anexo& anexo)
    {
        if (anexo.transacao) {
            try {
                anexo.transacao->Commit();
            }
            catch (...) {
            }
            anexo.transacao.reset();
        }
        if (anexo.banco) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &anexo.banco);
            anexo.banco = 0;
        }
    }

    // Statements kept prepared, by text, the most recently used last. Dropped before any statement that changes
    // the database's structure and when the connection closes.
    static constexpr std::size_t MAXIMO_PREPARADAS = 16;
    std::vector<std::pair<std::string, std::unique_ptr<Instrucao>>> preparadas;

    // Statement texts with named parameters as the client library takes them, by the text as written, the most
    // recently used last: reading a text for its parameters cost more than the rest of an insert's own work.
    std::vector<std::pair<std::string, TSQLPosicional>> traducoes;

    const TSQLPosicional& Traduzir(const std::string& sql)
    {
        auto achada =
            std::find_if(traducoes.begin(), traducoes.end(), [&](const auto& item) { return item.first == sql; });
        if (achada != traducoes.end()) {
            std::rotate(achada, achada + 1, traducoes.end());
            return traducoes.back().second;
        }
        if (traducoes.size() >= MAXIMO_PREPARADAS)
            traducoes.erase(traducoes.begin());
        return traducoes.emplace_back(sql, TraduzirParametros(sql)).second;
    }

    void Esquecer(const std::string& sql)
    {
        std::erase_if(preparadas, [&](const auto& item) { return item.first == sql; });
    }

    template <class Funcao> auto Rodar(TSQLConnection& conexao, Funcao&& noBanco)
    {
        AguardarTarefaAoFundo();
        lidos.clear();
        if (!banco && !esgotada.empty() && conexao.Params.Valor("DATABASE") == esgotadaCaminho)
            throw Exception(esgotada);
        conexao.Open();
        try {
            if (!remoto)
                return noBanco();
            // On a server the statement runs on a thread of its own while this one waits with a way out.
            std::optional<decltype(noBanco())> resultado;
            std::exception_ptr falha;
            tarefaAoFundo.Iniciar(banco, [&] {
                try {
                    resultado.emplace(noBanco());
                }
                catch (...) {
                    falha = std::current_exception();
                }
            });
            AguardarTarefaAoFundo();
            if (falha)
                std::rethrow_exception(falha);
            return std::move(*resultado);
        }
        catch (const FalhaFirebird& falha) {
            if (ConexaoPerdida(falha.codigo))
                conexao.Close();
            throw Exception(falha.mensagem);
        }
    }

    // One statement on the open attachment; a failure of the client library comes out as FalhaFirebird.
    template <class Funcao> auto RodarNoBanco(const std::string& sql, const TParams& params, Funcao&& corpo)
    {
        TSQLPosicional semParametros;
        if (params.Count() == 0)
            semParametros.sql = sql;
        const TSQLPosicional& texto = params.Count() > 0 ? Traduzir(sql) : semParametros;
        try {
            // The statement runs in the transaction of the action in course, started by its first statement, or
            // in one of its own, committed with it.
            std::optional<Transacao> propria;
            Transacao& transacao = TransacaoDoComando(propria);
            std::unique_ptr<Instrucao> nova;
            Instrucao* instrucao = nullptr;
            auto achada = std::find_if(preparadas.begin(), preparadas.end(),
                                       [&](const auto& item) { return item.first == texto.sql; });
            if (achada != preparadas.end()) {
                // Most recently used goes last.
                std::rotate(achada, achada + 1, preparadas.end());
                instrucao = preparadas.back().second.get();
                instrucao->Reutilizar(transacao.Handle());
            }
            else {
                nova = std::make_unique<Instrucao>(&banco, transacao.Handle(), texto.sql);
                if (nova->AlteraEstrutura())
                    preparadas.clear();
                instrucao = nova.get();
            }
            const int quantidade = instrucao->QuantidadeParametros();
            const bool porPosicao = texto.nomes.empty();
            const int dados = porPosicao ? params.Count() : static_cast<int>(texto.nomes.size());
            if (quantidade > dados || (!porPosicao && quantidade != dados))
                throw Exception("A instrução tem " + std::to_string(quantidade) + " parâmetro(s) e foram dados " +
                                std::to_string(dados) + ".");
            for (int i = 0; i < quantidade; ++i) {
                const TParam* param = nullptr;
                if (porPosicao) {
                    param = &params[i];
                }
                else {
                    const std::string& nome = texto.nomes[static_cast<std::size_t>(i)];
                    for (int k = 0; k < params.Count() && !param; ++k)
                        if (MesmoNome(params[k].nome, nome))
                            param = &params[k];
                    if (!param)
                        throw Exception("Parâmetro '" + nome + "' não encontrado.");
                }
                instrucao->Vincular(i, param->valor, param->nome);
            }
            auto resultado = corpo(*instrucao);
            instrucao->FecharCursor();
            if (propria)
                propria->Commit();
            if (nova && nova->Reutilizavel()) {
                if (preparadas.size() >= MAXIMO_PREPARADAS)
                    preparadas.erase(preparadas.begin());
                preparadas.emplace_back(texto.sql, std::move(nova));
            }
            return resultado;
        }
        catch (...) {
            Esquecer(texto.sql);
            throw;
        }
    }

    // A statement prepared, run and (with columns) its one row returned in one exchange with the server, in the
    // transaction of the action in course or in one of its own. Parameters go with the types of their values (or
    // their declared types), and the server converts them, and the columns, as it converts literals.
    // The transaction a statement runs in: the one of the action in course, started by its first statement, or
    // `propria`, started here, which the caller commits when the statement is done.
    Transacao& TransacaoDoComando(std::optional<Transacao>& propria)
    {
        if (niveisAcao == 0 && !transacaoAcao)
            return propria.emplace(&banco);
        if (!transacaoAcao)
            transacaoAcao = std::make_unique<Transacao>(&banco);
        return *transacaoAcao;
    }

    TResultadoSQL RodarImediato(const std::string& sql, const TParams& params, const std::vector<TColunaSQL>* colunas)
    {
        TSQLPosicional semParametros;
        if (params.Count() == 0)
            semParametros.sql = sql;
        const TSQLPosicional& texto = params.Count() > 0 ? Traduzir(sql) : semParametros;
        const bool porPosicao = texto.nomes.empty();
        const std::size_t quantidade = porPosicao ? static_cast<std::size_t>(params.Count()) : texto.nomes.size();
        PtrXsqlda entrada = NovoXsqlda(static_cast<short>(quantidade));
        entrada->sqld = static_cast<short>(quantidade);
        std::vector<std::vector<char>> buffers(quantidade);
        std::vector<short> indicadores(quantidade, 0);
        for (std::size_t i = 0; i < quantidade; ++i) {
            const TParam* param = nullptr;
            if (porPosicao) {
                param = &params[static_cast<int>(i)];
            }
            else {
                for (int k = 0; k < params.Count() && !param; ++k)
                    if (MesmoNome(params[k].nome, texto.nomes[i]))
                        param = &params[k];
                if (!param)
                    throw Exception("Parâmetro '" + texto.nomes[i] + "' não encontrado.");
            }
            VincularImediato(entrada->sqlvar[i], buffers[i], indicadores[i], *param);
        }
        PtrXsqlda saida;
        std::vector<char> bufSaida;
        std::vector<short> indSaida;
        if (colunas) {
            saida = NovoXsqlda(static_cast<short>(colunas->size()));
            saida->sqld = static_cast<short>(colunas->size());
            std::vector<std::size_t> posicoes;
            std::size_t total = 0;
            for (std::size_t i = 0; i < colunas->size(); ++i) {
                XSQLVAR& v = saida->sqlvar[i];
                DescreverColuna(v, (*colunas)[i]);
                total = (total + 7) & ~std::size_t{7};
                posicoes.push_back(total);
                total += static_cast<std::size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            }
            bufSaida.assign(total + 8, 0);
            indSaida.assign(colunas->size(), 0);
            for (std::size_t i = 0; i < colunas->size(); ++i) {
                saida->sqlvar[i].sqldata = bufSaida.data() + posicoes[i];
                saida->sqlvar[i].sqlind = &indSaida[i];
            }
        }
        // As any statement: in the action's transaction, or in one of its own committed with it.
        std::optional<Transacao> propria;
        Transacao& transacao = TransacaoDoComando(propria);
        ISC_STATUS_ARRAY status;
        isc_dsql_exec_immed2(status, &banco, transacao.Handle(), 0, texto.sql.c_str(), DIALETO, entrada.get(),
                             saida.get());
        Verificar(status);
        TResultadoSQL resultado;
        if (colunas) {
            resultado.colunas = *colunas;
            std::vector<TValor>& linha = resultado.linhas.emplace_back();
            for (std::size_t i = 0; i < colunas->size(); ++i)
                linha.push_back(Instrucao::ValorSimples(saida->sqlvar[i]));
        }
        if (propria)
            propria->Commit();
        return resultado;
    }

    static void VincularImediato(XSQLVAR& v, std::vector<char>& buffer, short& indicador, const TParam& param)
    {
        const TValor& valor = param.valor;
        v.sqlind = &indicador;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        auto guardar = [&](const void* dados, std::size_t n, short tipo) {
            buffer.assign(static_cast<const char*>(dados), static_cast<const char*>(dados) + n);
            v.sqltype = static_cast<short>(tipo | 1);
            v.sqllen = static_cast<ISC_SHORT>(n);
            v.sqldata = buffer.data();
        };
        if (valor.IsNull()) {
            indicador = -1;
            guardar("", 1, SQL_TEXT);
            return;
        }
        indicador = 0;
        const TipoCampo tipo = param.tipo;
        if (tipo == TipoCampo::Texto || tipo == TipoCampo::Memo ||
            (tipo == TipoCampo::Desconhecido && valor.EhTexto())) {
            const std::string texto = valor.AsString();
            if (texto.size() > 32765)
                throw Exception("Texto longo demais para o parâmetro '" + param.nome + "'.");
            guardar(texto.data(), texto.size(), SQL_TEXT);
            v.sqlsubtype = ID_CONJUNTO_CARACTERES;
        }
        else if (valor.EhDataHora()) {
            ISC_TIMESTAMP ts;
            DeDateTime(valor.AsDateTime(), ts.timestamp_date, ts.timestamp_time);
            guardar(&ts, sizeof ts, SQL_TIMESTAMP);
        }
        else if (valor.EhInteiro()) {
            const ISC_INT64 n = valor.AsInt64();
            guardar(&n, sizeof n, SQL_INT64);
        }
        else {
            const double d = valor.AsFloat();
            guardar(&d, sizeof d, SQL_DOUBLE);
        }
    }

    // The type a column of one row is asked in.
    static void DescreverColuna(XSQLVAR& v, const TColunaSQL& coluna)
    {
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        switch (coluna.tipo) {
        case TipoCampo::Inteiro:
        case TipoCampo::Smallint:
            v.sqltype = SQL_LONG | 1;
            v.sqllen = sizeof(ISC_LONG);
            break;
        case TipoCampo::Bigint:
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof(ISC_INT64);
            break;
        case TipoCampo::Data:
            v.sqltype = SQL_TYPE_DATE | 1;
            v.sqllen = sizeof(ISC_DATE);
            break;
        case TipoCampo::Hora:
            v.sqltype = SQL_TYPE_TIME | 1;
            v.sqllen = sizeof(ISC_TIME);
            break;
        case TipoCampo::DataHora:
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = sizeof(ISC_TIMESTAMP);
            break;
        case TipoCampo::Texto:
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = static_cast<ISC_SHORT>(coluna.tamanho > 0 ? coluna.tamanho : TAMANHO_TEXTO_LINHA);
            v.sqlsubtype = ID_CONJUNTO_CARACTERES;
            break;
        default:
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = sizeof(double);
            break;
        }
    }
};

bool AnexacoesAbandonadas()
{
    return g_anexacoesAbandonadas.load() > 0;
}

TSQLConnection::TSQLConnection() : m_impl(std::make_unique<Impl>())
{
    // A result is read into many small blocks. Freed, they joined the top of the heap, which the allocator gave
    // back to the system, and the next result took every page again with a fault (about 500 for 10,000 rows,
    // most of the cost of reading them): the heap keeps up to 64 MB of freed memory, and blocks up to 32 MB come
    // from it rather than from mappings of their own, whose release is as dear.
    static std::once_flag ajuste;
    std::call_once(ajuste, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
}

TSQLConnection::~TSQLConnection()
{
    Close();
}

bool TSQLConnection::Connected() const
{
    return m_impl->banco != 0;
}

void TSQLConnection::SetConnected(bool conectar)
{
    if (conectar)
        Open();
    else
        Close();
}

void TSQLConnection::Open()
{
    m_impl->AguardarTarefaAoFundo();
    if (m_impl->banco)
        return;
    const std::string caminho = Params.Valor("DATABASE");
    if (caminho.empty())
        throw Exception("Banco de dados não informado na conexão.");
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const std::string usuario = Params.Valor("USER_NAME");
    const std::string senha = Params.Valor("PASSWORD");
    if (!usuario.empty())
        AcrescentarDpb(dpb, isc_dpb_user_name, usuario);
    if (!senha.empty())
        AcrescentarDpb(dpb, isc_dpb_password, senha);
    AcrescentarDpb(dpb, isc_dpb_lc_ctype, CONJUNTO_CARACTERES);
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(1);
    dpb += static_cast<char>(DIALETO);
    // A server that accepts and never answers is given up after a bounded time, with the client's message.
    const std::string limite = Params.Valor("CONNECT_TIMEOUT");
    const int segundos = limite.empty() ? TEMPO_LIMITE_CONEXAO_PADRAO : std::max(1, std::atoi(limite.c_str()));
    dpb += static_cast<char>(isc_dpb_connect_timeout);
    dpb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i)
        dpb += static_cast<char>((segundos >> (8 * i)) & 0xFF);
    VerificarTermino();
    m_impl->esgotada.clear();
    m_impl->limiteSegundos = segundos;
    m_impl->remoto = NoServidor(caminho);
    const auto inicio = std::chrono::steady_clock::now();
    auto anexacao = std::make_shared<Anexacao>();
    if (!m_impl->remoto) {
        anexacao->Anexar(caminho, dpb);
    }
    else {
        // The attach runs on a thread of its own, while this one waits with a way out. A wait given up leaves
        // the attach behind: it detaches what it opens when it ends.
        std::thread([anexacao, caminho, dpb] { anexacao->Anexar(caminho, dpb); }).detach();
        bool termino = false;
        FimEspera fim = FimEspera::Concluida;
        m_impl->esperando = true;
        try {
            // The client's own limit ends the attach first; this one is the last resort.
            fim = EsperarComAviso(anexacao->Descritor(), TEXTO_ESPERA_BANCO, std::chrono::seconds(segundos + 5));
        }
        catch (const ETerminoSolicitado&) {
            termino = true;
        }
        m_impl->esperando = false;
        if (termino || fim != FimEspera::Concluida) {
            anexacao->Abandonar();
            if (termino)
                throw ETerminoSolicitado();
            if (fim == FimEspera::Desistencia)
                throw Exception(MENSAGEM_ESPERA_CANCELADA);
            throw Exception(MensagemServidorSemResposta(segundos));
        }
    }
    if (!anexacao->falha.empty()) {
        if (std::chrono::steady_clock::now() - inicio >=
            std::chrono::seconds(segundos) - std::chrono::milliseconds(500)) {
            m_impl->esgotada = anexacao->falha;
            m_impl->esgotadaCaminho = caminho;
        }
        throw Exception(anexacao->falha);
    }
    m_impl->banco = anexacao->banco;
}

void TSQLConnection::Close()
{
    Impl::Anexo anexo = m_impl->Soltar();
    Impl::Desanexar(anexo);
}

void TSQLConnection::FecharAoFundo()
{
    auto anexo = std::make_shared<Impl::Anexo>(m_impl->Soltar());
    if (!anexo->banco)
        return;
    m_impl->tarefaTerminou = false;
    m_impl->tarefaAoFundo.Iniciar(anexo->banco, [anexo, impl = m_impl.get()] {
        Impl::Desanexar(*anexo);
        impl->tarefaTerminou = true;
    });
}

void TSQLConnection::AssumirConexao(TSQLConnection& outra)
{
    if (&outra == this)
        return;
    Close();
    Impl::Anexo anexo = outra.m_impl->Soltar();
    m_impl->banco = anexo.banco;
    m_impl->transacaoAcao = std::move(anexo.transacao);
    // A server's attachment keeps its bounded waits.
    m_impl->remoto = anexo.remoto;
    m_impl->limiteSegundos = anexo.limiteSegundos;
}

namespace {

TResultadoSQL LerResultado(Instrucao& instrucao)
{
    TResultadoSQL resultado;
    resultado.colunas = instrucao.Colunas();
    instrucao.Executar();
    if (instrucao.TemCursor()) {
        while (instrucao.Buscar())
            instrucao.AcrescentarLinha(resultado.linhas);
    }
    else if (instrucao.DevolveLinha()) {
        instrucao.AcrescentarLinha(resultado.linhas);
    }
    return resultado;
}

} // namespace

void TSQLConnection::LerAoFundo(std::vector<std::string> textos)
{
    m_impl->AguardarTarefaAoFundo();
    m_impl->lidos.clear();
    if (!m_impl->banco || textos.empty())
        return;
    m_impl->tarefaTerminou = false;
    m_impl->tarefaAoFundo.Iniciar(m_impl->banco, [impl = m_impl.get(), textos = std::move(textos)] {
        for (const std::string& texto : textos) {
            try {
                // Only a plain read runs ahead: nothing changes the database or locks a row before its turn.
                auto lido = impl->RodarNoBanco(texto, TParams(), [](Instrucao& instrucao) {
                    return instrucao.SoLe() ? std::optional(LerResultado(instrucao)) : std::nullopt;
                });
                if (lido)
                    impl->lidos.emplace_back(texto, std::move(*lido));
            }
            catch (...) {
                // Left for the statement itself to run, and to report.
            }
        }
        impl->tarefaTerminou = true;
    });
}

bool TSQLConnection::LidoAoFundo(const std::string& sql)
{
    if (!m_impl->tarefaTerminou)
        return false;
    m_impl->AguardarTarefaAoFundo();
    return m_impl->Lido(sql) != m_impl->lidos.end();
}

TResultadoSQL TSQLConnection::Abrir(const std::string& sql, const TParams& params)
{
    m_impl->AguardarTarefaAoFundo();
    if (params.Count() == 0) {
        if (auto lido = m_impl->Lido(sql); lido != m_impl->lidos.end()) {
            TResultadoSQL resultado = std::move(lido->second);
            m_impl->lidos.clear();
            return resultado;
        }
    }
    return m_impl->Rodar(*this, [&] { return m_impl->RodarNoBanco(sql, params, LerResultado); });
}

std::int64_t TSQLConnection::Executar(const std::string& sql, const TParams& params)
{
    return m_impl->Rodar(*this, [&] {
        return m_impl->RodarNoBanco(sql, params, [](Instrucao& instrucao) {
            instrucao.Executar();
            return instrucao.LinhasAlteradas();
        });
    });
}

TResultadoSQL TSQLConnection::AbrirLinha(const std::string& sql, const TParams& params,
                                         const std::vector<TColunaSQL>& colunas)
{
    m_impl->AguardarTarefaAoFundo();
    return m_impl->Rodar(*this, [&] { return m_impl->RodarImediato(sql, params, &colunas); });
}

void TSQLConnection::ExecutarImediato(const std::string& sql, const TParams& params)
{
    m_impl->AguardarTarefaAoFundo();
    m_impl->Rodar(*this, [&] { return m_impl->RodarImediato(sql, params, nullptr); });
}

void TSQLConnection::IniciarAcao()
{
    ++m_impl->niveisAcao;
}

void TSQLConnection::ConcluirAcao(bool aoFundo)
{
    if (m_impl->niveisAcao > 0 && --m_impl->niveisAcao > 0)
        return;
    m_impl->Efetivar(*this, aoFundo);
}

TAcaoBanco::TAcaoBanco(TSQLConnection& conexao) : m_conexao(conexao)
{
    m_conexao.IniciarAcao();
}

TAcaoBanco::~TAcaoBanco()
{
    if (m_concluida)
        return;
    try {
        m_conexao.ConcluirAcao();
    }
    catch (...) {
        // The action already ends with an error of its own.
    }
}

void TAcaoBanco::Concluir(bool aoFundo)
{
    m_concluida = true;
    m_conexao.ConcluirAcao(aoFundo);
}
