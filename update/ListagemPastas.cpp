/*
 * Answers existence and type questions about paths from cached folder listings. Consultar splits a
 * path into folder and name, Listar reads that folder once with readdir and keeps each entry's
 * type, and Existe and ArquivoExiste fall back to stat or the global ArquivoExiste when the answer
 * is Desconhecida. After Alterada the cache is dropped and every Consultar answers Desconhecida,
 * so callers must report each change they make. NomeNoDisco shares the same cache, keyed by folder
 * text with its trailing "/".
 */
#include "update/ListagemPastas.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/Arquivos.h"
#include "platform/TextoSistema.h"

namespace {

// Folder part (up to and with the last "/") and name part of a path.
bool Separar(const std::string& caminho, std::string& pasta, std::string& nome)
{
    // Only "/" separates here, and the folder part keeps its trailing slash so it matches
    // NomeNoDisco's keys: "a/b.dll" gives "a/" and "b.dll". A path ending in "/", or naming "." or
    // "..", is answered Desconhecida.
    const std::size_t barra = caminho.find_last_of('/');
    pasta = barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
    nome = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
    return !nome.empty() && nome != "." && nome != "..";
}

} // namespace

const TListagemPastas::Pasta& TListagemPastas::Listar(const std::string& pasta)
{
    const auto achada = m_pastas.find(pasta);
    if (achada != m_pastas.end())
        return achada->second;
    Pasta& nova = m_pastas[pasta];
    // An empty folder part means the current folder. A folder that cannot be opened stays cached
    // as not valid, so it is not tried again.
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (!d)
        return nova;
    // readdir returns null both at the end and on error, and clearing errno first tells the two
    // apart. A listing cut short is emptied and marked not valid.
    errno = 0;
    while (const dirent* e = ::readdir(d))
        nova.entradas.emplace(e->d_name, e->d_type);
    nova.valida = errno == 0;
    ::closedir(d);
    if (!nova.valida)
        nova.entradas.clear();
    return nova;
}

TEntradaListada TListagemPastas::Consultar(const std::string& caminho)
{
    std::string pasta, nome;
    if (m_alterada || !Separar(caminho, pasta, nome))
        return TEntradaListada::Desconhecida;
    const Pasta& p = Listar(pasta);
    if (!p.valida)
        return TEntradaListada::Desconhecida;
    const auto e = p.entradas.find(nome);
    if (e == p.entradas.end())
        return TEntradaListada::Ausente;
    switch (e->second) {
    case DT_REG:
        return TEntradaListada::Arquivo;
    case DT_DIR:
        return TEntradaListada::Pasta;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return TEntradaListada::Outro;
    default: // a link (followed by the system) or a type the file system did not give
        return TEntradaListada::Desconhecida;
    }
}

void TListagemPastas::Alterada()
{
    // A change in one folder may show in others (a folder created on the way, a folder reached by a link): no
    // listing answers any more.
    m_alterada = true;
    m_pastas.clear();
}

bool TListagemPastas::Existe(const std::string& caminho)
{
    switch (Consultar(caminho)) {
    case TEntradaListada::Ausente:
        return false;
    case TEntradaListada::Arquivo:
    case TEntradaListada::Pasta:
    case TEntradaListada::Outro:
        return true;
    case TEntradaListada::Desconhecida:
        break;
    }
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0;
}

bool TListagemPastas::ArquivoExiste(const std::string& caminho)
{
    switch (Consultar(caminho)) {
    case TEntradaListada::Ausente:
    case TEntradaListada::Pasta:
        return false;
    case TEntradaListada::Arquivo:
    case TEntradaListada::Outro:
        return true;
    case TEntradaListada::Desconhecida:
        break;
    }
    // A pipe, socket or device counts as a file here, since it is not a folder.
    return ::ArquivoExiste(caminho);
}

std::string TListagemPastas::NomeNoDisco(const std::string& raiz, const std::string& relativo)
{
    std::string resultado;
    std::string parte;
    bool achando = true; // below a part that matched nothing, nothing can match
    // Running to i == size closes the last part. For example, raiz "/app/" and
    // "executaveis\COMUM.DLL": "/app/" lists "Executaveis", then "/app/Executaveis/" lists
    // "Comum.dll", giving "Executaveis/Comum.dll".
    for (std::size_t i = 0; i <= relativo.size(); ++i) {
        if (i < relativo.size() && relativo[i] != '/' && relativo[i] != '\\') {
            parte += relativo[i];
            continue;
        }
        if (achando) {
            const Pasta& p = Listar(raiz + resultado);
            // The exact name wins, and a case variant is searched only when it is missing. An
            // unreadable folder has no entries, so it stops all matching below it.
            if (!p.valida || p.entradas.count(parte) == 0) {
                const auto igual = std::find_if(p.entradas.begin(), p.entradas.end(), [&parte](const auto& e) {
                    return IguaisSemCaixaAscii(e.first, parte);
                });
                if (igual != p.entradas.end())
                    parte = igual->first;
                else
                    achando = false;
            }
        }
        resultado += parte;
        if (i < relativo.size())
            resultado += '/';
        parte.clear();
    }
    return resultado;
}
