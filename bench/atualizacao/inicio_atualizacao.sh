#!/usr/bin/env bash
# Start-up time to the login window ready for typing with the component update planning N registered shared
# files (both folders filled with files at the registered version, so nothing is fetched), as a ratio to the
# same start with the in-house switch (no update), alternating the two in the same run. Target: at most 1.3.
#
#   bench/atualizacao/inicio_atualizacao.sh [BUILD_FOLDER] [RUNS] [FILES]     (defaults: build, 11, 1000)
#
# Embedded engine on a copy of the demo database with FILES extra shared modules; the real Ativador of the build
# folder, copied into each program folder, told to report readiness and close (ATIVADOR_MEDIR_INICIO=1). Without a
# display the script runs itself under Xvfb.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$raiz/build}")
vezes=${2:-11}
arquivos=${3:-1000}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$vezes" "$arquivos"
fi
export QT_QPA_PLATFORM=xcb ATIVADOR_DIALOGOS=texto ATIVADOR_MEDIR_INICIO=1
export ATIVADOR_SESSAO="bench-atualizacao-$$"

[ -x "$build/app/Ativador" ] || cmake --build "$build" --target Ativador >/dev/null
cmake --build "$build" --target bench_versao_fixture >/dev/null
dll=$build/bench/versao_bench.dll # version 1.5.2.4731

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$raiz/scripts/criar-banco" "$tmp/ativador.fdb" --demo --escrita-assincrona >/dev/null

# A three-character module code for each number (base 36).
codigo() {
  local n=$1 d=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ c=""
  for _ in 1 2 3; do
    c=${d:$((n % 36)):1}$c
    n=$((n / 36))
  done
  echo "$c"
}

# FILES shared modules (type 2) registered at the fixture's version, ids from 1000 on.
{
  for ((i = 0; i < arquivos; i++)); do
    id=$((1000 + i))
    nome=$(printf 'Bench%05d.dll' "$i")
    echo "INSERT INTO SYS_MODULO (ID_SYS_MODULO, NOME_MODULO, IDENTIFICACAO_MODULO, ID_COD_TIPO_MODULO, ID_COD_STATUS) VALUES ($id, '$nome', '$(codigo "$i")', 2, 1);"
    echo "INSERT INTO SYS_MODULO_PLATAFORMA (ID_SYS_MODULO_PLATAFORMA, ID_SYS_MODULO, ID_SYS_PLATAFORMA, ID_COD_STATUS) VALUES ($id, $id, 1, 1);"
    echo "INSERT INTO SYS_MODULO_ARQUIVO (ID_SYS_MODULO_ARQUIVO, ID_SYS_MODULO_PLATAFORMA, NOME_ARQUIVO_APLICACAO, ID_COD_STATUS) VALUES ($id, $id, '$nome', 1);"
    echo "INSERT INTO SYS_VERSAO_MODULO (ID_SYS_VERSAO_MODULO, ID_SYS_MODULO_PLATAFORMA, VERSAO_MODULO, ID_COD_STATUS) VALUES ($id, $id, 1.00005, 1);"
    echo "INSERT INTO SYS_BUILD_VERSAO (ID_SYS_BUILD_VERSAO, ID_SYS_VERSAO_MODULO, BUILD_VERSAO, ID_COD_STATUS) VALUES ($id, $id, 2.04731, 1);"
  done
  # The demo's own shared files are taken out: this run measures the planning, not a transfer.
  echo "DELETE FROM SYS_BUILD_VERSAO WHERE ID_SYS_VERSAO_MODULO IN (SELECT V.ID_SYS_VERSAO_MODULO FROM SYS_VERSAO_MODULO V WHERE V.ID_SYS_MODULO_PLATAFORMA IN (20, 21, 22));"
  echo "COMMIT;"
} > "$tmp/modulos.sql"
isql-fb -q -b -user SYSDBA -i "$tmp/modulos.sql" "$tmp/ativador.fdb"

# shellcheck source=../comum/medir.sh
. "$raiz/bench/comum/medir.sh"

# pasta NAME SWITCH: a program folder with both folders filled.
pasta() {
  local p=$tmp/$1
  mkdir -p "$p/Executaveis"
  for ((i = 0; i < arquivos; i++)); do
    nome=$(printf 'Bench%05d.dll' "$i")
    cp "$dll" "$p/$nome"
    cp "$dll" "$p/Executaveis/$nome"
  done
  cp "$build/app/Ativador" "$p/Ativador"
  configurar_pasta "$p" "$tmp/ativador.fdb" "$2"
}
pasta com_atualizacao N
pasta sem_atualizacao TRIVONEX

# Microseconds from the start of the program folder's Ativador to its end, after it reported the window ready
# without showing any box.
medir() {
  medir_ate '^\[janela pronta\]$' "$1/Ativador"
  if grep -q '^\[caixa\]' "$tmp/erro.txt"; then
    echo "a partida mostrou uma caixa: $1" >&2
    cat "$tmp/erro.txt" >&2
    exit 1
  fi
}

medir "$tmp/com_atualizacao" >/dev/null
medir "$tmp/sem_atualizacao" >/dev/null
# Nothing may have been fetched or left behind: the folders hold what they held.
extras=$(find "$tmp/com_atualizacao" -name 'New_*' -o -name 'Old_*' | wc -l)
[ "$extras" = 0 ] || { echo "a atualização deixou arquivos New_/Old_" >&2; exit 1; }

: > "$tmp/com.txt"
: > "$tmp/sem.txt"
for _ in $(seq "$vezes"); do
  medir "$tmp/com_atualizacao" >> "$tmp/com.txt"
  medir "$tmp/sem_atualizacao" >> "$tmp/sem.txt"
done
com=$(mediana < "$tmp/com.txt")
sem=$(mediana < "$tmp/sem.txt")
awk -v c="$com" -v s="$sem" -v n="$vezes" -v a="$arquivos" 'BEGIN {
  printf "partida sem atualização (chave interna):     %7.1f ms (mediana de %d)\n", s / 1000, n
  printf "partida planejando %5d arquivos, nada a baixar: %7.1f ms  razão %.2f\n", a, c / 1000, c / s
  printf "meta: razão até 1.30\n"
}'
