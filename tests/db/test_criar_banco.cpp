// scripts/criar-banco and db/schema.sql on a fresh file: what the program and its data modules rely on exists
// with the types they read.
#include <gtest/gtest.h>

#include <filesystem>

#include "BaseFirebird.h"
#include "Modelos.h"

namespace {

// Collects the first column of each row, writing NULL as "<null>" so lists compare as plain text;
// at throws on an empty row.
std::vector<std::string> Coluna(const std::vector<Linha>& linhas)
{
    std::vector<std::string> valores;
    for (const auto& l : linhas)
        valores.push_back(l.at(0).value_or("<null>"));
    return valores;
}

// Builds a database from the schema alone, without --demo, and checks the script prints nothing
// but the file path.
TEST(CriarBanco, EsquemaRodaSemErroEmBancoWin1252Dialeto3)
{
    PastaTemporaria pasta;
    // Only the file path is passed, so no demo data is seeded and forced writes keep their
    // default.
    const auto r = CriarBanco({pasta / "central.fdb"});
    ASSERT_EQ(r.codigo, 0) << r.saida << r.erros;
    EXPECT_EQ(r.erros, "");
    // Standard output must be exactly the created path followed by one newline.
    EXPECT_EQ(r.saida, pasta / "central.fdb\n");

    BaseFirebird banco(pasta / "central.fdb");
    // TRIM is needed because the character set name comes back padded to its CHAR length.
    EXPECT_EQ(banco.Valor("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "WIN1252");
    // Numbers arrive as text because Executar reads every column as VARCHAR, so the dialect
    // compares against "3".
    EXPECT_EQ(banco.Valor("SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "3");
    // A real installation keeps forced writes on.
    EXPECT_EQ(banco.Valor("SELECT MON$FORCED_WRITES FROM MON$DATABASE"), "1");
    // Schema only: no rows anywhere.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM COD_STATUS"), "0");
}

// Checks on a copy of the demo database that each table, view and generator the program refers to
// exists, with views told apart from tables.
TEST(CriarBanco, ObjetosQueOProgramaUsaExistem)
{
    BaseFirebird banco(CopiaDemo().Caminho());
    // Names as stored in the catalog, upper case; the lookup compares them with RDB$RELATION_NAME,
    // whose trailing blanks do not count in a CHAR comparison.
    const std::vector<std::string> tabelas = {"SYS_USUARIO_SISTEMA",
                                              "SYS_EXPIRACAO_SENHA",
                                              "SYS_MODULO",
                                              "SYS_MODULO_PLATAFORMA",
                                              "SYS_MODULO_ARQUIVO",
                                              "SYS_PLATAFORMA",
                                              "SYS_VERSAO_MODULO",
                                              "SYS_BUILD_VERSAO",
                                              "SYS_DOMINIO",
                                              "SYS_DOMINIO_GRUPO",
                                              "SYS_DOMINIO_GRUPO_USUARIO",
                                              "SYS_CONFIGURACAO",
                                              "SYS_FTP",
                                              "SYS_BANCO",
                                              "SYS_CAMINHO_BANCO",
                                              "SYS_CAMINHO_ROOT",
                                              "SYS_LOG_ABERTURA",
                                              "SYS_LOG",
                                              "SYS_TABELA_SISTEMA",
                                              "COD_STATUS",
                                              "COD_TIPO_FTP",
                                              "COD_TIPO_MODULO",
                                              "COD_PESSOA",
                                              "COD_PESSOA_JURIDICA",
                                              "COD_PESSOA_FISICA",
                                              "COD_ENDERECO_PESSOA",
                                              "COD_LOGOMARCA",
                                              "COD_ANO",
                                              "COD_TIPO_LEI",
                                              "COD_UNIDADE_GESTORA",
                                              "COD_SETOR",
                                              "COD_TIPO_PUBLICACAO",
                                              "COD_VIGENCIA",
                                              "COD_PALAVRA_CHAVE",
                                              "COD_DOCUMENTO",
                                              "COD_TAXA",
                                              "COD_UNIDADE_MONETARIA",
                                              "COD_TAXA_VALOR",
                                              "COD_TAXA_VALOR_VIGENCIA",
                                              "COD_CONVERSAO_MONETARIA",
                                              "COD_PRAZO",
                                              "COD_DEPENDENCIA",
                                              "COD_DOCUMENTO_DEPENDENCIA",
                                              "COD_LOTE",
                                              "COD_TIPO_UTILIZACAO",
                                              "COD_TIPO_MENSAGEM",
                                              "COD_MODELO_DOCUMENTO",
                                              "COD_GUIA",
                                              "COD_GUIA_DETALHE",
                                              "PRO_MODELO",
                                              "PRO_PALAVRA_MODELO",
                                              "PRO_PALAVRA_OBRIGATORIA",
                                              "PRO_DOCUMENTO_MODELO",
                                              "PRO_CAMINHO_DOCUMENTO",
                                              "PRO_DOCUMENTO_TAXA",
                                              "PRO_DOCUMENTO_PRAZO",
                                              "PRO_PRAZO_VIGENCIA",
                                              "PRO_SITUACAO",
                                              "PRO_ASSUNTO",
                                              "PRO_PROTOCOLO",
                                              "PRO_PROTOCOLO_TAXA",
                                              "PRO_PROTOCOLO_DOCUMENTO",
                                              "PRO_IMOVEL",
                                              "PRO_INFO_IMOVEL",
                                              "PRO_ESTABELECIMENTO",
                                              "PRO_PROT_DOC_DEPENDENCIA",
                                              "PRO_EMPENHO",
                                              "PRO_PARAMETRO",
                                              "PRO_HISTORICO",
                                              "PRO_OBSERVACAO_HISTORICO",
                                              "PAD_CONTRIBUINTE",
                                              "PAD_TIPO",
                                              "PAD_LOGRADOURO",
                                              "PAD_BAIRRO",
                                              "PAD_BANCO",
                                              "PAD_AGENCIA",
                                              "PAD_ELEMENTO_TIPO",
                                              "LEG_LEI",
                                              "LEG_PUBLICACAO_LEI",
                                              "CTB_CONTA",
                                              "CTB_RECEITA",
                                              "CTB_ANUENIO",
                                              "LOG_SISTEMA",
                                              "LOG_DML_SISTEMA",
                                              "ALC_ITEM_FRACAO"};
    const std::vector<std::string> visoes = {"VW_COD_STATUS",           "VW_COD_ANO",
                                             "VW_COD_TIPO_MENSAGEM",    "VW_COD_UNIDADE_MONETARIA",
                                             "VW_COD_PESSOA_JURIDICA",  "VW_SYS_USUARIO_SISTEMA",
                                             "VW_COD_BOOLEANO_SIM_NAO", "VW_ALC_ALMOXARIFADO",
                                             "VW_ALC_UNIDADE",          "VW_ALC_FORNECEDOR"};
    // Both SEQ_ and GEN_ prefixes occur; each name must be found in RDB$GENERATORS.
    const std::vector<std::string> geradores = {"SEQ_COD_STATUS",
                                                "SEQ_COD_TIPO_MENSAGEM",
                                                "GEN_PRO_MODELO",
                                                "GEN_PRO_PALAVRA_MODELO",
                                                "GEN_PRO_CAMINHO_DOCUMENTO",
                                                "GEN_PAD_CONTRIBUINTE",
                                                "GEN_PRO_SITUACAO",
                                                "GEN_PRO_PROTOCOLO_TAXA",
                                                "GEN_PRO_PROTOCOLO",
                                                "GEN_PRO_PRAZO_VIGENCIA",
                                                "GEN_PRO_PALAVRA_OBRIGATORIA",
                                                "GEN_PRO_IMOVEL",
                                                "GEN_PRO_ESTABELECIMENTO",
                                                "GEN_PRO_DOCUMENTO_TAXA",
                                                "GEN_PRO_DOCUMENTO_PRAZO",
                                                "GEN_PRO_DOCUMENTO_MODELO",
                                                "GEN_PRO_ASSUNTO",
                                                "GEN_COD_GUIA_DET"};

    // A relation with no view BLR is a table; each name goes in as a text parameter and COUNT(*)
    // must come back as "1", so a missing object shows as "0" with its name added to the failure.
    for (const auto& t : tabelas)
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? "
                              "AND RDB$VIEW_BLR IS NULL",
                              {t}),
                  "1")
            << t;
    // The same lookup with the BLR present confirms each name is a view and not a table.
    for (const auto& v : visoes)
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? "
                              "AND RDB$VIEW_BLR IS NOT NULL",
                              {v}),
                  "1")
            << v;
    for (const auto& g : geradores)
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", {g}), "1") << g;
    // User functions are those whose system flag is 0 or NULL; the sorted list must hold exactly
    // these two names, TRIM removing their padding.
    EXPECT_EQ(Coluna(banco.Executar("SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
              (std::vector<std::string>{"ISTRZERO", "RAW"}));
}

// Column types that the program reads with a declared type or width.
TEST(CriarBanco, ColunasTemOsTiposQueOProgramaLe)
{
    // Each case names a table, a column and the type text the catalog query below must produce for
    // it.
    struct Caso {
        const char* tabela;
        const char* coluna;
        const char* tipo;
    };
    // VARCHAR and CHAR lengths are read from RDB$CHARACTER_LENGTH, so they count characters.
    const Caso casos[] = {
        {"COD_STATUS", "NOME_STATUS", "VARCHAR(16)"},
        {"COD_STATUS", "SIGLA_STATUS", "VARCHAR(1)"},
        {"SYS_PLATAFORMA", "NOME_PLATAFORMA", "VARCHAR(32)"},
        {"SYS_PLATAFORMA", "IDENTIFICACAO_PLATAFORMA", "VARCHAR(5)"},
        {"SYS_USUARIO_SISTEMA", "SENHA_ACESSO", "VARCHAR(32)"},
        {"SYS_MODULO", "IDENTIFICACAO_MODULO", "CHAR(3)"},
        {"SYS_DOMINIO", "NOME_DOMINIO", "VARCHAR(64)"},
        {"SYS_MODULO_ARQUIVO", "NOME_ARQUIVO_APLICACAO", "VARCHAR(128)"},
        {"SYS_VERSAO_MODULO", "VERSAO_MODULO", "NUMERIC(15,5)"},
        {"SYS_BUILD_VERSAO", "BUILD_VERSAO", "NUMERIC(15,5)"},
        {"SYS_EXPIRACAO_SENHA", "DATA_EXPIRACAO", "DATE"},
        {"SYS_BANCO", "NOME_ARQUIVO_BANCO_DADOS", "VARCHAR(16)"},
        {"SYS_CAMINHO_ROOT", "CAMINHO_ROOT", "VARCHAR(128)"},
        {"SYS_CAMINHO_BANCO", "CAMINHO_RELATIVO", "VARCHAR(128)"},
        {"COD_PESSOA", "NOME_PESSOA", "VARCHAR(128)"},
        {"COD_PESSOA_JURIDICA", "CNPJ", "VARCHAR(15)"},
        {"SYS_FTP", "NOME_FTP", "VARCHAR(32)"},
        {"SYS_FTP", "HOST_FTP", "VARCHAR(128)"},
        {"SYS_FTP", "PORTA_FTP", "INTEGER"},
        {"SYS_FTP", "USUARIO", "VARCHAR(32)"},
        {"SYS_FTP", "SENHA_ACESSO", "VARCHAR(32)"},
        {"COD_TAXA_VALOR", "VALOR_TAXA", "NUMERIC(15,2)"},
        {"COD_ANO", "ENDERECO_IP_CADASTRO", "VARCHAR(15)"},
        {"COD_ANO", "ENDERECO_IP_ULTIMA_ATUALIZACAO", "VARCHAR(15)"},
        {"COD_ANO", "DATA_CADASTRO", "TIMESTAMP"},
        {"COD_ANO", "ID_SYS_USUARIO_ATUALIZACAO", "INTEGER"},
        {"SYS_LOG", "HORA", "TIME"},
    };
    BaseFirebird banco(CopiaDemo().Caminho());
    for (const auto& c : casos) {
        // The CASE turns the field's type code into declaration text, as its WHEN branches map:
        // codes 8 and 16 with a positive subtype become NUMERIC with the precision and the negated
        // scale, so scale -2 and precision 15 give NUMERIC(15,2), and without a subtype they read
        // as INTEGER or BIGINT. Any other code gives 'TIPO' and the number, so an unexpected type
        // fails with a readable value.
        const auto tipo = banco.Valor(
            "SELECT CASE F.RDB$FIELD_TYPE "
            "  WHEN 37 THEN 'VARCHAR(' || F.RDB$CHARACTER_LENGTH || ')' "
            "  WHEN 14 THEN 'CHAR(' || F.RDB$CHARACTER_LENGTH || ')' "
            "  WHEN 8 THEN IIF(F.RDB$FIELD_SUB_TYPE > 0, "
            "                  'NUMERIC(' || F.RDB$FIELD_PRECISION || ',' || (0 - F.RDB$FIELD_SCALE) || ')', "
            "'INTEGER') "
            "  WHEN 16 THEN IIF(F.RDB$FIELD_SUB_TYPE > 0, "
            "                  'NUMERIC(' || F.RDB$FIELD_PRECISION || ',' || (0 - F.RDB$FIELD_SCALE) || ')', 'BIGINT') "
            "  WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME' WHEN 35 THEN 'TIMESTAMP' "
            "  ELSE 'TIPO ' || F.RDB$FIELD_TYPE END "
            "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
            "WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = ?",
            {c.tabela, c.coluna});
        // A missing column never gets here: the query finds no row and Valor throws logic_error,
        // which fails the test.
        EXPECT_EQ(tipo, c.tipo) << c.tabela << "." << c.coluna;
    }
}

// Creates a demo database in a folder whose name has a single quote and checks that the seed wrote
// that path, unchanged, into the entity list.
TEST(CriarBanco, DemoApontaAPrimeiraEntidadeParaOArquivoCriado)
{
    PastaTemporaria pasta;
    // A quote in the path must reach the database as part of the text.
    std::filesystem::create_directory(pasta / "o'banco");
    // Kept as std::string so it can be compared later with the text the database returns.
    const std::string arquivo = pasta / "o'banco/demo.fdb";
    // Built with --escrita-assincrona, unlike the first test, and expected at the end to have
    // forced writes off.
    const auto r = CriarBanco({arquivo, "--demo", "--escrita-assincrona"});
    ASSERT_EQ(r.codigo, 0) << r.saida << r.erros;

    BaseFirebird banco(arquivo);
    // The entity list of the login window: root, relative path and file name joined with nothing between.
    const auto entidades =
        banco.Executar("SELECT DISTINCT B.ID_SYS_BANCO, P.NOME_PESSOA, R.CAMINHO_ROOT || C.CAMINHO_RELATIVO || "
                       "B.NOME_ARQUIVO_BANCO_DADOS, PJ.CNPJ "
                       "FROM COD_PESSOA P "
                       "JOIN COD_PESSOA_JURIDICA PJ ON PJ.ID_COD_PESSOA = P.ID_COD_PESSOA "
                       "JOIN SYS_BANCO B ON B.ID_COD_PESSOA_JURIDICA = PJ.ID_COD_PESSOA_JURIDICA "
                       "JOIN SYS_CAMINHO_BANCO C ON C.ID_SYS_CAMINHO_BANCO = B.ID_SYS_CAMINHO_BANCO "
                       "JOIN SYS_CAMINHO_ROOT R ON R.ID_SYS_CAMINHO_ROOT = C.ID_SYS_CAMINHO_ROOT");
    // Exactly two entities: the first joins root, relative path and file name into arquivo itself,
    // the second keeps a fixed remote server path from the seed.
    ASSERT_EQ(entidades.size(), 2u);
    EXPECT_EQ(entidades[0], (Linha{"1", "Prefeitura Municipal de Vespera", arquivo, "12345678000195"}));
    EXPECT_EQ(entidades[1], (Linha{"2", "Câmara Municipal de Vespera", "127.0.0.1:/srv/firebird/camara/CAMARA.FDB",
                                   "98765432000198"}));
    // Forced writes read "0" here, where the build without --escrita-assincrona read "1".
    EXPECT_EQ(banco.Valor("SELECT MON$FORCED_WRITES FROM MON$DATABASE"), "0");
}

// Creating over an existing file must fail, say so on standard error and leave the file's bytes as
// they were.
TEST(CriarBanco, RecusaArquivoQueJaExisteSemTocarNele)
{
    PastaTemporaria pasta;
    pasta.Escrever("central.fdb", "dados de outra pessoa");
    const auto r = CriarBanco({pasta / "central.fdb", "--demo"});
    EXPECT_NE(r.codigo, 0);
    // The message is matched without an accent, as "ja existe".
    EXPECT_NE(r.erros.find("ja existe"), std::string::npos) << r.erros;
    EXPECT_EQ(pasta.Ler("central.fdb"), "dados de outra pessoa");

    // With no arguments at all the script exits with code 2 and prints its usage line.
    const auto semArquivo = CriarBanco({});
    EXPECT_EQ(semArquivo.codigo, 2);
    EXPECT_NE(semArquivo.erros.find("uso:"), std::string::npos);
}

} // namespace
