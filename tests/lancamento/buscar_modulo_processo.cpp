// One process of Ativador's module fetch, for the tests that run several at once or kill one in the middle:
//     buscar_modulo_processo BANCO PASTA_PROGRAMA CAMINHO_MODULO ID_MODULO
// fetches CAMINHO_MODULO (forced) as the launch does, with the FTP settings and digests of the database BANCO
// (a copy of its own: the embedded engine opens a file in one process only). It prints "pronto" when it
// starts the fetch, and ends with status 0 when the file was put in place, 1 after the fetch's own box
// (written to standard error in the text mode), 2 on a wrong call.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/SQLConnection.h"
#include "datamodules/uDmSelGeral.h"
#include "lancamento/VersaoModulo.h"
#include "platform/Excecoes.h"
#include "platform/PastaPrograma.h"
#include "update/ClienteFTP.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    TSQLConnection con;
    con.Params["DATABASE"] = argv[1];
    con.Params["USER_NAME"] = "SYSDBA";
    DefinirPastaPrograma(argv[2]);
    try {
        TDmSelGeral dm(con);
        TClienteFTP ftp;
        double tamanho = 0;
        TVersaoModulo versao(dm, ftp, tamanho,
                             [&con](const std::string& t, const std::string& c, const std::string& f) {
                                 std::string sql = "SELECT " + c + " AS CAMPO FROM " + t;
                                 if (!f.empty())
                                     sql += " WHERE " + f;
                                 const TResultadoSQL r = con.Abrir(sql, {});
                                 return r.linhas.empty() ? TValor() : r.linhas.front().front();
                             });
        std::puts("pronto");
        std::fflush(stdout);
        versao.BaixarModulo(argv[3], true, std::atoi(argv[4]));
        return 0;
    }
    catch (const EAbort&) {
        return 1;
    }
    catch (const std::exception& erro) {
        std::fprintf(stderr, "erro: %s\n", erro.what());
        return 3;
    }
}
