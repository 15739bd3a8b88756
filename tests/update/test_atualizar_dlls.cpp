// The update's planning run on a real database (embedded engine) and real library files in a temporary
// program folder: the debug switch, the module-list query, the update list, the log's bytes and the clean-up.
#include <gtest/gtest.h>

#include "ApoioAtualizacao.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Excecoes.h"
#include "support/BancoTeste.h"

namespace {

using Nomes = std::vector<std::string>;

// Registries, one platform of each kind, and modules that the query must and must not see.
const char* const SEMENTE = R"(
INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (1, 'A');
INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (2, 'I');
INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (1);
INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (2);
INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (1, 'DEL');
INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (2, 'WEB');
INSERT INTO SYS_CONFIGURACAO (ID_SYS_CONFIGURACAO, ID_STATUS_DEBUG) VALUES (1, 1);
)";

// A module (type, status, platform) with its files and its versions, each with its builds.
std::string Modulo(int id, int tipo, int status, int plataforma, const Nomes& arquivos,
                   const std::vector<std::pair<std::string, Nomes>>& versoes)
{
    // m is both the module's id and its module-platform id. File ids are m followed by a counter,
    // so module 10's files get 101 and 102.
    const std::string m = std::to_string(id);
    std::string sql = "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (" + m + ", " +
                      std::to_string(tipo) + ", " + std::to_string(status) + ");\n" +
                      "INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, "
                      "ID_SYS_PLATAFORMA) VALUES (" +
                      m + ", " + m + ", " + std::to_string(plataforma) + ");\n";
    int n = 0;
    for (const std::string& arquivo : arquivos)
        sql += "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
               "NOME_ARQUIVO_APLICACAO) VALUES (" +
               m + std::to_string(++n) + ", " + m + ", '" + arquivo + "');\n";
    // Build ids count across all the module's versions: module 10's builds are 101, 102 and 103,
    // and its versions are 101, 102 and 103. The tables differ, so equal ids do not clash.
    int v = 0, b = 0;
    for (const auto& [versao, builds] : versoes) {
        const std::string idVersao = m + std::to_string(++v);
        sql += "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
               "VALUES (" +
               idVersao + ", " + m + ", " + versao + ");\n";
        for (const std::string& build : builds)
            sql += "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) VALUES (" +
                   m + std::to_string(++b) + ", " + idVersao + ", " + build + ");\n";
    }
    // No COMMIT here: Preparar and the cases add it after the whole script.
    return sql;
}

// Module 10: the highest version that has builds (1.00006; 1.00007 has none), its highest build (0.00123).
// Modules 11 (type 1), 12 (inactive), 13 (other platform) and 16 (no build at all) yield no row.
const std::string MODULOS = Modulo(10, 2, 1, 1, {"Comum.dll", "Sub\\Rel.dll"},
                                   {{"1.00005", {"9.00000"}}, {"1.00006", {"0.00100", "0.00123"}}, {"1.00007", {}}}) +
                            Modulo(11, 1, 1, 1, {"Tipo1.dll"}, {{"1.00006", {"0.00123"}}}) +
                            Modulo(12, 2, 2, 1, {"Inativo.dll"}, {{"1.00006", {"0.00123"}}}) +
                            Modulo(13, 2, 1, 2, {"Web.dll"}, {{"1.00006", {"0.00123"}}}) +
                            Modulo(14, 2, 1, 1, {"Sempre.dll"}, {{"9999.99999", {"0.00001"}}}) +
                            Modulo(15, 2, 1, 1, {"Cinquenta.dll", "Comum.dll"}, {{"1.5", {"0.00001"}}}) +
                            Modulo(16, 2, 1, 1, {"SemBuild.dll"}, {{"1.00006", {}}});

// Each test gets a fresh program folder, clock and database; the program-wide state is reset by
// AmbienteAtualizacao when it is built and again when it is destroyed.
class AtualizarDLLsTeste : public ::testing::Test {
  protected:
    // Seeds the database, points the global connection data at it and sets the configured debug
    // level; it must run before Rodar.
    void Preparar(const std::string& sql, const std::string& nivelConfigurado)
    {
        banco.Script(sql + "COMMIT;\n");
        DadosConexao.BancoDados = banco.Caminho();
        DadosConexao.Usuario = "SYSDBA";
        DadosConexao.Senha = "masterkey";
        ControleExe.NivelDepuracao = nivelConfigurado;
    }
    // The disk: Comum.dll current in both folders, Sub\Rel.dll newer than the database in the program folder,
    // Sempre.dll nowhere, Cinquenta.dll current (minor 50000); Comum.dll of module 15 then differs.
    void Disco()
    {
        ambiente.Ambas("Comum.dll", "1.6.0.123");
        ambiente.Ambas("Sub\\Rel.dll", "1.6.0.123");
        ambiente.Biblioteca("Sub\\Rel.dll", "1.7.0.123");
        ambiente.Ambas("Cinquenta.dll", "1.50000.0.1");
    }
    // Runs the update with recording transfer steps.
    void Rodar()
    {
        TEtapasTransferencia etapas;
        // Records whether the update's connection is still open when the FTP step begins.
        etapas.conectar = [this] {
            conectou = true;
            conexaoAoConectar = DmConexao != nullptr && DmConexao->SqlCon.Connected();
        };
        // Records the list as it stands when the downloads start, and whether DmConexao is already
        // gone by then.
        etapas.copiar = [this] {
            copiou = true;
            conexaoAoCopiar = DmConexao != nullptr;
            listaAoCopiar = ListaAtualizacao;
        };
        // Records how many rows the collection step was given and the decimal separator in force
        // at that moment.
        etapas.coletar = [this](TClientDataSet& lista) {
            linhasColetadas = lista.RecordCount();
            separadorAoColetar = DecimalSeparator;
        };
        AtualizarDLLs(etapas);
    }

    AmbienteAtualizacao ambiente;
    BancoTeste banco;
    // conexaoAoCopiar starts true, so only a copy step that finds no DmConexao turns it false;
    // linhasColetadas at -1 means the collection step never ran.
    bool conectou = false, copiou = false, conexaoAoConectar = false, conexaoAoCopiar = true;
    Nomes listaAoCopiar;
    int linhasColetadas = -1;
    char separadorAoColetar = 0;
};

const std::string OK = "- Verificação das condições mínimas, \"OK\".";
const std::string FINAL = "- Vai finalizar o \"Procedimento\" de \"Atualização de DLLs\".";
const std::string EXPLODINDO = "- Explodindo a \"Versão\" e o \"Build\" ...";
const std::string COMPARANDO = "- Manda explodir as \"Versões\" e faz as comparações.";
// Comum.dll appears once, for module 15; module 10's copy is current.
const Nomes LISTA_ESPERADA = {"Sub\\Rel.dll", "Sempre.dll", "Comum.dll"};

// The two lines the log writes at level 1 before each file is compared.
std::string Comparar(const std::string& nome)
{
    return Linhas(
        {"- Vai comparar a \"Versão Completa\" da \"" + nome + "\" do \"BD\", com a \"Local\".",
         "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona p/\"Atualização\"."});
}

TEST_F(AtualizarDLLsTeste, ChaveLigadaNivel1)
{
    Preparar(SEMENTE + MODULOS, "1");
    Disco();
    Rodar();
    EXPECT_EQ(NivelDepuracaoAtivo, "1");
    EXPECT_EQ(ListaAtualizacao, LISTA_ESPERADA);
    EXPECT_EQ(ambiente.Log(),
              Linhas({OK}) + Comparar("Comum.dll") + Comparar("Sub\\Rel.dll") +
                  Linhas({"- Sub\\Rel.dll : Vs_Local = 1.00007.00000.00123, Vs_Banco = 1.00006.0.00123"}) +
                  Comparar("Cinquenta.dll") + Comparar("Comum.dll") +
                  Linhas({"- Comum.dll : Vs_Local = 1.00006.00000.00123, Vs_Banco = 1.50000.0.00001", FINAL}));
    EXPECT_TRUE(conectou);
    EXPECT_TRUE(conexaoAoConectar) << "the connection goes on while the FTP settings are read";
    EXPECT_TRUE(copiou);
    EXPECT_FALSE(conexaoAoCopiar) << "the downloads run without the update's connection";
    EXPECT_EQ(listaAoCopiar, LISTA_ESPERADA);
    EXPECT_EQ(linhasColetadas, 5);
    // The collection runs with "." as the separator, and the clean-up then restores ",".
    EXPECT_EQ(separadorAoColetar, '.');
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(DmConexao, nullptr);
    EXPECT_TRUE(ambiente.caixas.caixas.empty());
}

TEST_F(AtualizarDLLsTeste, ChaveLigadaNivel2)
{
    Preparar(SEMENTE + MODULOS, "2");
    Disco();
    DecimalSeparator = '.';
    Rodar();
    EXPECT_EQ(NivelDepuracaoAtivo, "2");
    EXPECT_EQ(ListaAtualizacao, LISTA_ESPERADA);
    auto buscar = [](const std::string& nome) {
        return Linhas({"- Vai buscar e explodir a \"Versão\" e o \"Build\" da \"" + nome + "\" do \"BD\".", EXPLODINDO,
                       EXPLODINDO});
    };
    const std::string umaComparacao = Linhas({COMPARANDO, EXPLODINDO, EXPLODINDO});
    EXPECT_EQ(ambiente.Log(),
              Linhas({"- Acabou de colocar o \"DMCONEXAO\" no ar.",
                      "- Vai criar o \"CDS(Client Data Set)\" e definir os seus campos.",
                      "- Vai executar o \"Select\" p/buscar as \"DLLs\" e popular o \"CDS(Client Data Set)\".",
                      "- Lê o \"Client Data Set\" p/buscar as versões das \"DLLs\" do \"BD\" e compará-las c/as "
                      "\"Locais\".",
                      "- Aqui ele monta a lista, com as identificações das \"DLLs\" que precisam ser atualizadas."}) +
                  buscar("Comum.dll") + umaComparacao + umaComparacao + buscar("Sub\\Rel.dll") + umaComparacao +
                  buscar("Cinquenta.dll") + umaComparacao + umaComparacao + buscar("Comum.dll") + umaComparacao +
                  Linhas({"- Vai fazer a conexão com o \"FTP\", porque tem \"DLL\" pra atualizar.",
                          "- Vai fazer as cópias das \"DLLs\" que precisam ser atualizadas."}));
    EXPECT_EQ(DecimalSeparator, ',') << "the clean-up leaves \",\" whatever it was before";
}

// In each case the active level ends at "0". Only the switched-off case with level 1 still logs
// the OK line. Each case builds its own folder and database, and runs with no recording steps.
TEST_F(AtualizarDLLsTeste, SemLinhasDeRastroQuandoAChaveNaoVale)
{
    struct Caso {
        const char* descricao;
        std::string sql;
        const char* nivel;
        std::string log;
    };
    const Caso casos[] = {
        {"nivel configurado 0", SEMENTE + MODULOS, "0", ""},
        {"chave desligada", SEMENTE + MODULOS + "UPDATE SYS_CONFIGURACAO SET ID_STATUS_DEBUG = 2;\n", "1",
         Linhas({OK})},
        {"sem linha de configuracao", SEMENTE + MODULOS + "DELETE FROM SYS_CONFIGURACAO;\n", "2", ""},
    };
    for (const Caso& c : casos) {
        AmbienteAtualizacao ambienteCaso;
        BancoTeste bancoCaso;
        bancoCaso.Script(c.sql + "COMMIT;\n");
        DadosConexao.BancoDados = bancoCaso.Caminho();
        DadosConexao.Usuario = "SYSDBA";
        DadosConexao.Senha = "masterkey";
        ControleExe.NivelDepuracao = c.nivel;
        ambienteCaso.Ambas("Comum.dll", "1.6.0.123");
        AtualizarDLLs({});
        EXPECT_EQ(NivelDepuracaoAtivo, "0") << c.descricao;
        EXPECT_EQ(ListaAtualizacao, (Nomes{"Sub\\Rel.dll", "Sempre.dll", "Cinquenta.dll", "Comum.dll"})) << c.descricao;
        EXPECT_EQ(ambienteCaso.Log(), c.log) << c.descricao;
    }
}

TEST_F(AtualizarDLLsTeste, ListaDeModulosVazia)
{
    // Only the seed rows, so the module query returns nothing.
    Preparar(SEMENTE, "1");
    Rodar();
    EXPECT_TRUE(ListaAtualizacao.empty());
    EXPECT_FALSE(conectou) << "no FTP connection with nothing to fetch";
    EXPECT_FALSE(copiou);
    // The collection step still runs with zero rows, even though the FTP steps are skipped.
    EXPECT_EQ(linhasColetadas, 0) << "the garbage collection still runs";
    EXPECT_EQ(
        ambiente.Log(),
        Linhas({OK, "- A \"Lista de Atualização de DLLs\" está vazia. Não tem \"DLL\" pra \"Atualizar\".", FINAL}));
    EXPECT_EQ(DmConexao, nullptr);
}

TEST_F(AtualizarDLLsTeste, ArquivoQueFaltaSoEmExecutaveis)
{
    Preparar(SEMENTE + Modulo(10, 2, 1, 1, {"Comum.dll"}, {{"1.00006", {"0.00123"}}}), "1");
    ambiente.Biblioteca("Comum.dll", "1.6.0.123");
    Rodar();
    EXPECT_EQ(ListaAtualizacao, Nomes{"Comum.dll"});
    EXPECT_EQ(ambiente.Log(), Linhas({OK}) + Comparar("Comum.dll") +
                                  Linhas({"- Comum.dll : Exec Vs_Local = 0.0.0.0, Vs_Banco = 1.00006.0.00123", FINAL}));
}

TEST_F(AtualizarDLLsTeste, NomeForaDaPastaNaoEntraNaLista)
{
    // Level 0 shows that the refusal is logged even when tracing is off. Version 9999.99999 makes
    // Comum.dll always differ, so it is still listed beside the refused name.
    Preparar(SEMENTE + Modulo(10, 2, 1, 1, {"..\\..\\etc\\passwd", "Comum.dll"}, {{"9999.99999", {"0.00001"}}}), "0");
    AtualizarDLLs({});
    EXPECT_EQ(ListaAtualizacao, Nomes{"Comum.dll"});
    // One box per refused name, shown once.
    ASSERT_EQ(ambiente.caixas.caixas.size(), 1u);
    EXPECT_EQ(ambiente.caixas.caixas[0].titulo, "Atualização");
    EXPECT_EQ(ambiente.caixas.caixas[0].texto,
              "O arquivo \"..\\..\\etc\\passwd\", registrado no \"Banco de Dados\", fica fora da pasta do "
              "\"Sistema\".\n\rEle não será atualizado. Chame o \"Suporte Técnico\".");
    EXPECT_EQ(ambiente.Log(),
              Linhas({"- O arquivo \"..\\..\\etc\\passwd\" fica fora da pasta do \"Sistema\" e não será atualizado."}));
}

// A database path that does not exist: the connection fails, and the clean-up must still run.
TEST_F(AtualizarDLLsTeste, BancoInacessivelSaiPelaLimpeza)
{
    Preparar(SEMENTE, "1");
    DadosConexao.BancoDados = ambiente.pasta / "nao-existe.fdb";
    DecimalSeparator = '.';
    // The connection data module reported its own failure: the update stops with it, marked as shown.
    EXPECT_THROW(Rodar(), EFalhaMostrada);
    ASSERT_EQ(ambiente.caixas.caixas.size(), 1u);
    EXPECT_TRUE(ambiente.caixas.caixas[0].texto.starts_with(
        "Ocorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": \r-> I/O error"))
        << ambiente.caixas.caixas[0].texto;
    // The collection step never ran, yet the connection is released, the separator is back to ","
    // and the active level is back to "0".
    EXPECT_EQ(linhasColetadas, -1);
    EXPECT_EQ(DmConexao, nullptr);
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(NivelDepuracaoAtivo, "0");
    EXPECT_EQ(ambiente.Log(), Linhas({OK}));
}

} // namespace
