// The administrator's command registrar-digestos, run as the administrator runs it, on a copy of the demo
// database reached through an installation's own configuration files.
#include <gtest/gtest.h>

#include "ApoioLancamento.h"
#include "database/SQLConnection.h"
#include "support/BancoTeste.h"
#include "workstation/Lib_Criptografia.h"

namespace {

TEST(RegistrarDigestos, GravaODigestoDosArquivosDaPastaDoFtpNasLinhasDoMesmoNome)
{
    BancoTeste banco(true);
    PastaTemporaria raiz("ativador-digestos");
    const std::string programa = raiz.Caminho() + "programa/";
    const std::string ftp = raiz.Caminho() + "ftp/";
    EscreverArquivo(programa + "Arquivo_Local.ini",
                    "[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=" + raiz.Caminho() + "conexao.ini\n");
    EscreverArquivo(raiz.Caminho() + "conexao.ini",
                    "[CONEXAO]\nDATABASE=" + banco.Caminho() + "\nUSERNAME=SYSDBA\nPASSWORD=masterkey\n");
    EscreverArquivo(ftp + "Protocolo.exe", "MZ protocolo");
    EscreverArquivo(ftp + "Comum.dll", "MZ comum");
    EscreverArquivo(raiz.Caminho() + "Tributos.exe", "fora da pasta do FTP");
    // A name with folders: the file at the whole name (what the update fetches), else at its last component.
    EscreverArquivo(ftp + "Lib/Relatorios.dll", "MZ relatorios na pasta Lib");
    EscreverArquivo(ftp + "Relatorios.dll", "MZ relatorios na raiz");
    EscreverArquivo(ftp + "Impressao.dll", "MZ impressao na raiz");
    banco.Script("UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = 'antigo' WHERE ID_SYS_MODULO_ARQUIVO = 3;\n"
                 "UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = 'Lib\\' || NOME_ARQUIVO_APLICACAO "
                 "WHERE ID_SYS_MODULO_ARQUIVO IN (21, 22);\n"
                 "UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = '..\\Tributos.exe' "
                 "WHERE ID_SYS_MODULO_ARQUIVO = 2;\nCOMMIT;\n");

    const ResultadoProcesso r =
        ExecutarProcesso({std::string(ATIVADOR_BINARIOS) + "/tools/registrar-digestos", programa, ftp});
    ASSERT_EQ(r.codigo, 0) << r.saida;
    EXPECT_NE(r.saida.find("1\tProtocolo.exe\t" + DigestoSHA256Arquivo(ftp + "Protocolo.exe") + "\n"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("2\t..\\Tributos.exe\t(recusado)\n"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("3\tLegislacao.exe\t(ausente)\n"), std::string::npos) << r.saida;

    TSQLConnection con;
    con.Params["DATABASE"] = banco.Caminho();
    con.Params["USER_NAME"] = "SYSDBA";
    const TResultadoSQL linhas = con.Abrir("SELECT ID_SYS_MODULO_ARQUIVO, HASH_SHA256 FROM SYS_MODULO_ARQUIVO WHERE "
                                           "ID_SYS_MODULO_ARQUIVO IN (1, 2, 3, 20, 21, 22) "
                                           "ORDER BY 1",
                                           {});
    ASSERT_EQ(linhas.linhas.size(), 6u);
    EXPECT_EQ(linhas.linhas[0][1].AsString(), DigestoSHA256Arquivo(ftp + "Protocolo.exe"));
    EXPECT_TRUE(linhas.linhas[1][1].IsNull());           // a name that leaves the folder is never digested
    EXPECT_EQ(linhas.linhas[2][1].AsString(), "antigo"); // a file the folder lacks keeps what it had
    EXPECT_EQ(linhas.linhas[3][1].AsString(), DigestoSHA256Arquivo(ftp + "Comum.dll"));
    EXPECT_EQ(linhas.linhas[4][1].AsString(), DigestoSHA256Arquivo(ftp + "Lib/Relatorios.dll"));
    EXPECT_EQ(linhas.linhas[5][1].AsString(), DigestoSHA256Arquivo(ftp + "Impressao.dll"));
}

} // namespace
