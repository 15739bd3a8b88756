#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

class PastaTemporaria {
public:
    PastaTemporaria()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "ativador-teste-XXXXXX").string();
        m_caminho = mkdtemp(modelo.data());
    }
    ~PastaTemporaria()
    {
        std::error_code ignorado;
        std::filesystem::remove_all(m_caminho, ignorado);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    // The folder with its trailing separator.
    std::string Caminho() const { return m_caminho.string() + "/"; }
    std::string operator/(const std::string& nome) const { return Caminho() + nome; }

    void Escrever(const std::string& nome, const std::string& conteudo) const
    {
        std::ofstream(Caminho() + nome, std::ios::binary) << conteudo;
    }
    std::string Ler(const std::string& nome) const { return LerArquivo(Caminho() + nome); }
    bool Existe(const std::string& nome) const { return std::filesystem::exists(Caminho() + nome); }

    static std::string LerArquivo(const std::string& caminho)
    {
        std::ifstream entrada(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_caminho;
};
