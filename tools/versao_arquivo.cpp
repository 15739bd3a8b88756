// versao-arquivo FILE...: the version and size of each file, for support staff (this system has no file
// properties dialog to show a library's version). One line per file: name, padded four-part version,
// plain four-part version and size in bytes, separated by tabs. A file whose version cannot be read gets the
// program's own error message on the error output instead. Exit status 1 when any file failed, 2 without files.
#include <cstdio>
#include <string>

#include "platform/Excecoes.h"
#include "platform/TextoTerminal.h"
#include "workstation/Lib_Geral.h"

namespace {

// The message names the file as given on the command line: only the text around the name is converted.
std::string MensagemParaTerminal(const std::string& mensagem, const std::string& arquivo)
{
    const std::size_t pos = mensagem.find(arquivo);
    if (arquivo.empty() || pos == std::string::npos)
        return Cp1252ParaUtf8(mensagem);
    return Cp1252ParaUtf8(mensagem.substr(0, pos)) + arquivo + Cp1252ParaUtf8(mensagem.substr(pos + arquivo.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: versao-arquivo ARQUIVO...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arquivo = argv[i];
        try {
            const std::string preenchido = VersaoArquivoTexto(arquivo, false, 0);
            const std::string simples = VersaoArquivoTexto(arquivo, true, 0);
            const double tamanho = TamanhoArquivo(arquivo, 0);
            std::printf("%s\t%s\t%s\t%.0f\n", arquivo.c_str(), preenchido.c_str(), simples.c_str(), tamanho);
        }
        catch (const Exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", MensagemParaTerminal(e.Message(), arquivo).c_str());
            status = 1;
        }
    }
    return status;
}
