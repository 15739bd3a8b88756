#include "update/ClienteFTP.h"

#include "configuracao/ConfiguracaoLocal.h"
#include "platform/Arquivos.h"
#include "platform/BibliotecaDinamica.h"
#include "platform/EfeitosArquivo.h"
#include "platform/Excecoes.h"
#include "platform/SinaisTermino.h"
#include "platform/TextoSistema.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keep-alive probes on a connection that carries nothing: first after this many seconds, then at this
// interval; the system's count of unanswered probes then closes it.
constexpr long kKeepAliveOcioso = 30;
constexpr long kKeepAliveIntervalo = 10;

// The transfer library is loaded when the first transfer needs it, not with the program: most starts fetch
// nothing, and the library brings some twenty others (TLS, Kerberos, LDAP, SSH) whose loading every start
// would pay. Its functions are looked up once; the build needs only its headers.
constexpr const char* kBibliotecaCurl = "libcurl.so.4";

// Each member has the type of the function it is looked up for, as the header declares it.
struct TApiCurl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_timeout) multi_timeout;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// The loaded library, or the reason it could not be loaded (then every transfer fails with it).
const TFuncoesBiblioteca<TApiCurl>& CarregarCurl()
{
    static const TFuncoesBiblioteca<TApiCurl> carga = [] {
        auto c = ProcurarFuncoes<TApiCurl>(kBibliotecaCurl, [](TBibliotecaDinamica& b, TApiCurl& a) {
            b.Procurar("curl_global_init", a.global_init);
            b.Procurar("curl_easy_init", a.easy_init);
            b.Procurar("curl_easy_cleanup", a.easy_cleanup);
            b.Procurar("curl_easy_setopt", a.easy_setopt);
            b.Procurar("curl_easy_getinfo", a.easy_getinfo);
            b.Procurar("curl_easy_strerror", a.easy_strerror);
            b.Procurar("curl_multi_init", a.multi_init);
            b.Procurar("curl_multi_cleanup", a.multi_cleanup);
            b.Procurar("curl_multi_add_handle", a.multi_add_handle);
            b.Procurar("curl_multi_remove_handle", a.multi_remove_handle);
            b.Procurar("curl_multi_perform", a.multi_perform);
            b.Procurar("curl_multi_timeout", a.multi_timeout);
            b.Procurar("curl_multi_poll", a.multi_poll);
            b.Procurar("curl_multi_info_read", a.multi_info_read);
            b.Procurar("curl_slist_append", a.slist_append);
            b.Procurar("curl_slist_free_all", a.slist_free_all);
        });
        // Its global state is set up once, for the rest of the process.
        if (c.falha.empty())
            c.api.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return carga;
}

// The library's functions; raises, with the reason, when it is missing.
const TApiCurl& Curl()
{
    const TFuncoesBiblioteca<TApiCurl>& carga = CarregarCurl();
    if (!carga.falha.empty())
        throw Exception("Falha na comunicação com o \"FTP\": " + carga.falha + ".");
    return carga.api;
}

// Longest wait for activity before curl's state machine is run again (milliseconds). curl's own
// loop waits up to a second when, on a reused control connection, the passive reply arrives at once:
// it then has no socket to watch until its next turn.
constexpr int kPassoMaximo = 5;

// Remote names go into the URL byte by byte: every byte outside the unreserved set is escaped, the
// slash stays a folder separator.
std::string EscaparCaminho(const std::string& nome)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url;
    for (unsigned char c : nome) {
        bool livre = std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (livre && c < 0x80) {
            url += static_cast<char>(c);
        }
        else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

std::string FalhaDeGravacao(const std::string& caminho, int erro)
{
    return "Não foi possível gravar o arquivo \"" + caminho + "\": " + std::strerror(erro);
}

// What arrives during one operation: the server's replies and the body.
struct TRecepcao {
    // The server's last reply when it was a refusal (4xx, 5xx); a positive reply clears it, so a
    // refusal that curl stepped over (an unanswered SIZE) is not blamed for a later failure.
    std::string recusa;

    // Target of the body; -1 discards it (curl hands some header lines to the body during SIZE).
    int arquivo = -1;
    std::int64_t recebidos = 0;
    int erroEscrita = 0;
    // Bound on the body (< 0: none) and whether it was passed; the caller's progress and whether it stopped.
    std::int64_t limite = -1;
    bool excedeu = false;
    const TProgressoTransferencia* progresso = nullptr;
    bool cancelado = false;
    // The size of the body when the session learnt it before the download (-1: the server could not tell);
    // curl is then not asked to learn it again.
    std::optional<std::int64_t> tamanhoSabido;
    // The number of a "213" reply to a SIZE of this request; -1 without one.
    bool esperaTamanho = false;
    std::int64_t tamanhoRespondido = -1;

    static int AoProgredir(void* usuario, curl_off_t total, curl_off_t agora, curl_off_t, curl_off_t)
    {
        auto* recepcao = static_cast<TRecepcao*>(usuario);
        if (total <= 0 && recepcao->tamanhoSabido)
            total = static_cast<curl_off_t>(*recepcao->tamanhoSabido);
        if (recepcao->limite >= 0 && total > recepcao->limite) {
            recepcao->excedeu = true;
            return 1;
        }
        if (recepcao->progresso && *recepcao->progresso &&
            !(*recepcao->progresso)(static_cast<std::int64_t>(agora),
                                    total > 0 ? static_cast<std::int64_t>(total) : -1)) {
            recepcao->cancelado = true;
            return 1;
        }
        return 0;
    }

    static size_t AoReceberResposta(char* dados, size_t tamanho, size_t n, void* usuario)
    {
        auto* recepcao = static_cast<TRecepcao*>(usuario);
        std::string linha(dados, tamanho * n);
        while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r'))
            linha.pop_back();
        // Three digits and a blank end a reply; "123-" lines are its continuation.
        auto digito = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(linha[i])) != 0; };
        if (linha.size() >= 4 && digito(0) && digito(1) && digito(2) && linha[3] == ' ') {
            if (linha[0] == '4' || linha[0] == '5')
                recepcao->recusa = linha;
            else
                recepcao->recusa.clear();
            if (recepcao->esperaTamanho && linha.compare(0, 4, "213 ") == 0) {
                const std::string numero = linha.substr(4);
                if (!numero.empty() && numero.size() <= 18 &&
                    std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    recepcao->tamanhoRespondido = std::stoll(numero);
            }
        }
        return tamanho * n;
    }

    static size_t AoReceberDados(char* dados, size_t tamanho, size_t n, void* usuario)
    {
        auto* recepcao = static_cast<TRecepcao*>(usuario);
        size_t total = tamanho * n;
        if (recepcao->arquivo < 0)
            return total;
        if (recepcao->limite >= 0 && recepcao->recebidos + static_cast<std::int64_t>(total) > recepcao->limite) {
            recepcao->excedeu = true;
            return 0;
        }
        if (const int erro = EscreverTudo(recepcao->arquivo, dados, total); erro != 0) {
            recepcao->erroEscrita = erro;
            return 0;
        }
        recepcao->recebidos += static_cast<std::int64_t>(total);
        return total;
    }
};

// The settings of the client as Connect found them; the session keeps them to its end.
struct TConfiguracao {
    std::string host;
    int porta = 21;
    std::string usuario;
    std::string senha;
    bool passivo = true;
    long tempoConexaoMs = 0;
    long silencioS = 0;  // seconds without a byte while a reply or data is awaited
    long taxaMinima = 1; // bytes a second below which, for silencioS seconds, a body fails
    bool tls = false;
    std::string arquivoCA;
};

// What an operation does besides fetching or asking: list a folder, send a file, or send commands (RNFR, RNTO,
// DELE) after the login. Cleared by every operation.
struct TExtras {
    bool listar = false;
    int origem = -1; // the file sent; -1: nothing is sent
    std::int64_t enviados = 0;
    int erroLeitura = 0;
    std::vector<std::string> comandos;

    static size_t AoEnviar(char* dados, size_t tamanho, size_t n, void* usuario)
    {
        auto* extras = static_cast<TExtras*>(usuario);
        for (;;) {
            const ssize_t r = ::read(extras->origem, dados, tamanho * n);
            if (r >= 0) {
                extras->enviados += r;
                return static_cast<size_t>(r);
            }
            if (errno != EINTR) {
                extras->erroLeitura = errno;
                return CURL_READFUNC_ABORT;
            }
        }
    }
};

// A list of commands in curl's form, freed with it.
struct TListaComandos {
    curl_slist* lista = nullptr;
    TListaComandos(const TListaComandos&) = delete;
    TListaComandos& operator=(const TListaComandos&) = delete;
    explicit TListaComandos(const std::vector<std::string>& comandos)
    {
        for (const std::string& comando : comandos) {
            curl_slist* nova = Curl().slist_append(lista, comando.c_str());
            if (!nova && lista)
                Curl().slist_free_all(lista);
            if (!nova)
                throw Exception("Falha na comunicação com o \"FTP\": memória insuficiente.");
            lista = nova;
        }
    }
    ~TListaComandos()
    {
        if (lista)
            Curl().slist_free_all(lista);
    }
};

// One easy handle and the multi handle that runs it. The multi handle keeps curl's cache of
// connections: as long as it lives, the control connection opened by Connect stays open and every
// later operation with the same host, port and login travels on it. Between operations the easy
// handle stays attached, so that curl can still tell which connection it used last.
struct TSessao {
    CURLM* multi = nullptr;
    CURL* curl = nullptr;
    bool anexado = false;
    bool conectado = false;
    TConfiguracao configuracao;
    char erro[CURL_ERROR_SIZE] = {};
    TRecepcao recepcao;
    // What the server answered to SIZE on this session, by remote name.
    std::map<std::string, std::int64_t> tamanhos;
    // Whether the control connection is in binary mode (TYPE I).
    bool binario = false;
    TExtras extras;
    // What the last operation sent, and the error that stopped reading its file.
    std::int64_t enviados = 0;
    int erroLeitura = 0;

    TSessao() = default;
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;
    ~TSessao() { Fechar(); }

    // Closes the connections and releases the handles. The farewell (QUIT) is sent, its answer not waited for:
    // with the control connection closed for reading, curl's wait for it ends at once. After a termination
    // signal not even the farewell goes: the connection is cut before it.
    void Fechar()
    {
        tamanhos.clear();
        binario = false;
        curl_socket_t controle = CURL_SOCKET_BAD;
        if (curl && Curl().easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &controle) == CURLE_OK &&
            controle != CURL_SOCKET_BAD)
            ::shutdown(controle, TerminoSolicitado() ? SHUT_RDWR : SHUT_RD);
        if (multi && curl && anexado)
            Curl().multi_remove_handle(multi, curl);
        anexado = false;
        if (multi)
            Curl().multi_cleanup(multi);
        multi = nullptr;
        if (curl)
            Curl().easy_cleanup(curl);
        curl = nullptr;
    }

    // Runs one request on the path (relative to the login folder): without body (login only), or with the body
    // written to the descriptor. `comandos` are sent on the control connection after the login, in order (one
    // that begins with "*" may be refused); a "213" answer among them is kept as the size asked.
    CURLcode Executar(const TConfiguracao& ftp, const std::string& caminho, bool semCorpo, int destino,
                      std::int64_t limite = -1, const TProgressoTransferencia* progresso = nullptr,
                      std::vector<std::string> comandos = {}, std::optional<std::int64_t> tamanhoSabido = {})
    {
        if (!multi)
            multi = Curl().multi_init();
        if (!curl)
            curl = Curl().easy_init();
        if (!multi || !curl)
            throw Exception("Falha na comunicação com o \"FTP\": não foi possível iniciar o cliente.");
        ConferirNomeFTP(caminho);
        if (anexado)
            Curl().multi_remove_handle(multi, curl);
        anexado = false;
        CURL* h = curl;

        std::string host = ftp.host.find(':') != std::string::npos ? "[" + ftp.host + "]" : ftp.host;
        std::string url = "ftp://" + host + ":" + std::to_string(ftp.porta) + "/" + EscaparCaminho(caminho);
        Curl().easy_setopt(h, CURLOPT_URL, url.c_str());
        Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
        Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(h, CURLOPT_USERNAME, ftp.usuario.empty() ? nullptr : ftp.usuario.c_str());
        Curl().easy_setopt(h, CURLOPT_PASSWORD, ftp.usuario.empty() ? nullptr : ftp.senha.c_str());
        Curl().easy_setopt(h, CURLOPT_FTPPORT, ftp.passivo ? nullptr : "-");
        Curl().easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ftp.tempoConexaoMs);
        Curl().easy_setopt(h, CURLOPT_NOBODY, semCorpo ? 1L : 0L);
        // A size already known is not asked again before the download.
        Curl().easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, tamanhoSabido ? 1L : 0L);

        // Explicit TLS, required: curl refuses a server that does not take AUTH TLS, and protects the data
        // channel (PROT P); the peer's certificate and name are verified.
        Curl().easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(ftp.tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        if (ftp.tls) {
            Curl().easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
            Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!ftp.arquivoCA.empty())
                Curl().easy_setopt(h, CURLOPT_CAINFO, ftp.arquivoCA.c_str());
        }
        // A listing, an upload or commands after the login, as the operation asks.
        Curl().easy_setopt(h, CURLOPT_DIRLISTONLY, extras.listar ? 1L : 0L);
        Curl().easy_setopt(h, CURLOPT_UPLOAD, extras.origem >= 0 ? 1L : 0L);
        Curl().easy_setopt(h, CURLOPT_READFUNCTION, &TExtras::AoEnviar);
        Curl().easy_setopt(h, CURLOPT_READDATA, &extras);
        Curl().easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS,
                           static_cast<long>(extras.origem >= 0 ? CURLFTP_CREATE_DIR : CURLFTP_CREATE_DIR_NONE));
        const bool esperaTamanho = !comandos.empty();
        comandos.insert(comandos.end(), extras.comandos.begin(), extras.comandos.end());
        const TListaComandos lista(comandos);
        Curl().easy_setopt(h, CURLOPT_QUOTE, lista.lista);

        // Dead peer: keep-alive probes, and a limit on silence while a reply or data is awaited.
        long silencio = ftp.silencioS;
        Curl().easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
        Curl().easy_setopt(h, CURLOPT_TCP_KEEPIDLE, kKeepAliveOcioso);
        Curl().easy_setopt(h, CURLOPT_TCP_KEEPINTVL, kKeepAliveIntervalo);
        Curl().easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, silencio);
        Curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, destino >= 0 ? std::max(1L, ftp.taxaMinima) : 1L);
        Curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, silencio);

        recepcao.recusa.clear();
        recepcao.arquivo = destino;
        recepcao.recebidos = 0;
        recepcao.erroEscrita = 0;
        recepcao.limite = limite;
        recepcao.excedeu = false;
        recepcao.progresso = progresso;
        recepcao.cancelado = false;
        recepcao.tamanhoSabido = tamanhoSabido;
        recepcao.esperaTamanho = esperaTamanho;
        recepcao.tamanhoRespondido = -1;
        erro[0] = 0;
        Curl().easy_setopt(h, CURLOPT_NOPROGRESS, destino >= 0 || progresso ? 0L : 1L);
        Curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TRecepcao::AoProgredir);
        Curl().easy_setopt(h, CURLOPT_XFERINFODATA, &recepcao);
        Curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &TRecepcao::AoReceberResposta);
        Curl().easy_setopt(h, CURLOPT_HEADERDATA, &recepcao);
        Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &TRecepcao::AoReceberDados);
        Curl().easy_setopt(h, CURLOPT_WRITEDATA, &recepcao);
        CURLcode r = Rodar(h);
        recepcao.arquivo = -1;
        recepcao.progresso = nullptr;
        recepcao.esperaTamanho = false;
        Curl().easy_setopt(h, CURLOPT_QUOTE, nullptr);
        enviados = extras.enviados;
        erroLeitura = extras.erroLeitura;
        extras = TExtras();
        return r;
    }

    CURLcode Rodar(CURL* h)
    {
        if (Curl().multi_add_handle(multi, h) != CURLM_OK)
            return CURLE_FAILED_INIT;
        anexado = true;
        int ativos = 1;
        while (ativos > 0) {
            if (Curl().multi_perform(multi, &ativos) != CURLM_OK)
                return CURLE_FAILED_INIT;
            if (ativos == 0)
                break;
            long espera = -1;
            Curl().multi_timeout(multi, &espera);
            if (espera < 0 || espera > kPassoMaximo)
                espera = kPassoMaximo;
            // A termination signal ends the wait at once.
            curl_waitfd sinal{DescritorSinaisTermino(), CURL_WAIT_POLLIN, 0};
            Curl().multi_poll(multi, &sinal, sinal.fd >= 0 ? 1 : 0, static_cast<int>(espera), nullptr);
            if (TerminoSolicitado()) {
                Curl().multi_remove_handle(multi, h);
                anexado = false;
                Fechar();
                throw ETerminoSolicitado();
            }
        }
        int restantes = 0;
        while (CURLMsg* mensagem = Curl().multi_info_read(multi, &restantes))
            if (mensagem->msg == CURLMSG_DONE && mensagem->easy_handle == h)
                return mensagem->data.result;
        return CURLE_FAILED_INIT;
    }

    // The server's refusal when there was one, otherwise the transport's reason.
    [[noreturn]] void Falhar(CURLcode codigo) const
    {
        FalharSeguranca(codigo);
        // The server's words are shown as they came, their control characters made visible.
        if (!recepcao.recusa.empty())
            throw Exception("O servidor \"FTP\" respondeu: " + EscaparControles(recepcao.recusa));
        std::string motivo = erro[0] ? erro : Curl().easy_strerror(codigo);
        throw Exception("Falha na comunicação com o \"FTP\": " + EscaparControles(motivo));
    }

    // A protected connection that could not be made, said in words an administrator acts on.
    void FalharSeguranca(CURLcode codigo) const
    {
        if (!configuracao.tls)
            return;
        const std::string motivo = EscaparControles(erro[0] ? erro : Curl().easy_strerror(codigo));
        switch (codigo) {
        case CURLE_USE_SSL_FAILED:
            throw ESegurancaFTP(
                "O servidor \"FTP\" não aceita conexão protegida (TLS), exigida pelo Arquivo_Local.ini: "
                "a conexão não foi feita (" +
                (recepcao.recusa.empty() ? motivo : EscaparControles(recepcao.recusa)) + ").");
        case CURLE_PEER_FAILED_VERIFICATION:
            throw ESegurancaFTP("O certificado do servidor \"FTP\" não foi confirmado: a conexão não foi feita (" +
                                motivo + ").");
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            throw ESegurancaFTP("Os certificados de autoridade \"" + EscaparControles(configuracao.arquivoCA) +
                                "\", do Arquivo_Local.ini, não puderam ser lidos (" + motivo + ").");
        case CURLE_SSL_CONNECT_ERROR:
            throw ESegurancaFTP("A conexão protegida (TLS) com o servidor \"FTP\" falhou: " + motivo + ".");
        default:
            return;
        }
    }

    // Commands need the session opened by Connect. Inside it, a control connection that the server
    // has closed is opened again, with a new login, by the next command.
    void ExigirSessao() const
    {
        if (!conectado)
            throw Exception("Falha na comunicação com o \"FTP\": não há conexão aberta.");
    }
};

} // namespace

struct TClienteFTP::TEstado : TSessao {};

TClienteFTP::TClienteFTP() : F(std::make_unique<TEstado>())
{
}

TClienteFTP::~TClienteFTP()
{
    Disconnect();
}

void TClienteFTP::Connect()
{
    ConferirDadosFTP(Host, Username, Password);
    Disconnect();
    F->configuracao = {Host,
                       Port,
                       Username,
                       Password,
                       Passive,
                       static_cast<long>(ConnectTimeout),
                       ReadTimeout > 0 ? (ReadTimeout + 999) / 1000 : static_cast<long>(LimiteInatividade),
                       TaxaMinima,
                       ExigirTLS,
                       ArquivoCA};
    // A request without body on the login folder: connection, login and nothing else. A connect-only
    // request would log in too, but its connection would not serve the requests that follow.
    const bool vigiada = static_cast<bool>(AoEsperarConexao);
    CURLcode r = F->Executar(F->configuracao, "", true, -1, -1, vigiada ? &AoEsperarConexao : nullptr);
    if (r != CURLE_OK) {
        F->Fechar();
        if (F->recepcao.cancelado)
            throw ETransferenciaCancelada("A conexão com o \"FTP\" foi cancelada.");
        F->Falhar(r);
    }
    F->conectado = true;
}

bool TClienteFTP::Connected() const
{
    if (!F->conectado || !F->curl)
        return false;
    curl_socket_t s = CURL_SOCKET_BAD;
    if (Curl().easy_getinfo(F->curl, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD)
        return false;
    // Between operations the server has nothing to say: a readable control connection was closed by it,
    // or carries its farewell ("421 ...") before closing.
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void TClienteFTP::Disconnect()
{
    F->conectado = false;
    F->Fechar();
}

std::int64_t TClienteFTP::Size(const std::string& nomeRemoto)
{
    F->ExigirSessao();
    ConferirNomeFTP(nomeRemoto);
    // SIZE alone on the login folder: curl's own size request of a file adds a REST 0, and its download asks the
    // size again; the answer is kept for this name's download. Servers tell the size only in binary mode, which
    // the connection is put in once.
    for (int vez = 1;; ++vez) {
        const bool comTipo = !F->binario;
        std::vector<std::string> comandos{"*SIZE " + nomeRemoto};
        if (comTipo)
            comandos.insert(comandos.begin(), "TYPE I");
        CURLcode r = F->Executar(F->configuracao, "", true, -1, -1, nullptr, comandos);
        if (r != CURLE_OK)
            F->Falhar(r);
        // A control connection that the server had closed was opened again: still in text mode.
        long novas = 0;
        Curl().easy_getinfo(F->curl, CURLINFO_NUM_CONNECTS, &novas);
        F->binario = comTipo || novas == 0;
        if (F->binario || vez == 2)
            break;
    }
    // Known only when SIZE was answered with 213; a refused SIZE leaves it at -1.
    const std::int64_t tamanho = F->recepcao.tamanhoRespondido;
    F->tamanhos[nomeRemoto] = tamanho;
    return tamanho;
}

std::int64_t TClienteFTP::Baixar(const std::string& nomeRemoto, int destino, std::int64_t limiteBytes,
                                 const TProgressoTransferencia& progresso)
{
    F->ExigirSessao();
    std::optional<std::int64_t> sabido;
    if (const auto achado = F->tamanhos.find(nomeRemoto); achado != F->tamanhos.end())
        sabido = achado->second;
    CURLcode r = F->Executar(F->configuracao, nomeRemoto, false, destino, limiteBytes, &progresso, {}, sabido);
    // On a control connection opened again during the download, only a download that went through has put it in
    // binary mode.
    long novas = 0;
    if (Curl().easy_getinfo(F->curl, CURLINFO_NUM_CONNECTS, &novas) == CURLE_OK && novas > 0)
        F->binario = r == CURLE_OK;
    if (F->recepcao.excedeu)
        throw ETransferenciaGrande("O arquivo \"" + nomeRemoto + "\" é maior que o limite de " +
                                   std::to_string(limiteBytes) + " bytes desta transferência.");
    if (F->recepcao.cancelado)
        throw ETransferenciaCancelada("A transferência de \"" + nomeRemoto + "\" foi cancelada.");
    if (r == CURLE_WRITE_ERROR && F->recepcao.erroEscrita != 0)
        throw EInOutError("Não foi possível gravar o arquivo baixado de \"" + nomeRemoto +
                          "\": " + std::strerror(F->recepcao.erroEscrita));
    if (r == CURLE_PARTIAL_FILE && F->recepcao.recusa.empty())
        throw ETransferenciaCurta("Falha na comunicação com o \"FTP\": " +
                                  std::string(F->erro[0] ? F->erro : Curl().easy_strerror(r)));
    if (r != CURLE_OK)
        F->Falhar(r);

    // curl compares the bytes with the size the server announced only when it learnt one, and not in
    // every path: compare here as well, a short file is a broken transfer.
    curl_off_t anunciado = sabido ? static_cast<curl_off_t>(*sabido) : -1;
    if (!sabido)
        Curl().easy_getinfo(F->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    if (anunciado >= 0 && anunciado != F->recepcao.recebidos)
        throw ETransferenciaCurta("Falha na comunicação com o \"FTP\": chegaram " +
                                  std::to_string(F->recepcao.recebidos) + " de " + std::to_string(anunciado) +
                                  " bytes de \"" + nomeRemoto + "\".");
    return F->recepcao.recebidos;
}

void TClienteFTP::Get(const std::string& nomeRemoto, const std::string& caminhoLocal)
{
    F->ExigirSessao();
    // Beside the target, so that the final rename stays inside one file system.
    TArquivoTemporario temporario;
    if (!temporario.Criar(NomeTemporarioAoLado(caminhoLocal, "", ".baixando-")))
        throw EInOutError(FalhaDeGravacao(caminhoLocal, temporario.Erro()));
    try {
        Baixar(nomeRemoto, temporario.fd());
    }
    catch (const EInOutError&) {
        throw EInOutError(FalhaDeGravacao(caminhoLocal, F->recepcao.erroEscrita));
    }
    // Replacing a file keeps its permissions, as writing over it would.
    if (!temporario.Concluir(ModoDaSubstituicao(caminhoLocal, ModoComMascara(0666))) ||
        !temporario.Substituir(caminhoLocal))
        throw EInOutError(FalhaDeGravacao(caminhoLocal, temporario.Erro()));

    if (OnAfterGet)
        OnAfterGet();
}

namespace {

std::string MensagemDadoFTP(const std::string& dado, const std::string& problema)
{
    return dado + " do \"FTP\" registrado no \"Banco de Dados\" " + problema +
           ": a conexão com o \"FTP\" não será feita.\n\rEntre em contato com o \"Administrador\" do \"Sistema\".";
}

} // namespace

void ConferirDadosFTP(const std::string& host, const std::string& usuario, const std::string& senha)
{
    const std::string_view separadores = " /?#@\\";
    if (TemCaractereDeControle(host) || host.find_first_of(separadores) != std::string::npos)
        throw EDadosFTPInvalidos(
            MensagemDadoFTP("O \"Endereço\" (SYS_FTP.HOST_FTP)", "contém caracteres que não podem estar num endereço"));
    if (TemCaractereDeControle(usuario))
        throw EDadosFTPInvalidos(MensagemDadoFTP("O \"Usuário\" (SYS_FTP.USUARIO)", "contém caracteres de controle"));
    if (TemCaractereDeControle(senha))
        throw EDadosFTPInvalidos(
            MensagemDadoFTP("A \"Senha\" (SYS_FTP.SENHA_ACESSO)", "contém caracteres de controle"));
}

void ConferirNomeFTP(const std::string& nome)
{
    if (TemCaractereDeControle(nome))
        throw EDadosFTPInvalidos("O nome de arquivo \"" + EscaparControles(nome) +
                                 "\" contém caracteres de controle: ele não será buscado no \"FTP\".\n\rEntre em "
                                 "contato com o \"Administrador\" do \"Sistema\".");
}

std::vector<std::string> TClienteFTP::Listar(const std::string& pasta)
{
    F->ExigirSessao();
    // The listing arrives in a file of memory and is read back from it.
    const TDescritor memoria(::memfd_create("ativador-listagem", MFD_CLOEXEC));
    if (memoria.fd() < 0)
        throw EInOutError("Não foi possível receber a listagem do \"FTP\": " + std::string(std::strerror(errno)));
    std::string caminho = pasta;
    if (!caminho.empty() && caminho.back() != '/')
        caminho += '/';
    F->extras.listar = true;
    const CURLcode r = F->Executar(F->configuracao, caminho, false, memoria.fd());
    // A listing puts the control connection in text mode (TYPE A).
    F->binario = false;
    if (r != CURLE_OK)
        F->Falhar(r);
    std::string texto;
    char bloco[8192];
    for (off_t posicao = 0;;) {
        const ssize_t n = ::pread(memoria.fd(), bloco, sizeof bloco, posicao);
        if (n <= 0)
            break;
        texto.append(bloco, static_cast<std::size_t>(n));
        posicao += n;
    }
    std::vector<std::string> nomes;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        std::string nome = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (!nome.empty() && nome.back() == '\r')
            nome.pop_back();
        // Some servers answer with the folder in front of each name.
        const std::size_t barra = nome.find_last_of('/');
        if (barra != std::string::npos)
            nome.erase(0, barra + 1);
        if (!nome.empty() && nome != "." && nome != "..")
            nomes.push_back(nome);
    }
    return nomes;
}

std::int64_t TClienteFTP::Enviar(int origem, const std::string& nomeRemoto)
{
    F->ExigirSessao();
    // Sizes asked before no longer hold once the server's files change.
    F->tamanhos.clear();
    if (::lseek(origem, 0, SEEK_SET) < 0)
        throw EInOutError("Não foi possível ler o arquivo enviado a \"" + nomeRemoto + "\": " + std::strerror(errno));
    // The folders of the name are made first; one that exists already is no failure ("*").
    ConferirNomeFTP(nomeRemoto);
    for (std::size_t barra = nomeRemoto.find('/'); barra != std::string::npos; barra = nomeRemoto.find('/', barra + 1))
        if (barra > 0)
            F->extras.comandos.push_back("*MKD " + nomeRemoto.substr(0, barra));
    F->extras.origem = origem;
    const CURLcode r = F->Executar(F->configuracao, nomeRemoto, false, -1);
    const int erroLeitura = F->erroLeitura;
    const std::int64_t enviados = F->enviados;
    if (erroLeitura != 0)
        throw EInOutError("Não foi possível ler o arquivo enviado a \"" + nomeRemoto +
                          "\": " + std::strerror(erroLeitura));
    if (r != CURLE_OK)
        F->Falhar(r);
    return enviados;
}

void TClienteFTP::Renomear(const std::string& de, const std::string& para)
{
    F->ExigirSessao();
    // Sizes asked before no longer hold once the server's files change.
    F->tamanhos.clear();
    ConferirNomeFTP(de);
    ConferirNomeFTP(para);
    F->extras.comandos = {"RNFR " + de, "RNTO " + para};
    const CURLcode r = F->Executar(F->configuracao, "", true, -1);
    if (r != CURLE_OK)
        F->Falhar(r);
}

void TClienteFTP::Excluir(const std::string& nomeRemoto)
{
    F->ExigirSessao();
    // Sizes asked before no longer hold once the server's files change.
    F->tamanhos.clear();
    ConferirNomeFTP(nomeRemoto);
    F->extras.comandos = {"DELE " + nomeRemoto};
    const CURLcode r = F->Executar(F->configuracao, "", true, -1);
    if (r != CURLE_OK)
        F->Falhar(r);
}

void AplicarConfiguracaoTLS(TClienteFTP& ftp)
{
    TConfiguracaoTLS tls;
    try {
        tls = LerConfiguracaoTLS();
    }
    catch (const ESegurancaFTP&) {
        throw;
    }
    catch (const std::exception& erro) {
        throw ESegurancaFTP(erro.what());
    }
    ftp.ExigirTLS = tls.exigir;
    ftp.ArquivoCA = tls.arquivoCA;
}
