#pragma once
// A temporary folder for one test or fixture, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <stdlib.h>

class PastaTemporaria {
  public:
    explicit PastaTemporaria(const std::string& prefixo = "ativador-teste")
    {
        std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
        if (!mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp falhou: " + modelo);
        m_raiz = modelo;
    }
    ~PastaTemporaria()
    {
        std::error_code ignorado;
        std::filesystem::remove_all(m_raiz, ignorado);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    // The folder without its trailing separator.
    const std::string& Raiz() const { return m_raiz; }
    // The folder with its trailing separator.
    std::string Caminho() const { return m_raiz + "/"; }
    std::string operator/(const std::string& nome) const { return Caminho() + nome; }

    // Writes a file in the folder and returns its path.
    std::string Escrever(const std::string& nome, const std::string& conteudo) const
    {
        std::ofstream(Caminho() + nome, std::ios::binary) << conteudo;
        return Caminho() + nome;
    }
    std::string Ler(const std::string& nome) const { return LerArquivo(Caminho() + nome); }
    bool Existe(const std::string& nome) const { return std::filesystem::exists(Caminho() + nome); }

    static std::string LerArquivo(const std::string& caminho)
    {
        std::ifstream entrada(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    }

  private:
    std::string m_raiz;
};
