// The module fetch in real processes of its own (buscar_modulo_processo): two copies of the program fetching the
// same module into one program folder at once (a terminal server), against an honest server and one that sends
// good and damaged bytes in turn; and a fetch killed (SIGKILL) at many instants.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "ApoioBanco.h"
#include "ApoioLancamento.h"
#include "comum/Fatias.h"
#include "update/BuscaArquivo.h"
#include "workstation/Lib_Criptografia.h"

namespace {

namespace fs = std::filesystem;

int Esperar(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

unsigned Modo(const std::string& caminho)
{
    struct stat s {};
    ::stat(caminho.c_str(), &s);
    return s.st_mode & 07777;
}

// The files of a fetch left in the folder ("New_..." names).
std::vector<std::string> Restos(const std::string& pasta)
{
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().rfind("New_", 0) == 0)
            nomes.push_back(e.path().filename().string());
    return nomes;
}

class BuscaEmProcessos : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(pasta.Raiz() + "Executaveis"); }

    // A database copy for one process, pointed at the server, registering `nome` with the digest of `conteudo`.
    std::unique_ptr<BancoDemoLancamento> Banco(const std::string& nome, const std::string& conteudo)
    {
        auto db = std::make_unique<BancoDemoLancamento>();
        db->ApontarFtp(servidor);
        servidor.CriarArquivo(nome, conteudo);
        db->Semear("UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = '" + nome + "', HASH_SHA256 = '" +
                   DigestoSHA256Arquivo(servidor.Pasta() + "/" + nome) + "' WHERE ID_SYS_MODULO_ARQUIVO = 1;");
        return db;
    }
    pid_t Iniciar(const BancoDemoLancamento& db, const std::string& modulo, const std::string& saida)
    {
        return IniciarProcesso({BUSCAR_MODULO_PROCESSO, db.banco.Caminho(), pasta.Raiz(), modulo, "1"},
                               {"ATIVADOR_DIALOGOS=texto"}, saida);
    }

    TServidorFTP servidor;
    PastaProgramaTeste pasta;
};

TEST_F(BuscaEmProcessos, DuasCopiasAoMesmoTempoInstalamCadaUmaUmArquivoConferido)
{
    const std::string novo = ConteudoDeTeste(1536 * 1024, 3);
    const std::string antigo = ConteudoDeTeste(700 * 1024, 9);
    const int rodadas = 12;
    for (const std::string nome : {"Protocolo.exe", "alterna-Protocolo.exe"}) {
        auto a = Banco(nome, novo);
        auto b = Banco(nome, novo);
        const std::string modulo = pasta.Raiz() + "Executaveis/" + nome;
        int sucessos = 0, conferidos = 0, modoMantido = 0;
        for (int rodada = 1; rodada <= rodadas; ++rodada) {
            EscreverArquivo(modulo, antigo);
            fs::permissions(modulo, fs::perms(0750));
            const pid_t p1 = Iniciar(*a, modulo, pasta.Raiz() + "a.txt");
            const pid_t p2 = Iniciar(*b, modulo, pasta.Raiz() + "b.txt");
            const int r1 = Esperar(p1), r2 = Esperar(p2);
            sucessos += (r1 == 0) + (r2 == 0);
            conferidos += LerArquivo(modulo) == novo;
            modoMantido += Modo(modulo) == 0750;
            EXPECT_EQ(r1, 0) << nome << " rodada " << rodada << ": " << LerArquivo(pasta.Raiz() + "a.txt");
            EXPECT_EQ(r2, 0) << nome << " rodada " << rodada << ": " << LerArquivo(pasta.Raiz() + "b.txt");
            EXPECT_TRUE(LerArquivo(modulo) == novo) << nome << " rodada " << rodada;
            EXPECT_EQ(Modo(modulo), 0750u);
            EXPECT_TRUE(Restos(pasta.Raiz() + "Executaveis").empty());
        }
        const auto log = servidor.Log();
        std::cout << "[figura] " << nome << ": " << rodadas << " rodadas, " << sucessos << " de " << 2 * rodadas
                  << " buscas com sucesso, " << conferidos << " rodadas com o arquivo conferido no lugar, "
                  << modoMantido << " com o modo mantido, " << std::count(log.begin(), log.end(), "ADULTERADO")
                  << " envios adulterados recusados\n";
    }
}

// The kill instants, 0 to 4 s in steps of 100 ms, dealt to FATIAS shards (the parameter: the shard, from 0).
class BuscaMorta : public BuscaEmProcessos, public ::testing::WithParamInterface<int> {};

TEST_P(BuscaMorta, EmQualquerPontoNaoDeixaExecutavelQuebradoNemRestos)
{
    const std::string nome = "lento-Protocolo.exe";
    const std::string novo = ConteudoDeTeste(1024 * 1024, 5); // about 3 s from the slow server
    const std::string antigo = ConteudoDeTeste(300 * 1024, 11);
    auto db = Banco(nome, novo);
    const std::string pastaModulos = pasta.Raiz() + "Executaveis/";
    const std::string modulo = pastaModulos + nome;
    int pontos = 0, antigos = 0, novos = 0, restosAntes = 0;
    for (int ms = 100 * GetParam(); ms <= 4000; ms += 100 * FATIAS) {
        EscreverArquivo(modulo, antigo);
        fs::permissions(modulo, fs::perms(0750));
        const pid_t p = Iniciar(*db, modulo, pasta.Raiz() + "saida.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(p, SIGKILL);
        Esperar(p);
        ++pontos;
        const std::string agora = LerArquivo(modulo);
        EXPECT_TRUE(agora == antigo || agora == novo) << "morta em " << ms << " ms: " << agora.size() << " bytes";
        antigos += agora == antigo;
        novos += agora == novo;
        EXPECT_EQ(Modo(modulo), 0750u) << ms;
        restosAntes += static_cast<int>(Restos(pastaModulos).size());
        // The next start clears what a killed fetch left.
        RemoverRestosDeBusca(pastaModulos);
        EXPECT_TRUE(Restos(pastaModulos).empty()) << ms;
    }
    std::cout << "[figura] fatia " << GetParam() + 1 << " de " << FATIAS << ": " << pontos
              << " pontos de morte: " << antigos << " com o arquivo antigo, " << novos
              << " com o novo, nenhum quebrado; " << restosAntes << " restos antes do próximo início, 0 depois\n";
}

INSTANTIATE_TEST_SUITE_P(Fatias, BuscaMorta, ::testing::Range(0, FATIAS), NomeFatia{FATIAS});

TEST(RestosDeBusca, SoOsDeProcessosQueNaoRodamMaisSaoRemovidos)
{
    PastaProgramaTeste pasta;
    const std::string p = pasta.Raiz();
    // A process that has ended: its id is free.
    const pid_t morto = IniciarProcesso({"/bin/true"}, {}, p + "saida.txt");
    Esperar(morto);
    const std::string vivo = std::to_string(::getpid());
    const std::vector<std::string> nomes = {
        "New_Protocolo.exe.baixando-" + std::to_string(morto) + "-1", // dead: removed
        "New_Protocolo.exe.baixando-" + vivo + "-3",                  // running: kept
        "New_Protocolo.exe",                                          // not a fetch's temporary name: kept
        "Protocolo.exe.baixando-" + std::to_string(morto) + "-1",     // without the prefix: kept
        "New_x.baixando-" + std::to_string(morto) + "-1-2",           // not "<pid>-<n>": kept
    };
    for (const std::string& n : nomes)
        EscreverArquivo(p + n, "x");
    EXPECT_EQ(RemoverRestosDeBusca(p), 1);
    EXPECT_FALSE(fs::exists(p + nomes[0]));
    for (std::size_t i = 1; i < nomes.size(); ++i)
        EXPECT_TRUE(fs::exists(p + nomes[i])) << nomes[i];
}

} // namespace
