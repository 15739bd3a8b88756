// publicar-modulo [--simular] [--republicar] [--modulo ID] [--nome NOME] PASTA_DO_ATIVADOR ARQUIVO: for the
// administrator. Publishes one file of a module in one step: the FTP server gets the file and the database its
// version, build, name and SHA-256 digest, so that no workstation ever sees one without the other.
//
//   1. The file's version comes from its version resource (or the program's version note); a file without one is
//      refused. It must be higher than the version registered for the module (equal with --republicar).
//   2. The file is sent under a temporary name beside its final one; the server's size is checked, the file is
//      fetched back and its SHA-256 compared: no workstation ever fetches a half-sent file.
//   3. One transaction registers the version and build rows and the file's row, with the name exactly as sent and
//      its digest; only then is the temporary file renamed into place (and a copy the server held under the same
//      name in another letter case removed).
// When anything fails the server keeps the file it had (the temporary one is removed) and the database the rows
// it had. --simular only says what would be done. The row is found in SYS_MODULO_ARQUIVO (desktop platform) by
// the file's name regardless of letter case (--nome: another name, "\" between folders); --modulo names the module
// when the name is registered for several, or registers a file the module does not have yet.
//
// The database and the FTP server are the installation's: the settings files of PASTA_DO_ATIVADOR, as Ativador
// reads them, and its [FTP_TLS] setting; no password goes on the command line. Exit status 0, 1 on a refusal or a
// failure (the reason on standard error), 2 on a wrong call.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Arquivos.h"
#include "platform/Excecoes.h"
#include "platform/TextoSistema.h"
#include "platform/TextoTerminal.h"
#include "tools/ServidorInstalacao.h"
#include "update/BuscaArquivo.h"
#include "update/NomesServidor.h"
#include "update/PlanoAtualizacao.h"
#include "workstation/Lib_Criptografia.h"
#include "workstation/Lib_Geral.h"

namespace {

constexpr const char* USO = "uso: publicar-modulo [--simular] [--republicar] [--modulo ID] [--nome NOME] "
                            "PASTA_DO_ATIVADOR ARQUIVO\n";

struct TOpcoes {
    bool simular = false;
    bool republicar = false;
    std::optional<int> modulo;
    std::string nome;
    std::string pasta;
    std::string arquivo;
};

bool LerOpcoes(int argc, char** argv, TOpcoes& opcoes)
{
    std::vector<std::string> posicionais;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--simular")
            opcoes.simular = true;
        else if (a == "--republicar")
            opcoes.republicar = true;
        else if ((a == "--modulo" || a == "--nome") && i + 1 < argc) {
            const std::string valor = argv[++i];
            if (a == "--nome") {
                opcoes.nome = valor;
                continue;
            }
            char* fim = nullptr;
            const long id = std::strtol(valor.c_str(), &fim, 10);
            if (valor.empty() || *fim != 0 || id <= 0 || id > 2147483647L)
                return false;
            opcoes.modulo = static_cast<int>(id);
        }
        else if (a.rfind("--", 0) == 0)
            return false;
        else
            posicionais.push_back(a);
    }
    if (posicionais.size() != 2)
        return false;
    opcoes.pasta = posicionais[0];
    opcoes.arquivo = posicionais[1];
    return true;
}

std::string UltimaParte(const std::string& nome)
{
    const std::size_t barra = nome.find_last_of("/\\");
    return barra == std::string::npos ? nome : nome.substr(barra + 1);
}

std::string PastasDe(const std::string& nome)
{
    const std::size_t barra = nome.find_last_of("/\\");
    return barra == std::string::npos ? std::string() : nome.substr(0, barra + 1);
}

// A version's two halves as the database writes them: major + minor / 100000, release + build / 100000.
std::string Metade(unsigned inteira, unsigned fracao)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%u.%05u", inteira, fracao);
    return texto;
}

std::string Simples(const TPartesVersao& p)
{
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." + std::to_string(p[3]);
}

// The row of the module file being published.
struct TRegistro {
    int id = 0; // 0: a new row
    int moduloPlataforma = 0;
    int modulo = 0;
    std::string nome;
    std::string digesto;
    bool semDigesto = true;
};

std::vector<TRegistro> ArquivosDesktop(TDmConexao& conexao)
{
    conexao.ExecutarSQL(
        "SELECT     MA.ID_SYS_MODULO_ARQUIVO, MA.NOME_ARQUIVO_APLICACAO, MA.HASH_SHA256, "
        "           MP.ID_SYS_MODULO_PLATAFORMA, MP.ID_SYS_MODULO "
        "FROM       SYS_MODULO_ARQUIVO MA "
        "INNER JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO_PLATAFORMA = MA.ID_SYS_MODULO_PLATAFORMA "
        "INNER JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA "
        "WHERE      P.IDENTIFICACAO_PLATAFORMA = 'DEL' "
        "ORDER BY   MA.ID_SYS_MODULO_ARQUIVO");
    std::vector<TRegistro> linhas;
    TClientDataSet& dados = conexao.cdsGenerica;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        TRegistro r;
        r.id = dados.FieldByName("ID_SYS_MODULO_ARQUIVO").AsInteger();
        r.nome = dados.FieldByName("NOME_ARQUIVO_APLICACAO").AsString();
        r.semDigesto = dados.FieldByName("HASH_SHA256").IsNull();
        r.digesto = dados.FieldByName("HASH_SHA256").AsString();
        r.moduloPlataforma = dados.FieldByName("ID_SYS_MODULO_PLATAFORMA").AsInteger();
        r.modulo = dados.FieldByName("ID_SYS_MODULO").AsInteger();
        linhas.push_back(r);
    }
    dados.Close();
    return linhas;
}

int Inteiro(TDmConexao& conexao, const std::string& sql)
{
    conexao.ExecutarSQL(sql);
    TClientDataSet& dados = conexao.cdsGenerica;
    const int valor = dados.IsEmpty() || dados.FieldByName("N").IsNull() ? 0 : dados.FieldByName("N").AsInteger();
    dados.Close();
    return valor;
}

// Removes the temporary file from the server, on a new connection when the old one broke; says so when it cannot.
void RemoverTemporario(TClienteFTP& ftp, const std::string& temporario)
{
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            if (tentativa > 0 || !ftp.Connected())
                ftp.Connect();
            if (ftp.Size(temporario) < 0)
                return;
            ftp.Excluir(temporario);
            return;
        }
        catch (const std::exception&) {
        }
    }
    ImprimirNoTerminal(stderr, "publicar-modulo: não foi possível remover o arquivo temporário \"%s\" do \"FTP\".\n",
                       temporario.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    TOpcoes opcoes;
    if (!LerOpcoes(argc, argv, opcoes)) {
        std::fprintf(stderr, "%s", USO);
        return 2;
    }
    try {
        // The file: its version, size and digest, read before anything else is touched.
        std::uint16_t major = 0, minor = 0, release = 0, build = 0;
        if (!LerVersaoArquivo(opcoes.arquivo, major, minor, release, build))
            throw Exception("O arquivo \"" + opcoes.arquivo +
                            "\" não tem versão (recurso de versão ou nota de versão): ele não será publicado.");
        const TDescritor local(::open(opcoes.arquivo.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat dadosArquivo {};
        if (local.fd() < 0 || ::fstat(local.fd(), &dadosArquivo) != 0 || !S_ISREG(dadosArquivo.st_mode))
            throw Exception("O arquivo \"" + opcoes.arquivo + "\" não pôde ser lido.");
        const std::int64_t tamanho = dadosArquivo.st_size;
        const std::string digesto = DigestoSHA256Descritor(local.fd(), opcoes.arquivo);
        const TPartesVersao versaoArquivo = {major, minor, release, build};

        LerInstalacao(opcoes.pasta);
        TDmConexao conexao;
        ExigirConexao(conexao);

        // The row: by the whole name given, or by the file's name as the last part of a registered name.
        const std::string procurado = opcoes.nome.empty() ? UltimaParte(opcoes.arquivo) : opcoes.nome;
        std::vector<TRegistro> achados;
        const std::vector<TRegistro> desktop = ArquivosDesktop(conexao);
        for (const TRegistro& r : desktop) {
            const bool nomeConfere = opcoes.nome.empty() ? IguaisSemCaixaAscii(UltimaParte(r.nome), procurado)
                                                         : IguaisSemCaixaAscii(NomeNoFTP(r.nome), NomeNoFTP(procurado));
            if (nomeConfere && (!opcoes.modulo || *opcoes.modulo == r.modulo))
                achados.push_back(r);
        }
        if (achados.size() > 1) {
            std::string ids;
            for (const TRegistro& r : achados)
                ids += (ids.empty() ? "" : ", ") + std::to_string(r.id) + " (módulo " + std::to_string(r.modulo) + ")";
            throw Exception("O nome \"" + procurado + "\" está registrado em mais de um arquivo: " + ids +
                            ". Escolha com --modulo ou --nome.");
        }
        TRegistro registro;
        if (achados.empty()) {
            if (!opcoes.modulo)
                throw Exception("O arquivo \"" + procurado +
                                "\" não está registrado em SYS_MODULO_ARQUIVO (plataforma \"DEL\"): diga de que módulo "
                                "ele é com --modulo.");
            registro.modulo = *opcoes.modulo;
            registro.moduloPlataforma =
                Inteiro(conexao, "SELECT MIN(MP.ID_SYS_MODULO_PLATAFORMA) AS N "
                                 "FROM SYS_MODULO_PLATAFORMA MP "
                                 "INNER JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = "
                                 "MP.ID_SYS_PLATAFORMA "
                                 "WHERE P.IDENTIFICACAO_PLATAFORMA = 'DEL' AND MP.ID_SYS_MODULO = " +
                                     std::to_string(registro.modulo));
            if (registro.moduloPlataforma == 0)
                throw Exception("O módulo " + std::to_string(registro.modulo) +
                                " não está registrado na plataforma \"DEL\" (SYS_MODULO_PLATAFORMA).");
        }
        else {
            registro = achados.front();
        }

        // The name as it is sent: the one given, or the registered folders with the file's own name.
        std::string publicado =
            !opcoes.nome.empty() ? opcoes.nome : PastasDe(registro.nome) + UltimaParte(opcoes.arquivo);
        for (char& c : publicado)
            if (c == '/')
                c = '\\';
        if (!NomeDentroDaPasta(publicado))
            throw Exception(MensagemNomeForaDaPasta(publicado));
        if (publicado.size() > 128)
            throw Exception("O nome \"" + publicado + "\" tem mais de 128 caracteres.");
        const std::string remoto = NomeNoFTP(publicado);

        // The version: higher than the registered one, or the same one when republishing.
        double versaoBanco = 0, buildBanco = 0;
        VersaoRegistrada(conexao, registro.moduloPlataforma, versaoBanco, buildBanco);
        const TPartesVersao registrada =
            ExplodirVersao(FormatarVersaoBanco(versaoBanco, '.') + "." + FormatarVersaoBanco(buildBanco, '.'), "", {});
        const int comparacao = CompararVersoes(Simples(versaoArquivo), Simples(registrada), "", {});
        if (comparacao < 0 || (comparacao == 0 && !opcoes.republicar))
            throw Exception("A versão " + Simples(versaoArquivo) + " do arquivo \"" + opcoes.arquivo +
                            "\" não é maior que a registrada para o módulo " + std::to_string(registro.modulo) + " (" +
                            Simples(registrada) + ")" +
                            (comparacao == 0 ? ": para publicá-la de novo, use --republicar." : "."));

        const std::string versao = Metade(major, minor);
        const std::string buildTexto = Metade(release, build);
        ImprimirNoTerminal(stdout, "Arquivo: %s (%lld bytes, versão %s, SHA-256 %s)\n", opcoes.arquivo.c_str(),
                           static_cast<long long>(tamanho), Simples(versaoArquivo).c_str(), digesto.c_str());
        ImprimirNoTerminal(stdout, "Módulo %d, %s; versão registrada: %s\n", registro.modulo,
                           registro.id
                               ? ("arquivo " + std::to_string(registro.id) + " \"" + registro.nome + "\"").c_str()
                               : "arquivo novo",
                           Simples(registrada).c_str());
        const std::string temporario = remoto + ".publicando-" + std::to_string(::getpid());
        if (opcoes.simular) {
            ImprimirNoTerminal(stdout,
                               "Simulação: enviaria \"%s\", conferiria o tamanho e o SHA-256 no \"FTP\", registraria a "
                               "versão %s e o build %s com o nome \"%s\" e o renomearia para \"%s\". Nada foi feito.\n",
                               temporario.c_str(), versao.c_str(), buildTexto.c_str(), publicado.c_str(),
                               remoto.c_str());
            return 0;
        }

        // The rows the transaction adds, with ids taken now: a failure after it can take exactly them back.
        const int idVersaoExistente =
            Inteiro(conexao, "SELECT MIN(ID_SYS_VERSAO_MODULO) AS N FROM SYS_VERSAO_MODULO WHERE "
                             "ID_SYS_MODULO_PLATAFORMA = " +
                                 std::to_string(registro.moduloPlataforma) + " AND VERSAO_MODULO = " + versao);
        const int idVersao = idVersaoExistente
                                 ? idVersaoExistente
                                 : Inteiro(conexao, "SELECT MAX(ID_SYS_VERSAO_MODULO) AS N FROM SYS_VERSAO_MODULO") + 1;
        const bool buildExiste =
            idVersaoExistente &&
            Inteiro(conexao, "SELECT COUNT(*) AS N FROM SYS_BUILD_VERSAO WHERE "
                             "ID_SYS_VERSAO_MODULO = " +
                                 std::to_string(idVersao) + " AND BUILD_VERSAO = " + buildTexto) > 0;
        const int idBuild =
            buildExiste ? 0 : Inteiro(conexao, "SELECT MAX(ID_SYS_BUILD_VERSAO) AS N FROM SYS_BUILD_VERSAO") + 1;
        const int idArquivo =
            registro.id ? registro.id
                        : Inteiro(conexao, "SELECT MAX(ID_SYS_MODULO_ARQUIVO) AS N FROM SYS_MODULO_ARQUIVO") + 1;

        std::string registrar = "EXECUTE BLOCK AS BEGIN ";
        if (!idVersaoExistente)
            registrar +=
                "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO, "
                "ID_COD_STATUS, DATA_CADASTRO) VALUES (" +
                std::to_string(idVersao) + ", " + std::to_string(registro.moduloPlataforma) + ", " + versao +
                ", 1, CURRENT_TIMESTAMP); ";
        if (!buildExiste)
            registrar += "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO, "
                         "ID_COD_STATUS, DATA_CADASTRO) VALUES (" +
                         std::to_string(idBuild) + ", " + std::to_string(idVersao) + ", " + buildTexto +
                         ", 1, CURRENT_TIMESTAMP); ";
        if (registro.id)
            registrar += "UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = " + QuotedStr(publicado) +
                         ", HASH_SHA256 = " + QuotedStr(digesto) +
                         " WHERE ID_SYS_MODULO_ARQUIVO = " + std::to_string(idArquivo) + "; ";
        else
            registrar += "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
                         "NOME_ARQUIVO_APLICACAO, HASH_SHA256, ID_COD_STATUS, DATA_CADASTRO) VALUES (" +
                         std::to_string(idArquivo) + ", " + std::to_string(registro.moduloPlataforma) + ", " +
                         QuotedStr(publicado) + ", " + QuotedStr(digesto) + ", 1, CURRENT_TIMESTAMP); ";
        registrar += "END";

        std::string desfazer = "EXECUTE BLOCK AS BEGIN ";
        if (!buildExiste)
            desfazer += "DELETE FROM SYS_BUILD_VERSAO WHERE ID_SYS_BUILD_VERSAO = " + std::to_string(idBuild) + "; ";
        if (!idVersaoExistente)
            desfazer += "DELETE FROM SYS_VERSAO_MODULO WHERE ID_SYS_VERSAO_MODULO = " + std::to_string(idVersao) + "; ";
        if (registro.id)
            desfazer += "UPDATE SYS_MODULO_ARQUIVO SET NOME_ARQUIVO_APLICACAO = " + QuotedStr(registro.nome) +
                        ", HASH_SHA256 = " + (registro.semDigesto ? std::string("NULL") : QuotedStr(registro.digesto)) +
                        " WHERE ID_SYS_MODULO_ARQUIVO = " + std::to_string(idArquivo) + "; ";
        else
            desfazer +=
                "DELETE FROM SYS_MODULO_ARQUIVO WHERE ID_SYS_MODULO_ARQUIVO = " + std::to_string(idArquivo) + "; ";
        desfazer += "END";

        TClienteFTP ftp;
        ConectarServidor(conexao, ftp);
        // A copy the server holds under the same name in another letter case is replaced too.
        std::string outraCaixa;
        if (ftp.Size(remoto) < 0) {
            const std::string noServidor = TNomesServidor(ftp).NomeNoServidor(remoto);
            // ... unless another row registers that very spelling.
            bool deOutro = false;
            for (const TRegistro& r : desktop)
                deOutro = deOutro || (r.id != registro.id && NomeNoFTP(r.nome) == noServidor);
            if (noServidor != remoto && !deOutro && ftp.Size(noServidor) >= 0)
                outraCaixa = noServidor;
        }

        try {
            ftp.Enviar(local.fd(), temporario);
            const std::int64_t noServidor = ftp.Size(temporario);
            if (noServidor != tamanho)
                throw Exception("O \"FTP\" tem " + std::to_string(noServidor) + " bytes de \"" + temporario +
                                "\" e não " + std::to_string(tamanho) + ".");
            std::int64_t devolvidos = 0;
            const std::string conferido = DigestoNoServidor(ftp, temporario, devolvidos);
            if (conferido != digesto)
                throw Exception("O arquivo \"" + temporario +
                                "\", baixado de volta do \"FTP\", não confere com o enviado (SHA-256 " + conferido +
                                ").");
        }
        catch (const std::exception& erro) {
            RemoverTemporario(ftp, temporario);
            throw Exception(std::string("O envio ao \"FTP\" falhou: ") + erro.what() +
                            " O \"FTP\" mantém o arquivo anterior e o \"Banco de Dados\" não foi alterado.");
        }

        try {
            conexao.ExecutarSQL(registrar);
        }
        catch (const std::exception& erro) {
            RemoverTemporario(ftp, temporario);
            throw Exception(std::string("O \"Banco de Dados\" recusou o registro: ") + erro.what() +
                            "\nO \"FTP\" mantém o arquivo anterior e o \"Banco de Dados\" não foi alterado.");
        }

        try {
            if (!ftp.Connected())
                ftp.Connect();
            ftp.Renomear(temporario, remoto);
        }
        catch (const std::exception& erro) {
            std::string desfeito = "o registro foi desfeito";
            try {
                conexao.ExecutarSQL(desfazer);
            }
            catch (const std::exception& falha) {
                desfeito = std::string("o registro NÃO pôde ser desfeito (") + falha.what() +
                           "): corrija as linhas do arquivo " + std::to_string(idArquivo) + " à mão";
            }
            RemoverTemporario(ftp, temporario);
            throw Exception("O \"FTP\" não renomeou \"" + temporario + "\" para \"" + remoto + "\": " + erro.what() +
                            " O \"FTP\" mantém o arquivo anterior e " + desfeito + ".");
        }
        if (!outraCaixa.empty()) {
            try {
                ftp.Excluir(outraCaixa);
            }
            catch (const std::exception& erro) {
                ImprimirNoTerminal(stderr, "publicar-modulo: a cópia \"%s\" ficou no \"FTP\": %s\n", outraCaixa.c_str(),
                                   erro.what());
            }
        }
        ftp.Disconnect();
        ImprimirNoTerminal(stdout, "Publicado: \"%s\", versão %s build %s, arquivo %d, SHA-256 %s\n", remoto.c_str(),
                           versao.c_str(), buildTexto.c_str(), idArquivo, digesto.c_str());
        return 0;
    }
    catch (const std::exception& erro) {
        std::fflush(stdout);
        ImprimirNoTerminal(stderr, "publicar-modulo: %s\n", erro.what());
        return 1;
    }
}
