#pragma once
// The program's start-up sequence, from the start of the process to its end.
#include <functional>
#include <string>

class TApplication;

// The steps that other subsystems supply; an empty one does nothing.
struct PassosAtivador {
    std::function<void()> AtualizarDLLs;        // component update
    std::function<bool()> CriarConexao;         // creates DmConexao; true when its connection is open
    std::function<void()> CriarModulosDados;    // DmSeguranca, DmSelGeral, DmCadGeral, DmCnsGeral, DmGeral
    std::function<void()> CriarJanelaPrincipal; // frmAtvPrincipal; becomes the main window
};

// How the program ended (its exit status).
enum class FimAtivador : int {
    Normal = 0,       // the message loop returned
    ErroInicial = 1,  // an error escaped a step ("Erro " box shown), or a step asked to end before the loop
    SegundaCopia = 2, // a copy was already running
    Manutencao = 3,   // the maintenance flag is set
};

FimAtivador ExecutarAtivador(TApplication& aplicacao, const PassosAtivador& passos);

// The registration command of the text control, and the marker of an unregistered class.
std::string ComandoRegistroControle();
inline constexpr const char* MARCA_CLASSE_NAO_REGISTRADA = "classe não registrada";
// How many times the main window is created again after starting the registration.
inline constexpr int TENTATIVAS_REGISTRO_CONTROLE = 2;
// The message that wraps any other failure to create the main window.
std::string MensagemErroFormularioPrincipal(const std::string& mensagem);
