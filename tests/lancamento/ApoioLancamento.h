#pragma once
// Shared pieces of the launch tests: a program folder of their own with a runner that records what it
// received, and the reading of what it recorded.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comum/PastaTemporaria.h"
#include "comum/Processo.h"
#include "platform/PastaPrograma.h"

inline std::string LerArquivo(const std::string& caminho)
{
    std::ifstream entrada(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

inline void EscreverArquivo(const std::string& caminho, const std::string& conteudo)
{
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// A program folder whose runner of Windows programs is a script that writes, beside itself, every argument
// it received followed by a NUL and its working folder, in "recebido-" + the name of the first ".exe" among
// its arguments ("recebido-direto" when there is none), the same name + ".pasta", and + ".fd" the list of
// its open descriptors (ls -l /proc/<pid>/fd).
class PastaProgramaTeste {
  public:
    PastaProgramaTeste()
    {
        m_raiz = m_temp.Caminho();
        DefinirPastaPrograma(m_raiz);
        EscreverArquivo(Executor(),
                        "#!/bin/sh\n"
                        "nome=direto\n"
                        "for a in \"$@\"; do case \"$a\" in *.exe) nome=$(basename \"$a\"); break;; esac; done\n"
                        "saida=\"$(dirname \"$0\")/recebido-$nome\"\n"
                        "ls -l /proc/$$/fd > \"$saida.fd\"\n"
                        "pwd > \"$saida.pasta\"\n"
                        "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$saida.tmp\"\n"
                        "mv \"$saida.tmp\" \"$saida\"\n");
        std::filesystem::permissions(Executor(), std::filesystem::perms::owner_all);
    }
    ~PastaProgramaTeste() { DefinirPastaPrograma(""); }

    const std::string& Raiz() const { return m_raiz; }
    std::string Executor() const { return m_raiz + "executor/executor.sh"; }
    void ConfigurarExecutor(const std::string& valor) const
    {
        EscreverArquivo(m_raiz + "Arquivo_Local.ini", "[EXECUTOR_WINDOWS]\nVALOR=" + valor + "\n");
    }

    // The arguments the runner received, once it has written them (empty after the wait).
    std::vector<std::string> Recebido(const std::string& programa = "direto",
                                      std::chrono::milliseconds espera = std::chrono::seconds(10)) const
    {
        const std::string arquivo = m_raiz + "executor/recebido-" + programa;
        const auto limite = std::chrono::steady_clock::now() + espera;
        while (!std::filesystem::exists(arquivo) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> argumentos;
        std::string atual;
        for (char c : LerArquivo(arquivo)) {
            if (c == '\0') {
                argumentos.push_back(atual);
                atual.clear();
            }
            else {
                atual += c;
            }
        }
        return argumentos;
    }
    std::string PastaRecebida(const std::string& programa = "direto") const
    {
        return LerArquivo(m_raiz + "executor/recebido-" + programa + ".pasta");
    }

  private:
    PastaTemporaria m_temp{"ativador-lancamento"};
    std::string m_raiz;
};

inline std::string PastaAtual()
{
    return std::filesystem::current_path().string();
}
