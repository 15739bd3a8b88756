#pragma once
// The components the start-up creates, owned as the application object owns them: the framework components
// (hidden; made with the toolkit's application object, when something is first shown), the connection, the data modules
// and the login window live until the program ends and go in the reverse order of their creation.
#include <chrono>
#include <functional>
#include <memory>

#include "platform/ObjetosGlobais.h"
#include "startup/Ativador.h"

class QObject;
class TApplicationQt;
class TfrmAtvPrincipal;

class ComponentesAtivador {
  public:
    // `aoFicarPronta`, when given, is called with the login window once it is ready for typing.
    explicit ComponentesAtivador(TApplicationQt& aplicacao,
                                 std::function<void(TfrmAtvPrincipal&)> aoFicarPronta = nullptr);
    ~ComponentesAtivador();
    ComponentesAtivador(const ComponentesAtivador&) = delete;
    ComponentesAtivador& operator=(const ComponentesAtivador&) = delete;

    // The start-up steps that create them, each filling its global (DmConexao, DmSeguranca, ...).
    PassosAtivador Passos();

  private:
    TApplicationQt& m_aplicacao;
    std::function<void(TfrmAtvPrincipal&)> m_aoFicarPronta;
    std::unique_ptr<QObject> m_framework; // owner of the framework components (Geral, Aplicacao, EditorDeTextos)
    TObjetosGlobais m_globais;            // the connection, the data modules and the login window, in their globals
};

// What the start-up shows while it waits for the central database, once the wait has lasted this long (a
// connection that opens sooner shows nothing).
inline constexpr const char* TEXTO_ESPERA_CONEXAO = "Conectando ao banco de dados central ...";
inline constexpr std::chrono::milliseconds ESPERA_SEM_AVISO_CONEXAO{200};

// The start-up measurement, asked for with ATIVADOR_MEDIR_INICIO (the start-up benchmark, the tests that start the
// program): RelatarInicioPronto writes "[pronta em] <nanoseconds since the epoch>" and "[janela pronta]" on
// standard output and closes the window.
bool MedirInicio();
void RelatarInicioPronto(TfrmAtvPrincipal& janela);

// The program: the Qt application, its message boxes and cursor, the components and the start-up sequence.
int ExecutarProgramaAtivador(int argc, char** argv);
