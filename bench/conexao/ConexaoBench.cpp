// Reads 10,000 rows and makes 1,000 inserts (each committed on its own, as the program's connection does)
// through TSQLConnection, each against the same work written by hand on the Firebird client library, in the
// same run and on the same database (embedded engine, forced writes off). At the end it prints each time as
// a ratio of the hand-written one; the target is at most 1.2 in CPU time.
// Run: build-dir/bench/conexao/ativador_bench_conexao
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "comum/Comparacao.h"
#include "database/SQLConnection.h"
#include "support/BancoTeste.h"

namespace {

// The read table is filled with kLinhas rows, and each read must return exactly that many. Each
// insert iteration writes kInclusoes rows into an emptied table.
constexpr int kLinhas = 10000;
constexpr int kInclusoes = 1000;
constexpr double kMeta = 1.2;
const char* const kSelecao = "SELECT ID, NOME, VALOR, DATA_HORA, QUANTIDADE FROM BENCH_LEITURA";
// Both insert texts list the same five columns in the same order: the named form is for
// TSQLConnection, the positional form for the client library.
const char* const kInclusao = "INSERT INTO BENCH_INCLUSAO (ID, NOME, VALOR, DATA_HORA, QUANTIDADE) "
                              "VALUES (:ID, :NOME, :VALOR, :DATA_HORA, :QUANTIDADE)";
const char* const kInclusaoPosicional = "INSERT INTO BENCH_INCLUSAO (ID, NOME, VALOR, DATA_HORA, QUANTIDADE) "
                                        "VALUES (?, ?, ?, ?, ?)";

// A status vector reports an error as 1 followed by a nonzero code. fb_interpret turns the first
// message into text, and the benchmark stops with it as an exception.
void Verificar(const ISC_STATUS* status)
{
    if (status[0] == 1 && status[1]) {
        char linha[512];
        const ISC_STATUS* v = status;
        fb_interpret(linha, sizeof linha, &v);
        throw std::runtime_error(linha);
    }
}

// Creates both tables through TSQLConnection and fills the read table with one EXECUTE BLOCK on
// the server, then opens a second attachment for the hand-written side.
struct TAmbiente {
    TAmbiente()
    {
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
        con.Open();
        for (const char* tabela : {"BENCH_LEITURA", "BENCH_INCLUSAO"})
            con.Executar(std::string("CREATE TABLE ") + tabela +
                             " (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), VALOR NUMERIC(15,2), "
                             "DATA_HORA TIMESTAMP, QUANTIDADE INTEGER)",
                         {});
        con.Executar("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kLinhas) +
                         ") DO BEGIN INSERT INTO BENCH_LEITURA VALUES (:I, 'Contribuinte número ' || :I, "
                         ":I * 1.25, CURRENT_TIMESTAMP, MOD(:I, 97)); I = I + 1; END END",
                     {});
        // The hand-written side has its own attachment, with the same settings.
        std::string dpb(1, static_cast<char>(isc_dpb_version1));
        // Each DPB item is a tag, a length byte and then the bytes: 6 is the length of "SYSDBA"
        // and 7 the length of "WIN1252".
        dpb += static_cast<char>(isc_dpb_user_name);
        dpb += static_cast<char>(6);
        dpb += "SYSDBA";
        dpb += static_cast<char>(isc_dpb_lc_ctype);
        dpb += static_cast<char>(7);
        dpb += "WIN1252";
        ISC_STATUS_ARRAY status;
        isc_attach_database(status, 0, banco.Caminho().c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
        Verificar(status);
    }
    ~TAmbiente()
    {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &db);
    }
    void Esvaziar() { con.Executar("DELETE FROM BENCH_INCLUSAO", {}); }

    BancoTeste banco;
    TSQLConnection con;
    isc_db_handle db = 0;
};

// One environment serves every benchmark in the program. It is made on the first call, before any
// timed loop starts.
TAmbiente& Ambiente()
{
    static TAmbiente ambiente;
    return ambiente;
}

// The transaction parameters are read-write, read committed with record versions, and waiting on
// lock conflicts; both hand-written benchmarks use them.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

struct TLinha {
    int id;
    std::string nome;
    ISC_INT64 valor;
    ISC_TIMESTAMP dataHora;
    int quantidade;
};

void BM_AbrirApiFirebird(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        ISC_STATUS_ARRAY status;
        isc_tr_handle tr = 0;
        isc_stmt_handle st = 0;
        isc_start_transaction(status, &tr, 1, &ambiente.db, static_cast<unsigned short>(sizeof kTpb), kTpb);
        Verificar(status);
        isc_dsql_allocate_statement(status, &ambiente.db, &st);
        // This reserves room for five output columns, in the select's column order, each pointed
        // at a local buffer below.
        std::vector<char> memoria(XSQLDA_LENGTH(5));
        auto* saida = reinterpret_cast<XSQLDA*>(memoria.data());
        saida->version = SQLDA_VERSION1;
        saida->sqln = 5;
        isc_dsql_prepare(status, &tr, &st, 0, kSelecao, 3, saida);
        Verificar(status);
        int id = 0, quantidade = 0;
        // NOME arrives as a varying string, a two-byte length followed by up to 60 bytes, hence
        // 62.
        char nome[62];
        ISC_INT64 valor = 0;
        ISC_TIMESTAMP dataHora{};
        short ind[5];
        void* dados[5] = {&id, nome, &valor, &dataHora, &quantidade};
        for (int i = 0; i < 5; ++i) {
            saida->sqlvar[i].sqldata = static_cast<char*>(dados[i]);
            saida->sqlvar[i].sqlind = &ind[i];
        }
        isc_dsql_execute(status, &tr, &st, 3, nullptr);
        Verificar(status);
        std::vector<TLinha> linhas;
        // isc_dsql_fetch returns 0 for each row and nonzero at the end or on an error. Each row is
        // copied into a TLinha, with NOME cut to its stored length.
        while (isc_dsql_fetch(status, &st, 3, saida) == 0) {
            short n;
            std::memcpy(&n, nome, 2);
            linhas.push_back({id, std::string(nome + 2, static_cast<std::size_t>(n)), valor, dataHora, quantidade});
        }
        isc_dsql_free_statement(status, &st, DSQL_drop);
        isc_commit_transaction(status, &tr);
        Verificar(status);
        // A wrong row count marks the benchmark as failed, so its time stays out of the printed
        // ratio.
        if (linhas.size() != kLinhas)
            state.SkipWithError("número de linhas errado");
        benchmark::DoNotOptimize(linhas);
    }
}

void BM_AbrirConexao(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        TResultadoSQL r = ambiente.con.Abrir(kSelecao, {});
        if (r.linhas.size() != kLinhas)
            state.SkipWithError("número de linhas errado");
        benchmark::DoNotOptimize(r);
    }
}

void BM_IncluirApiFirebird(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        // Emptying the insert table is not timed, so the ids 0 to 999 can be inserted again on
        // each iteration.
        state.PauseTiming();
        ambiente.Esvaziar();
        state.ResumeTiming();
        // Prepared once; each insert in a transaction of its own.
        ISC_STATUS_ARRAY status;
        isc_tr_handle tr = 0;
        isc_stmt_handle st = 0;
        isc_dsql_allocate_statement(status, &ambiente.db, &st);
        isc_start_transaction(status, &tr, 1, &ambiente.db, static_cast<unsigned short>(sizeof kTpb), kTpb);
        // The statement is prepared inside a short transaction that is committed at once. The
        // prepared statement stays usable for every insert after it.
        isc_dsql_prepare(status, &tr, &st, 0, kInclusaoPosicional, 3, nullptr);
        Verificar(status);
        isc_commit_transaction(status, &tr);
        std::vector<char> memoria(XSQLDA_LENGTH(5));
        auto* entrada = reinterpret_cast<XSQLDA*>(memoria.data());
        entrada->version = SQLDA_VERSION1;
        entrada->sqln = 5;
        // describe_bind fills each parameter's type and length from the statement; only NOME's is
        // replaced below.
        isc_dsql_describe_bind(status, &st, 3, entrada);
        Verificar(status);
        int id = 0, quantidade = 0;
        ISC_INT64 valor = 0;
        ISC_TIMESTAMP dataHora{};
        std::string nome;
        short ind[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < 5; ++i)
            entrada->sqlvar[i].sqlind = &ind[i];
        entrada->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
        entrada->sqlvar[2].sqldata = reinterpret_cast<char*>(&valor);
        entrada->sqlvar[3].sqldata = reinterpret_cast<char*>(&dataHora);
        entrada->sqlvar[4].sqldata = reinterpret_cast<char*>(&quantidade);
        for (int i = 0; i < kInclusoes; ++i) {
            id = i;
            nome = "Inclusão " + std::to_string(i);
            // NOME is sent as fixed text of the string's own length, with the low type bit marking
            // it nullable so that its zero indicator is read. The pointer is set each time because
            // the string's buffer may move when it is reassigned.
            entrada->sqlvar[1].sqltype = SQL_TEXT | 1;
            entrada->sqlvar[1].sqllen = static_cast<short>(nome.size());
            entrada->sqlvar[1].sqldata = nome.data();
            valor = static_cast<ISC_INT64>(i) * 50;                // i * 0.5 with two decimals
            dataHora = {static_cast<ISC_DATE>(60310 + i % 28), 0}; // 2024-01-01 onwards
            quantidade = i % 10;
            // isc_start_transaction takes a zero handle, so the handle is cleared before each
            // insert.
            tr = 0;
            isc_start_transaction(status, &tr, 1, &ambiente.db, static_cast<unsigned short>(sizeof kTpb), kTpb);
            isc_dsql_execute(status, &tr, &st, 3, entrada);
            Verificar(status);
            isc_commit_transaction(status, &tr);
            Verificar(status);
        }
        isc_dsql_free_statement(status, &st, DSQL_drop);
    }
}

void BM_IncluirConexao(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        ambiente.Esvaziar();
        state.ResumeTiming();
        // A fresh TParams is built per insert. It holds the same values as the hand-written side,
        // but given as a double and an encoded date rather than a scaled integer and a day number.
        for (int i = 0; i < kInclusoes; ++i) {
            TParams params;
            params.CreateParam("ID").valor = i;
            params.CreateParam("NOME").valor = TValor("Inclusão " + std::to_string(i));
            params.CreateParam("VALOR").valor = i * 0.5;
            params.CreateParam("DATA_HORA").valor = EncodeDate(2024, 1, 1 + i % 28);
            params.CreateParam("QUANTIDADE").valor = i % 10;
            ambiente.con.Executar(kInclusao, params);
        }
    }
}

// The read benchmarks run for at least two seconds of measuring each, while the insert benchmarks
// run exactly ten iterations of 1,000 inserts. All of them are timed by the wall clock.
BENCHMARK(BM_AbrirApiFirebird)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AbrirConexao)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_IncluirApiFirebird)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_IncluirConexao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    const auto tempos = ExecutarBenchmarks(argc, argv);
    // Both ratios are printed against the hand-written side. The exit status does not depend on
    // whether the targets were met.
    ImprimirRazao(tempos, "BM_AbrirConexao", "BM_AbrirApiFirebird", kMeta);
    ImprimirRazao(tempos, "BM_IncluirConexao", "BM_IncluirApiFirebird", kMeta);
    return 0;
}
