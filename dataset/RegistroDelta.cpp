#include "dataset/RegistroDelta.h"

namespace {

bool MesmoNome(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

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
