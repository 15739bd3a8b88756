#pragma once
// The security data module: the lookups of a status id by its letter and of a platform id by its identification,
// the audit columns of the registry records, the entity list and the module list of the login window, the access
// record of a launch, the password expiry and the module file lookup. Every statement runs on the connection of
// the connection data module it is given.
#include <string>

#include "dataset/CadeiaDataSet.h"

class TDmConexao;

class TDmSeguranca {
  public:
    // Binds every statement to conexao.SqlCon; the module uses the connection's query operations too.
    explicit TDmSeguranca(TDmConexao& conexao);
    TDmSeguranca(const TDmSeguranca&) = delete;
    TDmSeguranca& operator=(const TDmSeguranca&) = delete;

    // Every chain of the module (qry -> dsp -> cds), by suffix, as its table declares them.
    TCadeiasDataSet Cadeias;

    // COD_STATUS by SIGLA_STATUS.
    TSQLQuery qryStatus;
    // SYS_PLATAFORMA by IDENTIFICACAO_PLATAFORMA.
    TSQLQuery qryPlataforma;
    // The entity list: database path parts, person and CNPJ of every entity, in the server's order.
    TClientDataSet& cdsEntidade = Cadeias["Entidade"].cds;
    // The modules a user may open (parameter ID_SYS_USUARIO_SISTEMA), by entry name.
    TClientDataSet& cdsDomMod = Cadeias["DomMod"].cds;
    // Inserts one access record into SYS_LOG_ABERTURA; its ten parameters are texts.
    TSQLQuery qryInsSisLogAber;

    // ID_COD_STATUS of the letter; 0 when no status has it.
    int IdStatusPorSigla(const std::string& sigla);
    // ID_SYS_PLATAFORMA of the identification; 0 when no platform has it.
    int IdPlataforma(const std::string& identificacao);

    // The creation audit columns of the record being edited or inserted: workstation address as one decimal
    // number, the server's clock and IdUsuarioAtual. Raises at the first missing field (earlier ones stay set).
    void PreencherAuditoriaInclusao(TDataSet& dataSet);
    // The same for the last-change audit columns.
    void PreencherAuditoriaAlteracao(TDataSet& dataSet);

    // Marks the current record as about to be deleted ("100.000.000.000" as its creation address) and posts it.
    // When the mark cannot be posted (a rule refuses the record, a field is missing) the record is put back as it
    // was before the error goes on: a mark left in the buffer would be saved for good by the next post.
    void MarcarExclusao(TDataSet& dataSet);
    // Change-log hook called after each record the database accepted; it records nothing.
    void RegistrarLogDML(const std::string& tabela, int tipoAtualizacao, int operacaoPendente, TDataSet* dataSet);

    // False when the user's password has expired (days counted on the server's date). In the last 10 days before
    // it expires, shows the information box "Sua Senha expira hoje!" or "Sua Senha expira em N dia(s)." first.
    bool VerificarExpiracaoSenha(int idUsuario);
    // The executable file name of a module on the desktop platform ("DEL"), empty when none is registered; also
    // stored in NomeAplicativo.NomeArquivo. With several files the lowest ID_SYS_MODULO_ARQUIVO comes first.
    std::string NomeArquivoModulo(int idModulo);

  private:
    void PreencherAuditoria(TDataSet& dataSet, const char* campoEndereco, const char* campoData,
                            const char* campoUsuario);
    TDmConexao& m_conexao;
};

// The program's security data module (owned by whoever created it).
extern TDmSeguranca* DmSeguranca;

// The warning window of the password expiry, in days.
inline constexpr int DIAS_AVISO_EXPIRACAO = 10;
// The creation address that marks a record about to be deleted.
inline constexpr const char* MARCA_EXCLUSAO = "100.000.000.000";
