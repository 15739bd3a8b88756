// The workstation package on this machine, for real: built by CPack, checked by lintian, installed with apt-get,
// the installed program started through the command on the PATH by two members of the group "ativador" (each
// updating a shared file, the second replacing the first one's) and by a user outside the group, upgraded over
// itself with edited settings, removed and purged. Needs root; the machine is left as it was found (package,
// users, group, folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "support/BancoTeste.h"
#include "support/ServidorFTP.h"
#include "support/ServidorFirebird.h"
#include "workstation/Lib_Criptografia.h"

namespace {

namespace fs = std::filesystem;

const std::string PASTA = "/opt/ativador/";
const std::string CONFIGURACAO = "/etc/ativador/";
const std::string PACOTE = std::string("ativador_") + VERSAO_PACOTE + "_amd64.deb";

ResultadoProcesso Rodar(const std::vector<std::string>& argumentos)
{
    return ExecutarProcesso(argumentos, {"DEBIAN_FRONTEND=noninteractive"});
}

std::string Saida(const ResultadoProcesso& r)
{
    return "código " + std::to_string(r.codigo) + "\n" + r.saida + r.erros;
}

bool Instalado()
{
    return Rodar({"dpkg-query", "-W", "-f=${Status}", "ativador"}).saida == "install ok installed";
}

std::string Fixture(const std::string& versao, const std::string& marca)
{
    return PastaTemporaria::LerArquivo(std::string(PASTA_VERSOES) + "/v" + versao + ".dll") + marca;
}

struct Estado {
    mode_t modo = 0;
    std::string grupo;
};
Estado Ver(const std::string& caminho)
{
    struct stat info {};
    if (lstat(caminho.c_str(), &info) != 0)
        return {};
    const group* g = getgrgid(info.st_gid);
    return {info.st_mode & 07777, g ? g->gr_name : std::to_string(info.st_gid)};
}

// Users made for the test, removed with it, with the package, the group and the folders.
class Maquina {
  public:
    ~Maquina()
    {
        if (Instalado() || !Rodar({"dpkg-query", "-W", "ativador"}).saida.empty())
            Rodar({"dpkg", "--purge", "ativador"});
        for (const std::string& u : usuarios)
            Rodar({"userdel", u});
        if (getgrnam("ativador"))
            Rodar({"groupdel", "ativador"});
        std::error_code ignorado;
        fs::remove_all(PASTA, ignorado);
        fs::remove_all(CONFIGURACAO, ignorado);
    }
    std::string Usuario(const std::string& sufixo, bool noGrupo)
    {
        const std::string nome = "atvpkg" + sufixo + std::to_string(getpid() % 100000);
        std::vector<std::string> args = {"useradd", "--no-create-home", "--no-user-group", "--gid", "nogroup"};
        if (noGrupo)
            args.insert(args.end(), {"--groups", "ativador"});
        args.push_back(nome);
        const ResultadoProcesso r = Rodar(args);
        if (r.codigo != 0)
            throw std::runtime_error("useradd: " + Saida(r));
        usuarios.push_back(nome);
        return nome;
    }
    std::vector<std::string> usuarios;
};

// The installed program started by `usuario` through the command on the PATH, unattended; it closes its login
// window as soon as the window is ready.
ResultadoProcesso Iniciar(const std::string& usuario, const PastaTemporaria& casas)
{
    const std::string casa = casas / usuario;
    fs::create_directory(casa);
    Rodar({"chown", usuario, casa});
    fs::permissions(casa, fs::perms::owner_all);
    return ExecutarProcesso(
        {"timeout", "120", "setpriv", "--reuid=" + usuario, "--regid=nogroup", "--init-groups", "ativador"},
        {"HOME=" + casa, "XDG_RUNTIME_DIR=" + casa, "ATIVADOR_DIALOGOS=texto", "QT_QPA_PLATFORM=offscreen",
         "ATIVADOR_MEDIR_INICIO=1", "ATIVADOR_SESSAO=pacote-" + usuario, "FIREBIRD_LOCK=" + casa},
        "/");
}

// The database rows of the update: the FTP entry and `arquivos` shared files, each (name, version "1.00007",
// build "0.00123", digest).
struct Registro {
    std::string nome, versao, build;
};
std::string Semente(int porta)
{
    return "INSERT INTO COD_STATUS (ID_COD_STATUS, SIGLA_STATUS) VALUES (1, 'A');\n"
           "INSERT INTO COD_TIPO_MODULO (ID_COD_TIPO_MODULO) VALUES (2);\n"
           "INSERT INTO SYS_PLATAFORMA (ID_SYS_PLATAFORMA, IDENTIFICACAO_PLATAFORMA) VALUES (1, 'DEL');\n"
           "INSERT INTO SYS_CONFIGURACAO (ID_SYS_CONFIGURACAO, ID_STATUS_DEBUG) VALUES (1, 1);\n"
           "INSERT INTO COD_TIPO_FTP (ID_COD_TIPO_FTP, SIGLA_TIPO_FTP) VALUES (2, 'I');\n"
           "INSERT INTO SYS_FTP (ID_SYS_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP) "
           "VALUES (1, '127.0.0.1', " +
           std::to_string(porta) + ", '" + TServidorFTP::kUsuario + "', '" + TServidorFTP::kSenha + "', 2);\nCOMMIT;\n";
}
std::string Registrar(int id, const std::string& nome, const std::string& versao, const std::string& digesto)
{
    const std::string m = std::to_string(id);
    return "INSERT INTO SYS_MODULO (ID_SYS_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES (" + m +
           ", 2, 1);\nINSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA) "
           "VALUES (" +
           m + ", " + m +
           ", 1);\nINSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, "
           "NOME_ARQUIVO_APLICACAO, HASH_SHA256) VALUES (" +
           m + ", " + m + ", '" + nome + "', '" + digesto +
           "');\nINSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO) "
           "VALUES (" +
           m + ", " + m + ", " + versao +
           ");\nINSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO) VALUES (" + m +
           ", " + m + ", 0.00123);\nCOMMIT;\n";
}

int Contar(const std::vector<std::string>& linhas, const std::string& linha)
{
    return static_cast<int>(std::count(linhas.begin(), linhas.end(), linha));
}

TEST(PacoteDebian, InstaladoUsadoPeloGrupoAtualizadoERemovido)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "precisa de root: instala um pacote, cria usuários e um grupo";
    if (!Rodar({"dpkg-query", "-W", "ativador"}).saida.empty() || getgrnam("ativador") || fs::exists(PASTA) ||
        fs::exists(CONFIGURACAO))
        GTEST_SKIP() << "o pacote, o grupo ativador, " << PASTA << " ou " << CONFIGURACAO
                     << " já existem nesta máquina: o teste não mexe neles";

    PastaTemporaria trabalho("ativador-pacote");
    fs::permissions(trabalho.Raiz(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    Maquina maquina;

    // Built from this build folder's configuration, into a folder of the test.
    const ResultadoProcesso cpack = Rodar({"cpack", "--config", std::string(ATIVADOR_BINARIOS) + "/CPackConfig.cmake",
                                           "-G", "DEB", "-B", trabalho.Raiz()});
    ASSERT_EQ(cpack.codigo, 0) << Saida(cpack);
    const std::string deb = trabalho / PACOTE;
    ASSERT_TRUE(fs::exists(deb)) << Saida(cpack);

    const ResultadoProcesso lintian = Rodar({"lintian", "--no-tag-display-limit", deb});
    EXPECT_EQ(lintian.codigo, 0) << Saida(lintian);
    EXPECT_EQ(lintian.saida.find("E: "), std::string::npos) << Saida(lintian);
    const ResultadoProcesso controle = Rodar({"dpkg-deb", "--field", deb, "Depends"});
    for (const char* dependencia : {"libfbclient2", "libqt6widgets6", "libcurl4", "adduser"})
        EXPECT_NE(controle.saida.find(dependencia), std::string::npos) << dependencia << ": " << controle.saida;

    const ResultadoProcesso instalacao = Rodar({"apt-get", "install", "-y", "--no-install-recommends", deb});
    ASSERT_EQ(instalacao.codigo, 0) << Saida(instalacao);
    ASSERT_TRUE(Instalado());

    // The program folder of the group, the settings in /etc, the commands on the PATH.
    EXPECT_EQ(Ver(PASTA).modo, 02775u);
    EXPECT_EQ(Ver(PASTA).grupo, "ativador");
    EXPECT_EQ(Ver(PASTA + "Executaveis").modo, 02775u);
    EXPECT_EQ(Ver(PASTA + "Ativador").grupo, "ativador");
    EXPECT_EQ(fs::read_symlink(PASTA + "Arquivo_Local.ini"), CONFIGURACAO + "Arquivo_Local.ini");
    EXPECT_EQ(Rodar({"dpkg-query", "-W", "-f=${Conffiles}", "ativador"}).saida.find(CONFIGURACAO + "Arquivo_Local.ini"),
              1u);
    const ResultadoProcesso versao = Rodar({"versao-arquivo", "/usr/bin/ativador"});
    EXPECT_EQ(versao.saida.rfind(std::string("/usr/bin/ativador\t"), 0), 0u) << Saida(versao);
    EXPECT_NE(versao.saida.find(std::string("\t") + VERSAO_PACOTE + "\t"), std::string::npos) << Saida(versao);
    EXPECT_EQ(Rodar({"registrar-digestos"}).codigo, 2);
    for (const char* pagina : {"ativador", "versao-arquivo", "registrar-digestos"})
        EXPECT_TRUE(fs::exists(std::string("/usr/share/man/man1/") + pagina + ".1.gz")) << pagina;
    EXPECT_TRUE(fs::exists("/usr/share/applications/ativador.desktop"));
    EXPECT_TRUE(fs::exists("/usr/share/icons/hicolor/48x48/apps/ativador.png"));

    // The installation the program connects to: a Firebird server and an FTP server on 127.0.0.1, the connection
    // file where the settings put it, readable by the group.
    ServidorFirebird firebird;
    TServidorFTP ftp;
    const std::string banco = firebird.NovoBanco("pacote");
    RodarScript(banco, Semente(ftp.Porta()), "SYSDBA", firebird.SenhaSysdba());
    std::ofstream(CONFIGURACAO + "conexao.ini", std::ios::binary)
        << "[CONEXAO]\r\nDATABASE=" << banco << "\r\nUSERNAME=SYSDBA\r\nPASSWORD=" << firebird.SenhaSysdba() << "\r\n";
    Rodar({"chgrp", "ativador", CONFIGURACAO + "conexao.ini"});
    fs::permissions(CONFIGURACAO + "conexao.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string ana = maquina.Usuario("a", true);
    const std::string beto = maquina.Usuario("b", true);
    const std::string fora = maquina.Usuario("c", false);
    PastaTemporaria casas("ativador-pacote-casas");
    fs::permissions(casas.Raiz(), fs::perms::owner_all | fs::perms::others_exec);

    // The first member brings a shared file to 1.6.0.123 in both folders.
    ftp.CriarArquivo("Comum.dll", Fixture("1.6.0.123", "a"));
    RodarScript(banco, Registrar(1, "Comum.dll", "1.00006", DigestoSHA256Arquivo(ftp.Pasta() + "/Comum.dll")), "SYSDBA",
                firebird.SenhaSysdba());
    const ResultadoProcesso primeiro = Iniciar(ana, casas);
    ASSERT_EQ(primeiro.codigo, 0) << Saida(primeiro);
    EXPECT_NE(primeiro.saida.find("[janela pronta]"), std::string::npos) << Saida(primeiro);
    // What it wrote keeps the folder's group; the log, which every member writes on, is group-writable.
    for (const char* arquivo : {"Comum.dll", "Executaveis/Comum.dll", "Ativador.log"})
        EXPECT_EQ(Ver(PASTA + arquivo).grupo, "ativador") << arquivo;
    EXPECT_EQ(Ver(PASTA + "Ativador.log").modo, 0664u) << std::oct << Ver(PASTA + "Ativador.log").modo;
    EXPECT_EQ(PastaTemporaria::LerArquivo(PASTA + "Comum.dll"), Fixture("1.6.0.123", "a"));
    const std::string logPrimeiro = PastaTemporaria::LerArquivo(PASTA + "Ativador.log");

    // The second member finds it current, brings it to 1.7.0.123 over the first one's copy, and fetches a new one.
    ftp.CriarArquivo("Comum.dll", Fixture("1.7.0.123", "b"));
    ftp.CriarArquivo("Relatorios.dll", Fixture("1.7.0.123", "c"));
    RodarScript(banco,
                "UPDATE SYS_VERSAO_MODULO SET VERSAO_MODULO = 1.00007;\nUPDATE SYS_MODULO_ARQUIVO SET HASH_SHA256 = '" +
                    DigestoSHA256Arquivo(ftp.Pasta() + "/Comum.dll") + "';\nCOMMIT;\n" +
                    Registrar(2, "Relatorios.dll", "1.00007", DigestoSHA256Arquivo(ftp.Pasta() + "/Relatorios.dll")),
                "SYSDBA", firebird.SenhaSysdba());
    const ResultadoProcesso segundo = Iniciar(beto, casas);
    ASSERT_EQ(segundo.codigo, 0) << Saida(segundo);
    EXPECT_NE(segundo.saida.find("[janela pronta]"), std::string::npos) << Saida(segundo);
    for (const std::string& pasta : {PASTA, PASTA + "Executaveis/"}) {
        EXPECT_EQ(PastaTemporaria::LerArquivo(pasta + "Comum.dll"), Fixture("1.7.0.123", "b")) << pasta;
        EXPECT_EQ(PastaTemporaria::LerArquivo(pasta + "Relatorios.dll"), Fixture("1.7.0.123", "c")) << pasta;
        EXPECT_EQ(Ver(pasta + "Relatorios.dll").grupo, "ativador") << pasta;
    }
    // The second one wrote on in the log the first one created.
    const std::string log = PastaTemporaria::LerArquivo(PASTA + "Ativador.log");
    EXPECT_GT(log.size(), logPrimeiro.size());
    EXPECT_EQ(log.rfind(logPrimeiro, 0), 0u);
    // Each version fetched once for both folders.
    const std::vector<std::string> pedidos = ftp.Log();
    EXPECT_EQ(Contar(pedidos, "RETR Comum.dll"), 2);
    EXPECT_EQ(Contar(pedidos, "RETR Relatorios.dll"), 1);

    // A user outside the group is told which group to join, and writes nothing.
    const std::string logAntes = PastaTemporaria::LerArquivo(PASTA + "Ativador.log");
    const ResultadoProcesso recusado = Iniciar(fora, casas);
    EXPECT_EQ(recusado.codigo, 1) << Saida(recusado);
    EXPECT_NE(recusado.erros.find("[caixa] Ativador\nO usuário \"" + fora +
                                  "\" não pode atualizar a pasta do programa \"/opt/ativador/\".\n\rEla é dos membros "
                                  "do grupo \"ativador\": peça ao administrador que o inclua nesse grupo (adduser " +
                                  fora + " ativador) e entre de novo no sistema.\n[fim da caixa]\n"),
              std::string::npos)
        << Saida(recusado);
    EXPECT_EQ(PastaTemporaria::LerArquivo(PASTA + "Ativador.log"), logAntes);

    // A newer package over this one keeps the edited settings.
    std::string ini = PastaTemporaria::LerArquivo(CONFIGURACAO + "Arquivo_Local.ini");
    ini.replace(ini.find("VALOR=1"), 7, "VALOR=2");
    std::ofstream(CONFIGURACAO + "Arquivo_Local.ini", std::ios::binary) << ini;
    const std::string aberto = trabalho / "aberto";
    ASSERT_EQ(Rodar({"dpkg-deb", "-R", deb, aberto}).codigo, 0);
    std::string control = PastaTemporaria::LerArquivo(aberto + "/DEBIAN/control");
    control.replace(control.find(std::string("Version: ") + VERSAO_PACOTE), 9 + std::string(VERSAO_PACOTE).size(),
                    std::string("Version: ") + VERSAO_PACOTE + ".1");
    std::ofstream(aberto + "/DEBIAN/control", std::ios::binary) << control;
    const std::string novo = trabalho / "ativador_novo_amd64.deb";
    ASSERT_EQ(Rodar({"dpkg-deb", "--root-owner-group", "-b", aberto, novo}).codigo, 0);
    const ResultadoProcesso atualizacao = Rodar({"apt-get", "install", "-y", "--no-install-recommends", novo});
    ASSERT_EQ(atualizacao.codigo, 0) << Saida(atualizacao);
    EXPECT_EQ(Rodar({"dpkg-query", "-W", "-f=${Version}", "ativador"}).saida, std::string(VERSAO_PACOTE) + ".1");
    EXPECT_EQ(PastaTemporaria::LerArquivo(CONFIGURACAO + "Arquivo_Local.ini"), ini);
    EXPECT_EQ(Ver(PASTA).modo, 02775u);

    // Removal: no program left, the settings, the log and the fetched files kept.
    const ResultadoProcesso remocao = Rodar({"apt-get", "remove", "-y", "ativador"});
    ASSERT_EQ(remocao.codigo, 0) << Saida(remocao);
    const std::vector<std::string> doPacote = {PASTA + "Ativador",          "/usr/bin/ativador",
                                               "/usr/bin/versao-arquivo",   "/usr/bin/registrar-digestos",
                                               PASTA + "Arquivo_Local.ini", "/usr/share/applications/ativador.desktop"};
    for (const std::string& arquivo : doPacote)
        EXPECT_FALSE(fs::exists(fs::symlink_status(arquivo))) << arquivo;
    EXPECT_EQ(PastaTemporaria::LerArquivo(CONFIGURACAO + "Arquivo_Local.ini"), ini);
    EXPECT_EQ(PastaTemporaria::LerArquivo(PASTA + "Ativador.log"), logAntes);
    EXPECT_TRUE(fs::exists(PASTA + "Executaveis/Relatorios.dll"));

    // Purge: nothing of it left but the group, which may still own files elsewhere.
    const ResultadoProcesso purga = Rodar({"dpkg", "--purge", "ativador"});
    ASSERT_EQ(purga.codigo, 0) << Saida(purga);
    EXPECT_FALSE(fs::exists(PASTA));
    EXPECT_FALSE(fs::exists(CONFIGURACAO));
    EXPECT_TRUE(Rodar({"dpkg-query", "-W", "ativador"}).saida.empty());
    EXPECT_NE(getgrnam("ativador"), nullptr);
}

} // namespace
