#include <gtest/gtest.h>

#include "platform/MensagensGravadas.h"
#include "platform/TextoTerminal.h"
#include "platform/qt/Cp1252.h"

namespace {

TEST(Cp1252, TabelaCompletaIdaEVolta)
{
    EXPECT_EQ(ParaQString("\x80\x8A\x9F\xE3\xC7"), QString::fromUtf16(u"€ŠŸãÇ"));
    EXPECT_EQ(DeQString(QString::fromUtf16(u"Informação €")), "Informação \x80");
    EXPECT_EQ(DeQString(QString(QChar(0x6F22))), "?");
    std::string todos;
    for (int c = 1; c < 256; ++c)
        todos += static_cast<char>(c);
    EXPECT_EQ(DeQString(ParaQString(todos)), todos); // the undefined bytes 81 8D 8F 90 9D survive too
}

TEST(Cp1252, QuebrasDoSistemaViramUmaLinha)
{
    EXPECT_EQ(ParaQStringExibicao("a\n\rb\r\nc\rd\ne\n\n"), QString("a\nb\nc\nd\ne\n\n"));
}

// What the tools print on a terminal: the same characters as the windows show, in UTF-8.
TEST(Cp1252, TerminalRecebeUtf8DosMesmosCaracteres)
{
    EXPECT_EQ(Cp1252ParaUtf8("no m\xE1ximo 2 \xB5s, N\xC3O ATINGIDA \x80"),
              "no m\xC3\xA1ximo 2 \xC2\xB5s, N\xC3\x83O ATINGIDA \xE2\x82\xAC");
    for (int c = 1; c < 256; ++c) {
        const std::string byte(1, static_cast<char>(c));
        EXPECT_EQ(Cp1252ParaUtf8(byte), ParaQString(byte).toUtf8().toStdString()) << "byte " << c;
    }
}

TEST(Cp1252, CaixaMostraOsCaracteresDeControleSemAgirPorEles)
{
    // A server's reply inside a message: its escape sequences, bell, NUL and the bytes that become C1 codes on a
    // screen are shown as \xHH; the system's line breaks and the letters of Windows-1252 (\x80 is the euro) stay.
    MensagensGravadas caixas;
    MostrarMensagem("Erro\x1B[2J", std::string("Falhou:\n\r550 \x1B]0;t\x07\x1B[2J fim\x9D\x81\x7F\0 \x80 ação\t", 39),
                    TipoIcone::Erro);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].titulo, "Erro\\x1B[2J");
    EXPECT_EQ(caixas.caixas[0].texto, "Falhou:\n\r550 \\x1B]0;t\\x07\\x1B[2J fim\\x9D\\x81\\x7F\\x00 \x80 ação\\x09");
}

} // namespace
