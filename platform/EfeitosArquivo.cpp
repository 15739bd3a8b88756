/*
 * Wraps the POSIX calls behind placing a file in the program folder. A TArquivoTemporario goes
 * through Criar or CriarSemNome, then CopiarDe or writes to fd(), then Concluir, then Substituir
 * or LigarSemSobrescrever; its destructor closes the descriptor and unlinks whatever name m_nome
 * still holds. Folder checks use lstat so links are seen as links, and
 * RemoverTemporariosAbandonados parses names made by NomeTemporarioAoLado.
 */
#include "platform/EfeitosArquivo.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/Arquivos.h"

namespace {

// The folders of `caminho` below `raiz`, outermost first ("a/", "a/b/" for "raiz/a/b/x"); empty when `caminho`
// is not below `raiz`.
bool PastasAbaixo(const std::string& raiz, const std::string& caminho, std::string& resto)
{
    // Example: raiz "r/" and caminho "r/a/b/x" give resto "a/b/"; "r/x" gives an empty resto; a
    // caminho not starting with raiz gives false.
    if (caminho.compare(0, raiz.size(), raiz) != 0)
        return false;
    const std::size_t barra = caminho.find_last_of('/');
    resto = barra == std::string::npos || barra < raiz.size() ? std::string()
                                                              : caminho.substr(raiz.size(), barra + 1 - raiz.size());
    return true;
}

// Walks the folders of `caminho` below `raiz`: calls `ausente` for the first missing one (and stops when it
// fails); false when one on the way is not a real folder.
template <typename F> bool Percorrer(const std::string& raiz, const std::string& caminho, F&& ausente)
{
    std::string resto;
    if (!PastasAbaixo(raiz, caminho, resto))
        return false;
    std::string pasta = raiz;
    // Builds pasta one character at a time and checks it at each separator, so "r/a" is examined
    // before "r/a/b".
    for (std::size_t i = 0; i < resto.size(); ++i) {
        pasta += resto[i];
        if (resto[i] != '/')
            continue;
        // Without the trailing separator: with it, the system would follow a link.
        const std::string semBarra = pasta.substr(0, pasta.size() - 1);
        struct stat info {};
        if (::lstat(semBarra.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        // Only a missing entry is handed to ausente; any other lstat error, such as EACCES,
        // refuses the walk.
        if (errno != ENOENT || !ausente(semBarra))
            return false;
    }
    return true;
}

} // namespace

TTipoEntrada TipoEntrada(const std::string& caminho)
{
    struct stat info {};
    if (::lstat(caminho.c_str(), &info) != 0)
        return TTipoEntrada::Ausente;
    if (S_ISREG(info.st_mode))
        return TTipoEntrada::Arquivo;
    if (S_ISDIR(info.st_mode))
        return TTipoEntrada::Pasta;
    if (S_ISLNK(info.st_mode))
        return TTipoEntrada::Link;
    return TTipoEntrada::Outro;
}

mode_t ModoDaSubstituicao(const std::string& destino, mode_t padrao)
{
    struct stat info {};
    if (::lstat(destino.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return ModoPermitido(info.st_mode);
    return ModoPermitido(padrao);
}

bool PastasDentroDaRaiz(const std::string& raiz, const std::string& caminho)
{
    // A missing folder ends the walk: nothing below it can exist.
    bool faltou = false;
    // The callback returns true, so the walk goes on; the result is false when raiz is not a
    // prefix of caminho or an existing folder on the way is a link, file or other entry.
    return Percorrer(raiz, caminho, [&faltou](const std::string&) { return faltou = true; }) || faltou;
}

bool CriarPastasDentroDaRaiz(const std::string& raiz, const std::string& caminho, int& erro)
{
    erro = 0;
    const bool ok = Percorrer(raiz, caminho, [&erro](const std::string& pasta) {
        // mkdir's 0777 is reduced by the umask; EEXIST counts as success, so a folder made
        // meanwhile by another process is accepted.
        if (::mkdir(pasta.c_str(), 0777) == 0 || errno == EEXIST)
            return true;
        erro = errno;
        return false;
    });
    // A refusal without a system error (outside raiz, or a link or file on the way) reports
    // ENOTDIR, so false always comes with a nonzero erro.
    if (!ok && erro == 0)
        erro = ENOTDIR;
    return ok;
}

std::int64_t EspacoLivre(const std::string& caminho)
{
    struct statvfs v {};
    if (::statvfs(caminho.empty() ? "." : caminho.c_str(), &v) != 0)
        return -1;
    // f_bavail counts blocks free to unprivileged users and f_frsize is their size in bytes.
    return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
}

int Renomear(const std::string& de, const std::string& para)
{
    return ::rename(de.c_str(), para.c_str()) == 0 ? 0 : errno;
}

void Remover(const std::string& caminho)
{
    ::unlink(caminho.c_str());
}

mode_t ModoComMascara(mode_t pedido)
{
    // The mask can only be read by setting it: it is put back at once.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    // Example: pedido 0666 under mask 022 gives 0644.
    return pedido & ~mascara;
}

int EscreverTudo(int fd, const char* dados, std::size_t tamanho)
{
    for (std::size_t escritos = 0; escritos < tamanho;) {
        const ssize_t n = ::write(fd, dados + escritos, tamanho - escritos);
        // EINTR retries; a short write continues where it stopped, and a zero-byte write is
        // reported as ENOSPC so the loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        escritos += static_cast<std::size_t>(n);
    }
    return 0;
}

// ---- TArquivoTemporario ----

TArquivoTemporario::~TArquivoTemporario()
{
    // m_nome is empty after Substituir and for a nameless file never concluded, so a placed file
    // is not unlinked and the nameless one vanishes on close.
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_nome.empty())
        ::unlink(m_nome.c_str());
}

bool TArquivoTemporario::Falhou()
{
    // Must run right after the failing call, before errno can change; returning false lets callers
    // write return Falhou().
    m_erro = errno;
    return false;
}

bool TArquivoTemporario::Criar(const std::string& nome)
{
    // O_EXCL and O_NOFOLLOW make the open fail on any existing entry, a link included; 0600 is
    // further reduced by the umask.
    m_fd = ::open(nome.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return Falhou();
    m_nome = nome;
    return true;
}

bool TArquivoTemporario::CriarSemNome(const std::string& destino, const std::string& prefixo, const std::string& marca)
{
    const std::string nome = NomeTemporarioAoLado(destino, prefixo, marca);
#ifdef O_TMPFILE
    // O_TMPFILE opens an unnamed file in the folder itself, so pasta keeps its trailing separator
    // or is "."; when the file system refuses it, the named Criar below is used with the same
    // name.
    const std::size_t barra = destino.find_last_of('/');
    const std::string pasta = barra == std::string::npos ? std::string(".") : destino.substr(0, barra + 1);
    m_fd = ::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        m_nomeAoConcluir = nome;
        return true;
    }
#endif
    return Criar(nome);
}

bool TArquivoTemporario::CopiarDe(const std::string& origem)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO, and fstat on the opened descriptor checks
    // the entry actually read.
    const TDescritor entrada(::open(origem.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (entrada.fd() < 0)
        return Falhou();
    struct stat info {};
    if (::fstat(entrada.fd(), &info) != 0)
        return Falhou();
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return Falhou();
    }
    m_modoOrigem = info.st_mode;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t lidos = ::read(entrada.fd(), buffer, sizeof buffer);
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            return Falhou();
        if (lidos == 0)
            return true;
        if (const int erro = EscreverTudo(m_fd, buffer, static_cast<std::size_t>(lidos)); erro != 0) {
            errno = erro;
            return Falhou();
        }
    }
}

bool TArquivoTemporario::Concluir(mode_t modo)
{
    // Mode and fsync come first, so a nameless file only gets its name once its data is on disk
    // with its final mode.
    if (::fchmod(m_fd, ModoPermitido(modo)) != 0 || ::fsync(m_fd) != 0)
        return Falhou();
    if (m_nome.empty()) {
        // The file this descriptor holds, named in its folder.
        const std::string proprio = "/proc/self/fd/" + std::to_string(m_fd);
        // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW names the unnamed file; it fails
        // with EEXIST when that name is taken.
        if (::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, m_nomeAoConcluir.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return Falhou();
        m_nome = m_nomeAoConcluir;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return Falhou();
    m_dispositivo = info.st_dev;
    m_inode = info.st_ino;
    const int fd = m_fd;
    // m_fd is cleared before close so the destructor never closes it again, even when close
    // reports an error.
    m_fd = -1;
    if (::close(fd) != 0)
        return Falhou();
    return true;
}

bool TArquivoTemporario::MesmoArquivo() const
{
    struct stat info {};
    // m_inode is nonzero only after Concluir; lstat keeps a link put at the name from matching.
    return !m_nome.empty() && m_inode != 0 && ::lstat(m_nome.c_str(), &info) == 0 && info.st_dev == m_dispositivo &&
           info.st_ino == m_inode;
}

bool TArquivoTemporario::Substituir(const std::string& destino)
{
    // rename replaces destino in one step; clearing m_nome keeps the destructor from unlinking
    // what is now destino.
    if (::rename(m_nome.c_str(), destino.c_str()) != 0)
        return Falhou();
    m_nome.clear();
    return true;
}

bool TArquivoTemporario::LigarSemSobrescrever(const std::string& destino)
{
    // link fails with EEXIST when anything is at destino; on success the destructor removes only
    // the temporary name.
    if (::link(m_nome.c_str(), destino.c_str()) != 0)
        return Falhou();
    return true; // the destructor drops the temporary name
}

std::string NomeTemporarioAoLado(const std::string& destino, const std::string& prefixo, const std::string& marca)
{
    // Atomic so concurrent threads draw distinct numbers; the pid separates processes. Example:
    // destino "d/app", prefixo ".", marca ".tmp" give "d/.app.tmp" + pid + "-1000001" on the first
    // call.
    static std::atomic<unsigned> sequencia{0};
    const std::size_t barra = destino.find_last_of('/');
    const std::size_t inicio = barra == std::string::npos ? 0 : barra + 1;
    return destino.substr(0, inicio) + prefixo + destino.substr(inicio) + marca + std::to_string(::getpid()) + "-" +
           std::to_string(1000000 + ++sequencia);
}

int RemoverTemporariosAbandonados(const std::string& pasta, const std::string& prefixo, const std::string& marca)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(pasta.empty() ? "." : pasta.c_str()), ::closedir);
    if (!d)
        return 0;
    int removidos = 0;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string nome = e->d_name;
        if (nome.rfind(prefixo, 0) != 0)
            continue;
        const std::size_t m = nome.rfind(marca);
        if (m == std::string::npos || m < prefixo.size())
            continue;
        // "<pid>-<n>", digits only.
        const std::string resto = nome.substr(m + marca.size());
        const std::size_t hifen = resto.find('-');
        // Rejects an empty pid or number, any character but digits and hyphens, and a second
        // hyphen: "1234-1000001" passes, "12-3-4" does not.
        if (hifen == std::string::npos || hifen == 0 || hifen + 1 == resto.size() ||
            resto.find_first_not_of("0123456789-") != std::string::npos ||
            resto.find('-', hifen + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(resto.substr(0, hifen).c_str(), nullptr, 10);
        // Signal 0 only checks existence; EPERM means the process exists under another user, so
        // only ESRCH counts as gone.
        const bool vivo = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
        if (pid <= 0 || vivo)
            continue;
        if (::unlinkat(::dirfd(d.get()), nome.c_str(), 0) == 0)
            ++removidos;
    }
    return removidos;
}

// ---- TTravaPasta ----

TTravaPasta::~TTravaPasta()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

int TTravaPasta::Abrir(const std::string& pasta)
{
    m_fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_fd < 0 ? errno : 0;
}

bool TTravaPasta::Tentar(int& erro)
{
    erro = 0;
    // EWOULDBLOCK (held elsewhere) and EINTR give false with erro 0 so the caller may retry; any
    // other error, such as EBADF before Abrir, sets erro.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        erro = errno;
    return false;
}
