/*
 * Keeps the statement as a list of lines and calls OnChange once after each Clear, Add and
 * SetText, so a listener sees every edit.
 */
#include "dataset/LinhasSQL.h"

void TLinhasSQL::Clear()
{
    m_linhas.clear();
    Alterado();
}

void TLinhasSQL::Add(const std::string& linha)
{
    m_linhas.push_back(linha);
    Alterado();
}

std::string TLinhasSQL::Text() const
{
    std::string texto;
    for (std::size_t i = 0; i < m_linhas.size(); ++i) {
        if (i > 0)
            texto += '\n';
        texto += m_linhas[i];
    }
    return texto;
}

void TLinhasSQL::SetText(const std::string& texto)
{
    m_linhas.clear();
    std::size_t inicio = 0;
    // Splits on line feeds and strips one trailing carriage return per line: "a\r\nb\n" gives "a",
    // "b" and an empty last line, and an empty text gives one empty line.
    while (inicio <= texto.size()) {
        const auto fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        m_linhas.push_back(std::move(linha));
        if (fim == std::string::npos)
            break;
        inicio = fim + 1;
    }
    Alterado();
}

void TLinhasSQL::Alterado()
{
    if (OnChange)
        OnChange();
}
