/*
 * Wires the selection module's two hand-built chains, UltVerMod and FTP, each a query read by a
 * provider that feeds a client dataset. Encadear names the three parts qry, dsp and cds plus the
 * suffix, and declares the single integer parameter on both the query and the client dataset.
 */
#include "datamodules/uDmSelGeral.h"

// Starts null; the constructor does not set it.
TDmSelGeral* DmSelGeral = nullptr;

namespace {

// Binds one query -> provider -> client dataset chain, with the parameters declared on both ends.
void Encadear(TConexaoSQL& conexao, const std::string& sufixo, const std::string& sql, const std::string& parametro,
              TSQLQuery& qry, TDataSetProvider& dsp, TClientDataSet& cds)
{
    qry.Name = "qry" + sufixo;
    qry.SQLConnection = &conexao;
    qry.SQL.SetText(sql);
    qry.ParamByName(parametro).tipo = TipoCampo::Inteiro;
    dsp.Name = "dsp" + sufixo;
    dsp.DataSet = &qry;
    cds.Name = "cds" + sufixo;
    cds.SetProvider(&dsp);
    cds.Params.CreateParam(parametro, TipoCampo::Inteiro);
}

// The subquery picks the module-platform's highest version that has at least one build, and GROUP
// BY gives one row per application file with that version's highest build. Versions 3 (no builds)
// and 2 (builds 5 and 7) give VERSAO_MODULO 2 and BUILD_VERSAO 7.
const char* const SQL_ULT_VER_MOD =
    "SELECT MA.NOME_ARQUIVO_APLICACAO, M.ID_SYS_MODULO, VM.VERSAO_MODULO,\n"
    "       MAX(BV.BUILD_VERSAO) AS BUILD_VERSAO\n"
    "FROM SYS_MODULO M\n"
    "  INNER JOIN COD_TIPO_MODULO TM ON TM.ID_COD_TIPO_MODULO = M.ID_COD_TIPO_MODULO\n"
    "  INNER JOIN SYS_MODULO_PLATAFORMA MP ON MP.ID_SYS_MODULO = M.ID_SYS_MODULO\n"
    "  INNER JOIN SYS_PLATAFORMA P ON P.ID_SYS_PLATAFORMA = MP.ID_SYS_PLATAFORMA\n"
    "  INNER JOIN SYS_MODULO_ARQUIVO MA ON MA.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA\n"
    "  INNER JOIN SYS_VERSAO_MODULO VM ON VM.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA\n"
    "  INNER JOIN SYS_BUILD_VERSAO BV ON BV.ID_SYS_VERSAO_MODULO = VM.ID_SYS_VERSAO_MODULO\n"
    "WHERE M.ID_SYS_MODULO = :ID_SYS_MODULO\n"
    "  AND M.ID_COD_STATUS = 1\n"
    "  AND TM.ID_COD_TIPO_MODULO IN (1, 2)\n"
    "  AND P.IDENTIFICACAO_PLATAFORMA = 'DEL'\n"
    "  AND VM.VERSAO_MODULO = (SELECT MAX(VM2.VERSAO_MODULO) FROM SYS_VERSAO_MODULO VM2\n"
    "                          WHERE VM2.ID_SYS_MODULO_PLATAFORMA = MP.ID_SYS_MODULO_PLATAFORMA\n"
    "                            AND EXISTS (SELECT 1 FROM SYS_BUILD_VERSAO BV2\n"
    "                                        WHERE BV2.ID_SYS_VERSAO_MODULO = VM2.ID_SYS_VERSAO_MODULO))\n"
    "GROUP BY M.ID_SYS_MODULO, MA.NOME_ARQUIVO_APLICACAO, VM.VERSAO_MODULO\n"
    "ORDER BY M.ID_SYS_MODULO, MA.NOME_ARQUIVO_APLICACAO";

const char* const SQL_FTP =
    "SELECT ID_SYS_FTP, ID_COD_STATUS, ID_SYS_USUARIO_CADASTRO, ENDERECO_IP_CADASTRO, DATA_CADASTRO,\n"
    "       ID_SYS_USUARIO_ATUALIZACAO, ENDERECO_IP_ULTIMA_ATUALIZACAO, DATA_ULTIMA_ATUALIZACAO,\n"
    "       NOME_FTP, HOST_FTP, PORTA_FTP, USUARIO, SENHA_ACESSO, ID_COD_TIPO_FTP\n"
    "FROM SYS_FTP\n"
    "WHERE ID_COD_TIPO_FTP = :ID_COD_TIPO_FTP\n"
    "ORDER BY ID_SYS_FTP";

} // namespace

TDmSelGeral::TDmSelGeral(TConexaoSQL& conexao)
{
    // UltVerMod is keyed by ID_SYS_MODULO and FTP by ID_COD_TIPO_FTP; neither dataset is opened
    // here.
    Encadear(conexao, "UltVerMod", SQL_ULT_VER_MOD, "ID_SYS_MODULO", qryUltVerMod, dspUltVerMod, cdsUltVerMod);
    Encadear(conexao, "FTP", SQL_FTP, "ID_COD_TIPO_FTP", qryFTP, dspFTP, cdsFTP);
}
