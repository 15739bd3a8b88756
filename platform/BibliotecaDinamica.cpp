#include "platform/BibliotecaDinamica.h"

#include <dlfcn.h>

TBibliotecaDinamica::TBibliotecaDinamica(const char* arquivo) : m_arquivo(arquivo)
{
    m_biblioteca = ::dlopen(arquivo, RTLD_NOW | RTLD_LOCAL);
    if (!m_biblioteca) {
        const char* motivo = ::dlerror();
        m_falha =
            "a biblioteca " + m_arquivo + " não pôde ser carregada (" + (motivo ? motivo : "motivo desconhecido") + ")";
    }
}

void* TBibliotecaDinamica::Simbolo(const char* nome)
{
    if (!m_falha.empty())
        return nullptr;
    void* simbolo = ::dlsym(m_biblioteca, nome);
    if (!simbolo)
        m_falha = std::string("a função ") + nome + " não está em " + m_arquivo;
    return simbolo;
}
