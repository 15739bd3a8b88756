#pragma once
// The file effects of putting files in place inside the program folder: a file written beside its target under a
// temporary name (or none until it is complete), synced, then renamed over the target or linked without replacing
// it (and removed when it was not placed, however the work ends); the leftovers of killed processes; the folders on
// the way made; the folder lock; the free space.
//
// Links: an entry that is a symbolic link is never written through, never read through and never lends its mode:
// it is "not a regular file here" and is replaced like any missing file. The folders on the way to a file must
// lie inside the root they are asked about; a folder that is a link leading out of it is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

// What is at a path, links not followed.
enum class TTipoEntrada { Ausente, Arquivo, Pasta, Link, Outro };
TTipoEntrada TipoEntrada(const std::string& caminho);

// The permission bits a placed file may keep: read, write and execute of owner, group and others, never write for
// others, never set-uid, set-gid or sticky.
inline constexpr mode_t MODO_PERMITIDO = 0775;
inline mode_t ModoPermitido(mode_t modo)
{
    return modo & MODO_PERMITIDO;
}

// The mode of a file that takes the place of `destino`: `destino`'s own when it is a regular file (only the
// permitted bits), otherwise `padrao` (also reduced to the permitted bits).
mode_t ModoDaSubstituicao(const std::string& destino, mode_t padrao);

// True when every folder of `caminho` below `raiz` ("/" separates folders; `raiz` with its trailing separator)
// that exists is a real folder inside `raiz`: none is a link, a file or anything else. Missing folders pass.
bool PastasDentroDaRaiz(const std::string& raiz, const std::string& caminho);

// Makes the missing folders of `caminho` below `raiz`; false (with the system's error number) when one cannot be
// made or one on the way is not a real folder inside `raiz`.
bool CriarPastasDentroDaRaiz(const std::string& raiz, const std::string& caminho, int& erro);

// Bytes free for an unprivileged writer in the file system of `caminho` (a file or folder); -1 when unknown.
std::int64_t EspacoLivre(const std::string& caminho);

// Renames `de` to `para` (replacing `para`, a link itself and not what it points to); the system's error number
// when it failed, 0 otherwise.
int Renomear(const std::string& de, const std::string& para);
// Removes the entry (a link itself, never what it points to); missing is not an error.
void Remover(const std::string& caminho);

// The mode a file created with `pedido` gets under this process's file-creation mask.
mode_t ModoComMascara(mode_t pedido);

// Writes all `tamanho` bytes to the descriptor (from its current offset); the system's error number when it
// failed, 0 otherwise.
int EscreverTudo(int fd, const char* dados, std::size_t tamanho);

// A file written beside its target, closed and removed (when it still has its name) on every path that does not
// place it.
class TArquivoTemporario {
  public:
    TArquivoTemporario() = default;
    ~TArquivoTemporario();
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;

    // Creates `nome` (never an existing entry), empty, readable and writable only by its owner.
    bool Criar(const std::string& nome);
    // Creates the file in the folder of `destino` without any name where the file system allows it, so that a
    // process killed meanwhile leaves nothing behind; otherwise under NomeTemporarioAoLado(destino, prefixo, marca).
    // A nameless file takes such a name when it is concluded.
    bool CriarSemNome(const std::string& destino, const std::string& prefixo, const std::string& marca);
    // Appends the whole regular file `origem` (not followed when it is a link); ModoOrigem() then gives its mode.
    bool CopiarDe(const std::string& origem);
    mode_t ModoOrigem() const { return m_modoOrigem; }
    // Gives the file `modo` (reduced to the permitted bits), writes it to disk, gives a nameless file its name and
    // closes it.
    bool Concluir(mode_t modo);
    // True while the concluded file's name still leads to the file this object wrote (nobody put another file
    // there meanwhile).
    bool MesmoArquivo() const;
    // Renames the file over `destino`; on success the file is placed and nothing remains to remove.
    bool Substituir(const std::string& destino);
    // Links the file to `destino` when nothing is there (never replacing an entry), then drops its own name.
    bool LigarSemSobrescrever(const std::string& destino);

    const std::string& Nome() const { return m_nome; }
    // Open (readable and writable) until Concluir.
    int fd() const { return m_fd; }
    // The system's error number of the last failure (ENOSPC, EACCES, ...).
    int Erro() const { return m_erro; }

  private:
    bool Falhou();
    int m_fd = -1;
    std::string m_nome;
    std::string m_nomeAoConcluir; // the name a nameless file takes
    int m_erro = 0;
    mode_t m_modoOrigem = 0;
    dev_t m_dispositivo = 0;
    ino_t m_inode = 0;
};

// A name beside `destino` for a file of this process: `prefixo` + the last part of `destino` + `marca` + the
// process id + "-" + a sequence number.
std::string NomeTemporarioAoLado(const std::string& destino, const std::string& prefixo, const std::string& marca);

// Removes, in `pasta`, the files named by NomeTemporarioAoLado with `prefixo` and `marca` whose process no longer
// runs (it was killed before it could remove them). Files of running processes stay. Returns how many went.
int RemoverTemporariosAbandonados(const std::string& pasta, const std::string& prefixo, const std::string& marca);

// An exclusive lock on a folder (flock on the folder itself: the system releases it when the process ends,
// however it ends), held while the object lives.
class TTravaPasta {
  public:
    TTravaPasta() = default;
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta&) = delete;
    TTravaPasta& operator=(const TTravaPasta&) = delete;

    // Opens the folder; the system's error number when it cannot be opened, 0 otherwise.
    int Abrir(const std::string& pasta);
    // One try without waiting: true when the lock is now held; false while another process holds it. Another
    // failure gives false with `erro` set.
    bool Tentar(int& erro);

  private:
    int m_fd = -1;
};
