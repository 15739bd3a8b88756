#pragma once
// Small file-system facts and holders shared by the layers above.
#include <filesystem>
#include <string>

#include <unistd.h>

// Whether a file (not a folder) exists at the path.
inline bool ArquivoExiste(const std::string& caminho)
{
    std::error_code erro;
    return !caminho.empty() && std::filesystem::exists(caminho, erro) && !std::filesystem::is_directory(caminho, erro);
}

// Owns an open file descriptor and closes it (releasing any lock on it) when it goes; -1 holds nothing.
class TDescritor {
  public:
    explicit TDescritor(int fd) : m_fd(fd) {}
    ~TDescritor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    int fd() const { return m_fd; }

  private:
    int m_fd;
};
