/*
 * Runs the registered benchmarks through a reporter that also keeps each run's adjusted real and
 * CPU times by name. It then prints one benchmark's times as a ratio to another's.
 */
#include "comum/Comparacao.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include "platform/TextoTerminal.h"

namespace {

class Relator : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, TempoBench> tempos;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            // Failed runs and the aggregate rows of repetitions are left out, so with repetitions
            // the last repetition's times stay under the name.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            std::string nome = run.run_name.function_name;
            if (!run.run_name.args.empty())
                nome += "/" + run.run_name.args;
            tempos[nome] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

std::map<std::string, TempoBench> ExecutarBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // An option the library does not know ends the program's run before any benchmark, returning
    // no times.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return {};
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();
    return relator.tempos;
}

bool ImprimirRazao(const std::map<std::string, TempoBench>& tempos, const std::string& nosso, const std::string& base,
                   double meta)
{
    auto a = tempos.find(nosso);
    auto b = tempos.find(base);
    if (a == tempos.end() || b == tempos.end())
        return false;
    // The machine's load moves the real time; the CPU time of the calling thread is printed beside it.
    const double razao = a->second.real / b->second.real;
    const double razaoCPU = a->second.cpu / b->second.cpu;
    ImprimirNoTerminal(stdout, "%s / %s: %.3f em tempo real, %.3f em CPU (meta: no máximo %.1f) %s\n", nosso.c_str(),
                       base.c_str(), razao, razaoCPU, meta, razao <= meta ? "ATINGIDA" : "NÃO ATINGIDA");
    return true;
}
