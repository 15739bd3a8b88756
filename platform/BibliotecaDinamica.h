#pragma once
// A shared library opened when it is first needed rather than with the program, and its functions looked up by
// name. Opening it costs what loading it at start-up would have cost, but only in the runs that use it.
#include <string>

class TBibliotecaDinamica {
  public:
    // How long the library stays loaded: to the end of the process (its functions are kept and called later), or
    // while this object lives (it is only asked something; a library the program links stays loaded anyway).
    enum class Duracao { AteOFimDoProcesso, EnquantoExistir };

    // Opens the library (by its file name, as the dynamic linker finds it).
    explicit TBibliotecaDinamica(const char* arquivo, Duracao duracao = Duracao::AteOFimDoProcesso);
    ~TBibliotecaDinamica();
    TBibliotecaDinamica(const TBibliotecaDinamica&) = delete;
    TBibliotecaDinamica& operator=(const TBibliotecaDinamica&) = delete;

    // Points funcao at the library's function of that name. A library that could not be opened, or a function it
    // lacks, leaves funcao null and Falha() saying so; after the first failure nothing more is looked up.
    template <class F> void Procurar(const char* nome, F& funcao) { funcao = reinterpret_cast<F>(Simbolo(nome)); }

    // Whether the library was found and opened.
    bool Carregada() const { return m_biblioteca != nullptr; }

    // Empty while the library and every function asked for were found; otherwise the reason, in words that fit
    // into a message ("a biblioteca ... não pôde ser carregada (...)", "a função ... não está em ...").
    const std::string& Falha() const { return m_falha; }

  private:
    void* Simbolo(const char* nome);

    std::string m_arquivo;
    Duracao m_duracao;
    void* m_biblioteca = nullptr;
    std::string m_falha;
};

// A library's functions, looked up once: procurar(biblioteca, api) points the members of api at them; falha says
// why they cannot be used (the library or a function missing), empty when they can.
template <class Api> struct TFuncoesBiblioteca {
    Api api{};
    std::string falha;
};

template <class Api, class Procurar> TFuncoesBiblioteca<Api> ProcurarFuncoes(const char* arquivo, Procurar procurar)
{
    TFuncoesBiblioteca<Api> funcoes;
    TBibliotecaDinamica biblioteca(arquivo);
    procurar(biblioteca, funcoes.api);
    funcoes.falha = biblioteca.Falha();
    return funcoes;
}
