#!/usr/bin/env bash
# Start-up time of the login window: from the start of the process to the window ready for typing (shown, active,
# entity list read) on the demo database, as a ratio to a bare Qt window program started the same way, on the same
# display, in the same run. Target: a ratio of at most 1.3.
#
#   bench/login_inicio.sh [BUILD_FOLDER] [RUNS]        (defaults: build, 15)
#
# The demo database is reached two ways: as a file through the embedded engine (as scripts/demo does) and through a
# Firebird server on 127.0.0.1 (as workstations reach the central database). The program measured is the start-up
# with the login window wired in (tests/login/inicio_login of the build folder); ATIVADOR_PROGRAMA=path/to/Ativador
# measures that executable instead, copied into each program folder. Both programs are told to report readiness and close (ATIVADOR_MEDIR_INICIO=1); the component update is
# switched off (in-house switch), so no FTP server is involved. Without a display the script runs itself under Xvfb.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$raiz/build}")
vezes=${2:-15}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$vezes"
fi
export QT_QPA_PLATFORM=xcb ATIVADOR_DIALOGOS=texto ATIVADOR_MEDIR_INICIO=1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

inicio=$build/tests/login/inicio_login
[ -x "$inicio" ] || cmake --build "$build" --target inicio_login >/dev/null

# Program folder whose connection file names the database (embedded engine, no server).
embarcado=$tmp/embarcado
mkdir -p "$embarcado"
"$raiz/scripts/criar-banco" "$tmp/ativador.fdb" --demo --escrita-assincrona >/dev/null
cat > "$embarcado/Arquivo_Local.ini" <<INI
[LOCAL_ARQUIVO_INI_SERVER]
CAMINHO=$embarcado/conexao.ini
[NIVEL_DEPURACAO]
VALOR=0
INI
cat > "$embarcado/conexao.ini" <<INI
[CONEXAO]
DATABASE=$tmp/ativador.fdb
USERNAME=SYSDBA
PASSWORD=masterkey
[ATUALIZANDO]
VALOR=N
[ATIVADOR_TRIVONEX]
VALOR=TRIVONEX
INI

# The same through a Firebird server on 127.0.0.1, as workstations connect to the central database; the server
# stays up while its standard input is open.
servidor=$tmp/servidor
mkfifo "$tmp/entrada"
"$inicio" --servidor "$servidor" < "$tmp/entrada" > "$tmp/servidor.txt" 2>&1 &
pid_servidor=$!
exec 3> "$tmp/entrada"
trap 'exec 3>&-; wait "$pid_servidor" 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 600); do
  grep -q '^pronto$' "$tmp/servidor.txt" 2>/dev/null && break
  kill -0 "$pid_servidor" 2>/dev/null || { cat "$tmp/servidor.txt" >&2; exit 1; }
  sleep 0.1
done

# The command that starts the program in a program folder: the build's Ativador when there is one.
if [ -z "${ATIVADOR_PROGRAMA:-}" ] && [ -x "$build/app/Ativador" ]; then
  ATIVADOR_PROGRAMA=$build/app/Ativador
fi
programa() {
  if [ -n "${ATIVADOR_PROGRAMA:-}" ]; then
    cp "$ATIVADOR_PROGRAMA" "$1/Ativador"
    echo "$1/Ativador"
  else
    echo "$inicio --pasta $1"
  fi
}
prog_embarcado=$(programa "$embarcado")
prog_servidor=$(programa "$servidor")

# The bare window: shown, activated, and ready at its first activation, reported as the login window reports it.
cat > "$tmp/janela_vazia.cpp" <<'CPP'
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget janela(nullptr, Qt::Window | Qt::FramelessWindowHint);
    janela.resize(372, 485);
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow* w) {
        if (w && w == janela.windowHandle())
            QTimer::singleShot(0, [&] {
                std::fputs("[janela pronta]\n", stdout);
                std::fflush(stdout);
                janela.close();
            });
    });
    janela.show();
    janela.activateWindow();
    return app.exec();
}
CPP
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -fPIC "$tmp/janela_vazia.cpp" -o "$tmp/janela_vazia" $(pkg-config --cflags --libs Qt6Widgets)

# Microseconds from the start of the process to its end, after it reported the window ready.
medir() {
  local inicio fim saida
  inicio=$(date +%s%N)
  saida=$("$@" 2>"$tmp/erro.txt" || true)
  fim=$(date +%s%N)
  if ! grep -q '^\[janela pronta\]$' <<<"$saida"; then
    echo "a janela não ficou pronta: $*" >&2
    cat "$tmp/erro.txt" >&2
    exit 1
  fi
  echo $(((fim - inicio) / 1000))
}
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run of each to warm the caches, then the programs in turn.
# shellcheck disable=SC2086
{ medir $prog_embarcado; medir $prog_servidor; medir "$tmp/janela_vazia"; } >/dev/null
: > "$tmp/embarcado.txt"
: > "$tmp/servidor_t.txt"
: > "$tmp/vazia.txt"
for _ in $(seq "$vezes"); do
  # shellcheck disable=SC2086
  medir $prog_embarcado >> "$tmp/embarcado.txt"
  # shellcheck disable=SC2086
  medir $prog_servidor >> "$tmp/servidor_t.txt"
  medir "$tmp/janela_vazia" >> "$tmp/vazia.txt"
done

emb=$(mediana < "$tmp/embarcado.txt")
srv=$(mediana < "$tmp/servidor_t.txt")
vazia=$(mediana < "$tmp/vazia.txt")
awk -v e="$emb" -v s="$srv" -v v="$vazia" -v n="$vezes" 'BEGIN {
  printf "janela Qt vazia:                      %6.1f ms (mediana de %d)\n", v / 1000, n
  printf "janela de acesso, banco embarcado:    %6.1f ms  razão %.2f\n", e / 1000, e / v
  printf "janela de acesso, servidor 127.0.0.1: %6.1f ms  razão %.2f\n", s / 1000, s / v
  printf "meta: razão até 1.30\n"
}'
