// registrar-digestos PASTA_DO_ATIVADOR PASTA_DO_FTP: for the administrator. Computes the SHA-256 digest of the
// files that the suite's FTP server offers (PASTA_DO_FTP: the folder it serves, as the administrator publishes
// it) and writes it to SYS_MODULO_ARQUIVO.HASH_SHA256 of every row whose file is there: the update of shared files
// fetches a name with its folders ("Lib\\X.dll" as "Lib/X.dll"), the module fetch by its last component, so the
// file at the whole name is taken when the folder has it, otherwise the file at the last component. Without a
// digest Ativador refuses every fetched file.
//
// The database is the one of the installation: the connection file named by PASTA_DO_ATIVADOR/Arquivo_Local.ini,
// with its plain or enciphered credentials, as Ativador reads them; no password goes on the command line.
// One line per row on standard output: id, name, digest, or "(ausente)" when the folder lacks the file, or
// "(recusado)" for a name outside the program folder. Exit status 0, 1 on a failure (message on standard
// error), 2 on a wrong call.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/uDmConexao.h"
#include "platform/Arquivos.h"
#include "platform/Excecoes.h"
#include "platform/TextoTerminal.h"
#include "tools/ServidorInstalacao.h"
#include "update/BuscaArquivo.h"
#include "workstation/Lib_Criptografia.h"

namespace {

struct TLinha {
    int id = 0;
    std::string nome;
};

std::string ComBarra(std::string pasta)
{
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    return pasta;
}

// The digest of a regular file of the folder, empty when there is none.
std::string DigestoNaPasta(const std::string& pasta, const std::string& nome)
{
    const TDescritor arquivo(::open((pasta + nome).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (arquivo.fd() < 0)
        return {};
    return DigestoSHA256Descritor(arquivo.fd(), pasta + nome);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: registrar-digestos PASTA_DO_ATIVADOR PASTA_DO_FTP\n");
        return 2;
    }
    try {
        LerInstalacao(argv[1]);
        const std::string pastaFtp = ComBarra(argv[2]);
        TDmConexao conexao;
        ExigirConexao(conexao);

        conexao.ExecutarSQL("SELECT ID_SYS_MODULO_ARQUIVO, NOME_ARQUIVO_APLICACAO FROM SYS_MODULO_ARQUIVO "
                            "ORDER BY ID_SYS_MODULO_ARQUIVO");
        std::vector<TLinha> linhas;
        TClientDataSet& resultado = conexao.cdsGenerica;
        for (resultado.First(); !resultado.Eof(); resultado.Next())
            linhas.push_back({resultado.FieldByName("ID_SYS_MODULO_ARQUIVO").AsInteger(),
                              resultado.FieldByName("NOME_ARQUIVO_APLICACAO").AsString()});
        resultado.Close();

        for (const TLinha& linha : linhas) {
            std::string situacao;
            if (!NomeDentroDaPasta(linha.nome)) {
                situacao = "(recusado)";
            }
            else {
                const std::string inteiro = NomeNoFTP(linha.nome);
                std::string digesto = DigestoNaPasta(pastaFtp, inteiro);
                const std::size_t barra = inteiro.find_last_of('/');
                if (digesto.empty() && barra != std::string::npos)
                    digesto = DigestoNaPasta(pastaFtp, inteiro.substr(barra + 1));
                if (digesto.empty()) {
                    situacao = "(ausente)";
                }
                else {
                    conexao.ExecutarSQL("UPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = " + QuotedStr(digesto) +
                                        " WHERE ID_SYS_MODULO_ARQUIVO = " + std::to_string(linha.id));
                    situacao = digesto;
                }
            }
            ImprimirNoTerminal(stdout, "%d\t%s\t%s\n", linha.id, linha.nome.c_str(), situacao.c_str());
        }
        conexao.SqlCon.Close();
        return 0;
    }
    catch (const std::exception& erro) {
        std::fflush(stdout);
        ImprimirNoTerminal(stderr, "registrar-digestos: %s\n", erro.what());
        return 1;
    }
}
