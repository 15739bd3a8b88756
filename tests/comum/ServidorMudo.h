#pragma once
// A server on 127.0.0.1 that takes connections (the system completes them from its backlog) and never says a
// word, until it is closed: then the connections it held are refused.
class ServidorMudo {
  public:
    // Raises std::runtime_error when no port could be opened.
    ServidorMudo();
    ~ServidorMudo();
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;

    int Porta() const { return m_porta; }
    // Stops listening; the connections waiting on it end.
    void Fechar();

  private:
    int m_socket = -1;
    int m_porta = 0;
};
