/*
 * Looks up the columns of one change by name, linearly and in order, using MesmoNome. FieldByName
 * raises where FindField returns null.
 */
#include "dataset/RegistroDelta.h"

#include "dataset/ConexaoSQL.h"

TCampoDelta* TRegistroDelta::FindField(const std::string& nome)
{
    for (auto& campo : Campos)
        if (MesmoNome(campo.FieldName, nome))
            return &campo;
    return nullptr;
}

TCampoDelta& TRegistroDelta::FieldByName(const std::string& nome)
{
    if (TCampoDelta* campo = FindField(nome))
        return *campo;
    throw Exception("Campo '" + nome + "' não encontrado");
}
