/*
 * Shared helpers for the administrator tools. LerInstalacao points the program at an installation
 * folder and reads its settings; a TDmConexao built after it is checked with ExigirConexao.
 * ConectarServidor then reads the FTP row and connects. The SQL helpers all run through the shared
 * conexao.cdsGenerica dataset and close it before returning, so one query's rows never linger into
 * the next. NomeNoFTP turns registered names into server names, and DigestoNoServidor hashes a
 * server file without writing it to disk.
 */
#include "tools/ServidorInstalacao.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

#include "configuracao/ConfiguracaoLocal.h"
#include "configuracao/Lib_Variaveis.h"
#include "database/uDmConexao.h"
#include "dataset/ClientDataSet.h"
#include "platform/Arquivos.h"
#include "platform/Excecoes.h"
#include "platform/PastaPrograma.h"
#include "platform/SinaisTermino.h"
#include "workstation/Lib_Criptografia.h"

void LerInstalacao(const std::string& pasta)
{
    // Appends "/" only when the folder is non-empty and lacks one: "/opt/ativ" becomes
    // "/opt/ativ/", while "" stays "".
    DefinirPastaPrograma(!pasta.empty() && pasta.back() != '/' ? pasta + "/" : pasta);
    std::string mensagem;
    LerConfiguracaoLocal(false, mensagem);
    // LerConfiguracaoLocal reports failure only through mensagem, so any non-empty text means the
    // settings were not read.
    if (!mensagem.empty())
        throw Exception(mensagem);
}

void ExigirConexao(TDmConexao& conexao)
{
    if (!conexao.SqlCon.Connected())
        throw Exception("Não foi possível conectar ao \"Banco de Dados\" " + DadosConexao.BancoDados + ".");
}

void ConectarServidor(TDmConexao& conexao, TClienteFTP& ftp)
{
    conexao.ExecutarSQL("SELECT     F.HOST_FTP, F.PORTA_FTP, F.USUARIO, F.SENHA_ACESSO "
                        "FROM       SYS_FTP F "
                        "INNER JOIN COD_TIPO_FTP T ON T.ID_COD_TIPO_FTP = F.ID_COD_TIPO_FTP "
                        "WHERE      T.SIGLA_TIPO_FTP = 'I'");
    TClientDataSet& dados = conexao.cdsGenerica;
    // Closes the dataset before throwing, so the next ExecutarSQL does not find it still open.
    if (dados.IsEmpty()) {
        dados.Close();
        throw Exception("Não há servidor \"FTP\" do tipo \"I\" registrado em SYS_FTP.");
    }
    dados.First();
    ftp.Host = dados.FieldByName("HOST_FTP").AsString();
    ftp.Port = dados.FieldByName("PORTA_FTP").AsInteger();
    ftp.Username = dados.FieldByName("USUARIO").AsString();
    ftp.Password = dados.FieldByName("SENHA_ACESSO").AsString();
    dados.Close();
    AplicarConfiguracaoTLS(ftp);
    // TLS or security failures and termination requests are rethrown at once. Any other error is
    // retried until TENTATIVAS_CONEXAO_FTP attempts have been made, and the last error's text goes
    // into the message.
    for (int tentativa = 1;; ++tentativa) {
        try {
            ftp.Connect();
            return;
        }
        catch (const ESegurancaFTP&) {
            throw;
        }
        catch (const ETerminoSolicitado&) {
            throw;
        }
        catch (const std::exception& erro) {
            if (tentativa >= TENTATIVAS_CONEXAO_FTP)
                throw Exception("Não foi possível a conexão com o \"FTP\" " + ftp.Host + ":" +
                                std::to_string(ftp.Port) + ": " + erro.what());
        }
    }
}

std::string NomeNoFTP(const std::string& registrado)
{
    std::string nome = registrado;
    for (char& c : nome)
        if (c == '\\')
            c = '/';
    return nome;
}

std::string DigestoNoServidor(TClienteFTP& ftp, const std::string& nome, std::int64_t& tamanho)
{
    // An anonymous in-memory file, closed by TDescritor on return; MFD_CLOEXEC keeps it out of
    // child processes.
    const TDescritor memoria(::memfd_create("ativador-conferencia", MFD_CLOEXEC));
    if (memoria.fd() < 0)
        throw EInOutError("Não foi possível receber \"" + nome + "\": " + std::strerror(errno));
    tamanho = ftp.Baixar(nome, memoria.fd());
    return DigestoSHA256Descritor(memoria.fd(), nome);
}

void VersaoRegistrada(TDmConexao& conexao, int idModuloPlataforma, double& versao, double& build)
{
    // Versions are ordered highest first, then builds highest first. The inner join counts only
    // versions that have at least one build.
    conexao.ExecutarSQL("SELECT FIRST 1 V.VERSAO_MODULO, B.BUILD_VERSAO "
                        "FROM       SYS_VERSAO_MODULO V "
                        "INNER JOIN SYS_BUILD_VERSAO B ON B.ID_SYS_VERSAO_MODULO = V.ID_SYS_VERSAO_MODULO "
                        "WHERE      V.ID_SYS_MODULO_PLATAFORMA = " +
                        std::to_string(idModuloPlataforma) + " ORDER BY   V.VERSAO_MODULO DESC, B.BUILD_VERSAO DESC");
    TClientDataSet& dados = conexao.cdsGenerica;
    // Zeroes both first, so an empty result yields 0 and 0.
    versao = build = 0;
    if (!dados.IsEmpty()) {
        dados.First();
        versao = dados.FieldByName("VERSAO_MODULO").AsFloat();
        build = dados.FieldByName("BUILD_VERSAO").AsFloat();
    }
    dados.Close();
}
