/*
 * Maps a registered path onto the spelling the FTP server lists, part by part. Each folder is
 * listed through m_ftp at most once and the result is cached, including the empty list kept for a
 * folder that failed.
 */
#include "update/NomesServidor.h"

#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"

const std::vector<std::string>& TNomesServidor::Nomes(const std::string& pasta)
{
    auto achada = m_pastas.find(pasta);
    if (achada != m_pastas.end())
        return achada->second;
    std::vector<std::string> nomes;
    try {
        nomes = m_ftp.Listar(pasta);
    }
    catch (const ETerminoSolicitado&) {
        throw;
    }
    catch (const ETransferenciaCancelada&) {
        throw;
    }
    catch (const std::exception&) {
        // A folder the server does not have (or will not list) has no other spelling to offer.
    }
    return m_pastas.emplace(pasta, std::move(nomes)).first->second;
}

std::string TNomesServidor::NomeNoServidor(const std::string& nome)
{
    std::string resultado;
    std::size_t inicio = 0;
    bool listavel = true;
    // "<=" lets an empty name or a trailing "/" yield a final empty part, and empty parts are
    // copied without listing. For example, with "Sub" in the login folder, "SUB/COMUM.DLL" lists
    // "Sub/" next.
    while (inicio <= nome.size()) {
        std::size_t barra = nome.find('/', inicio);
        if (barra == std::string::npos)
            barra = nome.size();
        std::string parte = nome.substr(inicio, barra - inicio);
        if (listavel && !parte.empty()) {
            const std::vector<std::string>& nomes = Nomes(resultado);
            bool exato = false;
            const std::string* outraCaixa = nullptr;
            // An exact name anywhere in the listing beats a case variant listed before it.
            for (const std::string& listado : nomes) {
                if (listado == parte) {
                    exato = true;
                    break;
                }
                if (!outraCaixa && IguaisSemCaixaAscii(listado, parte))
                    outraCaixa = &listado;
            }
            if (!exato && outraCaixa)
                parte = *outraCaixa;
            // Below a folder the server lacks there is nothing to list.
            listavel = exato || outraCaixa;
        }
        resultado += parte;
        if (barra == nome.size())
            break;
        resultado += '/';
        inicio = barra + 1;
    }
    return resultado;
}
