#pragma once
// Just enough of the Firebird client API to check the central database's scripts: attach a file with the
// embedded engine (SYSDBA, WIN1252, dialect 3), run one statement per committed transaction, bind every
// parameter as text and read every column as text. Independent of the program's own database layer.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Texto = std::optional<std::string>; // nullopt = SQL NULL
using Linha = std::vector<Texto>;

// A statement the server refused: its message and SQLCODE (-803 duplicate key, -530 foreign key...).
struct ErroBanco : std::runtime_error {
    ErroBanco(const std::string& mensagem, long codigo) : std::runtime_error(mensagem), sqlcode(codigo) {}
    long sqlcode;
};

class BaseFirebird {
  public:
    explicit BaseFirebird(const std::string& arquivo);
    ~BaseFirebird();
    BaseFirebird(const BaseFirebird&) = delete;
    BaseFirebird& operator=(const BaseFirebird&) = delete;

    // Runs the statement with `parametros` bound to its ? markers and commits; the rows it returned, numbers,
    // dates and timestamps written as the server converts them to text.
    std::vector<Linha> Executar(const std::string& sql, const std::vector<Texto>& parametros = {});
    // The first column of the first row (throws std::logic_error when there is no row).
    Texto Valor(const std::string& sql, const std::vector<Texto>& parametros = {});

  private:
    friend class TransacaoAberta;
    unsigned int m_banco = 0; // isc_db_handle
};

// A transaction kept open across commands, holding the locks of the rows it changed until it ends; rolled back
// when the object goes unless it was committed.
class TransacaoAberta {
  public:
    explicit TransacaoAberta(BaseFirebird& base);
    ~TransacaoAberta();
    TransacaoAberta(const TransacaoAberta&) = delete;
    TransacaoAberta& operator=(const TransacaoAberta&) = delete;

    // Runs a command without parameters or rows inside the transaction.
    void Executar(const std::string& sql);
    void Confirmar() { Terminar(true); }
    void Desfazer() { Terminar(false); }

  private:
    void Terminar(bool confirmar);
    unsigned int m_banco;  // isc_db_handle
    unsigned int m_tr = 0; // isc_tr_handle
};
