// The update planning as the update runs it (the folder's update lock taken, interrupted swaps looked for, then
// MontarListaAtualizacao: the module list read row by row, both copies of every file found and their versions
// read and compared) over 1,000 and 10,000 registered files, with both folders
// filled with library files of the registered version, so nothing goes on the list. Prints the time per file
// (target: at most 50 µs at 1,000) and the ratio 10,000 / 1,000 (target: at most 10.5).
// Run: build-dir/bench/atualizacao/ativador_bench_atualizacao
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <stdlib.h>

#include "comum/Comparacao.h"
#include "configuracao/Lib_Variaveis.h"
#include "dataset/ClientDataSet.h"
#include "platform/PastaPrograma.h"
#include "platform/TextoTerminal.h"
#include "update/Lib_ATV.h"
#include "workstation/Lib_Geral.h"

namespace {

constexpr double kMetaPorArquivo = 50e-6; // seconds
constexpr double kMetaRazao = 10.5;

// A program folder with `quantidade` files in it and in "Executaveis", in subfolders of 100 files, and the
// module list that registers them all at their version (1.5.2.4731 = 1.00005 / 2.04731).
class Ambiente {
  public:
    explicit Ambiente(int quantidade)
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "ativador-bench-plano-XXXXXX").string();
        if (!mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp falhou");
        m_raiz = modelo;
        CriarListaModulos(lista);
        for (int i = 0; i < quantidade; ++i) {
            const std::string sub = "Grupo" + std::to_string(i / 100);
            const std::string nome = sub + "\\Biblioteca" + std::to_string(i) + ".dll";
            for (const std::string& pasta : {m_raiz + "/" + sub, m_raiz + "/Executaveis/" + sub}) {
                std::filesystem::create_directories(pasta);
                std::filesystem::copy_file(DLL_BENCH, pasta + "/Biblioteca" + std::to_string(i) + ".dll");
            }
            lista.Append();
            lista.FieldByName("NOME_ARQUIVO_APLICACAO").SetAsString(nome);
            lista.FieldByName("ID_SYS_MODULO").SetAsInteger(1 + i / 100);
            lista.FieldByName("VERSAO_MODULO").SetAsFloat(1.00005);
            lista.FieldByName("BUILD_VERSAO").SetAsFloat(2.04731);
            lista.Post();
        }
    }
    ~Ambiente()
    {
        std::error_code ignorado;
        std::filesystem::remove_all(m_raiz, ignorado);
    }
    const std::string& Raiz() const { return m_raiz; }
    TClientDataSet lista;

  private:
    std::string m_raiz;
};

void BM_Planejamento(benchmark::State& state)
{
    const int quantidade = static_cast<int>(state.range(0));
    Ambiente ambiente(quantidade);
    DefinirPastaPrograma(ambiente.Raiz() + "/");
    NivelDepuracaoAtivo = "0";
    DecimalSeparator = '.';
    for (auto _ : state) {
        ListaAtualizacao.clear();
        TTravaAtualizacao trava;
        if (!trava.Obter(ambiente.Raiz() + "/", {})) {
            state.SkipWithError("a pasta não foi reservada");
            break;
        }
        RecuperarTrocasInterrompidas(ambiente.lista);
        MontarListaAtualizacao(ambiente.lista);
        if (!ListaAtualizacao.empty()) {
            state.SkipWithError("a lista devia sair vazia");
            break;
        }
    }
    DecimalSeparator = ',';
    DefinirPastaPrograma({});
    state.counters["por_arquivo"] = benchmark::Counter(
        static_cast<double>(quantidade), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Planejamento)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, TempoBench> tempos = ExecutarBenchmarks(argc, argv);
    bool ok = true;
    const auto mil = tempos.find("BM_Planejamento/1000");
    if (mil != tempos.end()) {
        // Times per iteration are in the benchmark's unit (milliseconds).
        const double porArquivo = mil->second.real / 1e3 / 1000;
        ImprimirNoTerminal(stdout, "planejamento por arquivo (1.000): %.1f µs (meta: no máximo %.0f µs)\n",
                           porArquivo * 1e6, kMetaPorArquivo * 1e6);
        ok = porArquivo <= kMetaPorArquivo;
    }
    ok = ImprimirRazao(tempos, "BM_Planejamento/10000", "BM_Planejamento/1000", kMetaRazao) && ok;
    return ok ? 0 : 1;
}
