/*
 * Recognises a program folder shared by a group (a directory with the setgid and group-write bits
 * set) by returning its group's name, and an empty string otherwise. The other two functions act
 * only when that name is not empty: one loosens the process's file-creation mask, the other builds
 * the message for a user who cannot write there.
 */
#include "app/PastaCompartilhada.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextoSistema.h"

std::string GrupoPastaCompartilhada(const std::string& pasta)
{
    struct stat info {};
    if (stat(pasta.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !(info.st_mode & S_ISGID) ||
        !(info.st_mode & S_IWGRP))
        return {};
    const group* grupo = getgrgid(info.st_gid);
    return grupo ? std::string(grupo->gr_name) : std::to_string(info.st_gid);
}

void PrepararPastaCompartilhada(const std::string& pasta)
{
    if (GrupoPastaCompartilhada(pasta).empty())
        return;
    // umask can only be read by setting it. The old mask is put back with its group bits cleared,
    // so 022 becomes 002.
    const mode_t mascara = umask(0);
    umask(mascara & ~static_cast<mode_t>(S_IWGRP | S_IRGRP));
}

std::string MensagemForaDoGrupo(const std::string& pasta)
{
    const std::string grupo = GrupoPastaCompartilhada(pasta);
    if (grupo.empty() || access(pasta.c_str(), W_OK) == 0)
        return {};
    const passwd* conta = getpwuid(geteuid());
    const std::string usuario = conta ? std::string(conta->pw_name) : std::to_string(geteuid());
    return "O usuário \"" + usuario + "\" não pode atualizar a pasta do programa \"" + pasta + "\"." + QUEBRA +
           "Ela é dos membros do grupo \"" + grupo + "\": peça ao administrador que o inclua nesse grupo (adduser " +
           usuario + " " + grupo + ") e entre de novo no sistema.";
}
