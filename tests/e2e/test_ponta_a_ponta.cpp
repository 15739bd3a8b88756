// The program as its users meet it: the real Ativador executable on a virtual display of its own, typed into and
// clicked through the X server, on a copy of the demo database with the project's FTP server and the demo's
// runner (which records what a started module received).
//
// With ATIVADOR_CAPTURAS=<folder> the tests also keep the screenshots the README shows (the target
// capturas_demo writes them into docs/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "comum/Processo.h"
#include "comum/ServidorMudo.h"
#include "e2e/InstalacaoE2E.h"
#include "e2e/TelaVirtual.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Places in the login window, from its layout: the panel stands at (7, 6); in it the user-name field at
// (43, 235, 259 x 22) and the OK picture at (44, 383).
constexpr int OK_X = 7 + 44 + 20, OK_Y = 6 + 383 + 15;
constexpr int SAIR_X = 7 + 175 + 20, SAIR_Y = OK_Y; // the exit picture, beside it at (175, 383)
constexpr int OPERADOR_X = 7 + 43 + 100, OPERADOR_Y = 6 + 235 + 11;
// The fetch panel covers the window's middle: (30, height / 2 - 60, width - 60, 120); its cancel button is the
// last row.
constexpr int LARGURA_JANELA = 372, ALTURA_JANELA = 485;
const Retangulo PAINEL_BUSCA{30, ALTURA_JANELA / 2 - 60, LARGURA_JANELA - 60, 120};

struct Caixa {
    std::string titulo, texto;
    bool operator==(const Caixa&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Caixa& c)
{
    return o << "[" << c.titulo << "] " << c.texto;
}

// The boxes of an unattended run, from the program's standard error ("[caixa] <caption>", the text,
// "[fim da caixa]"); other lines are the toolkit's.
std::vector<Caixa> CaixasDaSaida(const std::string& saida)
{
    std::vector<Caixa> caixas;
    const std::string inicio = "[caixa] ", fim = "\n[fim da caixa]\n";
    for (std::size_t p = saida.find(inicio); p != std::string::npos; p = saida.find(inicio, p)) {
        if (p != 0 && saida[p - 1] != '\n') {
            p += inicio.size();
            continue;
        }
        const std::size_t fimTitulo = saida.find('\n', p);
        const std::size_t fimTexto = saida.find(fim, fimTitulo);
        if (fimTitulo == std::string::npos || fimTexto == std::string::npos)
            break;
        caixas.push_back({saida.substr(p + inicio.size(), fimTitulo - p - inicio.size()),
                          saida.substr(fimTitulo + 1, fimTexto - fimTitulo - 1)});
        p = fimTexto + fim.size();
    }
    return caixas;
}

// The text of a box as a message box shows it: each line break of the system (LF CR) is one line.
std::string ComoExibido(const std::string& texto)
{
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\n' || c == '\r') {
            if (i + 1 < texto.size() && (texto[i + 1] == '\n' || texto[i + 1] == '\r') && texto[i + 1] != c)
                ++i;
            r += '\n';
        }
        else {
            r += c;
        }
    }
    return r;
}

// The launch token of today: MD5 of the local date (yyyymmdd) and the demo's suffix.
std::string TokenDeHoje()
{
    char data[16];
    const std::time_t agora = std::time(nullptr);
    std::strftime(data, sizeof data, "%Y%m%d", std::localtime(&agora));
    return ExecutarProcesso({"md5sum"}, {}, {}, std::string(data) + "demo-chave-modulos").saida.substr(0, 32);
}

// The smallest rectangle that holds both.
Retangulo Uniao(const Retangulo& a, const Retangulo& b)
{
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.largura, b.x + b.largura) - x, std::max(a.y + a.altura, b.y + b.altura) - y};
}

class PontaAPonta : public ::testing::Test {
  protected:
    // Starts the program and waits for its login window. `texto`: its boxes go to standard error.
    void Abrir(bool texto = false)
    {
        if (texto)
            inst.IniciarModoTexto(tela);
        else
            inst.Iniciar(&tela);
        janela = tela.EsperarJanela("^Ativador$");
        ASSERT_FALSE(janela.empty()) << inst.Saida();
        tela.Focar(janela);
    }
    // Types the user and the password, each left with Tab: the user is checked, the module list loaded.
    void Entrar(const std::string& usuario, const std::string& senha)
    {
        tela.Digitar(usuario);
        tela.Teclas("Tab");
        tela.Digitar(senha);
        tela.Teclas("Tab");
    }
    // Picks a module in the list by typing its name, then presses Enter there (the OK action).
    void Lancar(const std::string& moduloUtf8)
    {
        tela.Digitar(moduloUtf8);
        tela.Teclas("Return");
    }
    void ClicarOk() { tela.Clicar(janela, OK_X, OK_Y); }
    // Clicks into the user-name field and selects what it holds.
    void VoltarAoOperador()
    {
        tela.Clicar(janela, OPERADOR_X, OPERADOR_Y);
        tela.Teclas("ctrl+a");
    }
    // A message box other than the login window, by its caption (a regular expression in the system's
    // Windows-1252, as the texts of this source are); empty when none appears within `espera`.
    std::string EsperarCaixa(const std::string& regexCp1252, std::chrono::milliseconds espera = 20s)
    {
        const std::string regex = ExecutarProcesso({"iconv", "-f", "CP1252", "-t", "UTF-8"}, {}, {}, regexCp1252).saida;
        const auto limite = std::chrono::steady_clock::now() + espera;
        do {
            const ResultadoProcesso r = ExecutarProcesso({"xdotool", "search", "--onlyvisible", "--name", regex},
                                                         {"DISPLAY=" + tela.Display()});
            std::istringstream ids(r.saida);
            for (std::string id; std::getline(ids, id);)
                if (!id.empty() && id != janela)
                    return id;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < limite);
        return {};
    }
    // Reads the open box of that caption and closes it with Enter (its default button).
    std::string LerEFecharCaixa(const std::string& regex, const std::string& captura = {})
    {
        const std::string caixa = EsperarCaixa(regex);
        if (caixa.empty())
            return "(nenhuma caixa \"" + regex + "\"; saída: " + inst.Saida() + ")";
        if (!captura.empty())
            Capturar(captura, janela.empty() ? tela.Geometria(caixa) : Uniao(Janela(), tela.Geometria(caixa)));
        const std::string texto = tela.TextoDaCaixa(caixa);
        tela.Teclas("Return");
        for (int i = 0; i < 50 && EsperarCaixa(regex, 0ms) == caixa; ++i)
            std::this_thread::sleep_for(100ms);
        return texto;
    }
    std::vector<Caixa> Caixas() const { return CaixasDaSaida(inst.Saida()); }
    // Waits for the runner to record `n` launches.
    std::vector<std::vector<std::string>> EsperarRecebido(std::size_t n = 1)
    {
        const auto limite = std::chrono::steady_clock::now() + 30s;
        while (inst.Recebido().size() < n && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(100ms);
        return inst.Recebido();
    }
    // Waits until the output shows `n` boxes (unattended boxes do not wait for anybody).
    void EsperarCaixas(std::size_t n)
    {
        const auto limite = std::chrono::steady_clock::now() + 30s;
        while (Caixas().size() < n && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(100ms);
    }
    // The demo runner shows what it received in a window of its own over the login window: the user closes it and
    // goes back to the login window.
    void VoltarDoExecutor()
    {
        // It opens its window after it recorded the launch.
        std::chrono::milliseconds espera = inst.Recebido().empty() ? 0s : 10s;
        for (std::string executor; !(executor = EsperarCaixa("^Executor da demonstracao$", espera)).empty();
             espera = 0s)
            ExecutarProcesso({"xdotool", "windowkill", executor}, {"DISPLAY=" + tela.Display()});
        tela.Focar(janela);
    }
    // Closes the login window with its exit picture, and waits for the end.
    std::optional<int> Fechar()
    {
        VoltarDoExecutor();
        tela.Clicar(janela, SAIR_X, SAIR_Y);
        return inst.EsperarFim(30s);
    }
    // A screenshot for the README, when asked for (ATIVADOR_CAPTURAS).
    void Capturar(const std::string& nome, const Retangulo& parte) const
    {
        if (const char* pasta = std::getenv("ATIVADOR_CAPTURAS"); pasta && *pasta)
            tela.Capturar(std::string(pasta) + "/" + nome, parte);
    }
    Retangulo Janela() const { return tela.Geometria(janela); }
    // What the runner receives for a launch of the demo's first entity by user `usuario` of module `modulo`
    // (the domain id is the module's in the demo). Without enciphered credentials in the connection file, the
    // placeholders that stand for them hold blanks and reach the module as four pieces each.
    std::vector<std::string> Esperado(const std::string& executavel, const std::string& usuario,
                                      const std::string& modulo, const std::string& dominio)
    {
        return {executavel, TokenDeHoje(),   inst.Banco(), "SYSDBA",         "masterkey", usuario,
                modulo,     dominio,         "0001",       "12345678000195", "<USUARIO",  "CRYPTO",
                "NAO",      "ESPECIFICADO>", "<SENHA",     "CRYPTO",         "NAO",       "ESPECIFICADA>"};
    }

    TelaVirtual tela;
    InstalacaoE2E inst;
    std::string janela;
};

TEST_F(PontaAPonta, AdminAbreModuloDesatualizadoQueEBuscadoConferidoEIniciado)
{
    fs::copy_file(PROTOCOLO_ANTIGO, inst.Executaveis() + "Protocolo.exe");
    ASSERT_NO_FATAL_FAILURE(Abrir());
    tela.Digitar("admin");
    tela.Teclas("Tab");
    tela.Digitar("admin");
    Capturar("demo-login.png", Janela());
    tela.Teclas("Tab");
    tela.Digitar("Protocolo");
    ClicarOk();

    const std::string executavel = inst.Executaveis() + "Protocolo.exe";
    const auto recebido = EsperarRecebido();
    ASSERT_EQ(recebido.size(), 1u) << inst.Saida();
    EXPECT_EQ(recebido[0], Esperado(executavel, "1", "1", "1"));
    // The runner's own window says what it received, over the login window.
    if (const std::string executor = EsperarCaixa("^Executor da demonstracao$"); !executor.empty())
        Capturar("demo-modulo.png", Uniao(Janela(), tela.Geometria(executor)));
    // The older file was replaced by the one the server offers, whose digest is the registered one.
    EXPECT_TRUE(PastaTemporaria::LerArquivo(executavel) == ArquivoDemo("Protocolo.exe"));
    const auto log = inst.Ftp().Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "RETR Protocolo.exe"), 1);

    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_TRUE(Caixas().empty()) << inst.Saida();
    const auto registros = inst.RegistrosAbertura();
    ASSERT_EQ(registros.size(), 1u);
    EXPECT_TRUE(registros[0].usuario.ends_with(" | admin")) << registros[0].usuario;
    EXPECT_EQ(registros[0].executavel, "\"" + executavel + "\"");
    EXPECT_EQ(registros[0].mensagem, "ATIVADO COM SUCESSO");
    EXPECT_EQ(registros[0].foraAtivador, "N");
}

// The first start of an installation whose shared files are behind the database: Comum.dll older in both folders,
// Relatorios.dll current but missing from "Executaveis", Impressao.dll nowhere. The downloads are slowed so that
// the update's window can be seen, as the demo's server does.
TEST_F(PontaAPonta, PrimeiroInicioAtualizaOsArquivosCompartilhadosComProgresso)
{
    const std::vector<std::pair<std::string, std::string>> registrados{
        {"Comum.dll", "1.1.0.3"}, {"Relatorios.dll", "2.1.0.7"}, {"Impressao.dll", "1.3.0.2"}};
    for (const auto& pasta : {inst.Programa(), inst.Executaveis()})
        for (const auto& [nome, versao] : registrados)
            fs::remove(pasta + nome);
    fs::copy_file(PASTA_ANTIGOS "/Comum.dll", inst.Programa() + "Comum.dll");
    fs::copy_file(PASTA_ANTIGOS "/Comum.dll", inst.Executaveis() + "Comum.dll");
    fs::copy_file(PASTA_FTP_DEMO "/Relatorios.dll", inst.Programa() + "Relatorios.dll");
    inst.Ftp().LimitarTaxa(2 << 20);

    inst.Iniciar(&tela);
    const std::string progresso = EsperarCaixa("^Atualização$");
    ASSERT_FALSE(progresso.empty()) << inst.Saida();
    std::this_thread::sleep_for(300ms);
    const Retangulo area = tela.Geometria(progresso);
    Capturar("demo-atualizacao.png", area);
    // What it says: which file, its place in the update's list, the bytes of it that arrived.
    std::string lido = tela.LerTexto(area);
    for (const std::string aspas : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"})
        for (std::size_t p; (p = lido.find(aspas)) != std::string::npos;)
            lido.replace(p, aspas.size(), "\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lido, m,
                                  std::regex("Buscando \"([A-Za-z]+\\.dll)\" no \"FTP\" \\(([1-3]) de 3\\)\\.\\.\\.\n+"
                                             "([0-9]+) de ([0-9]+) bytes recebidos")))
        << lido;
    const std::string buscado = m[1];
    const int posicao = std::stoi(m[2]);
    EXPECT_LE(std::stoll(m[3]), std::stoll(m[4])) << lido;
    EXPECT_EQ(std::stoll(m[4]), static_cast<long long>(ArquivoDemo(buscado).size())) << lido;

    // The login window follows, the update's window gone.
    janela = tela.EsperarJanela("^Ativador$");
    ASSERT_FALSE(janela.empty()) << inst.Saida();
    EXPECT_FALSE(tela.ExisteJanela("^Atualiza")) << "the update's window stayed";
    EXPECT_TRUE(EsperarCaixa(".", 0ms).empty()) << "a box beside the login window";
    ASSERT_EQ(Fechar(), 0) << inst.Saida();

    // Each file fetched once, in the order the window counted.
    std::vector<std::string> buscas;
    for (const std::string& linha : inst.Ftp().Log())
        if (linha.starts_with("RETR "))
            buscas.push_back(linha.substr(5));
    ASSERT_EQ(buscas.size(), 3u);
    EXPECT_EQ(buscas[static_cast<std::size_t>(posicao - 1)], buscado);
    std::vector<std::string> ordenadas = buscas;
    std::sort(ordenadas.begin(), ordenadas.end());
    EXPECT_EQ(ordenadas, (std::vector<std::string>{"Comum.dll", "Impressao.dll", "Relatorios.dll"}));

    // Both folders hold the registered versions (as the support tool reads them), the very files the server offers,
    // and nothing left over.
    std::vector<std::string> argumentos{PROGRAMA_VERSAO_ARQUIVO}, versoes;
    for (const auto& pasta : {inst.Programa(), inst.Executaveis()})
        for (const auto& [nome, versao] : registrados) {
            argumentos.push_back(pasta + nome);
            versoes.push_back(versao);
            EXPECT_TRUE(PastaTemporaria::LerArquivo(pasta + nome) == ArquivoDemo(nome)) << pasta + nome;
        }
    const ResultadoProcesso lidas = ExecutarProcesso(argumentos);
    EXPECT_EQ(lidas.codigo, 0) << lidas.erros;
    std::istringstream linhasLidas(lidas.saida);
    for (std::size_t i = 0; i < versoes.size(); ++i) {
        // <file> TAB <padded version> TAB <version> TAB <size>
        std::string caminho, preenchida, versao;
        std::getline(linhasLidas, caminho, '\t');
        std::getline(linhasLidas, preenchida, '\t');
        std::getline(linhasLidas, versao, '\t');
        linhasLidas.ignore(64, '\n');
        EXPECT_EQ(caminho, argumentos[i + 1]);
        EXPECT_EQ(versao, versoes[i]) << caminho;
    }
    for (const auto& pasta : {inst.Programa(), inst.Executaveis()})
        for (const auto& e : fs::directory_iterator(pasta)) {
            const std::string nome = e.path().filename().string();
            EXPECT_FALSE(nome.starts_with("New_") || nome.starts_with("Old_") || nome.starts_with("Old2_")) << nome;
        }

    // The update's trace, at the configured level "1" (the database's debug switch is on): the lines between the
    // log's opening and closing blocks, as written (Windows-1252, CR LF).
    std::vector<std::string> rastro;
    std::istringstream log(PastaTemporaria::LerArquivo(inst.Programa() + "Ativador.log"));
    int reguas = 0;
    for (std::string linha; std::getline(log, linha);) {
        ASSERT_TRUE(linha.ends_with("\r")) << linha;
        linha.pop_back();
        if (linha.starts_with("- - - -"))
            ++reguas;
        else if (reguas == 1)
            rastro.push_back(linha);
    }
    EXPECT_EQ(reguas, 2);
    const auto copiou = [](const std::string& nome, const std::string& pasta) {
        return "- Acabou de copiar a DLL : \"" + nome + "\" na Pasta \"" + pasta + "\" ...";
    };
    const auto comparou = [](const std::string& nome) {
        return std::vector<std::string>{
            "- Vai comparar a \"Versão Completa\" da \"" + nome + "\" do \"BD\", com a \"Local\".",
            "- Se diferente em pelo menos uma pasta, \"VESPERA\" ou \"EXECUTAVEIS\", adiciona p/\"Atualização\"."};
    };
    std::vector<std::string> esperado{"- Verificação das condições mínimas, \"OK\"."};
    for (const auto& [nome, linha] : std::vector<std::pair<std::string, std::string>>{
             {"Comum.dll", "- Comum.dll : Vs_Local = 1.00000.00000.00001, Vs_Banco = 1.00001.0.00003"},
             {"Relatorios.dll", "- Relatorios.dll : Exec Vs_Local = 0.0.0.0, Vs_Banco = 2.00001.0.00007"}}) {
        const auto duas = comparou(nome);
        esperado.insert(esperado.end(), duas.begin(), duas.end());
        esperado.push_back(linha);
    }
    // Impressao.dll is listed without a comparison: there is no copy of it to compare.
    for (const std::string& nome : buscas) {
        esperado.push_back(copiou(nome, "VESPERA"));
        esperado.push_back(copiou(nome, "EXECUTAVEIS"));
    }
    esperado.push_back("- Vai verificar se a pasta \"EXECUTAVEIS\" não está vazia e fazer a \"Coleta de Lixo\".");
    esperado.push_back("- Vai finalizar o \"Procedimento\" de \"Atualização de DLLs\".");
    EXPECT_EQ(rastro, esperado);
}

TEST_F(PontaAPonta, SenhaErradaMostraACaixaENadaELancado)
{
    ASSERT_NO_FATAL_FAILURE(Abrir());
    Entrar("admin", "admim");
    // A real message box of the toolkit, read from the screen: its caption and text.
    EXPECT_EQ(LerEFecharCaixa("^Ativador$", "demo-erro.png"), ComoExibido("\"Senha inválida\"."));
    // OK all the same: the launch checks the password again.
    tela.Focar(janela);
    ClicarOk();
    EXPECT_EQ(LerEFecharCaixa("^Ativador$"), ComoExibido("\"Senha inválida\"."));
    EXPECT_TRUE(EsperarCaixa(".", 2s).empty()) << "another box after the refusal";
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
    EXPECT_FALSE(fs::exists(inst.Executaveis() + "Protocolo.exe"));
}

TEST_F(PontaAPonta, SenhaQueVaiExpirarAvisaELanca)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("maria", "maria");
    Lancar("Tributos");
    const auto recebido = EsperarRecebido();
    ASSERT_EQ(recebido.size(), 1u) << inst.Saida();
    EXPECT_EQ(recebido[0], Esperado(inst.Executaveis() + "Tributos.exe", "2", "2", "2"));
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{{"Informação", "Sua Senha expira em 5 dia(s)."}}));
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    ASSERT_EQ(inst.RegistrosAbertura().size(), 1u);
    EXPECT_TRUE(inst.RegistrosAbertura()[0].usuario.ends_with(" | maria"));
}

TEST_F(PontaAPonta, SenhaExpiradaNaoLanca)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("joao", "joao");
    Lancar("Protocolo");
    EsperarCaixas(1);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{{"Ativador", "\"Senha expirada\"! Entre em contato com o "
                                                         "\"Administrador\" do \"Sistema\"."}}));
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
    EXPECT_TRUE(inst.Ftp().Log().empty());
}

TEST_F(PontaAPonta, UsuarioDesabilitadoNaoLanca)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    tela.Digitar("pedro");
    tela.Teclas("Tab"); // refused on leaving the field, which keeps the focus
    EsperarCaixas(1);
    ClicarOk(); // and refused again by the launch
    EsperarCaixas(2);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    const Caixa desabilitado{"Ativador", "\"Usuário\" não habilitado no \"Sistema\"."};
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{desabilitado, desabilitado}));
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
}

TEST_F(PontaAPonta, NomeTrocadoDepoisDaListaValeOSegundoUsuario)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    // admin loads his list and picks a module maria may not open ...
    Entrar("admin", "admin");
    tela.Digitar("Legisla");
    // ... then maria's name and password are typed over his, and the OK picture clicked.
    VoltarAoOperador();
    tela.Digitar("maria");
    tela.Teclas("Tab ctrl+a");
    tela.Digitar("maria");
    ClicarOk();
    EsperarCaixas(1);
    // The launch refuses a list that is not maria's; hers is loaded: Protocolo and Tributos.
    const Caixa escolha{"Ativador", "Escolha, na lista, o \"Módulo\" que deseja abrir."};
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{escolha})) << inst.Saida();
    EXPECT_TRUE(inst.Recebido().empty());
    tela.Digitar("Tributos");
    tela.Teclas("Return");
    const auto recebido = EsperarRecebido();
    ASSERT_EQ(recebido.size(), 1u) << inst.Saida();
    // Her password's expiry is told once, with the launch.
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{escolha, {"Informação", "Sua Senha expira em 5 dia(s)."}}));
    EXPECT_EQ(recebido[0], Esperado(inst.Executaveis() + "Tributos.exe", "2", "2", "2"));
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_EQ(inst.RegistrosAbertura().size(), 1u);
    EXPECT_FALSE(fs::exists(inst.Executaveis() + "Legislacao.exe"));
}

TEST_F(PontaAPonta, OkComOMouseAntesDaListaPedeOModulo)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    tela.Digitar("admin");
    tela.Teclas("Tab");
    tela.Digitar("admin");
    ClicarOk(); // the password field never left: no module list yet
    EsperarCaixas(1);
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{{"Ativador", "Escolha, na lista, o \"Módulo\" que deseja abrir."}}))
        << inst.Saida();
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.Ftp().Log().empty());
    // The list is there now, with the focus: the module is picked and started.
    Lancar("Protocolo");
    const auto recebido = EsperarRecebido();
    ASSERT_EQ(recebido.size(), 1u) << inst.Saida();
    EXPECT_EQ(recebido[0], Esperado(inst.Executaveis() + "Protocolo.exe", "1", "1", "1"));
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
}

TEST_F(PontaAPonta, ServidorFtpParadoComModuloAusenteMostraACaixaENadaSePerde)
{
    fs::copy_file(PROTOCOLO_ANTIGO, inst.Executaveis() + "Tributos.exe");
    inst.Ftp().Parar();
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("admin", "admin");
    Lancar("Protocolo");
    EsperarCaixas(2);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    const auto caixas = Caixas();
    ASSERT_EQ(caixas.size(), 2u) << inst.Saida();
    EXPECT_EQ(caixas[0], (Caixa{"Informação : ", "Não foi possível a conexão com o \"FTP\" ..."}));
    EXPECT_EQ(caixas[1].titulo, "Erro na atualização do \"Módulo\" ...");
    EXPECT_TRUE(caixas[1].texto.starts_with("O  Aplicativo :   \"Protocolo.exe\",   pode  não  estar  atualizado!\n\r"))
        << caixas[1].texto;
    EXPECT_TRUE(caixas[1].texto.ends_with("\n\rEntre  em  contato  com  o  \"Suporte Técnico\".")) << caixas[1].texto;
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
    // Nothing half-fetched is left, and the other module is as it was.
    std::vector<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(inst.Executaveis()))
        arquivos.push_back(e.path().filename().string());
    std::sort(arquivos.begin(), arquivos.end());
    EXPECT_EQ(arquivos, (std::vector<std::string>{"Comum.dll", "Impressao.dll", "Relatorios.dll", "Tributos.exe"}));
    EXPECT_TRUE(PastaTemporaria::LerArquivo(inst.Executaveis() + "Tributos.exe") == ProtocoloAntigo());
}

TEST_F(PontaAPonta, ServidorQueAceitaEFicaMudoNaoTravaAJanela)
{
    ServidorMudo mudo;
    inst.Sql("UPDATE SYS_FTP SET PORTA_FTP = " + std::to_string(mudo.Porta()) + ";");
    ASSERT_NO_FATAL_FAILURE(Abrir());
    Entrar("admin", "admin");
    tela.Digitar("Protocolo");
    ClicarOk();
    std::this_thread::sleep_for(2s);
    const Retangulo j = Janela();
    const Retangulo painel{j.x + PAINEL_BUSCA.x, j.y + PAINEL_BUSCA.y, PAINEL_BUSCA.largura, PAINEL_BUSCA.altura};
    // The panel says what it waits for ...
    const std::string lido = tela.LerTexto(painel);
    EXPECT_NE(lido.find("Buscando"), std::string::npos) << lido;
    EXPECT_NE(lido.find("Protocolo.exe"), std::string::npos) << lido;
    Capturar("demo-busca.png", j);
    // ... and goes on painting: its busy bar moves between two screenshots.
    PastaTemporaria fotos;
    tela.Capturar(fotos / "1.png", painel);
    std::this_thread::sleep_for(700ms);
    tela.Capturar(fotos / "2.png", painel);
    EXPECT_FALSE(fotos.Ler("1.png") == fotos.Ler("2.png"));
    // Its cancel button answers, and the box says that the fetch was cancelled, nothing more.
    tela.Clicar(janela, PAINEL_BUSCA.x + PAINEL_BUSCA.largura / 2, PAINEL_BUSCA.y + PAINEL_BUSCA.altura - 20);
    EXPECT_EQ(LerEFecharCaixa("^Informação : $"),
              ComoExibido("A busca de \"Protocolo.exe\" no \"FTP\" foi cancelada.\n\rO arquivo no seu disco ficou "
                          "como estava."));
    EXPECT_TRUE(EsperarCaixa(".", 2s).empty()) << "another box after the cancelled fetch";
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
}

TEST_F(PontaAPonta, AtualizadorRecusadoEmOutraEstacao)
{
    inst.Sql("UPDATE SYS_CONFIGURACAO SET IP_SERVIDOR_ATUALIZACAO = '10.255.255.1';");
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("admin", "admin");
    Lancar("Atualizador");
    EsperarCaixas(1);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_EQ(Caixas(), (std::vector<Caixa>{{"Ativador", "Esta máquina não tem permissão para acessar o Módulo \n\r"
                                                         "\"Atualizador de Versões : (ATU)\"."}}));
    EXPECT_TRUE(inst.Recebido().empty());
    EXPECT_TRUE(inst.RegistrosAbertura().empty());
}

TEST_F(PontaAPonta, SegundaCopiaTerminaComCodigoDois)
{
    ASSERT_NO_FATAL_FAILURE(Abrir());
    // Bounded: a second copy that went on would otherwise wait for its window to close.
    const ResultadoProcesso r =
        ExecutarProcesso({"timeout", "60", inst.Programa() + "Ativador"},
                         {"DISPLAY=" + tela.Display(), "QT_QPA_PLATFORM=xcb", "ATIVADOR_DIALOGOS=texto",
                          "XDG_RUNTIME_DIR=" + inst.Programa() + "run"});
    EXPECT_EQ(r.codigo, 2) << r.erros;
    EXPECT_EQ(CaixasDaSaida(r.erros),
              (std::vector<Caixa>{
                  {"Programa Aberto", "Este programa já está aberto; não é possível abrir uma nova cópia ..."}}));
    // The first copy goes on.
    EXPECT_FALSE(inst.EsperarFim(0ms));
    EXPECT_EQ(tela.EsperarJanela("^Ativador$", 0ms), janela);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
}

TEST_F(PontaAPonta, ManutencaoMostraACaixaETerminaComCodigoTres)
{
    inst.EscreverConexao(inst.Banco(), "S");
    inst.Iniciar(&tela);
    EXPECT_EQ(LerEFecharCaixa("^Ativador$"),
              ComoExibido("O \"ATIVADOR\" não pode ser aberto no momento.\n\rAlguma Manutenção, ou "
                          "Atualização, está sendo realizada.\n\rTente novamente mais tarde ou entre em "
                          "contato com o \"Suporte Técnico\"."));
    EXPECT_EQ(inst.EsperarFim(30s), 3) << inst.Saida();
}

TEST_F(PontaAPonta, BancoAusenteMostraSoOErroDaConexaoETerminaComErro)
{
    inst.EscreverConexao(inst.Programa() + "nao-existe.fdb");
    inst.Iniciar(&tela);
    EXPECT_EQ(LerEFecharCaixa("^Erro$"),
              ComoExibido("Ocorreu o seguinte erro ao tentar conectar com o \"dbExpress Connection\": \r-> I/O error "
                          "during \"open\" operation for file \"" +
                          inst.Programa() +
                          "nao-existe.fdb\"\nError while trying to open file\nNo such file or directory"));
    // That box is the only one: the start-up ends with it.
    EXPECT_EQ(inst.EsperarFim(30s), 1) << inst.Saida();
    EXPECT_TRUE(EsperarCaixa(".", 0ms).empty());
}

// ---------------------------------------------------------------- the window on a desktop

// More places in the login window: the logo at (39, 16, 274 x 126) and the module list at (43, 337, 259 x 22) on
// the panel, whose right edge is at 349; the close mark at (337, 0, 17 x 22); the version label at (334, 434).
constexpr int LOGO_X = 7 + 39 + 137, LOGO_Y = 6 + 16 + 63;
constexpr int PAINEL_VAZIO_X = 7 + 20, PAINEL_VAZIO_Y = 6 + 220;
const Retangulo LISTA_MODULOS{7 + 43, 6 + 337, 259, 22};
constexpr int CRUZ_X = 7 + 337 + 8, CRUZ_Y = 6 + 11;
constexpr int BORDA_PAINEL_X = 7 + 349;

class AreaDeTrabalho : public PontaAPonta {
  protected:
    // What the module list's box shows (read from the screen), without its arrow, once it starts with `inicio`
    // (the list loads after the field is left); what it shows after 10 s otherwise.
    std::string TextoDaLista(const std::string& inicio)
    {
        const auto limite = std::chrono::steady_clock::now() + 10s;
        std::string lido;
        do {
            const Retangulo j = Janela();
            lido = tela.LerTexto({j.x + LISTA_MODULOS.x + 2, j.y + LISTA_MODULOS.y + 1, LISTA_MODULOS.largura - 24,
                                  LISTA_MODULOS.altura - 2});
        } while (!lido.starts_with(inicio) && std::chrono::steady_clock::now() < limite);
        return lido;
    }
    // Waits for the FTP server to be asked for a file.
    bool EsperarBusca(const std::string& nome)
    {
        const auto limite = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < limite) {
            const auto log = inst.Ftp().Log();
            if (std::find(log.begin(), log.end(), "RETR " + nome) != log.end())
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    std::vector<std::string> ArquivosExecutaveis() const
    {
        std::vector<std::string> arquivos;
        for (const auto& e : fs::directory_iterator(inst.Executaveis()))
            arquivos.push_back(e.path().filename().string());
        std::sort(arquivos.begin(), arquivos.end());
        return arquivos;
    }
};

TEST_F(AreaDeTrabalho, ArrastarMoveAJanelaOQueOPonteiroAndouEAListaAbreNaSuaCaixa)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("admin", "admin");
    for (const auto& [x, y, alca] : {std::tuple{LOGO_X, LOGO_Y, "logo"}, {PAINEL_VAZIO_X, PAINEL_VAZIO_Y, "painel"}}) {
        SCOPED_TRACE(alca);
        const Retangulo antes = Janela();
        tela.Arrastar(janela, x, y, 20, 20);
        const Retangulo depois = Janela();
        EXPECT_EQ(depois.x - antes.x, 20);
        EXPECT_EQ(depois.y - antes.y, 20);
        EXPECT_EQ(depois.largura, LARGURA_JANELA);
        EXPECT_EQ(depois.altura, ALTURA_JANELA);
    }
    // Dragging the logo is no click on it: the help desk did not start.
    EXPECT_TRUE(inst.Recebido().empty());

    // The drop-down list opens at its box, in the window where it was moved.
    const std::vector<std::string> antes = tela.JanelasDaClasse("Ativador");
    tela.Clicar(janela, LISTA_MODULOS.x + LISTA_MODULOS.largura / 2, LISTA_MODULOS.y + LISTA_MODULOS.altura / 2);
    std::optional<Retangulo> lista;
    for (int i = 0; i < 50 && !lista; ++i) {
        std::this_thread::sleep_for(100ms);
        for (const std::string& id : tela.JanelasDaClasse("Ativador"))
            if (std::find(antes.begin(), antes.end(), id) == antes.end() &&
                tela.Geometria(id).largura >= LISTA_MODULOS.largura)
                lista = tela.Geometria(id);
    }
    ASSERT_TRUE(lista) << "the module list did not open";
    const Retangulo j = Janela();
    const Retangulo caixa{j.x + LISTA_MODULOS.x, j.y + LISTA_MODULOS.y, LISTA_MODULOS.largura, LISTA_MODULOS.altura};
    Capturar("lista-modulos.png", Uniao(j, *lista));
    EXPECT_NEAR(lista->x, caixa.x, 2);
    // Over the box or right under it.
    EXPECT_LE(lista->y, caixa.y + caixa.altura + 2);
    EXPECT_GE(lista->y + lista->altura, caixa.y);
    tela.Teclas("Escape");
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
}

// The window has one size: asked by the window manager to fill the screen (wmctrl asks as a title bar's button or
// a keyboard shortcut would), it comes back at once to its size and to the place it was moved to.
TEST_F(AreaDeTrabalho, MaximizarDevolveOTamanhoEOLugar)
{
    if (!tela.ComGerenciador())
        GTEST_SKIP() << "no window manager runs on this display (ATIVADOR_E2E_GERENCIADOR=nenhum or openbox "
                        "missing): nothing would maximise the window";
    if (ExecutarProcesso({"wmctrl", "-m"}, {"DISPLAY=" + tela.Display()}).codigo != 0)
        GTEST_SKIP() << "wmctrl, which asks the window manager to maximise, is not installed (scripts/install-deps)";
    ASSERT_NO_FATAL_FAILURE(Abrir());
    // Away from where it opened, so that its place is the user's, not the one it starts at.
    tela.Arrastar(janela, LOGO_X, LOGO_Y, 40, 30);
    const Retangulo lugar = Janela();
    for (const char* estado : {"maximized_vert,maximized_horz", "fullscreen"}) {
        SCOPED_TRACE(estado);
        ExecutarProcesso({"wmctrl", "-i", "-r", janela, "-b", std::string("add,") + estado},
                         {"DISPLAY=" + tela.Display()});
        // The window manager's change and the program's answer to it come one after the other: the geometry is
        // read once it has stayed the same for half a second.
        Retangulo agora = Janela(), anterior{};
        for (int estavel = 0, i = 0; estavel < 5 && i < 50; ++i) {
            std::this_thread::sleep_for(100ms);
            anterior = agora;
            agora = Janela();
            const bool igual = agora.x == anterior.x && agora.y == anterior.y && agora.largura == anterior.largura &&
                               agora.altura == anterior.altura;
            estavel = igual ? estavel + 1 : 0;
        }
        Capturar("maximizar-" + std::string(estado).substr(0, 4) + ".png", {0, 0, 1024, 768});
        EXPECT_EQ(agora.x, lugar.x);
        EXPECT_EQ(agora.y, lugar.y);
        EXPECT_EQ(agora.largura, LARGURA_JANELA);
        EXPECT_EQ(agora.altura, ALTURA_JANELA);
        // The window manager was told so too: it keeps no maximised or full-screen state for the window.
        const std::string estados =
            ExecutarProcesso({"xprop", "-id", janela, "_NET_WM_STATE"}, {"DISPLAY=" + tela.Display()}).saida;
        EXPECT_EQ(estados.find("MAXIMIZED"), std::string::npos) << estados;
        EXPECT_EQ(estados.find("FULLSCREEN"), std::string::npos) << estados;
    }
    // It still works where it is: a login and a launch.
    tela.Focar(janela);
    Entrar("admin", "admin");
    Lancar("Protocolo");
    EXPECT_EQ(EsperarRecebido().size(), 1u) << inst.Saida();
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
}

TEST_F(AreaDeTrabalho, DepoisDeUmaRecusaOuDeUmLancamentoODigitadoSubstituiOTextoDoCampo)
{
    ASSERT_NO_FATAL_FAILURE(Abrir());
    tela.Digitar("amdin");
    tela.Teclas("Tab");
    EXPECT_EQ(LerEFecharCaixa("^Ativador$"), ComoExibido("\"Usuário\" não cadastrado no \"Sistema\"."));
    tela.Focar(janela);
    tela.Digitar("admin"); // over "amdin"
    tela.Teclas("Tab");
    tela.Digitar("errada");
    tela.Teclas("Tab");
    EXPECT_EQ(LerEFecharCaixa("^Ativador$"), ComoExibido("\"Senha inválida\"."));
    tela.Focar(janela);
    tela.Digitar("admin"); // over "errada"
    tela.Teclas("Tab");
    Lancar("Protocolo");
    ASSERT_EQ(EsperarRecebido(1).size(), 1u) << inst.Saida();

    // After the launch the user name has the focus, selected: the next login types over it.
    VoltarDoExecutor();
    Entrar("admin", "admin");
    tela.Teclas("Return");
    const auto recebido = EsperarRecebido(2);
    ASSERT_EQ(recebido.size(), 2u) << inst.Saida();
    const auto protocolo = Esperado(inst.Executaveis() + "Protocolo.exe", "1", "1", "1");
    EXPECT_EQ(recebido[0], protocolo);
    EXPECT_EQ(recebido[1], protocolo);
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    const auto registros = inst.RegistrosAbertura();
    ASSERT_EQ(registros.size(), 2u);
    for (const RegistroAbertura& r : registros)
        EXPECT_TRUE(r.usuario.ends_with(" | admin")) << r.usuario;
}

TEST_F(AreaDeTrabalho, EnterLancaOModuloQueACaixaDaListaMostra)
{
    ASSERT_NO_FATAL_FAILURE(Abrir(true));
    Entrar("admin", "admin");
    // The list loaded shows its first module, the one Enter would launch.
    const std::string primeiro = TextoDaLista("Atualizador de Vers");
    EXPECT_TRUE(primeiro.starts_with("Atualizador de Vers")) << primeiro;
    Lancar("Protocolo");
    ASSERT_EQ(EsperarRecebido(1).size(), 1u) << inst.Saida();

    // The password typed again loads the list again: it still shows the module chosen, and Enter launches it.
    VoltarDoExecutor();
    tela.Teclas("Tab");
    tela.Digitar("admin");
    tela.Teclas("Tab");
    EXPECT_EQ(TextoDaLista("Protocolo"), "Protocolo");
    tela.Teclas("Return");
    const auto recebido = EsperarRecebido(2);
    ASSERT_EQ(recebido.size(), 2u) << inst.Saida();
    EXPECT_EQ(recebido[1], Esperado(inst.Executaveis() + "Protocolo.exe", "1", "1", "1"));
    ASSERT_EQ(Fechar(), 0) << inst.Saida();
    EXPECT_TRUE(Caixas().empty()) << inst.Saida();
    EXPECT_FALSE(fs::exists(inst.Programa() + "Atualizador.exe"));
}

TEST_F(AreaDeTrabalho, ORotuloDaVersaoMostraAVersaoInteira)
{
    // The columns of the panel's lower right corner where the label's text is drawn (anything darker than the
    // panel's white), as the screen shows them.
    const auto tinta = [this](const Retangulo& parte) {
        PastaTemporaria pasta;
        tela.Capturar(pasta / "rotulo.png", parte);
        const ResultadoProcesso pixels = ExecutarProcesso({"convert", pasta / "rotulo.png", "-depth", "8", "txt:-"});
        std::pair<int, int> colunas{-1, -1};
        std::istringstream linhas(pixels.saida);
        const std::regex pixel("^([0-9]+),([0-9]+): \\(([0-9]+),([0-9]+),([0-9]+)");
        for (std::string linha; std::getline(linhas, linha);) {
            std::smatch m;
            if (!std::regex_search(linha, m, pixel) || std::stoi(m[3]) + std::stoi(m[4]) + std::stoi(m[5]) > 600)
                continue;
            const int x = std::stoi(m[1]);
            colunas = {colunas.first < 0 ? x : std::min(colunas.first, x), std::max(colunas.second, x)};
        }
        return colunas;
    };
    int larguraAnterior = 0;
    for (const auto& [maior, menor] : {std::pair{2, 6}, {2, 10}, {12, 10}}) {
        const std::string versao = std::to_string(maior) + "." + std::to_string(menor);
        SCOPED_TRACE(versao);
        inst.DefinirVersao(maior, menor, 0, 118);
        ASSERT_NO_FATAL_FAILURE(Abrir(true));
        const Retangulo j = Janela();
        // From the OK and exit pictures' right end to the panel's edge, below them.
        const Retangulo canto{j.x + 7 + 305, j.y + 6 + 420, BORDA_PAINEL_X - (7 + 305), 26};
        Capturar("versao-" + versao + ".png", canto);
        const auto [esquerda, direita] = tinta(canto);
        ASSERT_GE(esquerda, 0) << "no version drawn";
        // The whole text, clear of the panel's edge, and wider for a longer version.
        EXPECT_LT(direita, canto.largura - 1);
        EXPECT_GT(direita - esquerda + 1, larguraAnterior);
        larguraAnterior = direita - esquerda + 1;
        ASSERT_EQ(Fechar(), 0) << inst.Saida();
    }
}

// Closing the window while a module is fetched gives the fetch up: nothing is started or recorded, and nothing
// half-written stays in "Executaveis". The server sends the file and then holds the transfer open.
TEST_F(AreaDeTrabalho, FecharDuranteABuscaCancelaENadaEIniciado)
{
    inst.Ftp().LimitarTaxa(100);
    std::vector<std::pair<std::string, std::function<void()>>> maneiras{
        {"cruz", [this] { tela.Clicar(janela, CRUZ_X, CRUZ_Y); }},
        {"sair", [this] { tela.Clicar(janela, SAIR_X, SAIR_Y); }}};
    if (tela.ComGerenciador())
        maneiras.push_back({"alt+F4", [this] {
                                tela.Focar(janela);
                                tela.Teclas("alt+F4");
                            }});
    const auto antes = ArquivosExecutaveis();
    for (const auto& [nome, fechar] : maneiras) {
        SCOPED_TRACE(nome);
        ASSERT_NO_FATAL_FAILURE(Abrir());
        Entrar("admin", "admin");
        Lancar("Protocolo");
        ASSERT_TRUE(EsperarBusca("Protocolo.exe")) << inst.Saida();
        std::this_thread::sleep_for(500ms);
        fechar();
        EXPECT_EQ(inst.EsperarFim(15s), 0) << inst.Saida();
        inst.Encerrar();
        EXPECT_TRUE(inst.Recebido().empty());
        EXPECT_TRUE(inst.RegistrosAbertura().empty());
        EXPECT_EQ(ArquivosExecutaveis(), antes);
    }
}

} // namespace
