/*
 * Checks names taken from the database against the program folder and fetches one file from the
 * FTP session into its final place. BuscarArquivo first validates both names, the digest and the
 * size bound, before anything touches the disk. It then removes leftovers of killed fetches and
 * downloads into a receiving file beside the target. That file is checked by size and SHA-256
 * through its descriptor and renamed over the target. PREFIXO_DOWNLOAD and MARCA_DOWNLOAD tie the
 * receiving files to the leftover cleanup in RemoverRestosDeBusca.
 */
#include "update/BuscaArquivo.h"

#include <algorithm>
#include <cstring>

#include "platform/EfeitosArquivo.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"
#include "workstation/Lib_Criptografia.h"

namespace {

bool Separador(char c)
{
    return c == '/' || c == '\\';
}

std::string Erro(int numero)
{
    return std::strerror(numero);
}

// The file the user knows, for messages: the final path without the download prefix of the update's "New_"
// copies, never the temporary name.
std::string NomeConhecido(const std::string& pastaFinal, const std::string& nomeFinal)
{
    const std::string prefixo = PREFIXO_DOWNLOAD;
    // The strict ">" keeps a name that is only the prefix unchanged; "New_app.so" becomes
    // "app.so".
    const bool comPrefixo = nomeFinal.size() > prefixo.size() && nomeFinal.compare(0, prefixo.size(), prefixo) == 0;
    return pastaFinal + (comPrefixo ? nomeFinal.substr(prefixo.size()) : nomeFinal);
}

} // namespace

bool NomeDentroDaPasta(const std::string& nome)
{
    if (nome.empty() || Separador(nome.front()))
        return false;
    // Any character followed by ':' is refused, not only a drive letter: "a:b" fails as well as
    // "C:x".
    if (nome.size() >= 2 && nome[1] == ':')
        return false;
    std::string parte;
    // The index runs one past the end so that the last component is judged too: "lib/" ends with
    // an empty component and is refused, like "a//b" and "./x".
    for (std::size_t i = 0; i <= nome.size(); ++i) {
        if (i == nome.size() || Separador(nome[i])) {
            if (parte.empty() || parte == "." || parte == "..")
                return false;
            parte.clear();
            continue;
        }
        if (static_cast<unsigned char>(nome[i]) < 0x20 || nome[i] == 0x7F)
            return false;
        parte += nome[i];
    }
    return true;
}

std::string MensagemNomeForaDaPasta(const std::string& nome)
{
    // The name as the database holds it, its control characters made visible.
    const std::string motivo =
        TemCaractereDeControle(nome) ? "contém caracteres de controle" : "aponta para fora da pasta do \"ATIVADOR\"";
    return "O nome de arquivo \"" + EscaparControles(nome) + "\" registrado no \"Banco de Dados\" " + motivo +
           ": ele não será buscado, gravado nem aberto.\n\rEntre em contato com o \"Administrador\" do \"Sistema\".";
}

ENomeForaDaPasta::ENomeForaDaPasta(const std::string& nome) : Exception(MensagemNomeForaDaPasta(nome))
{
}

std::string CaminhoNaPasta(const std::string& pasta, const std::string& nome)
{
    if (!NomeDentroDaPasta(nome))
        throw ENomeForaDaPasta(nome);
    std::string caminho = pasta + nome;
    // Starts after the folder, so only the name's backslashes become "/" and the folder is kept as
    // given.
    for (std::size_t i = pasta.size(); i < caminho.size(); ++i)
        if (caminho[i] == '\\')
            caminho[i] = '/';
    return caminho;
}

std::int64_t BuscarArquivo(TClienteFTP& ftp, const TArquivoBusca& arquivo, const TOpcoesBusca& opcoes)
{
    const std::string caminho = CaminhoNaPasta(arquivo.pasta, arquivo.nomeLocal);
    // CaminhoNaPasta checked only the local name; the remote one needs its own check.
    if (!NomeDentroDaPasta(arquivo.nomeRemoto))
        throw ENomeForaDaPasta(arquivo.nomeRemoto);
    std::string remoto = arquivo.nomeRemoto;
    for (char& c : remoto)
        if (c == '\\')
            c = '/';
    // "/opt/app/lib/x.so" splits into pastaFinal "/opt/app/lib/" and nomeFinal "x.so"; with no
    // slash pastaFinal is empty.
    const std::size_t barra = caminho.find_last_of('/');
    const std::string pastaFinal = barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
    const std::string nomeFinal = caminho.substr(pastaFinal.size());

    // Lowercased once so a digest registered in upper case compares with the check further down;
    // an empty one refuses the file before any disk work.
    const std::string esperado = MinusculasAscii(arquivo.sha256);
    if (esperado.empty())
        throw EDigestoRecusado(opcoes.mensagemSemDigesto);
    // An unknown size (-1) never exceeds the limit here; the transfer bound below then stops it.
    if (arquivo.tamanho > opcoes.limiteBytes)
        throw ETransferenciaGrande("O arquivo \"" + arquivo.nomeRemoto + "\" tem " + std::to_string(arquivo.tamanho) +
                                   " bytes: é maior que o limite de " + std::to_string(opcoes.limiteBytes) +
                                   " bytes de uma transferência.");

    RemoverRestosDeBusca(pastaFinal);

    // Never through a link: a folder on the way that leads out of the program folder is refused.
    if (!PastasDentroDaRaiz(arquivo.pasta, caminho))
        throw ENomeForaDaPasta(arquivo.nomeLocal);

    // The mode of the regular file replaced (a link lends none); a first fetch is executable by its owner.
    const mode_t modo = ModoDaSubstituicao(caminho, ModoComMascara(0755) | 0700);
    const std::string conhecido = NomeConhecido(pastaFinal, nomeFinal);

    std::string ultimoErro;
    bool tamanhoErrado = false;
    // At least one attempt runs even when downloads is zero or negative.
    for (int tentativa = 1; tentativa <= std::max(1, opcoes.downloads); ++tentativa) {
        // A nameless file where the file system offers one, so that a killed process leaves nothing.
        TArquivoTemporario recepcao;
        // Every attempt gets a new receiving file, so nothing of a failed attempt's body is
        // reused.
        if (!recepcao.CriarSemNome(caminho, PREFIXO_DOWNLOAD, MARCA_DOWNLOAD))
            throw EInOutError("Não foi possível gravar o arquivo \"" + conhecido + "\": " + Erro(recepcao.Erro()));

        std::int64_t limite = opcoes.limiteBytes;
        const std::int64_t livre = EspacoLivre(pastaFinal);
        // A negative free space means unknown and keeps the configured limit. With a 2 GiB limit
        // and 500 MB free, a 600 MB file is refused at once. An unknown size gets the limit
        // lowered to 500 MB.
        if (livre >= 0 && livre < limite) {
            if (arquivo.tamanho > livre)
                throw ETransferenciaGrande("Não há espaço livre no disco para o arquivo \"" + arquivo.nomeRemoto +
                                           "\" (" + std::to_string(arquivo.tamanho) +
                                           " bytes; livres: " + std::to_string(livre) + ").");
            limite = livre;
        }

        std::int64_t recebidos = 0;
        try {
            recebidos = ftp.Baixar(remoto, recepcao.fd(), limite, opcoes.progresso);
        }
        catch (const ETransferenciaCancelada&) {
            throw;
        }
        catch (const ETerminoSolicitado&) {
            throw;
        }
        catch (const ETransferenciaGrande&) {
            throw;
        }
        catch (const EInOutError&) {
            throw;
        }
        catch (const ETransferenciaCurta& erro) {
            // Remembered so that, if this was the last attempt, the failure is raised as
            // ETamanhoDiferente.
            ultimoErro = erro.what();
            tamanhoErrado = true;
            continue;
        }
        catch (const std::exception& erro) {
            ultimoErro = erro.what();
            tamanhoErrado = false;
            continue;
        }
        // Compared only when the server gave a size.
        if (arquivo.tamanho >= 0 && recebidos != arquivo.tamanho) {
            ultimoErro = "O arquivo \"" + arquivo.nomeRemoto + "\" chegou com " + std::to_string(recebidos) + " de " +
                         std::to_string(arquivo.tamanho) + " bytes.";
            tamanhoErrado = true;
            continue;
        }
        // Checked through this process's own descriptor: no other process can change what is checked.
        if (DigestoSHA256Descritor(recepcao.fd(), caminho) != esperado) {
            ultimoErro = opcoes.mensagemDigestoDiferente;
            tamanhoErrado = false;
            continue;
        }

        // The mode is set before the identity check and the rename, so the final name never shows
        // the file with another mode.
        if (!recepcao.Concluir(modo))
            throw EInOutError("Não foi possível gravar o arquivo \"" + conhecido + "\": " + Erro(recepcao.Erro()));
        // The name must still be this file's when it is renamed.
        if (!recepcao.MesmoArquivo())
            throw EInOutError("O arquivo baixado \"" + conhecido + "\" foi trocado por outro antes de ser usado.");
        if (!recepcao.Substituir(caminho))
            throw EInOutError("Não foi possível substituir o arquivo \"" + caminho + "\": " + Erro(recepcao.Erro()));
        return recebidos;
    }
    // Only the last attempt's error decides the exception raised.
    if (tamanhoErrado)
        throw ETamanhoDiferente(ultimoErro);
    // A digest mismatch is recognised by its message text, which the loop stored unchanged.
    if (ultimoErro == opcoes.mensagemDigestoDiferente)
        throw EDigestoRecusado(ultimoErro);
    throw Exception(ultimoErro);
}

int RemoverRestosDeBusca(const std::string& pasta)
{
    // Uses the same prefix and marker as CriarSemNome above, so only receiving files of this fetch
    // are matched.
    return RemoverTemporariosAbandonados(pasta, PREFIXO_DOWNLOAD, MARCA_DOWNLOAD);
}
