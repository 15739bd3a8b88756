// The floor of the login window's database work: a bare program that attaches to the central database as the
// program does (same parameter block), reads the entity list with the login window's query, detaches and ends.
//
//   consulta_entidades DATABASE USER PASSWORD
//
// Prints "[consulta pronta] <rows>" on standard output, and "[pronta em] <nanoseconds since the epoch>" of the
// moment the rows were read; a failure goes to standard error with exit status 1.
#include <ibase.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char* const kEntidades =
    "SELECT DISTINCT B.ID_SYS_BANCO, B.NOME_ARQUIVO_BANCO_DADOS, P.ID_COD_PESSOA, P.NOME_PESSOA,\n"
    "       R.CAMINHO_ROOT, C.CAMINHO_RELATIVO, PJ.CNPJ\n"
    "FROM COD_PESSOA P\n"
    "INNER JOIN COD_PESSOA_JURIDICA PJ ON PJ.ID_COD_PESSOA = P.ID_COD_PESSOA\n"
    "INNER JOIN SYS_BANCO B ON B.ID_COD_PESSOA_JURIDICA = PJ.ID_COD_PESSOA_JURIDICA\n"
    "INNER JOIN SYS_CAMINHO_BANCO C ON C.ID_SYS_CAMINHO_BANCO = B.ID_SYS_CAMINHO_BANCO\n"
    "INNER JOIN SYS_CAMINHO_ROOT R ON R.ID_SYS_CAMINHO_ROOT = C.ID_SYS_CAMINHO_ROOT";

// The status vector holds an error when its first element is 1 and its second is nonzero.
// fb_interpret advances v along the vector and writes one message per call until none remain, so
// every message reaches standard error.
bool Falhou(const ISC_STATUS* status)
{
    if (status[0] == 1 && status[1] != 0) {
        char linha[512];
        const ISC_STATUS* v = status;
        while (fb_interpret(linha, sizeof linha, &v) > 0)
            std::fprintf(stderr, "%s\n", linha);
        return true;
    }
    return false;
}

// Appends one parameter-block item: the tag byte, a single length byte, then the bytes of the
// value.
void Acrescentar(std::string& dpb, char item, const char* valor)
{
    dpb += item;
    dpb += static_cast<char>(std::strlen(valor));
    dpb += valor;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s BANCO USUARIO SENHA\n", argv[0]);
        return 2;
    }
    // The block starts with its version byte, and every item after it is tag, length, value.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    Acrescentar(dpb, isc_dpb_user_name, argv[2]);
    Acrescentar(dpb, isc_dpb_password, argv[3]);
    Acrescentar(dpb, isc_dpb_lc_ctype, "WIN1252");
    // SQL dialect item, with length 1 and value 3.
    dpb += static_cast<char>(isc_dpb_sql_dialect);
    dpb += static_cast<char>(1);
    dpb += static_cast<char>(3);
    dpb += static_cast<char>(isc_dpb_connect_timeout);
    dpb += static_cast<char>(4);
    // The four-byte timeout value contains zero bytes, so the constructor that takes a length is
    // needed; the C-string constructor would stop at the first zero.
    dpb += std::string("\x14\0\0\0", 4);

    ISC_STATUS_ARRAY status;
    isc_db_handle banco = 0;
    isc_tr_handle transacao = 0;
    isc_stmt_handle instrucao = 0;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    // A path length of 0 tells the call that the name is zero-terminated.
    isc_attach_database(status, 0, argv[1], &banco, static_cast<short>(dpb.size()), dpb.data());
    if (Falhou(status))
        return 1;
    isc_start_transaction(status, &transacao, 1, &banco, static_cast<unsigned short>(sizeof tpb), tpb);
    if (Falhou(status))
        return 1;
    isc_dsql_allocate_statement(status, &banco, &instrucao);
    // Makes room for seven column descriptors, one per selected column. sqln is the capacity, and
    // prepare sets sqld to the number of columns it actually described.
    std::vector<char> memoria(XSQLDA_LENGTH(7));
    auto* saida = reinterpret_cast<XSQLDA*>(memoria.data());
    saida->version = SQLDA_VERSION1;
    saida->sqln = 7;
    isc_dsql_prepare(status, &transacao, &instrucao, 0, kEntidades, 3, saida);
    if (Falhou(status))
        return 1;
    std::vector<std::vector<char>> dados(static_cast<std::size_t>(saida->sqld));
    std::vector<short> indicadores(static_cast<std::size_t>(saida->sqld));
    for (int i = 0; i < saida->sqld; ++i) {
        // The two extra bytes per column cover the length prefix that VARCHAR values carry ahead
        // of their sqllen bytes of text.
        dados[static_cast<std::size_t>(i)].resize(static_cast<std::size_t>(saida->sqlvar[i].sqllen) + 2);
        saida->sqlvar[i].sqldata = dados[static_cast<std::size_t>(i)].data();
        saida->sqlvar[i].sqlind = &indicadores[static_cast<std::size_t>(i)];
    }
    isc_dsql_execute(status, &transacao, &instrucao, 3, nullptr);
    if (Falhou(status))
        return 1;
    int linhas = 0;
    // Fetch returns 0 for each row and a nonzero value once the cursor stops, with 100 at its end.
    // The rows are only counted, never printed.
    while (isc_dsql_fetch(status, &instrucao, 3, saida) == 0)
        ++linhas;
    isc_dsql_free_statement(status, &instrucao, DSQL_drop);
    isc_commit_transaction(status, &transacao);
    if (Falhou(status))
        return 1;
    // The time is taken after the commit and before the detach, so the detach falls outside the
    // reported moment.
    timespec pronta{};
    clock_gettime(CLOCK_REALTIME, &pronta);
    isc_detach_database(status, &banco);
    // Seconds followed by nanoseconds padded to nine digits read as a single nanosecond count: 12
    // s and 5 ns print 12000000005.
    std::printf("[pronta em] %lld%09ld\n", static_cast<long long>(pronta.tv_sec), pronta.tv_nsec);
    std::printf("[consulta pronta] %d\n", linhas);
    return 0;
}
