#pragma once
// The statement text of a query, kept as lines (Clear, Add, Text) like the platform's string list.
#include <functional>
#include <string>
#include <vector>

class TLinhasSQL {
  public:
    void Clear();
    void Add(const std::string& linha);
    std::string Text() const; // the lines joined with a line feed
    void SetText(const std::string& texto);
    int Count() const { return static_cast<int>(m_linhas.size()); }
    const std::string& operator[](int i) const { return m_linhas.at(static_cast<std::size_t>(i)); }

    std::function<void()> OnChange; // the owning query rebuilds its parameter list

  private:
    void Alterado();
    std::vector<std::string> m_linhas;
};
