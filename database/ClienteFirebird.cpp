// The database client library's entry points that the program calls, resolved in the library when the first of them
// is called rather than by the dynamic loader at start. Without the library the program still starts: the
// requirements check of the component update names it in its box, and any call made anyway fails with a status
// that says the library could not be loaded (fb_interpret gives that text).
#include <ibase.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "database/ClienteFirebird.h"
#include "platform/BibliotecaDinamica.h"

namespace {

// The library's functions the program calls, each looked up by its name; each member of TApiCliente bears the
// name and the type of its function, as the header declares it.
#define FUNCOES_CLIENTE(F)                                                                                             \
    F(isc_attach_database)                                                                                             \
    F(isc_detach_database)                                                                                             \
    F(isc_start_multiple)                                                                                              \
    F(isc_commit_transaction)                                                                                          \
    F(isc_rollback_transaction)                                                                                        \
    F(isc_dsql_allocate_statement)                                                                                     \
    F(isc_dsql_prepare)                                                                                                \
    F(isc_dsql_describe)                                                                                               \
    F(isc_dsql_describe_bind)                                                                                          \
    F(isc_dsql_execute)                                                                                                \
    F(isc_dsql_execute2)                                                                                               \
    F(isc_dsql_execute_immediate)                                                                                      \
    F(isc_dsql_exec_immed2)                                                                                            \
    F(isc_dsql_fetch)                                                                                                  \
    F(isc_dsql_free_statement)                                                                                         \
    F(isc_dsql_sql_info)                                                                                               \
    F(isc_create_blob2)                                                                                                \
    F(isc_open_blob2)                                                                                                  \
    F(isc_get_segment)                                                                                                 \
    F(isc_put_segment)                                                                                                 \
    F(isc_close_blob)                                                                                                  \
    F(isc_cancel_blob)                                                                                                 \
    F(isc_sqlcode)                                                                                                     \
    F(fb_interpret)                                                                                                    \
    F(fb_cancel_operation)

// Holds one function pointer per name in FUNCOES_CLIENTE. This file defines functions of those
// same names with C linkage, so ::nome is the header declaration those definitions implement. Each
// pointer's type is therefore exactly that of the library function it receives.
struct TApiCliente {
#define DECLARAR(nome) decltype(&::nome) nome;
    FUNCOES_CLIENTE(DECLARAR)
#undef DECLARAR
};

// The function-local static runs the lookup only when a wrapper first needs it, and C++
// initializes it once even across threads. Every later call gets the same result, and a non-empty
// falha is treated everywhere below as the library being unusable.
const TFuncoesBiblioteca<TApiCliente>& Carga()
{
    // ProcurarFuncoes gets the library's file name and a callback that fills the struct. The
    // member list and the lookups both expand from FUNCOES_CLIENTE, so adding a function to the
    // list adds both at once.
    static const TFuncoesBiblioteca<TApiCliente> carga =
        ProcurarFuncoes<TApiCliente>(BIBLIOTECA_CLIENTE_BANCO, [](TBibliotecaDinamica& b, TApiCliente& a) {
// #nome turns each entry into the text looked up, and a.nome receives the address found under that
// text.
#define PROCURAR(nome) b.Procurar(#nome, a.nome);
            FUNCOES_CLIENTE(PROCURAR)
#undef PROCURAR
        });
    return carga;
}

// The status of a call that could not reach the library: the client's "random" error with the reason as its one
// text argument, as the library itself words its free-text errors.
ISC_STATUS SemBiblioteca(ISC_STATUS* status)
{
    // Shaped as a status vector: a gds code, one string argument, then the end marker. The five
    // slots fit in any ISC_STATUS_ARRAY the callers pass.
    status[0] = isc_arg_gds;
    status[1] = isc_random;
    status[2] = isc_arg_string;
    // The stored pointer is the buffer of Carga().falha itself, which lives as long as the static.
    // fb_interpret below recognizes this status by that address, so the text must not be copied
    // into another string here.
    status[3] = reinterpret_cast<ISC_STATUS>(Carga().falha.c_str());
    status[4] = isc_arg_end;
    // Returning the error code makes the call look failed, as a library call does when it fails:
    // status[1] is non-zero.
    return status[1];
}

// Calls the library's function, or fails the call with the reason when the library cannot be used.
template <class F, class... A> ISC_STATUS Chamar(F TApiCliente::*funcao, ISC_STATUS* status, A... argumentos)
{
    // Every call checks the loaded state, so a failed load fails each call the same way, not only
    // the first one.
    const TFuncoesBiblioteca<TApiCliente>& carga = Carga();
    if (!carga.falha.empty())
        return SemBiblioteca(status);
    // The pointer to member picks the loaded function, and the status vector goes first because
    // every wrapped function takes it there.
    return (carga.api.*funcao)(status, argumentos...);
}

} // namespace

extern "C" {

// Each wrapper keeps the header's exact signature and only forwards its arguments. Callers of the
// client API therefore bind to these definitions, which reach the library through Chamar.
ISC_STATUS isc_attach_database(ISC_STATUS* s, short n, const ISC_SCHAR* caminho, isc_db_handle* banco, short m,
                               const ISC_SCHAR* dpb)
{
    return Chamar(&TApiCliente::isc_attach_database, s, n, caminho, banco, m, dpb);
}

ISC_STATUS isc_detach_database(ISC_STATUS* s, isc_db_handle* banco)
{
    return Chamar(&TApiCliente::isc_detach_database, s, banco);
}

// The library's own form takes its databases as variable arguments, which cannot be handed on: they are read here
// and passed as the array form takes them.
ISC_STATUS isc_start_transaction(ISC_STATUS* s, isc_tr_handle* transacao, short quantidade, ...)
{
    // One entry per database, in the order of the variable arguments, handed to isc_start_multiple
    // as its array.
    struct Bloco {
        isc_db_handle* banco = nullptr;
        long comprimento = 0;
        const char* tpb = nullptr;
    };
    // A count of zero or less reads no variable arguments and hands an empty array on, with the
    // count unchanged.
    std::vector<Bloco> blocos(quantidade > 0 ? static_cast<std::size_t>(quantidade) : 0);
    va_list argumentos;
    va_start(argumentos, quantidade);
    // Each database takes three arguments in a fixed order: handle pointer, length, parameter
    // block. Reading them out of order would shift every later one.
    for (Bloco& bloco : blocos) {
        bloco.banco = va_arg(argumentos, isc_db_handle*);
        // The length is read as int because a short or unsigned short passed through the ellipsis
        // arrives promoted to int. For example, Transacao passes its 5-byte block length as
        // unsigned short 5, which arrives here as int 5.
        bloco.comprimento = va_arg(argumentos, int);
        bloco.tpb = va_arg(argumentos, const char*);
    }
    va_end(argumentos);
    // blocos is a local that outlives the call, so the array the library reads stays valid until
    // isc_start_multiple returns.
    return Chamar(&TApiCliente::isc_start_multiple, s, transacao, quantidade, static_cast<void*>(blocos.data()));
}

ISC_STATUS isc_commit_transaction(ISC_STATUS* s, isc_tr_handle* transacao)
{
    return Chamar(&TApiCliente::isc_commit_transaction, s, transacao);
}

ISC_STATUS isc_rollback_transaction(ISC_STATUS* s, isc_tr_handle* transacao)
{
    return Chamar(&TApiCliente::isc_rollback_transaction, s, transacao);
}

ISC_STATUS isc_dsql_allocate_statement(ISC_STATUS* s, isc_db_handle* banco, isc_stmt_handle* comando)
{
    return Chamar(&TApiCliente::isc_dsql_allocate_statement, s, banco, comando);
}

ISC_STATUS isc_dsql_prepare(ISC_STATUS* s, isc_tr_handle* transacao, isc_stmt_handle* comando, unsigned short n,
                            const ISC_SCHAR* sql, unsigned short dialeto, XSQLDA* saida)
{
    return Chamar(&TApiCliente::isc_dsql_prepare, s, transacao, comando, n, sql, dialeto, saida);
}

ISC_STATUS isc_dsql_describe(ISC_STATUS* s, isc_stmt_handle* comando, unsigned short dialeto, XSQLDA* saida)
{
    return Chamar(&TApiCliente::isc_dsql_describe, s, comando, dialeto, saida);
}

ISC_STATUS isc_dsql_describe_bind(ISC_STATUS* s, isc_stmt_handle* comando, unsigned short dialeto, XSQLDA* entrada)
{
    return Chamar(&TApiCliente::isc_dsql_describe_bind, s, comando, dialeto, entrada);
}

ISC_STATUS isc_dsql_execute(ISC_STATUS* s, isc_tr_handle* transacao, isc_stmt_handle* comando, unsigned short dialeto,
                            const XSQLDA* entrada)
{
    return Chamar(&TApiCliente::isc_dsql_execute, s, transacao, comando, dialeto, entrada);
}

ISC_STATUS isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle* transacao, isc_stmt_handle* comando, unsigned short dialeto,
                             const XSQLDA* entrada, const XSQLDA* saida)
{
    return Chamar(&TApiCliente::isc_dsql_execute2, s, transacao, comando, dialeto, entrada, saida);
}

ISC_STATUS isc_dsql_execute_immediate(ISC_STATUS* s, isc_db_handle* banco, isc_tr_handle* transacao, unsigned short n,
                                      const ISC_SCHAR* sql, unsigned short dialeto, const XSQLDA* entrada)
{
    return Chamar(&TApiCliente::isc_dsql_execute_immediate, s, banco, transacao, n, sql, dialeto, entrada);
}

ISC_STATUS isc_dsql_exec_immed2(ISC_STATUS* s, isc_db_handle* banco, isc_tr_handle* transacao, unsigned short n,
                                const ISC_SCHAR* sql, unsigned short dialeto, const XSQLDA* entrada,
                                const XSQLDA* saida)
{
    return Chamar(&TApiCliente::isc_dsql_exec_immed2, s, banco, transacao, n, sql, dialeto, entrada, saida);
}

ISC_STATUS isc_dsql_fetch(ISC_STATUS* s, isc_stmt_handle* comando, unsigned short dialeto, const XSQLDA* saida)
{
    return Chamar(&TApiCliente::isc_dsql_fetch, s, comando, dialeto, saida);
}

ISC_STATUS isc_dsql_free_statement(ISC_STATUS* s, isc_stmt_handle* comando, unsigned short opcao)
{
    return Chamar(&TApiCliente::isc_dsql_free_statement, s, comando, opcao);
}

ISC_STATUS isc_dsql_sql_info(ISC_STATUS* s, isc_stmt_handle* comando, short n, const ISC_SCHAR* itens, short m,
                             ISC_SCHAR* resposta)
{
    return Chamar(&TApiCliente::isc_dsql_sql_info, s, comando, n, itens, m, resposta);
}

ISC_STATUS isc_create_blob2(ISC_STATUS* s, isc_db_handle* banco, isc_tr_handle* transacao, isc_blob_handle* blob,
                            ISC_QUAD* id, short n, const ISC_SCHAR* bpb)
{
    return Chamar(&TApiCliente::isc_create_blob2, s, banco, transacao, blob, id, n, bpb);
}

ISC_STATUS isc_open_blob2(ISC_STATUS* s, isc_db_handle* banco, isc_tr_handle* transacao, isc_blob_handle* blob,
                          ISC_QUAD* id, ISC_USHORT n, const ISC_UCHAR* bpb)
{
    return Chamar(&TApiCliente::isc_open_blob2, s, banco, transacao, blob, id, n, bpb);
}

ISC_STATUS isc_get_segment(ISC_STATUS* s, isc_blob_handle* blob, unsigned short* lidos, unsigned short tamanho,
                           ISC_SCHAR* trecho)
{
    return Chamar(&TApiCliente::isc_get_segment, s, blob, lidos, tamanho, trecho);
}

ISC_STATUS isc_put_segment(ISC_STATUS* s, isc_blob_handle* blob, unsigned short tamanho, const ISC_SCHAR* trecho)
{
    return Chamar(&TApiCliente::isc_put_segment, s, blob, tamanho, trecho);
}

ISC_STATUS isc_close_blob(ISC_STATUS* s, isc_blob_handle* blob)
{
    return Chamar(&TApiCliente::isc_close_blob, s, blob);
}

ISC_STATUS isc_cancel_blob(ISC_STATUS* s, isc_blob_handle* blob)
{
    return Chamar(&TApiCliente::isc_cancel_blob, s, blob);
}

ISC_STATUS fb_cancel_operation(ISC_STATUS* s, isc_db_handle* banco, ISC_USHORT opcao)
{
    return Chamar(&TApiCliente::fb_cancel_operation, s, banco, opcao);
}

// Decoded here, as the library does it (little-endian, 1 to 8 bytes): it reads only what the library answered.
ISC_LONG isc_vax_integer(const ISC_SCHAR* bytes, short tamanho)
{
    // A null pointer, a length of zero or less, or one above 8 bytes yields 0 without reading any
    // byte.
    if (!bytes || tamanho <= 0 || tamanho > 8)
        return 0;
    ISC_INT64 valor = 0;
    int deslocamento = 0;
    // Byte i is shifted left by 8 times i bits and added. For example, bytes 0x02 0x01 with length
    // 2 give 2 + 256 = 258.
    for (short i = 0; i < tamanho; ++i, deslocamento += 8)
        valor += static_cast<ISC_INT64>(static_cast<unsigned char>(bytes[i])) << deslocamento;
    // Narrowing to ISC_LONG keeps the low 32 bits, so the high bytes of a 5- to 8-byte value do
    // not reach the result.
    return static_cast<ISC_LONG>(valor);
}

// This function has no status vector to fill, so it cannot go through Chamar; a failed load
// returns a fixed code instead.
ISC_LONG isc_sqlcode(const ISC_STATUS* s)
{
    const TFuncoesBiblioteca<TApiCliente>& carga = Carga();
    if (!carga.falha.empty())
        return -904; // unavailable resource
    return carga.api.isc_sqlcode(s);
}

// The status made above without the library is read here; any other goes to the library.
ISC_LONG fb_interpret(ISC_SCHAR* texto, unsigned int tamanho, const ISC_STATUS** vetor)
{
    // Only the vector's start is examined: the exact five-slot shape SemBiblioteca writes, with
    // slot 3 compared by address to the load's reason.
    const ISC_STATUS* s = *vetor;
    if (s[0] == isc_arg_gds && s[1] == isc_random && s[2] == isc_arg_string &&
        s[3] == reinterpret_cast<ISC_STATUS>(Carga().falha.c_str()) && !Carga().falha.empty()) {
        // A zero-size buffer gets nothing written and 0, which also ends reading loops such as
        // MensagemDoStatus's.
        if (tamanho == 0)
            return 0;
        const std::string& falha = Carga().falha;
        // The copy is cut to leave room for the terminator. For example, a 30-character reason is
        // copied whole into a 1024-byte buffer, but only 9 characters fit into a 10-byte buffer.
        const std::size_t n = std::min<std::size_t>(falha.size(), tamanho - 1);
        std::memcpy(texto, falha.data(), n);
        texto[n] = '\0';
        *vetor = s + 4;
        return static_cast<ISC_LONG>(n);
    }
    const TFuncoesBiblioteca<TApiCliente>& carga = Carga();
    // With the library missing there is nothing to interpret any other status, so 0 ends the
    // reading.
    if (!carga.falha.empty())
        return 0;
    return carga.api.fb_interpret(texto, tamanho, vetor);
}

} // extern "C"
