/*
 * Builds the launch texts that depend only on their inputs. These are the date-based token, the
 * eleven command pieces and their joined line, and the diagnostic that shows those pieces with
 * passwords masked. It also builds the executable path and its reverse, and the access-record and
 * self-updater texts. PecasComando is the one place the pieces are made, so the command line and
 * the diagnostic always quote and space a value the same way.
 */
#include "lancamento/PecasLancamento.h"

#include "platform/TextoSistema.h"
#include "update/BuscaArquivo.h"
#include "workstation/Lib_Criptografia.h"

namespace {
const std::string LINHA_ASTERISCOS = " - " + std::string(79, '*');
// Printed in place of both passwords, so the diagnostic never holds them, and its fixed length
// hides their size as well.
const std::string SENHA_OCULTA = " " + std::string(8, '*');
} // namespace

std::string TokenLancamento(TDateTime agora, const std::string& sufixo)
{
    // Any moment of one local day with one suffix yields the same digest, so a module can
    // recompute it from the shared setting to check the token it was given.
    return DigestoHex(DigestoMD5(FormatarDataHora("yyyymmdd", agora) + sufixo));
}

std::array<std::string, PECAS_COMANDO> PecasComando(const TDadosComando& d)
{
    return {" " + d.token,         " \"" + d.bancoDados + "\"", " " + d.usuario,
            " " + d.senha,         " " + d.idUsuario,           " " + d.idModulo,
            " " + d.idDominio,     " " + d.codigoEntidade,      " " + d.cnpj,
            " " + d.usuarioCripto, " " + d.senhaCripto};
}

std::string LinhaComandoModulo(const TDadosComando& dados)
{
    std::string linha;
    for (const std::string& peca : PecasComando(dados))
        linha += peca;
    return linha;
}

std::string DiagnosticoParametros(const TDadosComando& dados)
{
    // Indices follow PecasComando's order: 1 is the quoted database, 2 the user, 4 the user id, 5
    // the module, 6 the domain, 7 the entity, 8 the CNPJ and 9 the encrypted user. Pieces 0
    // (token), 3 and 10 (the passwords) are never printed.
    const auto p = PecasComando(dados);
    const std::string linhas[] = {
        LINHA_ASTERISCOS,
        " - \"PARÂMETROS\" passados para o \"APLICATIVO\", para efeito de \"VERIFICAÇÃO\" de erros ...",
        LINHA_ASTERISCOS,
        " - Endereço e Nome do \"BD\" = " + p[1],
        " - Nome criptografado do Usuário do \"BD\" = " + p[9],
        " - Senha criptografada do \"BD\"                  = " + SENHA_OCULTA,
        " - Usuário do \"BD\"        = " + p[2],
        " - Senha do \"BD\"          = " + SENHA_OCULTA,
        " - Código do Usuário    = " + p[4],
        " - Módulo                      = " + p[5],
        " - Domínio                     = " + p[6],
        " - Código da Entidade  = " + p[7],
        " - CNPJ da Entidade     = " + p[8],
        LINHA_ASTERISCOS,
    };
    std::string texto;
    for (const std::string& linha : linhas) {
        // QUEBRA goes only between lines, so the text neither starts nor ends with a break.
        if (!texto.empty())
            texto += QUEBRA;
        texto += linha;
    }
    return texto;
}

std::string CaminhoExecutavelModulo(const std::string& pastaPrograma, const std::string& nomeArquivo)
{
    // A "\\" in a registered name separates folders; a name that leaves the folder is refused (ENomeForaDaPasta).
    if (nomeArquivo == ARQUIVO_ATUALIZADOR)
        return CaminhoNaPasta(pastaPrograma, nomeArquivo);
    return CaminhoNaPasta(pastaPrograma, std::string("Executaveis") + SEPARADOR_PASTA + nomeArquivo);
}

std::string NomeArquivoDoCaminho(const std::string& caminho)
{
    // "a\\b.exe" and "a/b.exe" both give "b.exe"; with no separator the whole text is returned,
    // and a trailing separator gives an empty name.
    const std::size_t barra = caminho.find_last_of("/\\");
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::string NomeRegistradoDoCaminho(const std::string& pastaPrograma, const std::string& caminho)
{
    // A path equal to the folder, shorter than it, or not starting with it byte for byte (letter
    // case counts) falls back to its last component.
    if (caminho.size() <= pastaPrograma.size() || caminho.compare(0, pastaPrograma.size(), pastaPrograma) != 0)
        return NomeArquivoDoCaminho(caminho);
    // The cut keeps exactly what follows pastaPrograma, so that folder must end with its separator
    // for the "Executaveis/" strip to match; "<pasta>Atualizador.exe" gives "Atualizador.exe".
    std::string nome = caminho.substr(pastaPrograma.size());
    for (char& c : nome)
        if (c == '\\')
            c = '/';
    const std::string executaveis = "Executaveis/";
    if (nome.compare(0, executaveis.size(), executaveis) == 0)
        nome.erase(0, executaveis.size());
    return nome;
}

std::string DataHoraAbertura(TDateTime agora)
{
    return FormatarDataHora("yyyy-mm-dd  hh:nn:ss", agora);
}

std::string UsuarioLogadoAbertura(const std::string& usuarioSistema, const std::string& operador)
{
    return usuarioSistema + " | " + operador;
}

std::string LinhaComandoAutoAtualizador(const std::string& host, const std::string& porta, const std::string& usuario,
                                        const std::string& senha)
{
    return host + " " + porta + " " + usuario + " " + senha;
}
