#pragma once
// One program folder per test, a fixed clock, the boxes recorded and the program-wide state back to its start.
#include <filesystem>
#include <string>

#include "comum/PastaTemporaria.h"
#include "configuracao/Lib_Variaveis.h"
#include "platform/DataHora.h"
#include "platform/MensagensGravadas.h"
#include "platform/PastaPrograma.h"
#include "update/Lib_ATV.h"
#include "workstation/Lib_Geral.h"

// The moment every log line of these tests carries.
inline TDateTime MomentoTeste()
{
    return EncodeDateTime({2026, 3, 9, 14, 5, 7, 0});
}
inline const std::string CARIMBO_TESTE = "09/03/2026 14:05:07";

class AmbienteAtualizacao {
  public:
    AmbienteAtualizacao()
    {
        LimparVariaveis();
        ListaAtualizacao.clear();
        DecimalSeparator = ',';
        DefinirPastaPrograma(pasta.Caminho());
        DefinirRelogio(MomentoTeste);
        std::filesystem::create_directory(pasta / "Executaveis");
    }
    ~AmbienteAtualizacao()
    {
        DefinirRelogio({});
        DefinirPastaPrograma({});
        LimparVariaveis();
        ListaAtualizacao.clear();
        DecimalSeparator = ',';
    }
    AmbienteAtualizacao(const AmbienteAtualizacao&) = delete;
    AmbienteAtualizacao& operator=(const AmbienteAtualizacao&) = delete;

    // Copies a Windows library fixture of the given version ("1.5.2.4731") to a name in the program folder
    // (a "\" in the name separates folders, as in the database).
    void Biblioteca(const std::string& nome, const std::string& versao) const
    {
        std::string relativo = nome;
        for (char& c : relativo)
            if (c == '\\')
                c = '/';
        const std::filesystem::path destino = pasta / relativo;
        std::filesystem::create_directories(destino.parent_path());
        std::filesystem::copy_file(std::string(PASTA_VERSOES) + "/v" + versao + ".dll", destino,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The copy in both folders.
    void Ambas(const std::string& nome, const std::string& versao) const
    {
        Biblioteca(nome, versao);
        Biblioteca("Executaveis\\" + nome, versao);
    }

    // The log's bytes; empty when there is no log file.
    std::string Log() const
    {
        return std::filesystem::exists(pasta / "Ativador.log") ? pasta.Ler("Ativador.log") : std::string();
    }

    PastaTemporaria pasta{"ativador-atualizacao"};
    MensagensGravadas caixas;
};

// Lines as the log writes them: each followed by CR LF.
inline std::string Linhas(std::initializer_list<std::string> linhas)
{
    std::string texto;
    for (const std::string& l : linhas)
        texto += l + "\r\n";
    return texto;
}
