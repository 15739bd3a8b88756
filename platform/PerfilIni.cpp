#include "platform/PerfilIni.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextoSistema.h"

namespace {

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Aparar(std::string_view s)
{
    while (!s.empty() && Branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Branco(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string LerPerfilTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                           const std::string& padrao)
{
    secao = Aparar(secao);
    chave = Aparar(chave);
    enum { Antes, Dentro, Depois } estado = Antes;
    std::size_t inicio = 0;
    while (inicio <= conteudo.size() && estado != Depois) {
        std::size_t fim = conteudo.find('\n', inicio);
        if (fim == std::string_view::npos)
            fim = conteudo.size();
        std::string_view linha = Aparar(conteudo.substr(inicio, fim - inicio));
        inicio = fim + 1;
        if (linha.empty() || linha.front() == ';')
            continue;
        if (linha.front() == '[') {
            if (estado == Dentro) {
                estado = Depois;  // the first section of that name was read: later duplicates are ignored
                break;
            }
            std::size_t fecha = linha.find(']');
            std::string_view nome = linha.substr(1, fecha == std::string_view::npos ? std::string_view::npos : fecha - 1);
            if (IguaisSemCaixaAscii(Aparar(nome), secao))
                estado = Dentro;
            continue;
        }
        if (estado != Dentro)
            continue;
        std::size_t igual = linha.find('=');
        if (igual == std::string_view::npos)
            continue;
        if (!IguaisSemCaixaAscii(Aparar(linha.substr(0, igual)), chave))
            continue;
        std::string_view valor = Aparar(linha.substr(igual + 1));
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
            valor = valor.substr(1, valor.size() - 2);
        if (valor.size() > TAMANHO_MAXIMO_VALOR_PERFIL)
            valor = valor.substr(0, TAMANHO_MAXIMO_VALOR_PERFIL);
        return std::string(valor);
    }
    return padrao;
}

std::string LerPerfilPrivado(const std::string& secao, const std::string& chave, const std::string& padrao,
                             const std::string& arquivo)
{
    std::string conteudo;
    {
        int fd = open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return padrao;
        struct stat info {};
        if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            close(fd);
            return padrao;
        }
        char bloco[65536];
        ssize_t n;
        while ((n = read(fd, bloco, sizeof bloco)) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;  // what could not be read is not there, as for the system's functions
            }
            conteudo.append(bloco, static_cast<std::size_t>(n));
        }
        close(fd);
    }  // the file is released before the value is looked for
    return LerPerfilTexto(conteudo, secao, chave, padrao);
}
