// The framework's rules that need no window: the program's name and the addresses the editor finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/RegrasFramework.h"

namespace {

TEST(RegrasFramework, NomeSemExtensaoCortaSoUmaExtensaoQueExiste)
{
    const struct {
        std::string arquivo, nome;
    } casos[] = {
        {"Ativador.exe", "Ativador"},
        {"Ativador", "Ativador"}, // four characters cut from it would leave "Ativ"
        {"Atualiza_ATV.EXE", "Atualiza_ATV"},
        {"prog.v2.bin", "prog.v2"}, // only the last extension
        {"abc", "abc"},             // shorter than an extension and its dot
        {".oculto", ".oculto"},     // a leading dot starts no extension
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NomeSemExtensao(c.arquivo), c.nome) << c.arquivo;
}

TEST(RegrasFramework, EncontrarURLsNaLinha)
{
    using Trechos = std::vector<TTrechoURL>;
    const struct {
        std::u16string linha;
        Trechos trechos;
    } casos[] = {
        {u"http://exemplo.com.br", {{0, 21}}},
        {u"veja https://a.b/c?d=1&e=2, depois", {{5, 21}}}, // the comma closes the sentence
        {u"Site: www.prefeitura.gov.br.", {{6, 21}}},       // and so does the full stop
        {u"(ftp://arquivos.local/x) e mailto:ana@x.org", {{1, 22}, {27, 16}}},
        {u"HTTP://MAIUSCULO.COM", {{0, 20}}},
        {u"file://c:/pasta<fim>", {{0, 15}}},
        {u"\u00e1rvore http://ação.br/ç\u00a0fim", {{7, 16}}}, // accents belong to it, a hard space ends it
        {u"semhttp://colado e xwww.y.z", {}},                  // a prefix inside a word
        {u"http:// e www. sozinhos", {}},                      // prefixes with nothing after them
        {u"news:grupo.local", {{0, 16}}},
        {u"", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EncontrarURLs(c.linha), c.trechos) << std::string(c.linha.begin(), c.linha.end());
}

} // namespace
