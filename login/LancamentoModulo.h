#pragma once
// The OK action of the login window (the OK picture, the hidden OK button, or Enter in the module list):
// checks the login again and starts the chosen module. It sees the window only through TJanelaLogin, so it
// stays free of widgets and can be driven by a test without a screen.
#include <string>

class TClienteFTP;
class TClientDataSet;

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
    // closed when the password field was never left.
    virtual TClientDataSet& ModuloSelecionado() = 0;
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
};

// The OK action. Raises Exception with the message to show, or EAbort after an operation showed its own.
// Needs DmConexao, DmSeguranca and DmSelGeral.
void LancarModulo(TJanelaLogin& janela);

// The installation setting that holds the text appended to the date in the launch token; the modules read the
// same column to check the token they receive.
inline constexpr const char* TABELA_SUFIXO_CHAVE = "SYS_CONFIGURACAO";
inline constexpr const char* CAMPO_SUFIXO_CHAVE = "SUFIXO_CHAVE_ABERTURA";
