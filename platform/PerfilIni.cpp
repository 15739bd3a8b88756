#include "platform/PerfilIni.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TextoSistema.h"

namespace {

bool Branco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Aparar(std::string_view s)
{
    while (!s.empty() && Branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Branco(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string LerPerfilTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                           const std::string& padrao)
{
    secao = Aparar(secao);
    chave = Aparar(chave);
    bool dentro = false;
    std::size_t inicio = 0;
    while (inicio < conteudo.size()) {
        // A line ends at a line feed or a carriage return, whichever comes first; a run of them ends one line.
        std::size_t fim = conteudo.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos)
            fim = conteudo.size();
        std::string_view linha = Aparar(conteudo.substr(inicio, fim - inicio));
        inicio = conteudo.find_first_not_of("\r\n", fim);
        if (inicio == std::string_view::npos)
            inicio = conteudo.size();
        if (linha.empty() || linha.front() == ';')
            continue;
        if (linha.front() == '[') {
            // The name runs to the last closing bracket; a line without one opens no section and is read as
            // a line of the section it stands in.
            const std::size_t fecha = linha.rfind(']');
            if (fecha != std::string_view::npos) {
                if (dentro)
                    break; // the first section of that name was read: later duplicates are ignored
                dentro = IguaisSemCaixaAscii(Aparar(linha.substr(1, fecha - 1)), secao);
                continue;
            }
        }
        if (!dentro)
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

bool EhArquivoRegular(const std::string& caminho)
{
    struct stat info {};
    return !caminho.empty() && stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string LerPerfilPrivado(const std::string& secao, const std::string& chave, const std::string& padrao,
                             const std::string& arquivo)
{
    std::string conteudo;
    {
        // Without blocking: a FIFO or a device named as the file is refused, not waited on nor read forever.
        int fd = open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return padrao;
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return padrao;
        }
        // Room for the size the file has now and one byte more, so that its end is seen at once; grown while the
        // file has more (it grew meanwhile, or its size is not known), never past the limit.
        conteudo.resize(std::min(std::max<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, 4096),
                                 TAMANHO_MAXIMO_ARQUIVO_PERFIL));
        std::size_t lidos = 0;
        for (;;) {
            if (lidos == conteudo.size()) {
                if (conteudo.size() == TAMANHO_MAXIMO_ARQUIVO_PERFIL)
                    break;
                conteudo.resize(std::min(conteudo.size() * 2, TAMANHO_MAXIMO_ARQUIVO_PERFIL));
            }
            const ssize_t n = read(fd, conteudo.data() + lidos, conteudo.size() - lidos);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // what could not be read is not there, as for the system's functions
            lidos += static_cast<std::size_t>(n);
        }
        conteudo.resize(lidos);
        close(fd);
    } // the file is released before the value is looked for
    return LerPerfilTexto(conteudo, secao, chave, padrao);
}
