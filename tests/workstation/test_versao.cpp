// File versions and sizes: PE fixtures built by the MinGW tool chain (PE32+ and PE32), the version note of our
// own executables, damaged files, and the size under exclusive use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "comum/PastaTemporaria.h"
#include "platform/Excecoes.h"
#include "workstation/Lib_Geral.h"
#include "workstation/VersaoRecurso.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& nome)
{
    return std::string(PASTA_PE) + "/" + nome + ".dll";
}

std::vector<unsigned char> Conteudo(const std::string& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string MensagemDeVersao(const std::string& caminho)
{
    return "Erro ao Buscar a Versão do Arquivo: \"" + caminho +
           "\".\r\nProvavelmente o Arquivo, no seu disco, está corrompido! \r\nMensagem: ";
}

// Keeps the program-wide separator as the callers leave it.
struct SeparadorDecimal {
    explicit SeparadorDecimal(char c) { DecimalSeparator = c; }
    ~SeparadorDecimal() { DecimalSeparator = ','; }
};

} // namespace

TEST(LerVersaoArquivo, VersaoDoArquivoDasBibliotecasDeTeste)
{
    struct Caso {
        std::string fixture;
        std::uint16_t major, minor, release, build;
        std::string preenchido, simples;
    } casos[] = {
        {"v1_0_0_0_64", 1, 0, 0, 0, "1.00000.00000.00000", "1.0.0.0"},
        {"v1_5_2_4731_64", 1, 5, 2, 4731, "1.00005.00002.04731", "1.5.2.4731"},
        {"v1_5_2_4731_32", 1, 5, 2, 4731, "1.00005.00002.04731", "1.5.2.4731"},
        {"v12_0_0_7_32", 12, 0, 0, 7, "12.00000.00000.00007", "12.0.0.7"},
        {"v3_65535_0_65535_64", 3, 65535, 0, 65535, "3.65535.00000.65535", "3.65535.0.65535"},
        // beside others under a name and under id 2, the one under id 1 (which comes last in the directory)
        {"versoes_varias_64", 3, 1, 4, 1, "3.00001.00004.00001", "3.1.4.1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fixture);
        std::uint16_t major = 0, minor = 0, release = 0, build = 0;
        ASSERT_TRUE(LerVersaoArquivo(Fixture(c.fixture), major, minor, release, build));
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(release, c.release);
        EXPECT_EQ(build, c.build);
        EXPECT_EQ(VersaoArquivoTexto(Fixture(c.fixture), false, 0), c.preenchido);
        EXPECT_EQ(VersaoArquivoTexto(Fixture(c.fixture), true, 0), c.simples);
    }
}

TEST(VersaoArquivoTexto, LeiautesSimplesEPreenchido)
{
    const std::string dll = Fixture("v1_5_2_4731_32");
    EXPECT_EQ(VersaoArquivoTexto(dll, true, 1), "1.5.2");
    EXPECT_EQ(VersaoArquivoTexto(dll, false, 1), "1.00005.00002");
    EXPECT_EQ(VersaoArquivoTexto(dll, true, 2), "1.5");
    EXPECT_EQ(VersaoArquivoTexto(dll, false, 2), "1.00005");
    EXPECT_EQ(VersaoArquivoTexto(dll, false, 7), "1.00005.00002.04731");
    EXPECT_EQ(VersaoArquivoTexto(dll, false, -1), "1.00005.00002.04731");
}

TEST(LerVersaoArquivo, ArquivosSemVersaoFalhamSemTocarAsPartes)
{
    PastaTemporaria pasta;
    const std::vector<unsigned char> dll = Conteudo(Fixture("v1_5_2_4731_64"));
    const std::string caminhos[] = {
        Fixture("sem_versao_64"),
        Fixture("sem_recursos_64"),
        Fixture("versao_id2_64"),     // the system's functions look for id 1 only
        Fixture("versao_nomeada_32"), // nor under a name
        pasta.Escrever("leiame.txt", "Este arquivo é texto, não uma biblioteca.\r\n"),
        pasta.Escrever("vazio.dll", ""),
        pasta.Escrever("cortado.dll", std::string(dll.begin(), dll.begin() + static_cast<long>(dll.size() / 2))),
        pasta.Escrever("so_mz.dll", "MZ"),
        "/tmp/ativador-nao-existe/arquivo.dll",
        "/tmp",
        "/bin/sh", // a program of this system: ELF without our version note
    };
    for (const std::string& caminho : caminhos) {
        SCOPED_TRACE(caminho);
        std::uint16_t major = 11, minor = 22, release = 33, build = 44;
        EXPECT_FALSE(LerVersaoArquivo(caminho, major, minor, release, build));
        EXPECT_EQ(major, 11);
        EXPECT_EQ(minor, 22);
        EXPECT_EQ(release, 33);
        EXPECT_EQ(build, 44);
        try {
            VersaoArquivoTexto(caminho, false, 0);
            ADD_FAILURE() << "no error";
        }
        catch (const Exception& e) {
            EXPECT_EQ(e.Message(), MensagemDeVersao(caminho));
        }
    }
}

TEST(LerVersaoRecurso, ArquivoCortadoEmQualquerPontoNuncaDaVersaoErrada)
{
    for (const char* nome : {"v1_5_2_4731_64", "v12_0_0_7_32"}) {
        const std::vector<unsigned char> dll = Conteudo(Fixture(nome));
        ASSERT_GT(dll.size(), 1024u);
        const TResultadoVersao inteiro = LerVersaoRecurso(dll);
        ASSERT_TRUE(inteiro.info);
        std::size_t menorQueLe = dll.size();
        for (std::size_t n = 0; n < dll.size(); ++n) {
            // A copy of exactly n bytes, so that a read past the cut is a read outside the buffer.
            const std::vector<unsigned char> parte(dll.begin(), dll.begin() + static_cast<long>(n));
            const TResultadoVersao r = LerVersaoRecurso(parte);
            if (r.info) {
                EXPECT_EQ(r.info->FileVersionMS, inteiro.info->FileVersionMS) << n;
                EXPECT_EQ(r.info->FileVersionLS, inteiro.info->FileVersionLS) << n;
                menorQueLe = std::min(menorQueLe, n);
            }
            else {
                EXPECT_NE(r.erro, TErroVersao::Nenhum);
            }
        }
        // The version block lies near the end of the resource section: a file cut before it has no version.
        EXPECT_GT(menorQueLe, dll.size() / 2) << nome;
    }
}

TEST(LerVersaoRecurso, DistingueOsMotivosDaFalha)
{
    auto erro = [](const std::string& caminho) { return LerVersaoRecursoArquivo(caminho).erro; };
    EXPECT_EQ(erro(Fixture("sem_versao_64")), TErroVersao::SemVersao);
    EXPECT_EQ(erro(Fixture("sem_recursos_64")), TErroVersao::SemVersao);
    EXPECT_EQ(erro(Fixture("versao_id2_64")), TErroVersao::SemVersao);
    EXPECT_EQ(erro(Fixture("versao_nomeada_32")), TErroVersao::SemVersao);
    EXPECT_EQ(erro("/tmp/ativador-nao-existe/arquivo.dll"), TErroVersao::ArquivoInacessivel);
    EXPECT_EQ(erro("/tmp"), TErroVersao::ArquivoInacessivel);

    // The resource directory's size shrunk to 8 bytes: its header no longer fits in it.
    std::vector<unsigned char> dll = Conteudo(Fixture("v1_0_0_0_64"));
    const std::uint32_t pe = dll[0x3C] | dll[0x3D] << 8;
    const std::size_t tamRecursos = pe + 24 + 112 + 2 * 8 + 4; // PE32+: data directories start at 112
    dll[tamRecursos] = 8;
    dll[tamRecursos + 1] = dll[tamRecursos + 2] = dll[tamRecursos + 3] = 0;
    EXPECT_EQ(LerVersaoRecurso(dll).erro, TErroVersao::Corrompido);
}

TEST(LerVersaoArquivo, NossoExecutavelTrazAVersaoDoProjeto)
{
    std::uint16_t major = 0, minor = 0, release = 0, build = 0;
    ASSERT_TRUE(LerVersaoArquivo("/proc/self/exe", major, minor, release, build));
    EXPECT_EQ(major, ATIVADOR_VERSAO_MAJOR);
    EXPECT_EQ(minor, ATIVADOR_VERSAO_MINOR);
    EXPECT_EQ(release, ATIVADOR_VERSAO_RELEASE);
    EXPECT_EQ(build, ATIVADOR_VERSAO_BUILD);
    const TResultadoVersao r = LerVersaoRecursoArquivo("/proc/self/exe");
    ASSERT_TRUE(r.info);
    EXPECT_EQ(r.info->FileType, 1u); // application
}

TEST(SepararVersao, VersaoAntesDoSegundoPontoBuildDepois)
{
    SeparadorDecimal ponto('.');
    struct Caso {
        std::string texto;
        double versao, build;
    } casos[] = {
        {"1.00005.00002.04731", 1.00005, 2.04731},
        {"1.00000.00000.00000", 1.0, 0.0},
        {"12.00000.00000.00007", 12.0, 0.00007},
        {"7", 7.0, -1.0}, // no build text: build left unchanged
        {"", -1.0, -1.0}, // nothing changed
        {".5", 0.5, -1.0},
    };
    for (const Caso& c : casos) {
        double versao = -1.0, build = -1.0;
        SepararVersao(c.texto, versao, build);
        EXPECT_DOUBLE_EQ(versao, c.versao) << c.texto;
        EXPECT_DOUBLE_EQ(build, c.build) << c.texto;
    }
}

TEST(SepararVersao, ParteQueNaoENumeroLevantaErroDeConversao)
{
    struct Caso {
        char separador;
        std::string texto, mensagem;
    } casos[] = {
        {'.', "1.2.", "'' não é um valor de ponto flutuante válido"},
        {'.', "1.00005.x", "'x' não é um valor de ponto flutuante válido"},
        {'.', "a.1.2", "'a.1' não é um valor de ponto flutuante válido"},
        // Read with the Brazilian separator the version text is not a number: the callers switch it to ".".
        {',', "1.00005.00002.04731", "'1.00005' não é um valor de ponto flutuante válido"},
    };
    for (const Caso& c : casos) {
        SeparadorDecimal separador(c.separador);
        double versao = 0, build = 0;
        try {
            SepararVersao(c.texto, versao, build);
            ADD_FAILURE() << c.texto << ": no error";
        }
        catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
}

TEST(TamanhoArquivo, BytesDivididosPor1024NaPotencia)
{
    PastaTemporaria pasta;
    const std::string caminho = pasta.Escrever("dados.bin", std::string(2048, 'z'));
    EXPECT_DOUBLE_EQ(TamanhoArquivo(caminho, 0), 2048.0);
    EXPECT_DOUBLE_EQ(TamanhoArquivo(caminho, 1), 2.0);
    EXPECT_DOUBLE_EQ(TamanhoArquivo(caminho, 2), 2048.0 / (1024.0 * 1024.0));
    EXPECT_DOUBLE_EQ(TamanhoArquivo(pasta.Escrever("vazio.bin", ""), 0), 0.0);
}

TEST(TamanhoArquivo, AusenteOuEmUsoExclusivoLevantaErroDeAbertura)
{
    PastaTemporaria pasta;
    const std::string caminho = pasta.Escrever("modulo.exe", "conteudo");
    const std::string ausente = caminho + ".nao";
    try {
        TamanhoArquivo(ausente, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Não foi possível abrir o arquivo \"" + ausente + "\". Arquivo não encontrado.");
    }

    // Another holder of the file with its own exclusive lock (a separate opening, as another program's would be).
    const int outro = ::open(caminho.c_str(), O_RDONLY);
    ASSERT_GE(outro, 0);
    ASSERT_EQ(::flock(outro, LOCK_EX), 0);
    try {
        TamanhoArquivo(caminho, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(),
                  "Não foi possível abrir o arquivo \"" + caminho + "\". O arquivo está em uso por outro processo.");
    }
    ::close(outro);
    EXPECT_DOUBLE_EQ(TamanhoArquivo(caminho, 0), 8.0); // and free again once released
}

// The lock as a file system answers it: a network one cannot lock a file opened for reading (EBADF), has no
// lock manager (ENOLCK) or no locks at all (EOPNOTSUPP).
class TravaRespondida : public TServicosEstacaoSistema {
  public:
    int resposta = 0;
    int TravarExclusivo(int) const override { return resposta; }
};

TEST(TamanhoArquivo, TravaQueOSistemaNaoDaNaoImpedeOTamanho)
{
    PastaTemporaria pasta;
    const std::string caminho = pasta.Escrever("modulo.exe", std::string(3000, 'm'));
    TravaRespondida servicos;
    DefinirServicosEstacao(&servicos);
    struct Caso {
        int erro;
        bool tamanho;
    } casos[] = {{0, true}, {EBADF, true}, {ENOLCK, true}, {EOPNOTSUPP, true}, {EWOULDBLOCK, false}};
    for (const Caso& c : casos) {
        servicos.resposta = c.erro;
        try {
            EXPECT_DOUBLE_EQ(TamanhoArquivo(caminho, 0), 3000.0) << c.erro;
            EXPECT_TRUE(c.tamanho) << c.erro;
        }
        catch (const EInOutError& e) {
            EXPECT_FALSE(c.tamanho) << c.erro << ": " << e.Message();
            EXPECT_EQ(e.Message(), "Não foi possível abrir o arquivo \"" + caminho +
                                       "\". O arquivo está em uso por outro processo.");
        }
    }
    DefinirServicosEstacao(nullptr);
}
