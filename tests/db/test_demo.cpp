// The demo seed read the way the login, the launch and the start-up update read it, and the keys, references
// and triggers that the save cycle of the registries meets.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>

#include "BaseFirebird.h"
#include "Modelos.h"

namespace {

std::string Md5Hex(const std::string& texto)
{
    unsigned char digesto[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(texto.data(), texto.size(), digesto, &tamanho, EVP_md5(), nullptr);
    std::string hex;
    char par[3];
    for (unsigned int i = 0; i < tamanho; ++i) {
        std::snprintf(par, sizeof par, "%02x", digesto[i]);
        hex += par;
    }
    return hex;
}

std::vector<std::string> Coluna(const std::vector<Linha>& linhas, size_t i = 0)
{
    std::vector<std::string> valores;
    for (const auto& l : linhas)
        valores.push_back(l.at(i).value_or("<null>"));
    return valores;
}

class Demo : public ::testing::Test {
  protected:
    CopiaDemo copia;
    BaseFirebird banco{copia.Caminho()};
};

TEST_F(Demo, UsuariosEntramComASenhaDoNomeESoOsAtivos)
{
    struct Caso {
        const char* digitado; // as typed: the login trims and lower-cases it
        const char* status;
        const char* expira; // relative to today
    };
    const Caso casos[] = {
        {"admin", "A", "nunca"},
        {"maria", "A", "depois"},
        {"joao", "A", "antes"},
        {"pedro", "I", "nunca"},
    };
    for (const auto& c : casos) {
        const auto linhas =
            banco.Executar("SELECT S.SIGLA_STATUS, TRIM(CASE WHEN E.DATA_EXPIRACAO IS NULL THEN 'nunca' "
                           "  WHEN E.DATA_EXPIRACAO >= CURRENT_DATE THEN 'depois' ELSE 'antes' END) "
                           "FROM SYS_USUARIO_SISTEMA U "
                           "JOIN COD_STATUS S ON S.ID_COD_STATUS = U.ID_COD_STATUS "
                           "LEFT JOIN SYS_EXPIRACAO_SENHA E ON E.ID_SYS_USUARIO_SISTEMA = U.ID_SYS_USUARIO_SISTEMA "
                           "WHERE LOWER(U.NOME_USUARIO) = ? AND U.SENHA_ACESSO = ?",
                           {c.digitado, Md5Hex(c.digitado)});
        ASSERT_EQ(linhas.size(), 1u) << c.digitado;
        EXPECT_EQ(linhas[0], (Linha{c.status, c.expira})) << c.digitado;
    }
    // The lookups that Parts of the program make by fixed id: "A" is 1, "DEL" is 1.
    EXPECT_EQ(banco.Valor("SELECT ID_COD_STATUS FROM COD_STATUS WHERE SIGLA_STATUS = 'A'"), "1");
    EXPECT_EQ(banco.Valor("SELECT ID_SYS_PLATAFORMA FROM SYS_PLATAFORMA WHERE IDENTIFICACAO_PLATAFORMA = 'DEL'"), "1");
}

TEST_F(Demo, CadaUsuarioVeSeusModulosNaOrdemDoNome)
{
    const std::string lista =
        "SELECT DISTINCT SDG.ID_SYS_MODULO, DMN.ID_SYS_DOMINIO, DMN.NOME_DOMINIO, M.IDENTIFICACAO_MODULO, "
        "MA.NOME_ARQUIVO_APLICACAO "
        "FROM SYS_DOMINIO DMN, SYS_MODULO M, SYS_DOMINIO_GRUPO SDG, SYS_DOMINIO_GRUPO_USUARIO DGU, "
        "SYS_MODULO_ARQUIVO MA, SYS_MODULO_PLATAFORMA MP "
        "WHERE DMN.ID_SYS_DOMINIO = SDG.ID_SYS_DOMINIO AND SDG.ID_SYS_MODULO = M.ID_SYS_MODULO "
        "AND SDG.ID_SYS_DOMINIO_GRUPO = DGU.ID_SYS_DOMINIO_GRUPO AND MP.ID_SYS_MODULO = M.ID_SYS_MODULO "
        "AND MP.ID_SYS_MODULO_PLATAFORMA = MA.ID_SYS_MODULO_PLATAFORMA AND MP.ID_SYS_PLATAFORMA = 1 "
        "AND DGU.ID_SYS_USUARIO_SISTEMA = ? ORDER BY DMN.NOME_DOMINIO";

    const auto admin = banco.Executar(lista, {"1"});
    EXPECT_EQ(Coluna(admin, 2),
              (std::vector<std::string>{"Atualizador de Versões", "Legislação", "Protocolo", "Tributos"}));
    EXPECT_EQ(Coluna(admin, 3), (std::vector<std::string>{"ATU", "LEG", "PRT", "TRB"}));
    // The version updater is started from the program folder under this exact name.
    EXPECT_EQ(admin[0][4], "Atualizador.exe");
    EXPECT_EQ(Coluna(banco.Executar(lista, {"2"}), 2), (std::vector<std::string>{"Protocolo", "Tributos"}));
    EXPECT_EQ(Coluna(banco.Executar(lista, {"4"}), 2), (std::vector<std::string>{"Protocolo"}));
}

TEST_F(Demo, VersaoRegistradaDoAtivadorEADoArquivoDaBuild)
{
    // The latest registration of a module on "DEL": the highest version that has builds, its highest build.
    const std::string ultima =
        "SELECT MA.NOME_ARQUIVO_APLICACAO, MAX(V.VERSAO_MODULO), MAX(B.BUILD_VERSAO) "
        "FROM SYS_MODULO M "
        "JOIN COD_TIPO_MODULO T ON T.ID_COD_TIPO_MODULO = M.ID_COD_TIPO_MODULO "
        "JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO = M.ID_SYS_MODULO "
        "JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA AND P.IDENTIFICACAO_PLATAFORMA = 'DEL' "
        "JOIN SYS_MODULO_ARQUIVO MA ON MA.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
        "JOIN SYS_VERSAO_MODULO V ON V.ID_SYS_VERSAO_MODULO = ("
        "  SELECT FIRST 1 V2.ID_SYS_VERSAO_MODULO FROM SYS_VERSAO_MODULO V2 "
        "  JOIN SYS_BUILD_VERSAO B2 ON B2.ID_SYS_VERSAO_MODULO = V2.ID_SYS_VERSAO_MODULO "
        "  WHERE V2.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
        "  ORDER BY V2.VERSAO_MODULO DESC, B2.BUILD_VERSAO DESC) "
        "JOIN SYS_BUILD_VERSAO B ON B.ID_SYS_VERSAO_MODULO = V.ID_SYS_VERSAO_MODULO "
        "WHERE M.ID_COD_STATUS = 1 AND M.ID_COD_TIPO_MODULO IN (1, 2) AND M.ID_SYS_MODULO = ? "
        "GROUP BY M.ID_SYS_MODULO, MA.NOME_ARQUIVO_APLICACAO";

    // Module 16 is Ativador: registered as the version this build carries, so the demo does not update itself.
    char versao[32], build[32];
    std::snprintf(versao, sizeof versao, "%d.%05d", ATIVADOR_VERSAO_MAJOR, ATIVADOR_VERSAO_MINOR);
    std::snprintf(build, sizeof build, "%d.%05d", ATIVADOR_VERSAO_RELEASE, ATIVADOR_VERSAO_BUILD);
    EXPECT_EQ(banco.Executar(ultima, {"16"}), (std::vector<Linha>{{"Ativador.exe", versao, build}}));
    // An older version with a higher build does not win.
    EXPECT_EQ(banco.Executar(ultima, {"1"}), (std::vector<Linha>{{"Protocolo.exe", "1.00002", "0.00015"}}));
    // The start-up update keeps the shared files (module type 2) current; the demo's program folder starts with
    // older ones (scripts/demo-ftp/gerar-modulos --antigos).
    EXPECT_EQ(banco.Executar("SELECT MA.NOME_ARQUIVO_APLICACAO FROM SYS_MODULO M "
                             "JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO = M.ID_SYS_MODULO "
                             "JOIN SYS_MODULO_ARQUIVO MA ON MA.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA "
                             "WHERE M.ID_COD_TIPO_MODULO = 2 AND MP.ID_SYS_PLATAFORMA = 1 ORDER BY M.ID_SYS_MODULO"),
              (std::vector<Linha>{{"Comum.dll"}, {"Relatorios.dll"}, {"Impressao.dll"}}));
    EXPECT_EQ(banco.Executar(ultima, {"20"}), (std::vector<Linha>{{"Comum.dll", "1.00001", "0.00003"}}));
    EXPECT_EQ(banco.Executar(ultima, {"21"}), (std::vector<Linha>{{"Relatorios.dll", "2.00001", "0.00007"}}));
    EXPECT_EQ(banco.Executar(ultima, {"22"}), (std::vector<Linha>{{"Impressao.dll", "1.00003", "0.00002"}}));
}

TEST_F(Demo, ConfiguracaoEFtpDaInstalacao)
{
    EXPECT_EQ(banco.Executar("SELECT HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO FROM SYS_FTP "
                             "JOIN COD_TIPO_FTP ON COD_TIPO_FTP.ID_COD_TIPO_FTP = SYS_FTP.ID_COD_TIPO_FTP "
                             "WHERE SIGLA_TIPO_FTP = 'I'"),
              (std::vector<Linha>{{"127.0.0.1", "2121", "ativador", "ativador"}}));
    // Debug switch on, the update server, a help-desk command line.
    EXPECT_EQ(banco.Executar("SELECT S.SIGLA_STATUS, CFG.IP_SERVIDOR_ATUALIZACAO, "
                             "TRIM(IIF(CHAR_LENGTH(CFG.CAMINHO_HELP_DESK) > 0, 'sim', 'vazio')) "
                             "FROM SYS_CONFIGURACAO CFG JOIN COD_STATUS S ON S.ID_COD_STATUS = CFG.ID_STATUS_DEBUG"),
              (std::vector<Linha>{{"A", "127.0.0.1", "sim"}}));
    // The usage type new documents start with.
    EXPECT_EQ(banco.Valor("SELECT ID_COD_TIPO_UTILIZACAO FROM COD_TIPO_UTILIZACAO WHERE SIGLA_TIPO_UTILIZACAO = 'PAD'"),
              "1");
    // Every seeded row is complete in its audit columns, so editing it passes the required-field check.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM SYS_USUARIO_SISTEMA WHERE DATA_CADASTRO IS NULL "
                          "OR ENDERECO_IP_CADASTRO IS NULL OR ID_SYS_USUARIO_CADASTRO IS NULL "
                          "OR DATA_ULTIMA_ATUALIZACAO IS NULL OR ENDERECO_IP_ULTIMA_ATUALIZACAO IS NULL "
                          "OR ID_SYS_USUARIO_ATUALIZACAO IS NULL"),
              "0");
}

TEST_F(Demo, SequenciasEGeradoresContinuamDepoisDosDadosSemeados)
{
    // A new status or message type takes the next number without colliding with the seeded ones.
    const auto status = banco.Valor("SELECT GEN_ID(SEQ_COD_STATUS, 1) FROM RDB$DATABASE");
    EXPECT_EQ(status, "3");
    banco.Executar("INSERT INTO COD_STATUS (ID_COD_STATUS, NOME_STATUS, SIGLA_STATUS) VALUES (?, 'Suspenso', 'S')",
                   {status});
    EXPECT_EQ(banco.Valor("SELECT NEXT VALUE FOR SEQ_COD_TIPO_MENSAGEM FROM RDB$DATABASE"), "2");
    // Step 0 reads without advancing.
    EXPECT_EQ(banco.Valor("SELECT GEN_ID(GEN_PRO_MODELO, 0) FROM RDB$DATABASE"), "0");
    EXPECT_EQ(banco.Valor("SELECT GEN_ID(GEN_PRO_MODELO, 0) FROM RDB$DATABASE"), "0");
    // A key drawn by the program and a key left to the trigger come from the same generator.
    const auto sorteada = banco.Valor("SELECT CAST(GEN_ID(GEN_PRO_MODELO, 1) AS INTEGER) FROM RDB$DATABASE");
    banco.Executar("INSERT INTO PRO_MODELO (ID_PRO_MODELO, NOME_MODELO) VALUES (?, 'Requerimento')", {sorteada});
    banco.Executar("INSERT INTO PRO_MODELO (NOME_MODELO) VALUES ('Certidao')");
    EXPECT_EQ(banco.Executar("SELECT ID_PRO_MODELO, NOME_MODELO FROM PRO_MODELO ORDER BY 1"),
              (std::vector<Linha>{{"1", "Requerimento"}, {"2", "Certidao"}}));
}

TEST_F(Demo, RegistroDeAberturaGravaAsDezColunasDeTexto)
{
    // The access record names ten columns, all bound as text; the key is the database's.
    const std::string inserir =
        "INSERT INTO SYS_LOG_ABERTURA (ENDERECO_IP, MAC_ADRESS, NOME_HOST, NOME_COMPUTADOR, USUARIO_LOGADO, "
        "SERIAL_HD, EXECUTAVEL, MENSAGEM_LOG, FORA_ATIVADOR, DATA_HORA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const std::string executavel = "\"/opt/prefeitura/" + std::string(200, 'x') + "/Executaveis/Protocolo.exe\"";
    banco.Executar(inserir,
                   {"192168001010", "00-1A-2B-3C-4D-5E", "estacao01.prefeitura.local", "ESTACAO01", "operador | Admin ",
                    "1234ABCD", executavel, "ATIVADO COM SUCESSO", "N", "2026-12-16  07:08:09"});
    banco.Executar(inserir, {"10000000005", "", "", "", " | admin", "", "\"x\"", "ATIVADO COM SUCESSO", "N",
                             "2026-12-17  00:00:01"});
    EXPECT_EQ(banco.Executar(
                  "SELECT ID_SYS_LOG_ABERTURA, ENDERECO_IP, USUARIO_LOGADO, EXECUTAVEL, CAST(DATA_HORA AS VARCHAR(30)) "
                  "FROM SYS_LOG_ABERTURA ORDER BY 1"),
              (std::vector<Linha>{{"1", "192168001010", "operador | Admin ", executavel, "2026-12-16 07:08:09.0000"},
                                  {"2", "10000000005", " | admin", "\"x\"", "2026-12-17 00:00:01.0000"}}));
}

TEST_F(Demo, ChaveRepetidaEReferenciaInexistenteSaoRecusadas)
{
    struct Caso {
        const char* sql;
        long sqlcode;
        const char* restricao; // the constraint the message names
    };
    const Caso casos[] = {
        // Two workstations numbering a registry with MAX + 1 at the same moment.
        {"INSERT INTO COD_STATUS (ID_COD_STATUS, NOME_STATUS, SIGLA_STATUS) VALUES (1, 'Outro', 'O')", -803,
         "PK_COD_STATUS"},
        {"INSERT INTO SYS_USUARIO_SISTEMA (ID_SYS_USUARIO_SISTEMA, NOME_USUARIO, ID_COD_STATUS) VALUES (9, 'x', 99)",
         -530, "FK_SYS_USUARIO_SISTEMA_"},
        {"DELETE FROM COD_STATUS WHERE ID_COD_STATUS = 1", -530, "FK_"},
        {"INSERT INTO PRO_INFO_IMOVEL (ID_PRO_IMOVEL, INFORMACAO) VALUES (777, 'x')", -530, "FK_PRO_INFO_IMOVEL_"},
        {"INSERT INTO SYS_EXPIRACAO_SENHA (ID_SYS_USUARIO_SISTEMA, DATA_EXPIRACAO) VALUES (2, CURRENT_DATE)", -803,
         "UQ_SYS_EXPIRACAO_SENHA"},
        {"INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA) "
         "VALUES (500, 1, 3)",
         -530, "FK_SYS_MODULO_PLATAFORMA_"},
    };
    for (const auto& c : casos) {
        try {
            banco.Executar(c.sql);
            ADD_FAILURE() << "aceito: " << c.sql;
        }
        catch (const ErroBanco& e) {
            EXPECT_EQ(e.sqlcode, c.sqlcode) << c.sql << "\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(c.restricao), std::string::npos) << e.what();
        }
    }
    // Nothing of the refused statements stayed.
    EXPECT_EQ(banco.Valor("SELECT NOME_STATUS FROM COD_STATUS WHERE ID_COD_STATUS = 1"), "Ativo");

    // A property's details go before the property; the audit user 0 of a program without a suite user is valid.
    banco.Executar("INSERT INTO PRO_IMOVEL (ID_PRO_IMOVEL, IMOVEL, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO) "
                   "VALUES (1, 4711, 1, 0)");
    banco.Executar("INSERT INTO PRO_INFO_IMOVEL (ID_PRO_IMOVEL, INFORMACAO) VALUES (1, 'Lote 3')");
    EXPECT_THROW(banco.Executar("DELETE FROM PRO_IMOVEL WHERE ID_PRO_IMOVEL = 1"), ErroBanco);
    banco.Executar("DELETE FROM PRO_INFO_IMOVEL WHERE ID_PRO_IMOVEL = 1");
    banco.Executar("DELETE FROM PRO_IMOVEL WHERE ID_PRO_IMOVEL = 1");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM PRO_IMOVEL"), "0");
}

} // namespace
