// The security data module on a real database made from the schema and the demo seed (embedded engine).
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "dataset/CadeiaDataSet.h"
#include "platform/DataHora.h"
#include "platform/Excecoes.h"
#include "platform/MensagensGravadas.h"
#include "security/ValidacaoAcesso.h"
#include "security/uDmSeguranca.h"
#include "support/BancoTeste.h"
#include "support/ModulosDados.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/ServicosEstacao.h"

namespace {

// A workstation whose name resolves to 10.0.0.5.
class EstacaoDezZeroZeroCinco : public TServicosEstacaoSistema {
  public:
    std::vector<TEnderecoInterface> EnderecosInterfaces() const override { return {{"eth0", {10, 0, 0, 5}, false}}; }
    std::string TabelaRotas() const override { return ""; }
};

class Seguranca : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Each test builds its own BancoTeste and, on its path, its own ModulosDados, so rows one
        // test inserts or deletes do not reach the next.
        banco = std::make_unique<BancoTeste>(true);
        // Runs before the modules are built, so globals set by an earlier test, such as
        // NomeAplicativo, do not carry over.
        LimparVariaveis();
        modulos = std::make_unique<ModulosDados>(banco->Caminho());
        // Borrowed from modulos; valid only until modulos.reset in TearDown.
        conexao = modulos->conexao;
        seguranca = modulos->seguranca;
    }
    void TearDown() override
    {
        // The modules go first, while the database object still lives, and before the clock and
        // workstation hooks are cleared.
        modulos.reset();
        DefinirRelogio({});
        DefinirServicosEstacao(nullptr);
        LimparVariaveis();
    }
    // Runs on the main connection with no parameters; tests use it to seed or clear rows.
    void Executar(const std::string& sql) { conexao->SqlCon.Executar(sql, {}); }

    // A client dataset over a statement of the main connection, open.
    struct Tabela : TCadeiaDataSet {
        // Opened at construction, so a test can Edit or read fields straight away.
        Tabela(TDmConexao& conexao, const char* sql) : TCadeiaDataSet(conexao.SqlCon, {"Tabela", sql}) { cds.Open(); }
    };

    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<ModulosDados> modulos;
    TDmConexao* conexao = nullptr;
    TDmSeguranca* seguranca = nullptr;
    // Records message boxes instead of showing them; tests read and clear caixas.caixas.
    MensagensGravadas caixas;
};

TEST_F(Seguranca, LooksUpStatusAndPlatformIdsAndGivesZeroForAnUnknownCode)
{
    EXPECT_EQ(seguranca->IdStatusPorSigla("A"), 1);
    EXPECT_EQ(seguranca->IdStatusPorSigla("I"), 2);
    // An unknown code gives 0 instead of throwing; the same holds for IdPlataforma.
    EXPECT_EQ(seguranca->IdStatusPorSigla("X"), 0);
    EXPECT_EQ(seguranca->IdPlataforma("DEL"), 1);
    EXPECT_EQ(seguranca->IdPlataforma("WEB"), 2);
    EXPECT_EQ(seguranca->IdPlataforma("NADA"), 0);
}

TEST_F(Seguranca, AuditFillsTakeTheAddressAsOneNumberAndTheServersClock)
{
    EstacaoDezZeroZeroCinco estacao;
    DefinirServicosEstacao(&estacao);
    // A clock that far off makes any fill that took local time fail the closeness checks below.
    DefinirRelogio([] { return EncodeDate(1999, 1, 1); }); // the workstation's clock is far off

    Tabela tabela(*conexao, "SELECT * FROM COD_TIPO_MENSAGEM");
    tabela.cds.Edit();
    seguranca->PreencherAuditoriaInclusao(tabela.cds);
    const TDateTime servidor = conexao->DataHoraServidor();
    // This matches each octet padded to three digits, 010 000 000 005, read as one number, which
    // drops the leading zero.
    EXPECT_EQ(tabela.cds.FieldByName("ENDERECO_IP_CADASTRO").AsString(), "10000000005");
    // 60.0 / 86400 is one minute expressed in days, the unit of dias.
    EXPECT_NEAR(tabela.cds.FieldByName("DATA_CADASTRO").AsDateTime().dias, servidor.dias, 60.0 / 86400);
    EXPECT_EQ(tabela.cds.FieldByName("ID_SYS_USUARIO_CADASTRO").AsInteger(), 0);
    // The user id is written as 0, not left null.
    EXPECT_FALSE(tabela.cds.FieldByName("ID_SYS_USUARIO_CADASTRO").IsNull());
    // The change columns are the other fill's.
    EXPECT_EQ(tabela.cds.FieldByName("ENDERECO_IP_ULTIMA_ATUALIZACAO").AsString(), "127000000001");

    seguranca->PreencherAuditoriaAlteracao(tabela.cds);
    EXPECT_EQ(tabela.cds.FieldByName("ENDERECO_IP_ULTIMA_ATUALIZACAO").AsString(), "10000000005");
    EXPECT_NEAR(tabela.cds.FieldByName("DATA_ULTIMA_ATUALIZACAO").AsDateTime().dias, servidor.dias, 60.0 / 86400);
    EXPECT_EQ(tabela.cds.FieldByName("ID_SYS_USUARIO_ATUALIZACAO").AsInteger(), 0);
    // Nothing is posted by the fills.
    EXPECT_EQ(tabela.cds.State(), dsEdit);
}

TEST_F(Seguranca, AuditFillStopsAtTheFirstMissingFieldWithTheEarlierOnesSet)
{
    EstacaoDezZeroZeroCinco estacao;
    DefinirServicosEstacao(&estacao);
    // Only one audit column is present, so the fill writes the address and then throws at the next
    // field it cannot find.
    Tabela tabela(*conexao, "SELECT ID_COD_STATUS, ENDERECO_IP_CADASTRO FROM COD_STATUS");
    tabela.cds.Edit();
    EXPECT_THROW(seguranca->PreencherAuditoriaInclusao(tabela.cds), Exception);
    EXPECT_EQ(tabela.cds.FieldByName("ENDERECO_IP_CADASTRO").AsString(), "10000000005");
}

TEST_F(Seguranca, PasswordExpiryCountsWholeDaysOnTheServersDate)
{
    // The workstation's clock is three days ahead: only the server's date counts.
    const TDateTime adiantado{conexao->DataHoraServidor().dias + 3};
    DefinirRelogio([adiantado] { return adiantado; });

    struct Caso {
        const char* dataExpiracao; // SQL expression; nullptr: no row
        bool valida;
        const char* aviso; // nullptr: no box
    };
    // Dates from today to ten days ahead warn with the days left, eleven days is silent, a past
    // date is invalid, and no row or a NULL date passes with no box.
    const Caso casos[] = {
        {nullptr, true, nullptr},
        {"NULL", true, nullptr},
        {"CURRENT_DATE", true, "Sua Senha expira hoje!"},
        {"CURRENT_DATE + 1", true, "Sua Senha expira em 1 dia(s)."},
        {"CURRENT_DATE + 10", true, "Sua Senha expira em 10 dia(s)."},
        {"CURRENT_DATE + 11", true, nullptr},
        {"CURRENT_DATE - 1", false, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dataExpiracao ? caso.dataExpiracao : "sem linha");
        // Each case starts with at most one row for user 1.
        Executar("DELETE FROM SYS_EXPIRACAO_SENHA WHERE ID_SYS_USUARIO_SISTEMA = 1");
        if (caso.dataExpiracao)
            Executar(
                std::string("INSERT INTO SYS_EXPIRACAO_SENHA (ID_SYS_USUARIO_SISTEMA, DATA_EXPIRACAO) VALUES (1, ") +
                caso.dataExpiracao + ")");
        // Boxes from the previous case are cleared so the size check sees only this call.
        caixas.caixas.clear();
        EXPECT_EQ(seguranca->VerificarExpiracaoSenha(1), caso.valida);
        if (!caso.aviso) {
            EXPECT_TRUE(caixas.caixas.empty());
            continue;
        }
        ASSERT_EQ(caixas.caixas.size(), 1u);
        EXPECT_EQ(caixas.caixas[0].titulo, "Informação");
        EXPECT_EQ(caixas.caixas[0].texto, caso.aviso);
        EXPECT_EQ(caixas.caixas[0].icone, TipoIcone::Informacao);
        EXPECT_EQ(caixas.caixas[0].botoes, BotoesMensagem::Ok);
    }
}

TEST_F(Seguranca, ModuleFileIsTheDesktopOneAndTheLowestFileIdWins)
{
    // Module 1 also has a web file; only the desktop one is returned. The call also stores the
    // name in NomeAplicativo.NomeArquivo.
    EXPECT_EQ(seguranca->NomeArquivoModulo(1), "Protocolo.exe"); // not its web file
    EXPECT_EQ(NomeAplicativo.NomeArquivo, "Protocolo.exe");
    Executar("INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO) "
             "VALUES (50, 2, 'Tributos2.exe')");
    Executar("INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO) "
             "VALUES (0, 2, 'TributosNovo.exe')");
    // The file with id 0 wins over the one with id 50, whatever order they were inserted in.
    EXPECT_EQ(seguranca->NomeArquivoModulo(2), "TributosNovo.exe");
    EXPECT_EQ(seguranca->NomeArquivoModulo(999), "");
    // An unknown module gives an empty name and also clears NomeAplicativo.NomeArquivo.
    EXPECT_EQ(NomeAplicativo.NomeArquivo, "");
}

TEST_F(Seguranca, ModuleListOfAUserIsOrderedByEntryName)
{
    auto nomes = [&](int usuario) {
        // Closing before changing the parameter makes Open run the query again for the new user.
        seguranca->cdsDomMod.Close();
        seguranca->cdsDomMod.Params.ParamByName("ID_SYS_USUARIO_SISTEMA").valor = TValor(usuario);
        seguranca->cdsDomMod.Open();
        std::vector<std::string> r;
        for (seguranca->cdsDomMod.First(); !seguranca->cdsDomMod.Eof(); seguranca->cdsDomMod.Next())
            r.push_back(seguranca->cdsDomMod.FieldByName("NOME_DOMINIO").AsString() + "/" +
                        seguranca->cdsDomMod.FieldByName("IDENTIFICACAO_MODULO").AsString() + "/" +
                        seguranca->cdsDomMod.FieldByName("NOME_ARQUIVO_APLICACAO").AsString());
        return r;
    };
    EXPECT_EQ(nomes(1),
              (std::vector<std::string>{"Atualizador de Versões/ATU/Atualizador.exe", "Legislação/LEG/Legislacao.exe",
                                        "Protocolo/PRT/Protocolo.exe", "Tributos/TRB/Tributos.exe"}));
    EXPECT_EQ(nomes(2), (std::vector<std::string>{"Protocolo/PRT/Protocolo.exe", "Tributos/TRB/Tributos.exe"}));
    // A user with no rows gives an empty list, not an error.
    EXPECT_TRUE(nomes(99).empty());
}

TEST_F(Seguranca, EntityListHasEveryEntityWithItsPathParts)
{
    seguranca->cdsEntidade.Open();
    ASSERT_EQ(seguranca->cdsEntidade.RecordCount(), 2);
    seguranca->cdsEntidade.Last();
    EXPECT_EQ(seguranca->cdsEntidade.FieldByName("ID_COD_PESSOA").AsInteger(), 2);
    // The three parts only make the full path when concatenated: host, folder and file name.
    EXPECT_EQ(seguranca->cdsEntidade.FieldByName("CAMINHO_ROOT").AsString() +
                  seguranca->cdsEntidade.FieldByName("CAMINHO_RELATIVO").AsString() +
                  seguranca->cdsEntidade.FieldByName("NOME_ARQUIVO_BANCO_DADOS").AsString(),
              "127.0.0.1:/srv/firebird/camara/CAMARA.FDB");
    EXPECT_EQ(seguranca->cdsEntidade.FieldByName("CNPJ").AsString(), "98765432000198");
}

TEST_F(Seguranca, AccessRecordTakesItsTenTextParameters)
{
    // Blanks, an apostrophe, quotes and a double space are kept as given, to show each value is
    // passed as text and stored unaltered.
    const char* valores[][2] = {
        {"ENDERECO_IP", "10000000005"},
        {"MAC_ADRESS", "00-1A-2B-3C-4D-5E"},
        {"NOME_HOST", "estacao"},
        {"NOME_COMPUTADOR", "ESTACAO"},
        {"USUARIO_LOGADO", "ana |  O'Neil "},
        {"SERIAL_HD", "1A2B3C4D"},
        {"EXECUTAVEL", "\"/opt/a b/Executaveis/Protocolo.exe\""},
        {"MENSAGEM_LOG", "ATIVADO COM SUCESSO"},
        {"FORA_ATIVADOR", "N"},
        {"DATA_HORA", "2026-12-16  07:05:09"},
    };
    // Closed first so the parameters can be set for a fresh execution.
    seguranca->qryInsSisLogAber.Close();
    for (const auto& [nome, valor] : valores)
        seguranca->qryInsSisLogAber.ParamByName(nome).valor = TValor(std::string(valor));
    seguranca->qryInsSisLogAber.ExecSQL();

    const TResultadoSQL linhas = conexao->SqlCon.Abrir(
        "SELECT ENDERECO_IP, MAC_ADRESS, NOME_HOST, NOME_COMPUTADOR, USUARIO_LOGADO, SERIAL_HD, EXECUTAVEL, "
        "MENSAGEM_LOG, FORA_ATIVADOR, DATA_HORA, ID_SYS_LOG_ABERTURA FROM SYS_LOG_ABERTURA",
        {});
    ASSERT_EQ(linhas.linhas.size(), 1u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(linhas.linhas[0][static_cast<std::size_t>(i)].AsString(), valores[i][1]);
    // DATA_HORA has two spaces yet comes back as a date-time, so the engine converts the text on
    // insert.
    EXPECT_EQ(FormatarDataHora("yyyy-mm-dd hh:nn:ss", linhas.linhas[0][9].AsDateTime()), "2026-12-16 07:05:09");
    EXPECT_FALSE(linhas.linhas[0][10].IsNull()); // the key comes from the trigger
}

TEST_F(Seguranca, DeletionMarkIsPostedOnTheRecord)
{
    Tabela tabela(*conexao, "SELECT * FROM COD_TIPO_MENSAGEM");
    // The mark is posted: the state returns to browse, one change is logged and the address field
    // holds the mark.
    seguranca->MarcarExclusao(tabela.cds);
    EXPECT_EQ(tabela.cds.State(), dsBrowse);
    EXPECT_EQ(tabela.cds.FieldByName("ENDERECO_IP_CADASTRO").AsString(), "100.000.000.000");
    EXPECT_EQ(tabela.cds.ChangeCount(), 1);
}

// Look-alike accounts beside the demo users: 'ADMIN ' answers to "admin" (the database ignores trailing blanks
// when it compares), ' maria' does not answer to "maria" (leading blanks count).
TEST_F(Seguranca, NameOfTwoAccountsIdentifiesNobodyAndAPasswordOpensOnlyItsOwnAccount)
{
    // Account 99 matches "admin" and account 98 does not match "maria"; passwords are stored as
    // MD5 hex digests.
    for (const auto& [id, nome, senha] : {std::tuple{99, "ADMIN ", "x"}, std::tuple{98, " maria", "y"}})
        Executar("INSERT INTO SYS_USUARIO_SISTEMA (ID_SYS_USUARIO_SISTEMA, NOME_USUARIO, SENHA_ACESSO, ID_COD_STATUS) "
                 "VALUES (" +
                 std::to_string(id) + ", '" + nome + "', '" + DigestoHex(DigestoMD5(senha)) + "', 1)");
    struct Usuario {
        const char* nome;
        TSituacaoUsuario situacao;
        int id;
    };
    // Typed names are trimmed and case is ignored, so "  ADMIN " also hits both 1 and 99. " Maria"
    // finds only 2, and a disabled user still reports its id 4.
    const Usuario usuarios[] = {
        {"admin", TSituacaoUsuario::NomeRepetido, 0},  {"  ADMIN ", TSituacaoUsuario::NomeRepetido, 0},
        {"maria", TSituacaoUsuario::Habilitado, 2},    {" Maria", TSituacaoUsuario::Habilitado, 2},
        {"pedro", TSituacaoUsuario::NaoHabilitado, 4}, {"ninguem", TSituacaoUsuario::NaoCadastrado, 0},
    };
    for (const Usuario& u : usuarios) {
        const TUsuarioConferido conferido = ConferirUsuario(*conexao, *seguranca, u.nome);
        EXPECT_EQ(conferido.situacao, u.situacao) << u.nome;
        EXPECT_EQ(conferido.id, u.id) << u.nome;
    }

    struct Senha {
        const char* codigo; // Memo_Cod_Usuario
        const char* nome;
        const char* senha;
        bool confere;
    };
    // The code must be a whole integer, blanks around it allowed, and must belong to the typed
    // name. "99" with "admin" passes because 'ADMIN ' answers to it; "98" with "maria" fails
    // because the leading blank counts.
    const Senha senhas[] = {
        {"1", "admin", "admin", true}, {"1", "admin", "x", false}, // the look-alike's password on admin's row
        {"99", "admin", "x", true},    {"2", "maria", "maria", true},   {"2", "maria", "y", false},
        {"98", "maria", "y", false},   {"1", "maria", "maria", false}, // an id that is not the name's
        {"", "maria", "maria", false}, {"2x", "maria", "maria", false}, {" 2 ", "maria", "maria", true},
    };
    for (const Senha& s : senhas)
        EXPECT_EQ(SenhaConfere(*conexao, s.codigo, s.nome, s.senha), s.confere)
            << "'" << s.codigo << "' " << s.nome << "/" << s.senha;
}

} // namespace
