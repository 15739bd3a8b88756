#pragma once
// General framework unit shared by the suite's programs: TGeral, the facts about the running program.
#include <QObject>
#include <string>

class TGeral : public QObject {
    Q_OBJECT
  public:
    // Reads the program's name and folder; the owner destroys it with itself.
    explicit TGeral(QObject* owner);
    ~TGeral() override;

    // The program's file name without its extension ("Ativador" for Ativador.exe and for Ativador).
    const std::string& Sistema() const { return m_sistema; }
    // The program folder, with its trailing separator.
    const std::string& RotaDoSistema() const { return m_rotaDoSistema; }

    std::string Versao = "1.00";
    int Tag = 0;
    bool Flag = false;

  private:
    std::string m_sistema;
    std::string m_rotaDoSistema;
};

// The running program's TGeral, created by the unit's start-up.
extern TGeral* Geral;

// The unit's start-up: creates Geral, owned by the given owner (the application's components).
void IniciarLibGer(QObject* owner);
