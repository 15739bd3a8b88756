#pragma once
// The demo database seeded for one launch test, with the query helper the launch code reads single values with.
#include <cstdio>
#include <string>

#include "database/SQLConnection.h"
#include "lancamento/VersaoModulo.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "update/ClienteFTP.h"
#include "workstation/Lib_Criptografia.h"

class BancoDemoLancamento {
  public:
    BancoDemoLancamento()
    {
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
    }
    // Runs a script on the copy (the connection is closed first and opens again by itself).
    void Semear(const std::string& sql)
    {
        con.Close();
        banco.Script(sql + "\nCOMMIT;\n");
    }
    // Points the FTP settings of kind "I" at a test server.
    void ApontarFtp(const TServidorFTP& servidor)
    {
        Semear("UPDATE SYS_FTP SET HOST_FTP = '127.0.0.1', PORTA_FTP = " + std::to_string(servidor.Porta()) +
               ", USUARIO = '" + TServidorFTP::kUsuario + "', SENHA_ACESSO = '" + TServidorFTP::kSenha + "';");
    }
    // Registers, for a file name, the SHA-256 digest of the file the server offers under it.
    static std::string SqlDigesto(const TServidorFTP& servidor, const std::string& nome)
    {
        return "UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = '" + DigestoSHA256Arquivo(servidor.Pasta() + "/" + nome) +
               "' WHERE NOME_ARQUIVO_APLICACAO = '" + nome + "'";
    }
    // Makes (versao, build) the only registered version of a module-platform (ids as in the demo: the module id).
    void Registrar(int moduloPlataforma, const std::string& versao, const std::string& build)
    {
        const std::string mp = std::to_string(moduloPlataforma);
        Semear("DELETE FROM SYS_BUILD_VERSAO WHERE ID_SYS_VERSAO_MODULO IN (SELECT ID_SYS_VERSAO_MODULO FROM "
               "SYS_VERSAO_MODULO WHERE ID_SYS_MODULO_PLATAFORMA = " +
               mp +
               ");\n"
               "DELETE FROM SYS_VERSAO_MODULO WHERE ID_SYS_MODULO_PLATAFORMA = " +
               mp + ";\n" +
               (versao.empty()
                    ? std::string()
                    : "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, "
                      "VERSAO_MODULO) VALUES (900" +
                          mp + ", " + mp + ", " + versao +
                          ");\n"
                          "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) "
                          "VALUES (900" +
                          mp + ", 900" + mp + ", " + build + ");\n"));
    }
    // The query helper's single-value read: the field of the first row, null when there is none.
    TBuscarCampo BuscarCampo()
    {
        return [this](const std::string& tabela, const std::string& campo, const std::string& filtro) {
            std::string sql = " SELECT " + campo + " AS CAMPO " + " FROM   " + tabela;
            if (!filtro.empty())
                sql += " WHERE " + filtro;
            const TResultadoSQL r = con.Abrir(sql, {});
            return r.linhas.empty() ? TValor() : r.linhas.front().front();
        };
    }

    BancoTeste banco{true};
    TSQLConnection con;
};

// Our own version, as the executable's version note carries it, in the database's two numbers.
inline std::string VersaoPropria(int deslocamentoMenor = 0)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%d.%05d", ATIVADOR_VERSAO_MAJOR, ATIVADOR_VERSAO_MINOR + deslocamentoMenor);
    return texto;
}
inline std::string BuildProprio(int deslocamento = 0)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%d.%05d", ATIVADOR_VERSAO_RELEASE, ATIVADOR_VERSAO_BUILD + deslocamento);
    return texto;
}
