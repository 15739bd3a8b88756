#include "configuracao/LogDepuracao.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Excecoes.h"
#include "platform/PastaPrograma.h"
#include "platform/TextoSistema.h"

namespace {

[[noreturn]] void FalhaES(const std::string& caminho, int erro)
{
    throw EInOutError("Erro de entrada/saída " + std::to_string(erro) + " no arquivo \"" + caminho +
                      "\": " + std::strerror(erro));
}

[[noreturn]] void FalhaNaoComum(const std::string& caminho)
{
    throw EInOutError("Erro de entrada/saída no arquivo \"" + caminho + "\": não é um arquivo comum.");
}

} // namespace

std::string CaminhoLog()
{
    return PastaPrograma() + "Ativador.log";
}

std::string CarimboLog(TDateTime momento)
{
    return FormatarDataHora("dd/mm/yyyy hh:nn:ss", momento);
}

void GravarLog(const std::string& texto)
{
    const std::string caminho = CaminhoLog();
    // The file-creation mask decides who else may write it: in a program folder shared by a group, every member.
    // Only a regular file of that name is written: a symbolic link is not followed (it could lead the lines, of a
    // program run by the super-user too, into any file), and a FIFO or a device never holds the program in
    // open() (without a reader a FIFO refuses at once).
    int fd =
        open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int erro = errno;
        if (erro == ELOOP || erro == ENXIO)
            FalhaNaoComum(caminho);
        FalhaES(caminho, erro);
    }
    // A file without any write permission is read-only, as the file's read-only attribute makes it for every
    // user: the super-user, whom the system would let write, is refused too.
    struct stat info {};
    int erroModo = 0;
    if (fstat(fd, &info) != 0)
        erroModo = errno;
    else if (!S_ISREG(info.st_mode)) {
        close(fd);
        FalhaNaoComum(caminho);
    }
    else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        erroModo = EACCES;
    if (erroModo != 0) {
        close(fd);
        FalhaES(caminho, erroModo);
    }
    // Lines carry texts of servers and of the database: their control characters are written visibly, so that
    // reading the log in a terminal shows them instead of acting on them.
    std::string linha = EscaparControles(texto, true) + "\r\n";
    std::size_t escritos = 0;
    while (escritos < linha.size()) {
        ssize_t n = write(fd, linha.data() + escritos, linha.size() - escritos);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int erro = errno;
            close(fd);
            FalhaES(caminho, erro);
        }
        escritos += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0)
        FalhaES(caminho, errno);
}

void GravarLogSeguro(const std::string& texto)
{
    try {
        GravarLog(texto);
    }
    catch (const std::exception&) {
    }
}

namespace Log {

const std::string REGUA_TRACEJADA = [] {
    std::string s;
    for (int i = 0; i < 40; ++i)
        s += "- ";
    return s + "-";
}();

bool NivelPeloMenos2(const std::string& nivel)
{
    return nivel.compare("2") >= 0;
}

void BlocoAbertura(const std::string& nivelConfigurado, TDateTime momento)
{
    GravarLog(" ");
    GravarLog(REGUA_DUPLA);
    GravarLog("- " + CarimboLog(momento) + " - \"LOG\" do \"ATIVADOR\" : \"NÍVEL DE DEPURAÇÃO\" = \"" +
              nivelConfigurado + "\" ...");
    GravarLog(REGUA_TRACEJADA);
}

void BlocoManutencao()
{
    GravarLog("Processo interrompido. \"Manutenção\" ou \"Atualização\", ocorrendo ...");
    GravarLog(REGUA_DUPLA);
}

void BlocoFechamento(TDateTime momento)
{
    GravarLog(REGUA_TRACEJADA);
    GravarLog("- Fechando o arquivo de \"LOG\" do \"ATIVADOR\", na data " + CarimboLog(momento) + " ...");
    GravarLog(REGUA_DUPLA);
}

} // namespace Log
