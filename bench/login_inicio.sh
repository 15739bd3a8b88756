#!/usr/bin/env bash
# Start-up time of the login window: from the start of the process to the window ready for typing (shown, active,
# entity list read; the moment the program reports) on the demo database, as a ratio to the floor measured in the
# same run on the same display:
#   - a bare Qt window program, shown and activated (bench/inicio/janela_vazia.cpp; what any window costs);
#   - a bare program that attaches to the database as the program does and reads the entity list with the login
#     window's query (bench/inicio/consulta_entidades.cpp; what the database work costs);
#   - both started side by side, timed until both are ready.
# The limit is the larger of the two programs started side by side (the floor when the window and the database
# work overlap completely). Target: Ativador at most 1.25 times the limit. For where the rest goes, the same is
# measured with a window that shows the login window's content and nothing else (bench/inicio/janela_conteudo.cpp:
# its texts, fields and pictures, no framework, no data modules, no database): alone, and side by side with the
# database program, with Ativador's time as a ratio to that pair as well. The same figures until each process
# has ended (the program's orderly end and the database client's shutdown included) are printed below them.
#
#   bench/login_inicio.sh [BUILD_FOLDER] [RUNS]        (defaults: build, 15)
#
# The demo database is reached two ways: as a file through the embedded engine (as scripts/demo does) and through a
# Firebird server on 127.0.0.1 (as workstations reach the central database). The program measured is the build's
# Ativador, copied into each program folder (ATIVADOR_PROGRAMA=path/to/Ativador measures another executable;
# without either, the start-up of tests/login/inicio_login). The programs are told to report readiness and close
# (ATIVADOR_MEDIR_INICIO=1); the component update is switched off (in-house switch), so no FTP server is involved.
# Without a display the script runs itself under Xvfb. Without a session bus it runs itself in one of its own, as
# a desktop session always has one: with no bus to find, every toolkit program forks a helper at its first
# accessibility query to look for one (dbus-launch), and that fork costs by the size of the process, which is not
# what the comparison is about. ATIVADOR_SEM_BARRAMENTO=1 measures without a bus. The programs are measured in a
# new random order in each round: in one fixed order, the same binaries came out with ratios that depended on the
# order (the server's about a tenth higher than in random orders, run after run), so no program has a fixed place.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$raiz/build}")
vezes=${2:-15}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$vezes"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${ATIVADOR_SEM_BARRAMENTO:-}" ]; then
  exec dbus-run-session -- "$0" "$build" "$vezes"
fi
export QT_QPA_PLATFORM=xcb ATIVADOR_DIALOGOS=texto ATIVADOR_MEDIR_INICIO=1

tmp=$(mktemp -d)
# shellcheck source=comum/medir.sh
. "$raiz/bench/comum/medir.sh"
trap 'rm -rf "$tmp"' EXIT

inicio=$build/tests/login/inicio_login
[ -x "$inicio" ] || cmake --build "$build" --target inicio_login >/dev/null

# Program folder whose connection file names the database (embedded engine, no server).
embarcado=$tmp/embarcado
mkdir -p "$embarcado"
"$raiz/scripts/criar-banco" "$tmp/ativador.fdb" --demo --escrita-assincrona >/dev/null
configurar_pasta "$embarcado" "$tmp/ativador.fdb" TRIVONEX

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

# The bare window, and the window with the login window's content; both ready at their first activation, reported
# as the login window reports it.
for janela in janela_vazia janela_conteudo; do
  # shellcheck disable=SC2046
  c++ -O2 -std=c++17 -fPIC "$raiz/bench/inicio/$janela.cpp" -o "$tmp/$janela" $(pkg-config --cflags --libs Qt6Widgets)
done
# The bare database program, on the client library the program links.
c++ -O2 -std=c++17 "$raiz/bench/inicio/consulta_entidades.cpp" -o "$tmp/consulta" -lfbclient

# The database, user and password of a program folder's connection file.
dados_conexao() { sed -n 's/^\(DATABASE\|USERNAME\|PASSWORD\)=//p' "$1/conexao.ini" | tr -d '\r'; }
mapfile -t conexao_embarcado < <(dados_conexao "$embarcado")
mapfile -t conexao_servidor < <(dados_conexao "$servidor")

# Microseconds from the start of the process to the moment it reported the window ready (or the rows read), and
# to its end.
medir() { medir_pronto '^\[\(janela\|consulta\) pronta\]' "$@"; }
# A window program (the bare one or the one with the content) and the bare database program started together;
# microseconds until both are ready, and until both have ended.
lado_a_lado() {
  local inicio fim pronta janela=$1
  shift
  inicio=$(date +%s%N)
  "$janela" > "$tmp/lado_janela.txt" 2>/dev/null &
  local pid_janela=$!
  "$tmp/consulta" "$@" > "$tmp/lado_consulta.txt" 2>"$tmp/erro.txt" || true
  wait "$pid_janela" || true
  fim=$(date +%s%N)
  if ! grep -q '^\[janela pronta\]$' "$tmp/lado_janela.txt" || ! grep -q '^\[consulta pronta\]' "$tmp/lado_consulta.txt"; then
    echo "os programas lado a lado não chegaram ao fim" >&2
    cat "$tmp/erro.txt" >&2
    exit 1
  fi
  pronta=$(momento_pronto "$tmp/lado_janela.txt" "$tmp/lado_consulta.txt")
  echo "$(((pronta - inicio) / 1000)) $(((fim - inicio) / 1000))"
}

# One run of each to warm the caches, then the programs in turn.
# shellcheck disable=SC2086
{
  medir $prog_embarcado; medir $prog_servidor; medir "$tmp/janela_vazia"; medir "$tmp/janela_conteudo"
  medir "$tmp/consulta" "${conexao_embarcado[@]}"; medir "$tmp/consulta" "${conexao_servidor[@]}"
} >/dev/null
medidas=(embarcado servidor_t vazia conteudo consulta_e consulta_s lado_e lado_s conteudo_e conteudo_s)
for f in "${medidas[@]}"; do : > "$tmp/$f.txt"; done
# One measurement, by the name of the file its figures go to.
# shellcheck disable=SC2086
medir_um() {
  case $1 in
    embarcado) medir $prog_embarcado ;;
    servidor_t) medir $prog_servidor ;;
    vazia) medir "$tmp/janela_vazia" ;;
    conteudo) medir "$tmp/janela_conteudo" ;;
    consulta_e) medir "$tmp/consulta" "${conexao_embarcado[@]}" ;;
    consulta_s) medir "$tmp/consulta" "${conexao_servidor[@]}" ;;
    lado_e) lado_a_lado "$tmp/janela_vazia" "${conexao_embarcado[@]}" ;;
    lado_s) lado_a_lado "$tmp/janela_vazia" "${conexao_servidor[@]}" ;;
    conteudo_e) lado_a_lado "$tmp/janela_conteudo" "${conexao_embarcado[@]}" ;;
    conteudo_s) lado_a_lado "$tmp/janela_conteudo" "${conexao_servidor[@]}" ;;
  esac >> "$tmp/$1.txt"
}
for _ in $(seq "$vezes"); do
  for f in $(printf '%s\n' "${medidas[@]}" | shuf); do
    medir_um "$f"
  done
done

# The table of medians: column 1 of the files (until ready), or column 2 (until the end).
tabela() {
  local c=$1
  awk -v n="$vezes" -v carga="$(cut -d' ' -f1-3 /proc/loadavg)" -v titulo="$2" \
      -v v="$(cut -d' ' -f"$c" "$tmp/vazia.txt" | mediana)" \
      -v co="$(cut -d' ' -f"$c" "$tmp/conteudo.txt" | mediana)" \
      -v ce="$(cut -d' ' -f"$c" "$tmp/consulta_e.txt" | mediana)" \
      -v cs="$(cut -d' ' -f"$c" "$tmp/consulta_s.txt" | mediana)" \
      -v le="$(cut -d' ' -f"$c" "$tmp/lado_e.txt" | mediana)" -v ls="$(cut -d' ' -f"$c" "$tmp/lado_s.txt" | mediana)" \
      -v ke="$(cut -d' ' -f"$c" "$tmp/conteudo_e.txt" | mediana)" \
      -v ks="$(cut -d' ' -f"$c" "$tmp/conteudo_s.txt" | mediana)" \
      -v e="$(cut -d' ' -f"$c" "$tmp/embarcado.txt" | mediana)" \
      -v s="$(cut -d' ' -f"$c" "$tmp/servidor_t.txt" | mediana)" 'BEGIN {
  # The limit: the two bare programs side by side, never less than either alone; the same for the window with the
  # content.
  me = le; if (v > me) me = v; if (ce > me) me = ce
  ms = ls; if (v > ms) ms = v; if (cs > ms) ms = cs
  pe = ke; if (co > pe) pe = co; if (ce > pe) pe = ce
  ps = ks; if (co > ps) ps = co; if (cs > ps) ps = cs
  printf "%s: medianas de %d execuções (carga da máquina ao fim: %s)\n", titulo, n, carga
  printf "janela Qt vazia:                           %6.1f ms\n", v / 1000
  printf "janela só com o conteúdo da de acesso:     %6.1f ms\n", co / 1000
  printf "                                          banco embarcado   servidor 127.0.0.1\n"
  printf "programa que conecta e lê as entidades:   %8.1f ms       %8.1f ms\n", ce / 1000, cs / 1000
  printf "os dois lado a lado (limite):             %8.1f ms       %8.1f ms\n", me / 1000, ms / 1000
  printf "janela com o conteúdo e o programa:       %8.1f ms       %8.1f ms\n", pe / 1000, ps / 1000
  printf "janela de acesso do Ativador:             %8.1f ms       %8.1f ms\n", e / 1000, s / 1000
  printf "razão ao limite:                          %8.2f          %8.2f\n", e / me, s / ms
  printf "conteúdo e programa, razão ao limite:     %8.2f          %8.2f\n", pe / me, ps / ms
  printf "Ativador, razão ao par com o conteúdo:    %8.2f          %8.2f\n", e / pe, s / ps
}'
}
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "barramento de sessão: sim"
else
  echo "barramento de sessão: não"
fi
tabela 1 "até a janela pronta"
echo "meta: razão até 1.25"
echo
tabela 2 "até o fim do processo"
