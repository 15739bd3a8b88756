/*
 * Loads a shared library and looks up its symbols, keeping the first failure as a message.
 */
#include "platform/BibliotecaDinamica.h"

#include <dlfcn.h>

TBibliotecaDinamica::TBibliotecaDinamica(const char* arquivo, Duracao duracao) : m_arquivo(arquivo), m_duracao(duracao)
{
    m_biblioteca = ::dlopen(arquivo, RTLD_NOW | RTLD_LOCAL);
    if (!m_biblioteca) {
        const char* motivo = ::dlerror();
        m_falha =
            "a biblioteca " + m_arquivo + " não pôde ser carregada (" + (motivo ? motivo : "motivo desconhecido") + ")";
    }
}

TBibliotecaDinamica::~TBibliotecaDinamica()
{
    // Only EnquantoExistir unloads; any other duration leaves the library loaded after this object
    // goes.
    if (m_biblioteca && m_duracao == Duracao::EnquantoExistir)
        ::dlclose(m_biblioteca);
}

void* TBibliotecaDinamica::Simbolo(const char* nome)
{
    // After the first failure every later lookup returns null, and that first message is kept.
    if (!m_falha.empty())
        return nullptr;
    void* simbolo = ::dlsym(m_biblioteca, nome);
    if (!simbolo)
        m_falha = std::string("a função ") + nome + " não está em " + m_arquivo;
    return simbolo;
}
