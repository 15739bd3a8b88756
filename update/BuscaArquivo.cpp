#include "update/BuscaArquivo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/EfeitosArquivo.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"
#include "workstation/Lib_Criptografia.h"

namespace {

bool Separador(char c)
{
    return c == '/' || c == '\\';
}

std::string Erro(int numero)
{
    return std::strerror(numero);
}

// The descriptor of the file being fetched, closed with this object.
struct TDescritor {
    int fd = -1;
    std::string nome; // the name it has on disk; empty while it has none
    TDescritor() = default;
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    ~TDescritor()
    {
        if (fd >= 0)
            ::close(fd);
        if (!nome.empty())
            ::unlink(nome.c_str());
    }
};

// The file the user knows, for messages: the final path without the download prefix of the update's "New_"
// copies, never the temporary name.
std::string NomeConhecido(const std::string& pastaFinal, const std::string& nomeFinal)
{
    const std::string prefixo = PREFIXO_DOWNLOAD;
    const bool comPrefixo = nomeFinal.size() > prefixo.size() && nomeFinal.compare(0, prefixo.size(), prefixo) == 0;
    return pastaFinal + (comPrefixo ? nomeFinal.substr(prefixo.size()) : nomeFinal);
}

std::string NomeTemporario(const std::string& pastaFinal, const std::string& nomeFinal)
{
    static std::atomic<unsigned> sequencia{0};
    return pastaFinal + PREFIXO_DOWNLOAD + nomeFinal + MARCA_DOWNLOAD + std::to_string(::getpid()) + "-" +
           std::to_string(++sequencia);
}

// Opens the file that receives one download, beside the final place: a nameless file when the file system
// offers one, so that a killed process leaves nothing; otherwise a name of this process.
void AbrirRecepcao(TDescritor& d, const std::string& pastaFinal, const std::string& nomeFinal, mode_t modo)
{
#ifdef O_TMPFILE
    d.fd = ::open(pastaFinal.empty() ? "." : pastaFinal.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, modo);
    if (d.fd >= 0)
        return;
#endif
    const std::string nome = NomeTemporario(pastaFinal, nomeFinal);
    d.fd = ::open(nome.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (d.fd < 0)
        throw EInOutError("Não foi possível gravar o arquivo \"" + NomeConhecido(pastaFinal, nomeFinal) +
                          "\": " + Erro(errno));
    d.nome = nome;
}

// Gives the received file the name it will be renamed from (a nameless file is linked first).
void DarNome(TDescritor& d, const std::string& pastaFinal, const std::string& nomeFinal)
{
    if (!d.nome.empty())
        return;
    const std::string nome = NomeTemporario(pastaFinal, nomeFinal);
    const std::string proprio = "/proc/self/fd/" + std::to_string(d.fd);
    if (::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, nome.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw EInOutError("Não foi possível gravar o arquivo \"" + NomeConhecido(pastaFinal, nomeFinal) +
                          "\": " + Erro(errno));
    d.nome = nome;
}

std::int64_t EspacoLivre(int fd)
{
    struct statvfs v {};
    if (::fstatvfs(fd, &v) != 0)
        return -1;
    return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
}

bool ProcessoVivo(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

bool NomeDentroDaPasta(const std::string& nome)
{
    if (nome.empty() || Separador(nome.front()))
        return false;
    if (nome.size() >= 2 && nome[1] == ':')
        return false;
    std::string parte;
    for (std::size_t i = 0; i <= nome.size(); ++i) {
        if (i == nome.size() || Separador(nome[i])) {
            if (parte.empty() || parte == "." || parte == "..")
                return false;
            parte.clear();
            continue;
        }
        if (static_cast<unsigned char>(nome[i]) < 0x20 || nome[i] == 0x7F)
            return false;
        parte += nome[i];
    }
    return true;
}

std::string MensagemNomeForaDaPasta(const std::string& nome)
{
    // The name as the database holds it, its control characters made visible.
    const std::string motivo =
        TemCaractereDeControle(nome) ? "contém caracteres de controle" : "aponta para fora da pasta do \"ATIVADOR\"";
    return "O nome de arquivo \"" + EscaparControles(nome) + "\" registrado no \"Banco de Dados\" " + motivo +
           ": ele não será buscado, gravado nem aberto.\n\rEntre em contato com o \"Administrador\" do \"Sistema\".";
}

ENomeForaDaPasta::ENomeForaDaPasta(const std::string& nome) : Exception(MensagemNomeForaDaPasta(nome))
{
}

std::string CaminhoNaPasta(const std::string& pasta, const std::string& nome)
{
    if (!NomeDentroDaPasta(nome))
        throw ENomeForaDaPasta(nome);
    std::string caminho = pasta + nome;
    for (std::size_t i = pasta.size(); i < caminho.size(); ++i)
        if (caminho[i] == '\\')
            caminho[i] = '/';
    return caminho;
}

std::int64_t BuscarArquivo(TClienteFTP& ftp, const TArquivoBusca& arquivo, const TOpcoesBusca& opcoes)
{
    const std::string caminho = CaminhoNaPasta(arquivo.pasta, arquivo.nomeLocal);
    if (!NomeDentroDaPasta(arquivo.nomeRemoto))
        throw ENomeForaDaPasta(arquivo.nomeRemoto);
    std::string remoto = arquivo.nomeRemoto;
    for (char& c : remoto)
        if (c == '\\')
            c = '/';
    const std::size_t barra = caminho.find_last_of('/');
    const std::string pastaFinal = barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
    const std::string nomeFinal = caminho.substr(pastaFinal.size());

    const std::string esperado = MinusculasAscii(arquivo.sha256);
    if (esperado.empty())
        throw EDigestoRecusado(opcoes.mensagemSemDigesto);
    if (arquivo.tamanho > opcoes.limiteBytes)
        throw ETransferenciaGrande("O arquivo \"" + arquivo.nomeRemoto + "\" tem " + std::to_string(arquivo.tamanho) +
                                   " bytes: é maior que o limite de " + std::to_string(opcoes.limiteBytes) +
                                   " bytes de uma transferência.");

    RemoverRestosDeBusca(pastaFinal);

    // Never through a link: a folder on the way that leads out of the program folder is refused.
    if (!PastasDentroDaRaiz(arquivo.pasta, caminho))
        throw ENomeForaDaPasta(arquivo.nomeLocal);

    // The mode of the regular file replaced (a link lends none); a first fetch is executable by its owner.
    struct stat atual {};
    const bool existe = ::lstat(caminho.c_str(), &atual) == 0 && S_ISREG(atual.st_mode);

    std::string ultimoErro;
    bool tamanhoErrado = false;
    for (int tentativa = 1; tentativa <= std::max(1, opcoes.downloads); ++tentativa) {
        TDescritor recepcao;
        AbrirRecepcao(recepcao, pastaFinal, nomeFinal, 0700);
        if (existe) {
            ::fchmod(recepcao.fd, ModoPermitido(atual.st_mode));
        }
        else {
            struct stat novo {};
            ::fstat(recepcao.fd, &novo);
            const mode_t mascara = ::umask(0);
            ::umask(mascara);
            ::fchmod(recepcao.fd, ModoPermitido((0755 & ~mascara) | S_IRUSR | S_IWUSR | S_IXUSR));
        }

        std::int64_t limite = opcoes.limiteBytes;
        const std::int64_t livre = EspacoLivre(recepcao.fd);
        if (livre >= 0 && livre < limite) {
            if (arquivo.tamanho > livre)
                throw ETransferenciaGrande("Não há espaço livre no disco para o arquivo \"" + arquivo.nomeRemoto +
                                           "\" (" + std::to_string(arquivo.tamanho) +
                                           " bytes; livres: " + std::to_string(livre) + ").");
            limite = livre;
        }

        std::int64_t recebidos = 0;
        try {
            recebidos = ftp.Baixar(remoto, recepcao.fd, limite, opcoes.progresso);
        }
        catch (const ETransferenciaCancelada&) {
            throw;
        }
        catch (const ETerminoSolicitado&) {
            throw;
        }
        catch (const ETransferenciaGrande&) {
            throw;
        }
        catch (const EInOutError&) {
            throw;
        }
        catch (const ETransferenciaCurta& erro) {
            ultimoErro = erro.what();
            tamanhoErrado = true;
            continue;
        }
        catch (const std::exception& erro) {
            ultimoErro = erro.what();
            tamanhoErrado = false;
            continue;
        }
        if (arquivo.tamanho >= 0 && recebidos != arquivo.tamanho) {
            ultimoErro = "O arquivo \"" + arquivo.nomeRemoto + "\" chegou com " + std::to_string(recebidos) + " de " +
                         std::to_string(arquivo.tamanho) + " bytes.";
            tamanhoErrado = true;
            continue;
        }
        if (::fsync(recepcao.fd) != 0)
            throw EInOutError("Não foi possível gravar o arquivo \"" + caminho + "\": " + Erro(errno));
        // Checked through this process's own descriptor: no other process can change what is checked.
        if (DigestoSHA256Descritor(recepcao.fd, caminho) != esperado) {
            ultimoErro = opcoes.mensagemDigestoDiferente;
            tamanhoErrado = false;
            continue;
        }

        DarNome(recepcao, pastaFinal, nomeFinal);
        // The name must still be this descriptor's file when it is renamed.
        struct stat nosso {
        }, nomeado{};
        if (::fstat(recepcao.fd, &nosso) != 0 || ::lstat(recepcao.nome.c_str(), &nomeado) != 0 ||
            nosso.st_dev != nomeado.st_dev || nosso.st_ino != nomeado.st_ino)
            throw EInOutError("O arquivo baixado \"" + NomeConhecido(pastaFinal, nomeFinal) +
                              "\" foi trocado por outro antes de ser usado.");
        if (::rename(recepcao.nome.c_str(), caminho.c_str()) != 0)
            throw EInOutError("Não foi possível substituir o arquivo \"" + caminho + "\": " + Erro(errno));
        recepcao.nome.clear();
        return recebidos;
    }
    if (tamanhoErrado)
        throw ETamanhoDiferente(ultimoErro);
    if (ultimoErro == opcoes.mensagemDigestoDiferente)
        throw EDigestoRecusado(ultimoErro);
    throw Exception(ultimoErro);
}

int RemoverRestosDeBusca(const std::string& pasta)
{
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (!d)
        return 0;
    int removidos = 0;
    const std::string prefixo = PREFIXO_DOWNLOAD;
    const std::string marca = MARCA_DOWNLOAD;
    while (dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (nome.rfind(prefixo, 0) != 0)
            continue;
        const std::size_t m = nome.rfind(marca);
        if (m == std::string::npos)
            continue;
        // "<pid>-<n>", digits only.
        const std::string resto = nome.substr(m + marca.size());
        const std::size_t hifen = resto.find('-');
        if (hifen == std::string::npos || hifen == 0 || hifen + 1 == resto.size() ||
            resto.find_first_not_of("0123456789-") != std::string::npos ||
            resto.find('-', hifen + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(resto.substr(0, hifen).c_str(), nullptr, 10);
        if (pid <= 0 || ProcessoVivo(static_cast<pid_t>(pid)))
            continue;
        if (::unlinkat(::dirfd(d), nome.c_str(), 0) == 0)
            ++removidos;
    }
    ::closedir(d);
    return removidos;
}
