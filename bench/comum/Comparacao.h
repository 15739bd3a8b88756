#pragma once
// Runs the benchmarks of a program and keeps each one's times, so that the program can print its ratios to
// the baseline measured in the same run.
#include <map>
#include <string>

struct TempoBench {
    double real = 0.0; // adjusted real time per iteration
    double cpu = 0.0;  // adjusted CPU time per iteration
};

// Runs every benchmark registered (honouring the command-line options) and returns the times by name
// ("BM_Nome" or "BM_Nome/args"); nothing for a benchmark that failed.
std::map<std::string, TempoBench> ExecutarBenchmarks(int argc, char** argv);

// "nosso / base: 1.234 ... (meta: ...)" for a lower-is-better pair; false when either is missing.
bool ImprimirRazao(const std::map<std::string, TempoBench>& tempos, const std::string& nosso, const std::string& base,
                   double meta);
