/*
 * Builds argument lists for starting a file and hands them to Processos() detached.
 * EhProgramaWindows checks the first two bytes; when they are "MZ", the runner line read from
 * Arquivo_Local.ini in the program folder is split and put before the file and its split
 * parameters. A missing runner yields an empty list, which ExecutarPrograma turns into a message
 * box and SemExecutor.
 */
#include "platform/ExecutarPrograma.h"

#include <fstream>

#include "platform/Mensagens.h"
#include "platform/PastaPrograma.h"
#include "platform/PerfilIni.h"
#include "platform/Processos.h"

namespace {

std::string SemAspasExternas(const std::string& arquivo)
{
    // Strips quotes only when both ends have one: a value wrapped in quotes loses them, while a
    // lone leading quote stays.
    if (arquivo.size() >= 2 && arquivo.front() == '"' && arquivo.back() == '"')
        return arquivo.substr(1, arquivo.size() - 2);
    return arquivo;
}

} // namespace

bool EhProgramaWindows(const std::string& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    char inicio[2] = {};
    // A missing, unreadable or one-byte file gives false and is started directly.
    return entrada.read(inicio, 2) && inicio[0] == 'M' && inicio[1] == 'Z';
}

std::string ExecutorWindows()
{
    return LerPerfilPrivado(SECAO_EXECUTOR_WINDOWS, CHAVE_EXECUTOR_WINDOWS, "", PastaPrograma() + "Arquivo_Local.ini");
}

std::vector<std::string> ArgumentosExecucao(const std::string& arquivo, const std::string& parametros)
{
    const std::string caminho = SemAspasExternas(arquivo);
    std::vector<std::string> argumentos;
    if (EhProgramaWindows(caminho)) {
        argumentos = DividirLinhaComando(ExecutorWindows());
        if (argumentos.empty())
            return {};
    }
    // The file stays one argument even with blanks; only parametros is split. Example: runner
    // "wine", an "MZ" file /p/a.exe and "-x 1" give wine, /p/a.exe, -x, 1.
    argumentos.push_back(caminho);
    for (std::string& parametro : DividirLinhaComando(parametros))
        argumentos.push_back(std::move(parametro));
    return argumentos;
}

std::string MensagemSemExecutor(const std::string& arquivo)
{
    return "O programa \"" + SemAspasExternas(arquivo) + "\" é um programa do Windows e não há um \"Executor\" " +
           "configurado para abri-lo nesta máquina.\n\r" + "Informe-o no arquivo \"" + PastaPrograma() +
           "Arquivo_Local.ini\", seção [" + SECAO_EXECUTOR_WINDOWS + "], chave " + CHAVE_EXECUTOR_WINDOWS +
           " (por exemplo: " + CHAVE_EXECUTOR_WINDOWS + "=wine).";
}

TErroExecucao ExecutarPrograma(const std::string& arquivo, const std::string& parametros, TModoJanela modo,
                               std::string* motivo)
{
    ComandoProcesso comando;
    comando.argumentos = ArgumentosExecucao(arquivo, parametros);
    if (comando.argumentos.empty()) {
        MostrarMensagem(TITULO_SEM_EXECUTOR, MensagemSemExecutor(arquivo), TipoIcone::Erro);
        return TErroExecucao::SemExecutor;
    }
    comando.oculto = modo == TModoJanela::Oculta;
    if (Processos().Iniciar(comando))
        return TErroExecucao::Nenhum;
    // motivo is only written when the start fails, from Processos().UltimoErro().
    if (motivo)
        *motivo = Processos().UltimoErro();
    return TErroExecucao::NaoIniciado;
}

TErroExecucao ExecutarLinhaPrograma(const std::string& linha, TModoJanela modo)
{
    const std::vector<std::string> partes = DividirLinhaComando(linha);
    // A line that splits into nothing fails quietly, with no message box.
    if (partes.empty())
        return TErroExecucao::NaoIniciado;
    ComandoProcesso comando;
    if (EhProgramaWindows(partes.front())) {
        comando.argumentos = DividirLinhaComando(ExecutorWindows());
        if (comando.argumentos.empty()) {
            MostrarMensagem(TITULO_SEM_EXECUTOR, MensagemSemExecutor(partes.front()), TipoIcone::Erro);
            return TErroExecucao::SemExecutor;
        }
    }
    // Unlike ExecutarPrograma, the whole line is split, so the program's own path is split at
    // blanks unless quoted.
    comando.argumentos.insert(comando.argumentos.end(), partes.begin(), partes.end());
    comando.oculto = modo == TModoJanela::Oculta;
    return Processos().Iniciar(comando) ? TErroExecucao::Nenhum : TErroExecucao::NaoIniciado;
}
