#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/BibliotecaDinamica.h"

// The C library is always there: a function it has is found and works.
TEST(BibliotecaDinamica, FindsTheFunctionsOfALibraryLoadedWhenFirstNeeded)
{
    TBibliotecaDinamica biblioteca("libc.so.6");
    std::size_t (*tamanho)(const char*) = nullptr;
    biblioteca.Procurar("strlen", tamanho);
    ASSERT_NE(tamanho, nullptr);
    EXPECT_EQ(tamanho("Ativador"), 8u);
    EXPECT_EQ(biblioteca.Falha(), "");
}

TEST(BibliotecaDinamica, SaysWhichLibraryOrFunctionIsMissingAndLooksUpNothingAfter)
{
    TBibliotecaDinamica ausente("libnaoexiste.so.7");
    void (*funcao)() = nullptr;
    ausente.Procurar("qualquer", funcao);
    EXPECT_EQ(funcao, nullptr);
    EXPECT_EQ(ausente.Falha().rfind("a biblioteca libnaoexiste.so.7 não pôde ser carregada (", 0), 0u)
        << ausente.Falha();
    EXPECT_NE(ausente.Falha().find("libnaoexiste.so.7: cannot open shared object file"), std::string::npos);

    TBibliotecaDinamica libc("libc.so.6");
    void (*falta)() = nullptr;
    std::size_t (*tamanho)(const char*) = nullptr;
    libc.Procurar("funcao_que_nao_existe", falta);
    libc.Procurar("strlen", tamanho);
    EXPECT_EQ(falta, nullptr);
    EXPECT_EQ(tamanho, nullptr);
    EXPECT_EQ(libc.Falha(), "a função funcao_que_nao_existe não está em libc.so.6");
}

// A library opened only to be asked something goes again with the object; one whose functions are kept stays.
// (The database client's arithmetic library: the test program does not link it.)
TEST(BibliotecaDinamica, ALibraryOnlyAskedSomethingIsReleasedOneKeptStaysLoaded)
{
    const char* const arquivo = "libtommath.so.1";
    const auto carregada = [arquivo] {
        void* ja = ::dlopen(arquivo, RTLD_LAZY | RTLD_NOLOAD);
        if (ja)
            ::dlclose(ja);
        return ja != nullptr;
    };
    ASSERT_FALSE(carregada());
    {
        TBibliotecaDinamica consulta(arquivo, TBibliotecaDinamica::Duracao::EnquantoExistir);
        const char* (*textoErro)(int) = nullptr;
        consulta.Procurar("mp_error_to_string", textoErro);
        ASSERT_NE(textoErro, nullptr) << consulta.Falha();
        EXPECT_STREQ(textoErro(0), "Successful");
        EXPECT_TRUE(carregada());
    }
    EXPECT_FALSE(carregada());
    {
        TBibliotecaDinamica mantida(arquivo);
        EXPECT_TRUE(mantida.Carregada());
    }
    EXPECT_TRUE(carregada());
}
