// verificar-servidor on a server with every kind of fault, and the protected connection it makes or refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstalacaoTeste.h"

namespace {

using ::testing::HasSubstr;

// One server with each kind of fault; the output lists the registered rows in id order, then the
// files nobody registered, then a count of the rows that would fail.
TEST(VerificarServidor, ApontaCadaArquivoQueFalhariaNasEstacoes)
{
    InstalacaoTeste instalacao;
    // Padded to at least 5000 bytes, and the expected line uses the actual size.
    const std::string relatorios = Biblioteca("2.0.0.0", 5000);
    // The registry spells this file LIB\RELATORIOS.DLL, so it is found only by ignoring case and
    // reading "\" as a folder separator; it is reported as "em outra caixa" but still ok.
    instalacao.servidor.CriarArquivo("Lib/Relatorios.dll", relatorios);
    // "outros bytes" is 12 bytes and differs from the registered digest, hence the 12 and the
    // digest of these bytes in the expected line.
    instalacao.servidor.CriarArquivo("Errado.dll", "outros bytes");
    instalacao.servidor.CriarArquivo("SemDigesto.dll", "sem digesto");
    // Present on the server but in no row: listed as "não registrado" and not counted.
    instalacao.servidor.CriarArquivo("Sobra.dll", "ninguém registra");
    instalacao.servidor.CriarArquivo("Lib/Velho.dll", "ninguém registra");
    // Row 22 has no file on the server, row 24 has no digest and a NULL platform, and row 25's
    // name leaves the folder.
    instalacao.banco.Script(
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
        "HASH_SHA256) VALUES (21, 20, 'LIB\\RELATORIOS.DLL', '" +
        Digesto(relatorios) +
        "');\n"
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
        "HASH_SHA256) VALUES (22, 20, 'Impressao.dll', '" +
        Digesto("x") +
        "');\n"
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
        "HASH_SHA256) VALUES (23, 20, 'Errado.dll', '" +
        Digesto("os bytes registrados") +
        "');\n"
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO) "
        "VALUES (24, NULL, 'SemDigesto.dll');\n"
        "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
        "HASH_SHA256) VALUES (25, 20, '..\\Fora.dll', '" +
        Digesto("x") +
        "');\n"
        "COMMIT;\n");

    const ResultadoProcesso r = instalacao.Rodar("verificar-servidor", {instalacao.programa.Raiz()});
    // Rows 22, 23, 24 and 25 fail and 20 and 21 pass, hence the count of 4 and exit code 1; the
    // unregistered files do not count.
    EXPECT_EQ(r.codigo, 1) << r.erros;
    EXPECT_EQ(r.erros, "");
    EXPECT_EQ(r.saida, Terminal("20\tComum.dll\tok\t" + std::to_string(instalacao.antigo.size()) +
                                "\n"
                                "21\tLIB\\RELATORIOS.DLL\tem outra caixa: \"Lib/Relatorios.dll\"; ok\t" +
                                std::to_string(relatorios.size()) +
                                "\n"
                                "22\tImpressao.dll\tausente\n"
                                "23\tErrado.dll\tdigesto diferente: " +
                                Digesto("outros bytes") +
                                "\t12\n"
                                "24\tSemDigesto.dll\tsem digesto\t11\n"
                                "25\t..\\Fora.dll\t(recusado)\n"
                                "não registrado\tSobra.dll\n"
                                "não registrado\tLib/Velho.dll\n"
                                "4 arquivo(s) registrado(s) falhariam nas estações.\n"));
}

// With TLS, the log must show PROT P, the command that protects the data channel.
TEST(VerificarServidor, ComTLSLigadoUsaOuRecusaOServidor)
{
    TOpcoesServidorFTP opcoes;
    opcoes.tls = true;
    InstalacaoTeste comTls(opcoes);
    const ResultadoProcesso certo = comTls.Rodar("verificar-servidor", {comTls.programa.Raiz()});
    EXPECT_EQ(certo.codigo, 0) << certo.erros;
    const auto log = comTls.servidor.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "PROT P"), log.end());

    InstalacaoTeste semTls;
    semTls.programa.Escrever("Arquivo_Local.ini", PastaTemporaria::LerArquivo(comTls.programa / "Arquivo_Local.ini"));
    semTls.programa.Escrever("conexao.ini", "[CONEXAO]\r\nDATABASE=" + semTls.banco.Caminho() +
                                                "\r\nUSERNAME=SYSDBA\r\nPASSWORD=masterkey\r\n");
    // This requires TLS without naming a CA file, against a server that does not offer TLS.
    semTls.programa.Escrever("Arquivo_Local.ini", "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" +
                                                      semTls.programa / "conexao.ini" + "\r\n[FTP_TLS]\r\nVALOR=S\r\n");
    const ResultadoProcesso recusado = semTls.Rodar("verificar-servidor", {semTls.programa.Raiz()});
    EXPECT_EQ(recusado.codigo, 1);
    // The refusal comes before any row is checked, so nothing is printed.
    EXPECT_EQ(recusado.saida, "");
    EXPECT_EQ(recusado.erros,
              Terminal("verificar-servidor: O servidor \"FTP\" não aceita conexão protegida (TLS), exigida "
                       "pelo Arquivo_Local.ini: a conexão não foi feita (500 Command \"AUTH\" not "
                       "understood.).\n"));
    // No log line is PASS, so the refused connection never reached the password step.
    for (const std::string& linha : semTls.servidor.Log())
        EXPECT_NE(linha, "PASS");
}

} // namespace
