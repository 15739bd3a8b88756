#pragma once
// The OK action of the login window (the OK picture, the hidden OK button, or Enter in the module list):
// checks the login again and starts the chosen module. It sees the window only through TJanelaLogin, so it
// stays free of widgets and can be driven by a test without a screen.
#include <string>

class TClienteFTP;
class TClientDataSet;
class TProgressoBusca;

// What the OK action reads from and does to the login window. Texts are the system's CP1252 bytes.
class TJanelaLogin {
  public:
    virtual ~TJanelaLogin() = default;

    // The user name exactly as typed in edtOperador (blanks kept).
    virtual std::string TextoOperador() const = 0;
    // The password exactly as typed in edtSenha.
    virtual std::string TextoSenha() const = 0;
    // The text of Memo_Cod_Usuario: the user id found by the user-name check, empty until it succeeds.
    virtual std::string CodigoUsuario() const = 0;

    // The module list (DmSeguranca->cdsDomMod) positioned on the chosen row (the first when none was chosen);
    // closed when the password field was never left, and whenever the user name or password changed after
    // it was loaded.
    virtual TClientDataSet& ModuloSelecionado() = 0;
    // The user id (text) whose modules the open list holds; empty when the list is closed.
    virtual std::string UsuarioDosModulos() const = 0;
    // Loads the module list of the user in CodigoUsuario().
    virtual void CarregarModulos() = 0;
    // Puts the focus in the module list.
    virtual void FocarModulos() = 0;
    // The code of the entity in use, as the selector gives it (it ends in a blank: callers trim to compare).
    virtual std::string CodigoEntidade() = 0;
    // "CAMINHO": the entity's database path; any other name: its CNPJ. Empty when the entity is not listed.
    virtual std::string DadoEntidade(const std::string& nome) = 0;

    // FTamanhoModulo: size in bytes of the module's local executable; 0 when not measured.
    virtual double& TamanhoModulo() = 0;
    // The window's FTP client (read time-out 0); its connection settings are loaded before each use.
    virtual TClienteFTP& ClienteFTP() = 0;

    // The two checks of the login fields; each raises Exception with its message on refusal.
    virtual void ValidarUsuario() = 0;
    virtual void ValidarSenha() = 0;

    // Empties the password field.
    virtual void LimparSenha() = 0;
    // Puts the focus in the user-name field.
    virtual void FocarOperador() = 0;
    // Closes the window; being the main window, this requests the end of the program once the action returns.
    virtual void FecharJanela() = 0;

    // True once the window was asked to close while the action ran: the action then gives up what it waits for
    // and starts nothing.
    virtual bool FechamentoPedido() const { return false; }
    // Lets the window process its pending messages (repaint) before a transfer.
    virtual void ProcessarMensagens() {}
    // Shows a fetch while it runs; none: nothing shown.
    virtual TProgressoBusca* ProgressoBusca() { return nullptr; }
};

// The OK action. Raises Exception with the message to show, or EAbort after an operation showed its own.
// Needs DmConexao, DmSeguranca and DmSelGeral. A second OK while a launch runs (the window processes its
// messages during a fetch) is ignored.
void LancarModulo(TJanelaLogin& janela);

// Removes what fetches killed in the middle left in the program folder and in its module folder.
void RemoverRestosDeBuscaDoPrograma();

// Messages of the launch's own checks.
inline constexpr const char* MENSAGEM_ESCOLHA_MODULO = "Escolha, na lista, o \"Módulo\" que deseja abrir.";
inline constexpr const char* MENSAGEM_MODULOS_DE_OUTRO_USUARIO =
    "A lista de \"Módulos\" não é a do \"Usuário\" informado. Escolha o \"Módulo\" de novo.";
inline constexpr const char* MENSAGEM_SEM_ENTIDADE =
    "Nenhuma \"Entidade\" está selecionada: a lista de entidades não pôde ser lida do \"Banco de Dados\".\n\r"
    "Feche e abra o \"ATIVADOR\" de novo; se persistir, entre em contato com o \"Suporte Técnico\".";
inline constexpr const char* MENSAGEM_SEM_SUFIXO_CHAVE =
    "A configuração SYS_CONFIGURACAO.SUFIXO_CHAVE_ABERTURA (sufixo da chave de abertura dos módulos) está vazia "
    "ou não existe no \"Banco de Dados\": nenhum \"Módulo\" pode ser aberto.\n\r"
    "Entre em contato com o \"Administrador\" do \"Sistema\".";
inline constexpr const char* MENSAGEM_SEM_ARQUIVO_MODULO =
    "O \"Módulo\" escolhido não tem arquivo registrado no \"Banco de Dados\" para esta plataforma.\n\r"
    "Entre em contato com o \"Administrador\" do \"Sistema\".";
// The box of a program that could not be started.
std::string MensagemNaoIniciado(const std::string& arquivo, const std::string& motivo);

// The installation setting that holds the text appended to the date in the launch token; the modules read the
// same column to check the token they receive.
inline constexpr const char* TABELA_SUFIXO_CHAVE = "SYS_CONFIGURACAO";
inline constexpr const char* CAMPO_SUFIXO_CHAVE = "SUFIXO_CHAVE_ABERTURA";
