#pragma once
// An installation as the administrator's commands find it: a database with one shared file registered (module 20,
// "Comum.dll" at 1.5.2.4731 with its digest), the FTP server that serves it, and an Ativador folder whose settings
// files reach both. The commands and the real program run as programs.
#include <filesystem>
#include <string>
#include <vector>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "database/SQLConnection.h"
#include "platform/TextoTerminal.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "workstation/Lib_Criptografia.h"

// A Windows library fixture at a version, with bytes of its own after it up to `tamanho` (the version stays
// readable), so that no two files compare equal.
inline std::string Biblioteca(const std::string& versao, std::size_t tamanho = 0)
{
    std::string dados = PastaTemporaria::LerArquivo(std::string(PASTA_VERSOES) + "/v" + versao + ".dll");
    const std::string marca = "versao " + versao + ";";
    while (dados.size() < tamanho)
        dados += marca;
    return dados;
}

// What the commands print for a text of the system: a terminal here reads UTF-8.
inline std::string Terminal(const std::string& texto)
{
    return Cp1252ParaUtf8(texto);
}

inline std::string Digesto(const std::string& dados)
{
    PastaTemporaria pasta("ativador-digesto");
    return DigestoSHA256Arquivo(pasta.Escrever("arquivo", dados));
}

class InstalacaoTeste {
  public:
    // `nomeRegistrado` is the name of module 20's row (and of the server's file).
    explicit InstalacaoTeste(TOpcoesServidorFTP opcoes = {}, const std::string& nomeRegistrado = "Comum.dll")
        : servidor(opcoes)
    {
        servidor.CriarArquivo(nomeRegistrado, antigo);
        banco.Script(
            "INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (1, 'A');\n"
            "INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (2);\n"
            "INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (1, 'DEL');\n"
            "INSERT INTO SYS_CONFIGURACAO (ID_SYS_CONFIGURACAO, ID_STATUS_DEBUG) VALUES (1, 1);\n"
            "INSERT INTO COD_TIPO_FTP (ID_COD_TIPO_FTP, SIGLA_TIPO_FTP) VALUES (2, 'I');\n"
            "INSERT INTO SYS_FTP (ID_SYS_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP) VALUES (1, "
            "'127.0.0.1', " +
            std::to_string(servidor.Porta()) + ", '" + TServidorFTP::kUsuario + "', '" + TServidorFTP::kSenha +
            "', 2);\n"
            "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (20, 2, 1);\n"
            "INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA) "
            "VALUES (20, 20, 1);\n"
            "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, "
            "HASH_SHA256) VALUES (20, 20, '" +
            nomeRegistrado + "', '" + Digesto(antigo) +
            "');\n"
            "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
            "VALUES (7, 20, 1.00005);\n"
            "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) "
            "VALUES (9, 7, 2.04731);\n"
            "COMMIT;\n");
        std::filesystem::create_directories(programa / "Executaveis");
        LigarTLS(opcoes.tls);
        programa.Escrever("conexao.ini",
                          "[CONEXAO]\r\nDATABASE=" + banco.Caminho() + "\r\nUSERNAME=SYSDBA\r\nPASSWORD=masterkey\r\n");
    }

    // Writes Arquivo_Local.ini, with TLS and the test CA or without.
    void LigarTLS(bool tls) const
    {
        programa.Escrever("Arquivo_Local.ini",
                          "[LOCAL_ARQUIVO_INI_SERVER]\r\nCAMINHO=" + programa / "conexao.ini" +
                              "\r\n[NIVEL_DEPURACAO]\r\nVALOR=1\r\n" +
                              (tls ? "[FTP_TLS]\r\nVALOR=S\r\nCERTIFICADOS_CA=" + servidor.ArquivoCA() + "\r\n" : ""));
    }

    ResultadoProcesso Rodar(const std::string& comando, const std::vector<std::string>& argumentos) const
    {
        std::vector<std::string> linha = {std::string(ATIVADOR_BINARIOS) + "/tools/" + comando};
        linha.insert(linha.end(), argumentos.begin(), argumentos.end());
        return ExecutarProcesso(linha);
    }

    // The rows of a query, each as its columns' texts joined by "|" ("NULL" for a null).
    std::vector<std::string> Linhas(const std::string& sql) const
    {
        TSQLConnection con;
        con.Params["DATABASE"] = banco.Caminho();
        con.Params["USER_NAME"] = "SYSDBA";
        const TResultadoSQL resultado = con.Abrir(sql, {});
        std::vector<std::string> linhas;
        for (const auto& linha : resultado.linhas) {
            std::string texto;
            for (std::size_t i = 0; i < linha.size(); ++i)
                texto += (i ? "|" : "") + (linha[i].IsNull() ? std::string("NULL") : linha[i].AsString());
            linhas.push_back(texto);
        }
        con.Close();
        return linhas;
    }

    // Every registered row that publishing touches.
    std::vector<std::string> Registro() const
    {
        std::vector<std::string> r = Linhas("SELECT ID_SYS_MODULO_ARQUIVO, NOME_ARQUIVO_APLICACAO, HASH_SHA256 FROM "
                                            "SYS_MODULO_ARQUIVO ORDER BY 1");
        for (const std::string& l :
             Linhas("SELECT ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO FROM SYS_VERSAO_MODULO "
                    "ORDER BY 1"))
            r.push_back("versao " + l);
        for (const std::string& l :
             Linhas("SELECT ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO FROM SYS_BUILD_VERSAO ORDER BY 1"))
            r.push_back("build " + l);
        return r;
    }

    // The files the server holds, with their sizes ("Lib/X.dll 1234").
    std::vector<std::string> NoServidor() const
    {
        std::vector<std::string> lista;
        for (const auto& e : std::filesystem::recursive_directory_iterator(servidor.Pasta()))
            if (e.is_regular_file())
                lista.push_back(std::filesystem::relative(e.path(), servidor.Pasta()).string() + " " +
                                std::to_string(e.file_size()));
        std::sort(lista.begin(), lista.end());
        return lista;
    }

    const std::string antigo = Biblioteca("1.5.2.4731", 100 * 1024);
    TServidorFTP servidor;
    BancoTeste banco;
    PastaTemporaria programa{"ativador-instalacao"};
    PastaTemporaria arquivos{"ativador-publicados"};
};
