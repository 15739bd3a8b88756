#pragma once
// Starting a program as the system's shell does it: a file and a parameter text, never waited for.
//
// The parameter text is split into arguments as a Windows program splits its own command line (blanks
// separate, double quotes group). The started program inherits this program's current folder.
//
// The suite's executables are Windows programs. A file whose first two bytes are "MZ" is therefore started
// through the runner named in the local file "Arquivo_Local.ini" of the program folder:
//     [EXECUTOR_WINDOWS]
//     VALOR=wine
// The value is a command line of its own (a program and, optionally, its first arguments); the file and the
// parameters follow them. Any other file (a native program or a script) is started directly.
#include <string>
#include <vector>

// How the started program's window is shown (hidden for the modules, minimised and not activated for the
// self-updater). Where the runner cannot honour it, it is only a request.
enum class TModoJanela { Oculta, MinimizadaSemAtivar, Normal };

enum class TErroExecucao {
    Nenhum,
    SemExecutor, // a Windows program and no runner configured (the user has been told)
    NaoIniciado, // the system could not start the program or its runner
};

// Section and key of the runner in the local file.
inline constexpr const char* SECAO_EXECUTOR_WINDOWS = "EXECUTOR_WINDOWS";
inline constexpr const char* CHAVE_EXECUTOR_WINDOWS = "VALOR";

// True when the file starts with the two bytes "MZ" (a Windows executable).
bool EhProgramaWindows(const std::string& arquivo);

// The runner command line configured for Windows programs; empty when none.
std::string ExecutorWindows();

// The whole argument list that starts `arquivo` with `parametros`: the runner's pieces first for a Windows
// program. `arquivo` may come enclosed in double quotes. Empty when a Windows program has no runner.
std::vector<std::string> ArgumentosExecucao(const std::string& arquivo, const std::string& parametros);

// Starts the program detached. A Windows program without a runner shows the message box that says how to
// configure one and starts nothing. When the system cannot start it, `motivo` (when given) receives why.
TErroExecucao ExecutarPrograma(const std::string& arquivo, const std::string& parametros, TModoJanela modo,
                               std::string* motivo = nullptr);

// Starts a whole command line (a program and its parameters, split as above) by the same rule: a Windows
// program goes through the runner. Nothing is shown when it cannot be started.
TErroExecucao ExecutarLinhaPrograma(const std::string& linha, TModoJanela modo);

// The text of that message box, for the given file.
std::string MensagemSemExecutor(const std::string& arquivo);
inline constexpr const char* TITULO_SEM_EXECUTOR = "Informação  do  \"ATIVADOR\" : ";
