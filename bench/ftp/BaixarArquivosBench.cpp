// Fetches 50 files of 1 MB from a pyftpdlib server on 127.0.0.1 with TClienteFTP (connect, 50
// downloads on the one connection, disconnect) and with the curl command line, in the same run and
// from the same server, in passive mode (the system's) and in active mode. curl runs as one process
// for the 50 URLs on one connection (as we do) and, in passive mode, also as one process per file
// (a new connection each). At the end it prints our throughput as a ratio of curl's in the same
// mode; the target is at least 0.90.
#include "comum/Comparacao.h"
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

// POSIX leaves it to the program to declare environ; it is passed to posix_spawnp so each curl
// process inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kArquivos = 50;
constexpr size_t kTamanho = 1024 * 1024;
constexpr double kMeta = 0.90;

// Builds Modulo01.exe to Modulo50.exe. The two-digit field keeps all the names the same length,
// and 32 bytes leave room for any int index.
std::string NomeArquivo(int i)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "Modulo%02d.exe", i);
    return nome;
}

struct TAmbiente {
    TServidorFTP servidor;
    fs::path destino;

    // Each file is seeded with its own index, so no two files have the same content. Downloads go
    // to a destino folder beside the server's folder, which is created once and shared by all
    // runs.
    TAmbiente()
    {
        for (int i = 1; i <= kArquivos; ++i)
            servidor.CriarArquivo(NomeArquivo(i), ConteudoDeTeste(kTamanho, static_cast<unsigned>(i)));
        destino = fs::path(servidor.Pasta()).parent_path() / "destino";
        fs::create_directories(destino);
    }

    // Only sizes are checked. When file_size is given an error code, a failure returns a value
    // that never equals kTamanho, so a missing file also gives false.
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

// range(0) picks the mode. A new client per iteration puts connect, login and disconnect inside
// every timed pass, as a curl process does. The bytes recorded are iterations × 50 × 1,048,576, so
// 20 iterations give 1,048,576,000.
void BM_BaixarComClienteFTP(benchmark::State& state)
{
    auto& ambiente = Ambiente();
    for (auto _ : state) {
        TClienteFTP ftp;
        ftp.Passive = state.range(0) != 0;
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

// posix_spawnp takes non-const char*, so the arguments are copied and the copy stays alive until
// the wait. The result is true only if the spawn succeeds, waitpid reaps that child, and the child
// exits normally with status 0.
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
std::vector<std::string> ArgumentosCurl(bool passivo, int primeiro, int ultimo)
{
    auto& ambiente = Ambiente();
    std::string base = "ftp://127.0.0.1:" + std::to_string(ambiente.servidor.Porta()) + "/";
    std::vector<std::string> args = {"curl", "-s", "-S", "--user",
                                     std::string(TServidorFTP::kUsuario) + ":" + TServidorFTP::kSenha};
    // "--ftp-port -" switches curl to active mode on the address of its control connection.
    if (!passivo) {
        args.push_back("--ftp-port");
        args.push_back("-");
    }
    // Each URL is followed by its own -o, and curl pairs them in order: for primeiro 3 and ultimo
    // 3, the list ends with one URL and one output path.
    for (int i = primeiro; i <= ultimo; ++i) {
        args.push_back(base + NomeArquivo(i));
        args.push_back("-o");
        args.push_back((ambiente.destino / NomeArquivo(i)).string());
    }
    return args;
}

void BM_BaixarComCurl(benchmark::State& state)
{
    const bool passivo = state.range(0) != 0;
    const bool umProcessoPorArquivo = state.range(1) != 0;
    // The argument lists are built before the timed loop, so only the curl runs are measured.
    std::vector<std::vector<std::string>> chamadas;
    if (umProcessoPorArquivo) {
        for (int i = 1; i <= kArquivos; ++i)
            chamadas.push_back(ArgumentosCurl(passivo, i, i));
    }
    else {
        chamadas.push_back(ArgumentosCurl(passivo, 1, kArquivos));
    }
    for (auto _ : state) {
        for (const auto& args : chamadas) {
            // A failed run ends the benchmark at once, without checking the files or recording
            // bytes.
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

BENCHMARK(BM_BaixarComClienteFTP)
    ->ArgName("passivo")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
// Active mode has no one-process-per-file run, so main compares it only with the single-process
// curl run.
BENCHMARK(BM_BaixarComCurl)
    ->ArgNames({"passivo", "um_processo_por_arquivo"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const auto tempos = ExecutarBenchmarks(argc, argv);
    // The Arg values give run names such as BM_BaixarComClienteFTP/passivo:1, and both the lookup
    // and the prefix test below depend on that form.
    for (const char* modo : {"passivo:1", "passivo:0"}) {
        auto nosso = tempos.find(std::string("BM_BaixarComClienteFTP/") + modo);
        if (nosso == tempos.end())
            continue;
        for (const auto& [nome, tempo] : tempos) {
            if (nome.rfind(std::string("BM_BaixarComCurl/") + modo, 0) != 0)
                continue;
            // Both sides move the same bytes per iteration, so curl's time divided by ours equals
            // our throughput divided by curl's. Curl at 400 ms and ours at 420 ms give 0.952,
            // which meets 0.90.
            double razao = tempo.real / nosso->second.real;
            std::printf("%s / %s (vazao): %.3f (meta: pelo menos %.2f) %s\n", nosso->first.c_str(), nome.c_str(), razao,
                        kMeta, razao >= kMeta ? "atingida" : "NAO atingida");
        }
    }
    return 0;
}
