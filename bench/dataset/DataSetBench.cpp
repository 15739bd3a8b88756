// Opens a 10,000-row client dataset (query -> provider -> client dataset) and applies 1,000 inserts through
// the provider, each against the same work done with the connection directly (TSQLConnection::Abrir and
// TSQLConnection::Executar), in the same run and on the same database (embedded engine, forced writes off). At the end
// it prints each time as a ratio of the direct one; the target is at most 1.5. Run:
// build-dir/bench/dataset/ativador_bench_dataset
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "comum/Comparacao.h"
#include "database/SQLConnection.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "dataset/SQLQuery.h"
#include "platform/TextoTerminal.h"
#include "support/BancoTeste.h"

namespace {

constexpr int kLinhas = 10000;
constexpr int kInclusoes = 1000;
constexpr double kMeta = 1.5;
const char* const kSelecao = "SELECT ID, NOME, VALOR, DATA_HORA, QUANTIDADE FROM BENCH_LEITURA";
const char* const kInclusao = "INSERT INTO BENCH_INCLUSAO (ID, NOME, VALOR, DATA_HORA, QUANTIDADE) "
                              "VALUES (:ID, :NOME, :VALOR, :DATA_HORA, :QUANTIDADE)";

struct TAmbiente {
    TAmbiente()
    {
        // Without forced writes each commit costs what the disk allows rather than what our code does; both
        // sides commit once per insert, so the comparison stays fair and far less noisy.
        const std::string gfix = "gfix -write async -user SYSDBA '" + banco.Caminho() + "'";
        if (std::system(gfix.c_str()) != 0)
            ImprimirNoTerminal(stderr, "gfix falhou: as gravações seguem forçadas\n");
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
    }
    void Esvaziar() { con.Executar("DELETE FROM BENCH_INCLUSAO", {}); }

    BancoTeste banco;
    TSQLConnection con;
};

TAmbiente& Ambiente()
{
    static TAmbiente ambiente;
    return ambiente;
}

TValor Nome(int i)
{
    return TValor("Inclusão " + std::to_string(i));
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

void BM_AbrirClientDataSet(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    TSQLQuery qry;
    qry.SQLConnection = &ambiente.con;
    qry.SQL.SetText(kSelecao);
    TDataSetProvider dsp;
    dsp.DataSet = &qry;
    TClientDataSet cds;
    cds.SetProvider(&dsp);
    for (auto _ : state) {
        cds.Close();
        cds.Open();
        if (cds.RecordCount() != kLinhas)
            state.SkipWithError("número de linhas errado");
    }
}

void BM_IncluirConexao(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        ambiente.Esvaziar();
        state.ResumeTiming();
        for (int i = 0; i < kInclusoes; ++i) {
            TParams params;
            params.CreateParam("ID", TipoCampo::Inteiro).valor = i;
            params.CreateParam("NOME", TipoCampo::Texto).valor = Nome(i);
            params.CreateParam("VALOR", TipoCampo::Decimal).valor = i * 0.5;
            params.CreateParam("DATA_HORA", TipoCampo::DataHora).valor = EncodeDate(2024, 1, 1 + i % 28);
            params.CreateParam("QUANTIDADE", TipoCampo::Inteiro).valor = i % 10;
            ambiente.con.Executar(kInclusao, params);
        }
    }
}

void BM_IncluirProvedor(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    TSQLQuery qry;
    qry.SQLConnection = &ambiente.con;
    qry.SQL.SetText("SELECT ID, NOME, VALOR, DATA_HORA, QUANTIDADE FROM BENCH_INCLUSAO");
    TDataSetProvider dsp;
    dsp.DataSet = &qry;
    TClientDataSet cds;
    cds.SetProvider(&dsp);
    for (auto _ : state) {
        state.PauseTiming();
        ambiente.Esvaziar();
        cds.Close();
        cds.Open();
        state.ResumeTiming();
        for (int i = 0; i < kInclusoes; ++i) {
            cds.Append();
            cds.FieldByName("ID").SetAsInteger(i);
            cds.FieldByName("NOME").SetValue(Nome(i));
            cds.FieldByName("VALOR").SetAsFloat(i * 0.5);
            cds.FieldByName("DATA_HORA").SetAsDateTime(EncodeDate(2024, 1, 1 + i % 28));
            cds.FieldByName("QUANTIDADE").SetAsInteger(i % 10);
            cds.Post();
        }
        if (cds.ApplyUpdates(-1) != 0)
            state.SkipWithError("inclusões recusadas");
    }
}

BENCHMARK(BM_AbrirConexao)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AbrirClientDataSet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_IncluirConexao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_IncluirProvedor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Keeps the time of each run, to print the ratios once all have run.
} // namespace

int main(int argc, char** argv)
{
    const auto tempos = ExecutarBenchmarks(argc, argv);
    ImprimirRazao(tempos, "BM_AbrirClientDataSet", "BM_AbrirConexao", kMeta);
    ImprimirRazao(tempos, "BM_IncluirProvedor", "BM_IncluirConexao", kMeta);
    return 0;
}
