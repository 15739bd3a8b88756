// The database functions: raw folds a stored WIN1252 value exactly as the registries fold a typed one (ANSI
// table, then a-z upper-cased), and istrzero pads a number with zeros.
#include <gtest/gtest.h>

#include <map>

#include "BaseFirebird.h"
#include "Modelos.h"

namespace {

// The ANSI folding table, by code ranges: a letter, or "#n" for the character with ASCII code n.
std::map<int, char> TabelaAnsi()
{
    // Each range maps every code from de to ate, both inclusive, onto one target, so a range such
    // as 192 to 197 gives six entries with the same letter.
    struct Faixa {
        int de, ate;
        const char* alvo;
    };
    const Faixa faixas[] = {
        {129, 129, "O"},    {130, 130, "#44"}, {131, 131, "f"},    {132, 132, "#34"}, {133, 133, "#45"},
        {134, 134, "#43"},  {135, 135, "#35"}, {136, 136, "#94"},  {137, 137, "#42"}, {138, 138, "S"},
        {139, 139, "#60"},  {140, 140, "E"},   {141, 144, "#42"},  {145, 145, "#96"}, {146, 148, "#34"},
        {149, 149, "#46"},  {150, 151, "#45"}, {152, 152, "#126"}, {153, 153, "#42"}, {154, 154, "S"},
        {155, 155, "#62"},  {156, 156, "e"},   {157, 158, "#42"},  {159, 159, "y"},   {160, 160, "#32"},
        {161, 161, "i"},    {162, 162, "c"},   {163, 163, "e"},    {164, 164, "#42"}, {165, 165, "Y"},
        {166, 166, "#124"}, {167, 167, "S"},   {168, 168, "#58"},  {169, 169, "C"},   {170, 170, "a"},
        {171, 171, "#60"},  {172, 172, "#43"}, {173, 173, "#45"},  {174, 174, "r"},   {175, 175, "#45"},
        {176, 176, "o"},    {177, 177, "#43"}, {178, 178, "2"},    {179, 179, "3"},   {180, 180, "#96"},
        {181, 181, "u"},    {182, 182, "p"},   {183, 184, "#46"},  {185, 185, "1"},   {186, 186, "o"},
        {187, 187, "#62"},  {188, 190, "#47"}, {191, 191, "#63"},  {192, 197, "A"},   {198, 198, "E"},
        {199, 199, "C"},    {200, 203, "E"},   {204, 207, "I"},    {208, 208, "D"},   {209, 209, "N"},
        {210, 214, "O"},    {215, 215, "x"},   {216, 216, "O"},    {217, 220, "U"},   {221, 221, "y"},
        {222, 222, "p"},    {223, 223, "B"},   {224, 229, "a"},    {230, 230, "e"},   {231, 231, "c"},
        {232, 235, "e"},    {236, 239, "i"},   {240, 240, "o"},    {241, 241, "n"},   {242, 246, "o"},
        {247, 247, "#43"},  {248, 248, "0"},   {249, 252, "u"},    {253, 253, "y"},   {254, 254, "b"},
        {255, 255, "y"},
    };
    // The map is filled only with codes inside the ranges, and a code listed twice would overwrite
    // its earlier entry rather than add one, so its size shows whether the ranges cover 129 to
    // 255.
    std::map<int, char> tabela;
    for (const auto& f : faixas)
        for (int c = f.de; c <= f.ate; ++c)
            tabela[c] = f.alvo[0] == '#' ? static_cast<char>(std::stoi(f.alvo + 1)) : f.alvo[0];
    return tabela;
}

// Only ASCII a to z are raised; every other byte, including codes above 127 seen as negative
// chars, comes back unchanged, which is why the table must already have folded those codes to
// ASCII.
char Maiuscula(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

class FuncoesDoBanco : public ::testing::Test {
  protected:
    CopiaDemo copia;
    BaseFirebird banco{copia.Caminho()};
};

TEST_F(FuncoesDoBanco, RawDobraCadaCodigoGravado)
{
    const auto tabela = TabelaAnsi();
    // Codes 129 through 255 are 127 codes, so this count holds only when the ranges leave no gap
    // and reach no code outside that span.
    ASSERT_EQ(tabela.size(), 127u);
    // Every code as a stored one-character value.
    for (int c = 1; c <= 255; ++c)
        banco.Executar("INSERT INTO COD_PALAVRA_CHAVE (ID_COD_PALAVRA_CHAVE, PALAVRA_CHAVE) VALUES (?, ?)",
                       {std::to_string(c), std::string(1, static_cast<char>(c))});
    // Rows come back ordered by key, so they can be checked one code at a time against the table
    // and the upper-casing.
    const auto linhas = banco.Executar(
        "SELECT ID_COD_PALAVRA_CHAVE, RAW(PALAVRA_CHAVE) FROM COD_PALAVRA_CHAVE ORDER BY ID_COD_PALAVRA_CHAVE");
    ASSERT_EQ(linhas.size(), 255u);
    for (const auto& l : linhas) {
        // The key column is never null here because every row was inserted with one, so the
        // optional is dereferenced directly.
        const int c = std::stoi(*l[0]);
        const char original = static_cast<char>(c);
        // Codes up to 128 are expected only upper-cased; codes above 128 first go through the
        // table, then get upper-cased, so 231 maps to 'c' and is expected as 'C'.
        const char esperado = Maiuscula(c > 128 ? tabela.at(c) : original);
        EXPECT_EQ(l[1], std::string(1, esperado)) << "código " << c;
    }
}

TEST_F(FuncoesDoBanco, RawEmTextosInteirosEComoTesteDeRepeticao)
{
    struct Caso {
        // Both fields are optional, so the last case binds a SQL NULL and expects NULL back rather
        // than an empty string.
        Texto entrada;
        Texto esperado;
    };
    const Caso casos[] = {
        {"São João", "SAO JOAO"},
        {"  ação  ", "  ACAO  "}, // blanks are kept: trimming is the caller's
        {"Ñandú Çedilha ÿ", "NANDU CEDILHA Y"},
        {"œuvre «x» ½", "EUVRE <X> /"},
        {"€ 10,00", "€ 10,00"}, // 128 stays
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    // The parameter is cast to a WIN1252 VARCHAR so that its bytes are read in the character set
    // RAW folds, the same as a stored column.
    for (const auto& c : casos)
        EXPECT_EQ(
            banco.Valor("SELECT RAW(CAST(? AS VARCHAR(100) CHARACTER SET WIN1252)) FROM RDB$DATABASE", {c.entrada}),
            c.esperado)
            << c.entrada.value_or("<null>");

    // How the registries look for a name that repeats regardless of accents and case.
    banco.Executar(
        "INSERT INTO COD_PALAVRA_CHAVE (ID_COD_PALAVRA_CHAVE, PALAVRA_CHAVE) VALUES (1, 'Certidão Negativa')");
    banco.Executar("INSERT INTO COD_PALAVRA_CHAVE (ID_COD_PALAVRA_CHAVE, PALAVRA_CHAVE) VALUES (2, 'Alvará')");
    // LIST joins the keys of every matching row, so a second match would show up as a longer list
    // instead of passing silently.
    EXPECT_EQ(banco.Valor("SELECT LIST(ID_COD_PALAVRA_CHAVE) FROM COD_PALAVRA_CHAVE WHERE RAW(PALAVRA_CHAVE) = ?",
                          {"CERTIDAO NEGATIVA"}),
              "1");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM COD_PALAVRA_CHAVE WHERE RAW(PALAVRA_CHAVE) = ?", {"ALVARA"}), "1");
    // The comparison is equality with the whole folded value, so a longer search text finds
    // nothing.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM COD_PALAVRA_CHAVE WHERE RAW(PALAVRA_CHAVE) = ?", {"ALVARAS"}), "0");
}

TEST_F(FuncoesDoBanco, IstrzeroCompletaComZerosSemCortar)
{
    struct Caso {
        const char* valor;
        const char* tamanho;
        Texto esperado;
    };
    // The last case is two digits wider than the width asked for and is expected back whole, not
    // cut to five.
    const Caso casos[] = {
        {"42", "5", "00042"},
        {"0", "3", "000"},
        {"12345", "5", "12345"},
        {"1234567", "5", "1234567"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(banco.Valor("SELECT ISTRZERO(?, ?) FROM RDB$DATABASE", {c.valor, c.tamanho}), c.esperado)
            << c.valor << "," << c.tamanho;
    // A NULL value yields NULL rather than a string of zeros.
    EXPECT_EQ(banco.Valor("SELECT ISTRZERO(NULL, 5) FROM RDB$DATABASE"), std::nullopt);
}

} // namespace
