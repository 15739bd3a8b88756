// Reading the file version of 1,000 library files, against the I/O floor of opening, reading and closing the
// same files in the same run. Prints the ratio at the end (target: at most 2).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "workstation/Lib_Geral.h"

namespace fs = std::filesystem;

namespace {

constexpr int QUANTIDADE = 1000;

// The 1,000 copies of the benchmark library, named modulo0.dll to modulo999.dll, sit in a fresh
// folder under /tmp, and the folder and its files go with the object.
struct Arquivos {
    fs::path pasta;
    std::vector<std::string> caminhos;
    Arquivos()
    {
        char modelo[] = "/tmp/ativador-bench-XXXXXX";
        pasta = ::mkdtemp(modelo);
        for (int i = 0; i < QUANTIDADE; ++i) {
            const fs::path destino = pasta / ("modulo" + std::to_string(i) + ".dll");
            fs::copy_file(DLL_BENCH, destino);
            caminhos.push_back(destino.string());
        }
    }
    ~Arquivos() { fs::remove_all(pasta); }
};

// The files are built on the first call and shared by both benchmarks, so the copying stays
// outside every timed loop and both benchmarks read the same files.
const Arquivos& Fixtures()
{
    static const Arquivos arquivos;
    return arquivos;
}

void AbrirLerFechar(benchmark::State& estado)
{
    const auto& arquivos = Fixtures();
    // Each file is read to its end in 64 KiB blocks. The byte total only keeps the reads from
    // being dropped.
    std::vector<char> buffer(64 * 1024);
    for (auto _ : estado) {
        std::size_t total = 0;
        for (const std::string& c : arquivos.caminhos) {
            const int fd = ::open(c.c_str(), O_RDONLY | O_CLOEXEC);
            ssize_t n = 0;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                total += static_cast<std::size_t>(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(AbrirLerFechar)->Unit(benchmark::kMillisecond);

void VersaoDe1000Arquivos(benchmark::State& estado)
{
    const auto& arquivos = Fixtures();
    for (auto _ : estado) {
        unsigned soma = 0;
        for (const std::string& c : arquivos.caminhos) {
            // Only the fourth version field goes into the sum, which keeps the reads from being
            // optimized away.
            std::uint16_t a = 0, b = 0, r = 0, d = 0;
            if (!LerVersaoArquivo(c, a, b, r, d))
                estado.SkipWithError("version not read");
            soma += d;
        }
        benchmark::DoNotOptimize(soma);
    }
}
BENCHMARK(VersaoDe1000Arquivos)->Unit(benchmark::kMillisecond);

class Relator : public benchmark::ConsoleReporter {
  public:
    // Times are keyed by the run's full name, so with repetitions the aggregates land under names
    // ending in _median, _mean and so on.
    std::map<std::string, std::pair<double, double>> tempos; // real and CPU time
    void ReportRuns(const std::vector<Run>& execucoes) override
    {
        for (const Run& r : execucoes)
            tempos[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(execucoes);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    // With --benchmark_repetitions the medians are compared.
    auto tempo = [&relator](const std::string& nome) {
        for (const std::string& n : {nome + "_median", nome})
            if (auto i = relator.tempos.find(n); i != relator.tempos.end())
                return i->second;
        return std::pair<double, double>{0, 0};
    };
    const auto piso = tempo("AbrirLerFechar"), versao = tempo("VersaoDe1000Arquivos");
    // A floor that was not found (zeros) leaves the ratio unprinted, since it would divide by
    // zero.
    if (piso.first > 0 && piso.second > 0)
        std::printf("razao versao / abrir-ler-fechar: %.2f em tempo real, %.2f em CPU (meta: no maximo 2)\n",
                    versao.first / piso.first, versao.second / piso.second);
    benchmark::Shutdown();
    return 0;
}
