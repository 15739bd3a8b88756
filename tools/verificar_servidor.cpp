// verificar-servidor PASTA_DO_ATIVADOR: for the administrator, after every change of the FTP server or of the
// registered module files. Holds every module file that workstations fetch (SYS_MODULO_ARQUIVO rows of the desktop
// platform, and the rows fetched by name alone) against the installation's FTP server, as a workstation would
// fetch it, and lists the files of the server's folders that nothing registers.
//
// One line per registered row on standard output, tab-separated: id, registered name, then
//   "ok\t<bytes>"                                the server has it, and its SHA-256 is the registered one
//   "em outra caixa: \"<name>\"\t<bytes>"        the server has it only under that spelling (workstations find it
//                                                through the folder's listing); then the digest check as above
//   "ausente"                                    the server does not have it
//   "sem digesto\t<bytes>"                       no SHA-256 registered: every workstation refuses the file
//   "digesto diferente: <digest>\t<bytes>"       the server's file is not the registered one
//   "(recusado)"                                 a name outside the program folder, never fetched
// then one line "não registrado\t<name>" for each file of those folders that no row names, and a last line with
// the count of files that would fail at a workstation. Exit status 0 when none would, 1 when one would or the check
// could not be made (the reason on standard error), 2 on a wrong call. The database and the server are the
// installation's, as for publicar-modulo.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Excecoes.h"
#include "platform/TextoTerminal.h"
#include "tools/ServidorInstalacao.h"
#include "update/BuscaArquivo.h"
#include "update/NomesServidor.h"

namespace {

struct TLinha {
    int id = 0;
    std::string nome;
    std::string digesto;
};

std::string Minusculas(std::string texto)
{
    for (char& c : texto)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return texto;
}

std::string PastaDe(const std::string& nome)
{
    const std::size_t barra = nome.find_last_of('/');
    return barra == std::string::npos ? std::string() : nome.substr(0, barra);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: verificar-servidor PASTA_DO_ATIVADOR\n");
        return 2;
    }
    try {
        LerInstalacao(argv[1]);
        TDmConexao conexao;
        ExigirConexao(conexao);
        conexao.ExecutarSQL("SELECT     MA.ID_SYS_MODULO_ARQUIVO, MA.NOME_ARQUIVO_APLICACAO, MA.HASH_SHA256 "
                            "FROM       SYS_MODULO_ARQUIVO MA "
                            "LEFT JOIN  SYS_MODULO_PLATAFORMA MP "
                            "       ON  MP.ID_SYS_MODULO_PLATAFORMA = MA.ID_SYS_MODULO_PLATAFORMA "
                            "LEFT JOIN  SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA "
                            "WHERE      MA.ID_SYS_MODULO_PLATAFORMA IS NULL OR P.IDENTIFICACAO_PLATAFORMA = 'DEL' "
                            "ORDER BY   MA.ID_SYS_MODULO_ARQUIVO");
        std::vector<TLinha> linhas;
        TClientDataSet& dados = conexao.cdsGenerica;
        for (dados.First(); !dados.Eof(); dados.Next())
            linhas.push_back({dados.FieldByName("ID_SYS_MODULO_ARQUIVO").AsInteger(),
                              dados.FieldByName("NOME_ARQUIVO_APLICACAO").AsString(),
                              dados.FieldByName("HASH_SHA256").AsString()});
        dados.Close();

        TClienteFTP ftp;
        ConectarServidor(conexao, ftp);
        TNomesServidor nomes(ftp);
        int falhas = 0;
        // What the registered names cover on the server, by folder, in lower case.
        std::set<std::string> registrados;
        std::set<std::string> pastas = {""};
        for (const TLinha& linha : linhas) {
            std::string situacao;
            if (!NomeDentroDaPasta(linha.nome)) {
                situacao = "(recusado)";
                ++falhas;
            }
            else {
                const std::string remoto = NomeNoFTP(linha.nome);
                std::string noServidor = remoto;
                std::int64_t tamanho = ftp.Size(remoto);
                if (tamanho < 0) {
                    noServidor = nomes.NomeNoServidor(remoto);
                    tamanho = noServidor != remoto ? ftp.Size(noServidor) : -1;
                }
                for (std::string pasta = PastaDe(noServidor); !pasta.empty(); pasta = PastaDe(pasta)) {
                    pastas.insert(pasta);
                    registrados.insert(Minusculas(pasta));
                }
                registrados.insert(Minusculas(noServidor));
                if (tamanho < 0) {
                    situacao = "ausente";
                    ++falhas;
                }
                else {
                    std::int64_t recebidos = 0;
                    const std::string digesto = DigestoNoServidor(ftp, noServidor, recebidos);
                    if (noServidor != remoto)
                        situacao = "em outra caixa: \"" + noServidor + "\"; ";
                    if (linha.digesto.empty()) {
                        situacao += "sem digesto";
                        ++falhas;
                    }
                    else if (Minusculas(linha.digesto) != digesto) {
                        situacao += "digesto diferente: " + digesto;
                        ++falhas;
                    }
                    else {
                        situacao += "ok";
                    }
                    situacao += "\t" + std::to_string(recebidos);
                }
            }
            ImprimirNoTerminal(stdout, "%d\t%s\t%s\n", linha.id, linha.nome.c_str(), situacao.c_str());
        }

        // Files of those folders that nothing registers (temporary files of a publication cut short included).
        for (const std::string& pasta : pastas) {
            std::vector<std::string> listados = nomes.Nomes(pasta);
            std::sort(listados.begin(), listados.end());
            for (const std::string& nome : listados) {
                const std::string completo = pasta.empty() ? nome : pasta + "/" + nome;
                if (!registrados.count(Minusculas(completo)))
                    ImprimirNoTerminal(stdout, "não registrado\t%s\n", completo.c_str());
            }
        }
        ftp.Disconnect();
        ImprimirNoTerminal(stdout, "%d arquivo(s) registrado(s) falhariam nas estações.\n", falhas);
        return falhas == 0 ? 0 : 1;
    }
    catch (const std::exception& erro) {
        std::fflush(stdout);
        ImprimirNoTerminal(stderr, "verificar-servidor: %s\n", erro.what());
        return 1;
    }
}
