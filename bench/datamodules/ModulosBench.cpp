// Creating the selection, registry, consultation and general data modules (every chain, persistent field, lookup
// and handler of the catalogue) against the start-up work that comes before them and the login window: connecting
// to the demo database, creating the security module and reading the entity list. The window adds its own time
// on top of that baseline, so the printed ratio is an upper bound of the modules' share of the start-up to the
// window ready for typing; the target is at most 0.10.
// Run: build-dir/bench/datamodules/ativador_bench_datamodules
#include <benchmark/benchmark.h>

#include <memory>

#include "comum/Comparacao.h"
#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "datamodules/uDmCadGeral.h"
#include "datamodules/uDmCnsGeral.h"
#include "datamodules/uDmGeral.h"
#include "datamodules/uDmSelGeral.h"
#include "security/uDmSeguranca.h"
#include "support/BancoTeste.h"

namespace {

constexpr double kMeta = 0.10;

BancoTeste& Banco()
{
    static BancoTeste banco(true);
    return banco;
}

void Credenciais()
{
    DadosConexao.BancoDados = Banco().Caminho();
    DadosConexao.Usuario = "SYSDBA";
    DadosConexao.Senha = "masterkey";
    DadosConexao.UsuarioCripto.clear();
    DadosConexao.SenhaCripto.clear();
}

void BM_InicioAteOsModulos(benchmark::State& state)
{
    for (auto _ : state) {
        Credenciais();
        TDmConexao conexao;
        TDmSeguranca seguranca(conexao);
        seguranca.cdsEntidade.Open();
        benchmark::DoNotOptimize(seguranca.cdsEntidade.RecordCount());
    }
}
BENCHMARK(BM_InicioAteOsModulos)->Unit(benchmark::kMillisecond);

void BM_CriarQuatroModulos(benchmark::State& state)
{
    Credenciais();
    TDmConexao conexao;
    TDmSeguranca seguranca(conexao);
    for (auto _ : state) {
        auto sel = std::make_unique<TDmSelGeral>(conexao.SqlCon);
        auto cad = std::make_unique<TDmCadGeral>(conexao, seguranca, *sel);
        auto cns = std::make_unique<TDmCnsGeral>(conexao.SqlCon);
        auto geral = std::make_unique<TDmGeral>(conexao.SqlCon);
        benchmark::DoNotOptimize(cad->ClientDataSets().size());
    }
}
BENCHMARK(BM_CriarQuatroModulos)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto tempos = ExecutarBenchmarks(argc, argv);
    return ImprimirRazao(tempos, "BM_CriarQuatroModulos", "BM_InicioAteOsModulos", kMeta) ? 0 : 1;
}
