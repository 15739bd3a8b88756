#include "e2e/TelaVirtual.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include "comum/Processo.h"

namespace {

using namespace std::chrono_literals;

// The window manager to start: openbox when it is installed, unless ATIVADOR_E2E_GERENCIADOR=nenhum.
std::string ProgramaGerenciador()
{
    if (const char* escolha = std::getenv("ATIVADOR_E2E_GERENCIADOR"); escolha && std::string(escolha) == "nenhum")
        return {};
    const char* caminhos = std::getenv("PATH");
    std::istringstream pastas(caminhos ? caminhos : "/usr/bin:/bin");
    for (std::string pasta; std::getline(pastas, pasta, ':');)
        if (!pasta.empty() && access((pasta + "/openbox").c_str(), X_OK) == 0)
            return pasta + "/openbox";
    return {};
}

std::string SemFimDeLinha(std::string texto)
{
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r'))
        texto.pop_back();
    return texto;
}

} // namespace

TelaVirtual::TelaVirtual()
{
    // Xvfb picks a free display number itself and writes it on the descriptor it is given: its standard output.
    const std::string saida = m_pasta / "xvfb.txt";
    m_pid = IniciarProcesso({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                            {}, saida);
    const std::regex numero("^([0-9]+)$");
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (m_display.empty() && std::chrono::steady_clock::now() < limite) {
        std::istringstream linhas(PastaTemporaria::LerArquivo(saida));
        std::smatch m;
        for (std::string linha; std::getline(linhas, linha);)
            if (std::regex_match(linha, m, numero))
                m_display = ":" + m[1].str();
        if (m_display.empty())
            std::this_thread::sleep_for(50ms);
    }
    if (m_display.empty()) {
        EncerrarProcesso(m_pid);
        throw std::runtime_error("o Xvfb não informou a sua tela: " + PastaTemporaria::LerArquivo(saida));
    }

    const std::string gerenciador = ProgramaGerenciador();
    if (gerenciador.empty())
        return;
    // Its own home and configuration folders: the user's settings of the window manager stay out of the tests.
    const std::string casa = m_pasta / "casa";
    std::filesystem::create_directories(casa);
    m_gerenciador = IniciarProcesso({gerenciador, "--sm-disable"},
                                    {"DISPLAY=" + m_display, "HOME=" + casa, "XDG_CONFIG_HOME=" + casa + "/.config",
                                     "XDG_CACHE_HOME=" + casa + "/.cache", "XDG_DATA_HOME=" + casa + "/.local"},
                                    m_pasta / "gerenciador.txt");
    // It manages the screen once it has put its check window on the root window.
    const auto limiteGerenciador = std::chrono::steady_clock::now() + 20s;
    while (Executar({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, false).find("window id") == std::string::npos) {
        if (std::chrono::steady_clock::now() > limiteGerenciador) {
            const std::string erros = PastaTemporaria::LerArquivo(m_pasta / "gerenciador.txt");
            EncerrarProcesso(m_gerenciador);
            EncerrarProcesso(m_pid);
            throw std::runtime_error("o gerenciador de janelas não começou: " + erros);
        }
        std::this_thread::sleep_for(50ms);
    }
}

TelaVirtual::~TelaVirtual()
{
    EncerrarProcesso(m_gerenciador);
    EncerrarProcesso(m_pid);
}

std::string TelaVirtual::Executar(const std::vector<std::string>& argumentos, bool exigir) const
{
    const ResultadoProcesso r = ExecutarProcesso(argumentos, {"DISPLAY=" + m_display});
    if (exigir && r.codigo != 0)
        throw std::runtime_error(argumentos.front() + " " + argumentos.at(1) + " falhou (" + std::to_string(r.codigo) +
                                 "): " + r.erros);
    return r.saida;
}

std::string TelaVirtual::EsperarJanela(const std::string& regex, std::chrono::milliseconds espera) const
{
    const auto limite = std::chrono::steady_clock::now() + espera;
    do {
        std::istringstream janelas(Executar({"xdotool", "search", "--onlyvisible", "--name", regex}, false));
        std::string primeira;
        if (std::getline(janelas, primeira) && !primeira.empty())
            return primeira;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < limite);
    return {};
}

bool TelaVirtual::ExisteJanela(const std::string& regex) const
{
    return !EsperarJanela(regex, 0ms).empty();
}

Retangulo TelaVirtual::Geometria(const std::string& janela) const
{
    // --shell: X=.. Y=.. WIDTH=.. HEIGHT=.. SCREEN=..
    std::istringstream linhas(Executar({"xdotool", "getwindowgeometry", "--shell", janela}));
    Retangulo r;
    for (std::string linha; std::getline(linhas, linha);) {
        const auto igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const std::string nome = linha.substr(0, igual);
        const int valor = std::stoi(linha.substr(igual + 1));
        if (nome == "X")
            r.x = valor;
        else if (nome == "Y")
            r.y = valor;
        else if (nome == "WIDTH")
            r.largura = valor;
        else if (nome == "HEIGHT")
            r.altura = valor;
    }
    return r;
}

void TelaVirtual::Focar(const std::string& janela) const
{
    // On top too: another program's window (the demo runner's) may stand over it.
    if (ComGerenciador()) {
        Executar({"xdotool", "windowactivate", "--sync", janela});
    }
    else {
        Executar({"xdotool", "windowraise", janela});
        Executar({"xdotool", "windowfocus", "--sync", janela});
    }
}

void TelaVirtual::Digitar(const std::string& textoUtf8) const
{
    Executar({"xdotool", "type", "--delay", "30", textoUtf8});
}

void TelaVirtual::Teclas(const std::string& teclas) const
{
    std::vector<std::string> argumentos{"xdotool", "key", "--delay", "60"};
    std::istringstream nomes(teclas);
    for (std::string nome; nomes >> nome;)
        argumentos.push_back(nome);
    Executar(argumentos);
}

void TelaVirtual::Clicar(const std::string& janela, int x, int y) const
{
    Executar({"xdotool", "mousemove", "--window", janela, std::to_string(x), std::to_string(y), "click", "1"});
}

void TelaVirtual::Arrastar(const std::string& janela, int x, int y, int dx, int dy) const
{
    Executar({"xdotool", "mousemove", "--window", janela, std::to_string(x), std::to_string(y), "mousedown", "1"});
    const int passos = 5;
    for (int i = 1; i <= passos; ++i) {
        std::this_thread::sleep_for(50ms);
        Executar({"xdotool", "mousemove_relative", "--", std::to_string(dx * i / passos - dx * (i - 1) / passos),
                  std::to_string(dy * i / passos - dy * (i - 1) / passos)});
    }
    std::this_thread::sleep_for(100ms);
    Executar({"xdotool", "mouseup", "1"});
    std::this_thread::sleep_for(200ms);
}

std::vector<std::string> TelaVirtual::JanelasDaClasse(const std::string& regex) const
{
    std::vector<std::string> janelas;
    std::istringstream ids(Executar({"xdotool", "search", "--onlyvisible", "--class", regex}, false));
    for (std::string id; std::getline(ids, id);)
        if (!id.empty())
            janelas.push_back(id);
    return janelas;
}

std::string TelaVirtual::TextoDaCaixa(const std::string& janela) const
{
    // The box's text is selectable with the mouse, as a person copies it: the first word is found on a
    // screenshot of the box (OCR, for its place only), the text is selected by dragging from there to the
    // box's far corner, and the selection is read back exactly as the toolkit holds it.
    const std::string imagem = m_pasta / "caixa.png";
    Executar({"import", "-display", m_display, "-window", janela, imagem});
    ExecutarProcesso({"convert", imagem, "-resize", "300%", imagem});
    const ResultadoProcesso tsv =
        ExecutarProcesso({"tesseract", imagem, "-", "--psm", "11", "tsv"}, {"OMP_THREAD_LIMIT=1"});
    // level page block paragraph line word left top width height confidence text
    int esquerda = -1, topo = -1, altura = 0;
    std::istringstream linhas(tsv.saida);
    for (std::string linha; std::getline(linhas, linha);) {
        std::vector<std::string> c;
        std::istringstream campos(linha);
        for (std::string campo; std::getline(campos, campo, '\t');)
            c.push_back(campo);
        if (c.size() < 12 || c[0] != "5" || c[11].empty() || std::stod(c[10]) < 40)
            continue;
        // A stroke of the box's icon may read as a dash: a word has a letter or a digit, and a line's height.
        if (std::none_of(c[11].begin(), c[11].end(), [](unsigned char ch) { return std::isalnum(ch); }) ||
            std::stoi(c[9]) < 3 * 4)
            continue;
        const int x = std::stoi(c[6]), y = std::stoi(c[7]), h = std::stoi(c[9]);
        // The first line is the highest; words of one line differ in their top by less than a line's height.
        if (topo < 0 || y + h / 2 < topo || (std::abs(y - topo) < h / 2 + 1 && x < esquerda)) {
            esquerda = x;
            topo = y;
            altura = h;
        }
    }
    if (esquerda < 0)
        return {};
    const Retangulo caixa = Geometria(janela);
    Executar({"xdotool",
              "mousemove",
              "--window",
              janela,
              std::to_string(esquerda / 3),
              std::to_string((topo + altura / 2) / 3),
              "mousedown",
              "1",
              "mousemove",
              "--window",
              janela,
              std::to_string(caixa.largura / 2),
              std::to_string(caixa.altura / 2),
              "mousemove",
              "--window",
              janela,
              std::to_string(caixa.largura - 1),
              std::to_string(caixa.altura - 1),
              "mouseup",
              "1"});
    std::string texto;
    const auto limite = std::chrono::steady_clock::now() + 3s;
    while (texto.empty() && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(100ms);
        texto = Executar({"xclip", "-o", "-selection", "primary"}, false);
    }
    // The toolkit's text is UTF-8; the system's texts are Windows-1252.
    return ExecutarProcesso({"iconv", "-f", "UTF-8", "-t", "CP1252"}, {}, {}, texto).saida;
}

void TelaVirtual::Capturar(const std::string& arquivo, std::optional<Retangulo> parte) const
{
    std::vector<std::string> argumentos{"import", "-display", m_display, "-window", "root"};
    if (parte)
        argumentos.insert(argumentos.end(), {"-crop",
                                             std::to_string(parte->largura) + "x" + std::to_string(parte->altura) +
                                                 "+" + std::to_string(parte->x) + "+" + std::to_string(parte->y),
                                             "+repage"});
    argumentos.push_back(arquivo);
    Executar(argumentos);
}

std::string TelaVirtual::LerTexto(const Retangulo& parte) const
{
    const std::string imagem = m_pasta / "ocr.png";
    // Enlarged three times: the reader is made for print, not for 9-point screen text.
    Capturar(imagem, parte);
    ExecutarProcesso({"convert", imagem, "-resize", "300%", imagem});
    const ResultadoProcesso r = ExecutarProcesso({"tesseract", imagem, "-", "--psm", "6"}, {"OMP_THREAD_LIMIT=1"});
    return SemFimDeLinha(r.saida);
}
