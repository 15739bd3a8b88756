#include "database/VersaoCliente.h"

#include <dlfcn.h>
#include <ibase.h>

namespace {

// The library stays referenced only while it is asked; the program's own link keeps it loaded anyway.
class Biblioteca {
  public:
    explicit Biblioteca(const std::string& nome) : m_handle(::dlopen(nome.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Biblioteca()
    {
        if (m_handle)
            ::dlclose(m_handle);
    }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;

    bool Carregada() const { return m_handle != nullptr; }
    void* Simbolo(const char* nome) const { return ::dlsym(m_handle, nome); }

  private:
    void* m_handle;
};

} // namespace

std::optional<std::string> VersaoBibliotecaCliente(const std::string& biblioteca)
{
    const Biblioteca lib(biblioteca);
    if (!lib.Carregada())
        return std::nullopt;
    using TFuncaoVersao = decltype(&isc_get_client_version);
    auto versao = reinterpret_cast<TFuncaoVersao>(lib.Simbolo("isc_get_client_version"));
    if (!versao)
        return std::string();
    char texto[256] = {};
    versao(texto);
    texto[sizeof texto - 1] = '\0';
    return std::string(texto);
}
