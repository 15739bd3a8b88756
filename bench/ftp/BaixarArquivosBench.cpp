// Fetches 50 files of 1 MB from a pyftpdlib server on 127.0.0.1 with TClienteFTP (connect, 50
// downloads on the one connection, disconnect) and with the curl command line, in the same run and
// from the same server. curl runs twice: one process for the 50 URLs on one connection (as we do),
// and one process per file (a new connection each). At the end it prints our throughput as a ratio
// of each; the target is at least 0.90 of curl's.
#include "update/ClienteFTP.h"

#include "ServidorFTP.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kArquivos = 50;
constexpr size_t kTamanho = 1024 * 1024;
constexpr double kMeta = 0.90;

std::string NomeArquivo(int i)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "Modulo%02d.exe", i);
    return nome;
}

struct TAmbiente {
    TServidorFTP servidor;
    fs::path destino;

    TAmbiente()
    {
        for (int i = 1; i <= kArquivos; ++i)
            servidor.CriarArquivo(NomeArquivo(i), ConteudoDeTeste(kTamanho, static_cast<unsigned>(i)));
        destino = fs::path(servidor.Pasta()).parent_path() / "destino";
        fs::create_directories(destino);
    }

    bool Conferir() const
    {
        for (int i = 1; i <= kArquivos; ++i) {
            std::error_code erro;
            if (fs::file_size(destino / NomeArquivo(i), erro) != kTamanho)
                return false;
        }
        return true;
    }
};

TAmbiente& Ambiente()
{
    static TAmbiente ambiente;
    return ambiente;
}

void BM_BaixarComClienteFTP(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        TClienteFTP ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = ambiente.servidor.Porta();
        ftp.Username = TServidorFTP::kUsuario;
        ftp.Password = TServidorFTP::kSenha;
        ftp.Connect();
        for (int i = 1; i <= kArquivos; ++i)
            ftp.Get(NomeArquivo(i), (ambiente.destino / NomeArquivo(i)).string());
        ftp.Disconnect();
    }
    if (!ambiente.Conferir())
        state.SkipWithError("arquivos baixados com tamanho errado");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kArquivos * static_cast<int64_t>(kTamanho));
}

bool RodarCurl(const std::vector<std::string>& args)
{
    std::vector<std::string> copia = args;
    std::vector<char*> argv;
    for (auto& a : copia)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return ::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) == 0 &&
           ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Arguments of curl for the files [primeiro, ultimo].
std::vector<std::string> ArgumentosCurl(int primeiro, int ultimo)
{
    auto& ambiente = Ambiente();
    std::string base = "ftp://127.0.0.1:" + std::to_string(ambiente.servidor.Porta()) + "/";
    std::vector<std::string> args = {"curl", "-s", "-S", "--user",
                                     std::string(TServidorFTP::kUsuario) + ":" + TServidorFTP::kSenha};
    for (int i = primeiro; i <= ultimo; ++i) {
        args.push_back(base + NomeArquivo(i));
        args.push_back("-o");
        args.push_back((ambiente.destino / NomeArquivo(i)).string());
    }
    return args;
}

void BM_BaixarComCurl(benchmark::State& state)
{
    const bool umProcessoPorArquivo = state.range(0) != 0;
    std::vector<std::vector<std::string>> chamadas;
    if (umProcessoPorArquivo) {
        for (int i = 1; i <= kArquivos; ++i)
            chamadas.push_back(ArgumentosCurl(i, i));
    } else {
        chamadas.push_back(ArgumentosCurl(1, kArquivos));
    }
    for (auto _ : state) {
        for (const auto& args : chamadas) {
            if (!RodarCurl(args)) {
                state.SkipWithError("o curl falhou");
                return;
            }
        }
    }
    if (!Ambiente().Conferir())
        state.SkipWithError("arquivos baixados com tamanho errado");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kArquivos * static_cast<int64_t>(kTamanho));
}

BENCHMARK(BM_BaixarComClienteFTP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BaixarComCurl)->ArgName("um_processo_por_arquivo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Keeps the time of each run, to print the ratio once both have run.
class TRelator : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> tempos;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                tempos[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRelator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();

    auto nosso = relator.tempos.find("BM_BaixarComClienteFTP");
    if (nosso == relator.tempos.end())
        return 0;
    for (const auto& [nome, tempo] : relator.tempos) {
        if (nome == nosso->first)
            continue;
        double razao = tempo / nosso->second;
        std::printf("TClienteFTP / %s (vazao): %.3f (meta: pelo menos %.2f) %s\n", nome.c_str(), razao, kMeta,
                    razao >= kMeta ? "atingida" : "NAO atingida");
    }
    return 0;
}
