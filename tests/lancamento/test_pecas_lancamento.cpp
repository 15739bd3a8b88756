/*
 * Tests the pure text helpers behind a module launch by comparing exact outputs for one fixed set
 * of command data. The helpers cover the daily token, the command line and its split back into
 * arguments, the diagnostic text with hidden passwords, the executable path and log strings, and
 * version formatting, comparison and messages. Any change in spacing, order or line breaks of
 * these texts fails here.
 */
#include <gtest/gtest.h>

#include "lancamento/PecasLancamento.h"
#include "lancamento/VersaoModulo.h"
#include "platform/Processos.h"
#include "workstation/Lib_Geral.h"

namespace {

// Builds an exact instant from calendar parts, with milliseconds defaulting to zero, so a test can
// reach the last millisecond of a day.
TDateTime Momento(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms = 0)
{
    return EncodeDateTime({ano, mes, dia, hora, minuto, segundo, ms});
}

// Every test starts from this data. The token equals what TokenLancamento gives for the first
// test's day and suffix, and the entity code keeps a trailing blank so tests can see where that
// blank survives and where it is lost.
TDadosComando Dados()
{
    TDadosComando d;
    d.token = "2c6eaada5a96ccdf5d3bd7a971d37ccd";
    d.bancoDados = "servidor:/dados/Prefeitura Municipal/SIM.FDB";
    d.usuario = "SYSDBA";
    d.senha = "masterkey";
    d.idUsuario = "7";
    d.idModulo = "1";
    d.idDominio = "3";
    d.codigoEntidade = "0001 ";
    d.cnpj = "12345678000199";
    d.usuarioCripto = "Zm9vYmFy";
    d.senhaCripto = "c2VncmVkbw==";
    return d;
}

// The token depends only on the local calendar day and the suffix. Midnight and the last
// millisecond of a day agree, the next midnight changes the token, a leap day is accepted, and
// another suffix on the same day differs.
TEST(TokenLancamento, DataLocalMaisSufixoMudaAMeiaNoite)
{
    const std::string sufixo = "Sufixo dos módulos";
    EXPECT_EQ(TokenLancamento(Momento(2026, 12, 16, 0, 0, 0), sufixo), "2c6eaada5a96ccdf5d3bd7a971d37ccd");
    EXPECT_EQ(TokenLancamento(Momento(2026, 12, 16, 23, 59, 59, 999), sufixo), "2c6eaada5a96ccdf5d3bd7a971d37ccd");
    EXPECT_EQ(TokenLancamento(Momento(2026, 12, 17, 0, 0, 0), sufixo), "6e2dd24fa517e29497c960c5a7eea0be");
    EXPECT_EQ(TokenLancamento(Momento(2024, 2, 29, 12, 0, 0), sufixo), "e29021ff09084b363bfe6b9fadcbb893");
    EXPECT_NE(TokenLancamento(Momento(2026, 12, 16, 8, 0, 0), "outro"), "2c6eaada5a96ccdf5d3bd7a971d37ccd");
}

// The database path is quoted because it holds a space. The entity code's own trailing blank plus
// the separator make the two blanks before the CNPJ, and splitting drops that trailing blank.
TEST(LinhaComandoModulo, OnzePecasComBrancoNaFrenteEDoisBrancosAntesDoCnpj)
{
    const std::string linha = LinhaComandoModulo(Dados());
    EXPECT_EQ(linha,
              " 2c6eaada5a96ccdf5d3bd7a971d37ccd \"servidor:/dados/Prefeitura Municipal/SIM.FDB\" SYSDBA masterkey"
              " 7 1 3 0001  12345678000199 Zm9vYmFy c2VncmVkbw==");
    // A module that splits at blanks honouring double quotes reads exactly the eleven values.
    EXPECT_EQ(DividirLinhaComando(linha),
              (std::vector<std::string>{"2c6eaada5a96ccdf5d3bd7a971d37ccd",
                                        "servidor:/dados/Prefeitura Municipal/SIM.FDB", "SYSDBA", "masterkey", "7", "1",
                                        "3", "0001", "12345678000199", "Zm9vYmFy", "c2VncmVkbw=="}));
}

// An empty CNPJ becomes a single-blank piece, which splitting swallows, so only ten arguments
// remain and every later value moves down one place.
TEST(LinhaComandoModulo, EntidadeSemCnpjDeixaUmBrancoSozinho)
{
    TDadosComando d = Dados();
    d.cnpj.clear();
    const auto pecas = PecasComando(d);
    EXPECT_EQ(pecas[8], " ");
    const auto argumentos = DividirLinhaComando(LinhaComandoModulo(d));
    ASSERT_EQ(argumentos.size(), 10u);
    EXPECT_EQ(argumentos[8], "Zm9vYmFy"); // the ninth parameter is then the enciphered user
}

// The first three lines are the framed heading, and every line ends in "\n\r" except the closing
// asterisk row. Both passwords show as eight asterisks, and the find checks confirm that neither
// real value appears.
TEST(DiagnosticoParametros, QuatorzeLinhasSemNenhumaSenha)
{
    const std::string asteriscos = " - " + std::string(79, '*');
    const std::string esperado =
        asteriscos + "\n\r" +
        " - \"PARÂMETROS\" passados para o \"APLICATIVO\", para efeito de \"VERIFICAÇÃO\" de erros ...\n\r" +
        asteriscos + "\n\r" +
        " - Endereço e Nome do \"BD\" =  \"servidor:/dados/Prefeitura Municipal/SIM.FDB\"\n\r"
        " - Nome criptografado do Usuário do \"BD\" =  Zm9vYmFy\n\r"
        " - Senha criptografada do \"BD\"                  =  ********\n\r"
        " - Usuário do \"BD\"        =  SYSDBA\n\r"
        " - Senha do \"BD\"          =  ********\n\r"
        " - Código do Usuário    =  7\n\r"
        " - Módulo                      =  1\n\r"
        " - Domínio                     =  3\n\r"
        " - Código da Entidade  =  0001 \n\r"
        " - CNPJ da Entidade     =  12345678000199\n\r" +
        asteriscos;
    const std::string texto = DiagnosticoParametros(Dados());
    EXPECT_EQ(texto, esperado);
    EXPECT_EQ(texto.find("masterkey"), std::string::npos);
    EXPECT_EQ(texto.find("c2VncmVkbw=="), std::string::npos);
}

// Only the exact name Atualizador.exe resolves to the installation root. Every other name,
// including a lowercase spelling and a name that only starts with Atualiza, goes under
// Executaveis.
TEST(CaminhoExecutavelModulo, ExecutaveisMenosOAtualizador)
{
    struct Caso {
        std::string nome, esperado;
    } casos[] = {
        {"Protocolo.exe", "/opt/sim/Executaveis/Protocolo.exe"},
        {"Atualizador.exe", "/opt/sim/Atualizador.exe"},
        {"atualizador.exe", "/opt/sim/Executaveis/atualizador.exe"}, // the name is compared exactly
        {"Atualiza_ATV.exe", "/opt/sim/Executaveis/Atualiza_ATV.exe"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CaminhoExecutavelModulo("/opt/sim/", c.nome), c.esperado) << c.nome;
}

// The date and time are separated by two blanks and the milliseconds are dropped. The profile
// keeps its own blanks after " | ", file names are cut at the last slash or backslash, and Trim
// also removes tabs and line breaks.
TEST(RegistroAbertura, TextosDoRegistro)
{
    EXPECT_EQ(DataHoraAbertura(Momento(2026, 1, 2, 3, 4, 5, 678)), "2026-01-02  03:04:05");
    EXPECT_EQ(DataHoraAbertura(Momento(2026, 12, 31, 23, 59, 59)), "2026-12-31  23:59:59");
    EXPECT_EQ(UsuarioLogadoAbertura("joana", "  Admin "), "joana |   Admin ");
    EXPECT_EQ(LinhaComandoAutoAtualizador("ftp.prefeitura", "21", "ativador", "s3nh@"),
              "ftp.prefeitura 21 ativador s3nh@");
    EXPECT_EQ(NomeArquivoDoCaminho("/opt/sim/Executaveis/Protocolo.exe"), "Protocolo.exe");
    EXPECT_EQ(NomeArquivoDoCaminho("C:\\SIM\\Atualiza_ATV.exe"), "Atualiza_ATV.exe");
    EXPECT_EQ(Trim(" \t 0001 \r\n"), "0001");
}

TEST(VersaoTexto, FormatosComPontoQualquerQueSejaOSeparador)
{
    struct Caso {
        double valor;
        int inteiros;
        std::string esperado;
    } casos[] = {
        {1.00006, 1, "1.00006"},    {0.00123, 1, "0.00123"},       {0, 1, "0.00000"},
        {12.000004, 1, "12.00000"}, {1.0000551, 1, "1.00006"},     {0.00123, 5, "00000.00123"},
        {123.5, 5, "00123.50000"},  {9999.99999, 1, "9999.99999"},
    };
    DecimalSeparator = ',';
    for (const Caso& c : casos)
        EXPECT_EQ(FormatarNumeroVersao(c.valor, c.inteiros), c.esperado) << c.valor;
    EXPECT_EQ(VersaoRegistradaTexto(1.00006, 0.00123), "1.6.0.123");
    EXPECT_EQ(VersaoRegistradaTexto(0, 0), "0.0.0.0");
    EXPECT_EQ(VersaoRegistradaTexto(12.00345, 6.07001), "12.345.6.7001");
}

TEST(VersaoTexto, ConfereComCincoCasasArredondadas)
{
    EXPECT_TRUE(VersaoConfere(1.00006, 0.00123, 1.00006, 0.00123));
    EXPECT_TRUE(VersaoConfere(1.000060000001, 0.00123, 1.00006, 0.001229999999));
    EXPECT_FALSE(VersaoConfere(1.00006, 0.00123, 1.00006, 0.00124));
    EXPECT_FALSE(VersaoConfere(1.00007, 0.00123, 1.00006, 0.00123));
    EXPECT_FALSE(VersaoConfere(0, 0, 1.00006, 0.00123));
}

TEST(MensagensVersao, TextosExatos)
{
    EXPECT_EQ(MensagemConfirmacaoVersao("1.2.0.15", "1.6.0.123"),
              "A versão do \"Executável\" no seu disco é \"1.2.0.15\"               e no \"Banco de Dados\" é "
              "\"1.6.0.123\".                            \n\r"
              "Se você quiser abrí-la assim mesmo, clique em \"Sim\".                                    \n\r"
              "Se não, copie a versão atualizada, do seu \"Servidor\" para o seu disco e tente novamente.\n\r"
              "Verifique se não tem \"Scripts\" para executar, no \"Banco de Dados\", para a nova versão . ");
    EXPECT_EQ(MensagemErroAtualizacaoModulo("Protocolo.exe", "550 No such file."),
              "O  Aplicativo :   \"Protocolo.exe\",   pode  não  estar  atualizado!\n\r550 No such file.\n\r"
              "Entre  em  contato  com  o  \"Suporte Técnico\".");
}

} // namespace
