#include "workstation/Lib_Geral.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Arquivos.h"
#include "platform/Excecoes.h"
#include "workstation/VersaoRecurso.h"

char DecimalSeparator = ',';

namespace {

// The runtime's number conversions: a number or EConvertError with the runtime's wording.
int StrToInt(const std::string& texto)
{
    const char* p = texto.data();
    const char* fim = p + texto.size();
    if (p != fim && *p == '+')
        ++p;
    int valor = 0;
    const auto [ultimo, erro] = std::from_chars(p, fim, valor);
    if (p == fim || erro != std::errc() || ultimo != fim || (p != texto.data() && *p == '-'))
        throw EConvertError("'" + texto + "' não é um valor inteiro válido");
    return valor;
}

std::int64_t StrToInt64Def(const std::string& texto, std::int64_t padrao)
{
    std::int64_t valor = 0;
    const auto [ultimo, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || ultimo != texto.data() + texto.size())
        return padrao;
    return valor;
}

// A decimal number written with DecimalSeparator: blanks around it, an optional sign and exponent.
double StrToFloat(const std::string& texto)
{
    auto falha = [&texto]() { return EConvertError("'" + texto + "' não é um valor de ponto flutuante válido"); };
    std::size_t i = 0, f = texto.size();
    while (i < f && texto[i] == ' ')
        ++i;
    while (f > i && texto[f - 1] == ' ')
        --f;
    std::string normal;
    bool digitos = false, separador = false, expoente = false;
    for (std::size_t k = i; k < f; ++k) {
        const char c = texto[k];
        if (c >= '0' && c <= '9') {
            digitos = true;
            normal += c;
        }
        else if ((c == '+' || c == '-') && (k == i || ((texto[k - 1] == 'e' || texto[k - 1] == 'E') && expoente)))
            normal += c;
        else if (c == DecimalSeparator && !separador && !expoente) {
            separador = true;
            normal += '.';
        }
        else if ((c == 'e' || c == 'E') && digitos && !expoente) {
            expoente = true;
            normal += 'e';
        }
        else
            throw falha();
    }
    if (!digitos)
        throw falha();
    const char* inicio = normal.data() + (normal[0] == '+' ? 1 : 0);
    double valor = 0;
    const auto [ultimo, erro] = std::from_chars(inicio, normal.data() + normal.size(), valor);
    if (erro != std::errc() || ultimo != normal.data() + normal.size())
        throw falha();
    return valor;
}

int Digito(char c)
{
    return StrToInt(std::string(1, c));
}

bool EhBrancoOuControle(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Check digit of the CPF rule: 0 when the remainder is below 2, otherwise 11 minus it.
int DigitoCPF(const std::string& cpf, int quantidade)
{
    int soma = 0;
    for (int j = 1; j <= quantidade; ++j)
        soma += Digito(cpf[static_cast<std::size_t>(j - 1)]) * (quantidade + 2 - j);
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Check digit of the CNPJ rule over the first quantidade digits: weights 2 to 9 from the right, repeating.
int DigitoCNPJ(const std::string& cnpj, int quantidade)
{
    int soma = 0, peso = 2;
    for (int j = quantidade; j >= 1; --j) {
        soma += Digito(cnpj[static_cast<std::size_t>(j - 1)]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int digito = 11 - soma % 11;
    return digito >= 10 ? 0 : digito;
}

std::string Decimal(unsigned valor, int largura)
{
    char texto[16];
    std::snprintf(texto, sizeof texto, "%0*u", largura, valor);
    return texto;
}

std::string ErroDoSistema(int codigo)
{
    switch (codigo) {
    case ENOENT:
        return "Arquivo não encontrado.";
    case EACCES:
    case EPERM:
        return "Acesso negado.";
    case EWOULDBLOCK:
        return "O arquivo está em uso por outro processo.";
    case EISDIR:
        return "O caminho é uma pasta.";
    default:
        return "Erro do sistema " + std::to_string(codigo) + ".";
    }
}

} // namespace

std::string Trim(const std::string& texto)
{
    std::size_t i = 0, f = texto.size();
    while (i < f && EhBrancoOuControle(texto[i]))
        ++i;
    while (f > i && EhBrancoOuControle(texto[f - 1]))
        --f;
    return texto.substr(i, f - i);
}

// ---- Workstation identity ----

TEnderecoIPv4 EnderecoIPLocal()
{
    // The address other machines see: that of the interface of the default route, else the first address that
    // is not a loopback one. The host's name often resolves to a loopback address (127.0.1.1 in /etc/hosts), so
    // it is asked only when the interfaces give nothing.
    const auto& servicos = ServicosEstacao();
    const std::vector<TEnderecoInterface> interfaces = servicos.EnderecosInterfaces();
    const std::string rota = InterfaceRotaPadrao(servicos.TabelaRotas());
    for (const TEnderecoInterface& e : interfaces)
        if (!rota.empty() && e.interface == rota)
            return e.endereco;
    for (const TEnderecoInterface& e : interfaces)
        if (!e.loopback && e.endereco[0] != 127)
            return e.endereco;
    const std::optional<std::string> nome = servicos.NomeHost();
    if (!nome)
        return {};
    const std::vector<TEnderecoIPv4> enderecos = servicos.ResolverNome(*nome);
    return enderecos.empty() ? TEnderecoIPv4{} : enderecos.front();
}

std::string FormatarIPPontuado(const TEnderecoIPv4& e)
{
    return std::to_string(e[0]) + "." + std::to_string(e[1]) + "." + std::to_string(e[2]) + "." + std::to_string(e[3]);
}

std::string FormatarIPDozeDigitos(const TEnderecoIPv4& e)
{
    return Decimal(e[0], 3) + Decimal(e[1], 3) + Decimal(e[2], 3) + Decimal(e[3], 3);
}

std::string EnderecoIPTexto(bool pontuado)
{
    const TEnderecoIPv4 endereco = EnderecoIPLocal();
    return pontuado ? FormatarIPPontuado(endereco) : FormatarIPDozeDigitos(endereco);
}

std::int64_t EnderecoIPNumero()
{
    return StrToInt64Def(EnderecoIPTexto(false), 0);
}

std::string SerialVolume(const std::string& unidade)
{
    std::string caminho = unidade;
    // A lone drive letter: C stands for the root file system; there is no other drive.
    const bool letra = !unidade.empty() && std::isalpha(static_cast<unsigned char>(unidade[0]));
    if (letra && (unidade.size() == 1 || (unidade.size() == 2 && unidade[1] == ':'))) {
        if (unidade[0] != 'C' && unidade[0] != 'c')
            return "";
        caminho = "/";
    }
    if (caminho.empty())
        return "";
    const std::optional<std::uint32_t> serial = ServicosEstacao().SerialSistemaArquivos(caminho);
    if (!serial)
        return "";
    char texto[9];
    std::snprintf(texto, sizeof texto, "%8.8X", static_cast<unsigned>(*serial));
    return texto;
}

std::string NomeHostPorIP(const std::string& ipPontuado)
{
    // The classic conversion: an invalid text becomes 255.255.255.255, which has no entry.
    const in_addr_t bruto = ::inet_addr(ipPontuado.c_str());
    TEnderecoIPv4 endereco{};
    static_assert(sizeof bruto == 4);
    std::memcpy(endereco.data(), &bruto, 4);
    const std::optional<std::string> nome = ServicosEstacao().NomePorEndereco(endereco);
    return nome ? *nome : std::string("Host inválido ou não encontrado");
}

std::string UsuarioLogado()
{
    constexpr std::size_t TAMANHO_BUFFER = 21;    // 20 characters and the terminator
    constexpr int ERRO_BUFFER_INSUFICIENTE = 122; // the code the system gives for a name that does not fit
    const TNomeUsuario usuario = ServicosEstacao().NomeUsuario();
    if (usuario.codigoErro != 0)
        return std::to_string(usuario.codigoErro);
    if (usuario.nome.size() + 1 > TAMANHO_BUFFER)
        return std::to_string(ERRO_BUFFER_INSUFICIENTE);
    return usuario.nome;
}

std::string NomeComputador()
{
    // The computer's name as the system gives it in a buffer of 16 characters: its NetBIOS name, the host name's
    // first label cut to 15 characters.
    constexpr std::size_t TAMANHO_NOME = 15;
    const std::optional<std::string> nome = ServicosEstacao().NomeHost();
    if (!nome)
        return "";
    return nome->substr(0, std::min(nome->find('.'), TAMANHO_NOME));
}

// ---- File versions and sizes ----

bool LerVersaoArquivo(const std::string& caminho, std::uint16_t& Major, std::uint16_t& Minor, std::uint16_t& Release,
                      std::uint16_t& Build)
{
    const TResultadoVersao r = LerVersaoRecursoArquivo(caminho);
    if (!r.info)
        return false;
    Major = r.info->Major();
    Minor = r.info->Minor();
    Release = r.info->Release();
    Build = r.info->Build();
    return true;
}

std::string VersaoArquivoTexto(const std::string& caminho, bool simples, int layout)
{
    std::uint16_t major = 0, minor = 0, release = 0, build = 0;
    if (!LerVersaoArquivo(caminho, major, minor, release, build))
        throw Exception("Erro ao Buscar a Versão do Arquivo: \"" + caminho + "\".\r\n" +
                        "Provavelmente o Arquivo, no seu disco, está corrompido! \r\n" + "Mensagem: ");
    auto parte = [simples](std::uint16_t v) { return simples ? std::to_string(v) : Decimal(v, 5); };
    std::string texto = std::to_string(major) + "." + parte(minor);
    if (layout == 2)
        return texto;
    texto += "." + parte(release);
    if (layout == 1)
        return texto;
    return texto + "." + parte(build);
}

void SepararVersao(const std::string& texto, double& versao, double& build)
{
    std::string textoVersao, textoBuild;
    int pontos = 0;
    for (char c : texto) {
        if (c == '.')
            ++pontos;
        (pontos < 2 ? textoVersao : textoBuild) += c;
    }
    if (!textoVersao.empty())
        versao = StrToFloat(textoVersao);
    if (!textoBuild.empty())
        build = StrToFloat(textoBuild.substr(1));
}

double TamanhoArquivo(const std::string& caminho, int potencia)
{
    // Exclusive use is an advisory whole-file lock here (flock): a process that holds such a lock on the file is
    // detected. One that merely has the file open, or holds only a byte-range (fcntl) lock, is not: this system
    // does not refuse a second opening of a file, so a copy still being written by another program goes unseen.
    // A file system that cannot give the lock (a network one: EBADF on a file opened for reading, ENOLCK,
    // EOPNOTSUPP) cannot tell either; the size is read all the same.
    const TDescritor d(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    int erro = 0;
    int erroTrava = 0;
    if (d.fd() < 0)
        erro = errno;
    else if ((erroTrava = ServicosEstacao().TravarExclusivo(d.fd())) != 0 && erroTrava != EBADF &&
             erroTrava != ENOLCK && erroTrava != EOPNOTSUPP)
        erro = erroTrava;
    else if (::fstat(d.fd(), &st) != 0)
        erro = errno;
    else if (S_ISDIR(st.st_mode))
        erro = EISDIR;
    if (erro != 0)
        throw EInOutError("Não foi possível abrir o arquivo \"" + caminho + "\". " + ErroDoSistema(erro));
    return static_cast<double>(st.st_size) / std::pow(1024.0, potencia);
}

// ---- Text and taxpayer numbers ----

std::string Esquerda(const std::string& texto, int quantidade)
{
    return quantidade <= 0 ? std::string() : texto.substr(0, static_cast<std::size_t>(quantidade));
}

std::string PreencherEsquerda(const std::string& texto, const std::string& preenchimento, int largura)
{
    std::string resultado = Trim(texto);
    const int vezes = largura - static_cast<int>(resultado.size());
    std::string frente;
    for (int i = 0; i < vezes; ++i)
        frente += preenchimento;
    return frente + resultado;
}

std::string SubstituirCaractere(const std::string& texto, const std::string& procurado, const std::string& substituto)
{
    if (procurado.size() != 1)
        return texto;
    std::string resultado;
    resultado.reserve(texto.size());
    for (char c : texto) {
        if (c == procurado[0])
            resultado += substituto;
        else
            resultado += c;
    }
    return resultado;
}

std::string NormalizarIP(const std::string& texto)
{
    std::string resultado, grupo;
    for (char c : texto) {
        if (c == '.') {
            resultado += std::to_string(StrToInt(grupo)) + ".";
            grupo.clear();
        }
        else
            grupo += c;
    }
    return resultado + std::to_string(StrToInt(grupo));
}

bool DigitosDiferentes(const std::string& texto)
{
    for (char c : texto)
        if (c != texto[0])
            return true;
    return false;
}

bool ValidarCPF(const std::string& cpf)
{
    if (!DigitosDiferentes(cpf))
        return false;
    std::string numero = cpf;
    if (numero.size() < 11)
        numero.insert(0, 11 - numero.size(), '0');
    const bool primeiro = DigitoCPF(numero, 9) == Digito(numero[9]);
    const bool segundo = DigitoCPF(numero, 10) == Digito(numero[10]);
    return primeiro && segundo;
}

bool ValidarCNPJ(const std::string& cnpj)
{
    if (cnpj.size() != 14)
        return false;
    if (DigitoCNPJ(cnpj, 12) != Digito(cnpj[12]))
        return false;
    return DigitoCNPJ(cnpj, 13) == Digito(cnpj[13]);
}
