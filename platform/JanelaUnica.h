#pragma once
// Top-level windows findable by class name from another process of the same user, as the single-copy check
// needs. A window registers its class while it exists (the program takes its login window's name at its start,
// for the whole run, and the window's own registration then finds the name taken); the registration is an
// abstract-namespace local socket that listens on a name made of the user id and the class name, so it disappears with
// the process that holds it (a copy that crashed leaves nothing behind) and it never touches the file system. A lookup
// connects to the name and never takes it. The environment variable ATIVADOR_SESSAO, when set, separates sessions of
// the same user (each test process runs in its own).
#include <string>

// True when a window of that class exists (in any process of this user).
bool ExisteJanelaDaClasse(const std::string& classe);

// Holds the registration of one window's class while it lives. Taking the name is one step of the system:
// of several registrations of one name made at the same moment, from any processes, exactly one succeeds.
class RegistroClasseJanela {
  public:
    explicit RegistroClasseJanela(const std::string& classe);
    ~RegistroClasseJanela();
    RegistroClasseJanela(const RegistroClasseJanela&) = delete;
    RegistroClasseJanela& operator=(const RegistroClasseJanela&) = delete;
    bool Registrada() const { return m_fd >= 0; }
    // Not registered because another registration holds the name (any other failure is the system's: no
    // descriptor left, for instance).
    bool NomeOcupado() const { return m_ocupado; }

  private:
    int m_fd = -1;
    bool m_ocupado = false;
};
