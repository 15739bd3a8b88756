#!/usr/bin/env bash
# Round trips on the wire and the time they cost: the program (its own start-up and login window, driven through
# the toolkit's key events by rede_login) against a Firebird server and the project's FTP server on 127.0.0.1,
# both reached through a delay proxy (proxy_atraso.py: every chunk held D/2 each way, each request burst answered
# by the server counted and named). Per phase it prints the database round trips against their target, the FTP
# round trips, the TCP connections apart, and the time, at each delay:
#
#   start, update off (in-house switch)           target 8
#   start, update on, shared files to fetch       (the first start of an installation)
#   start, update on, nothing to fetch            target 12
#   Tab after the user name                       target 6
#   Tab after the password                        target 4
#   OK -> module started, module fetched          (the first login)
#   OK -> module started, module on disk          target 12
#
# and what each phase left in the background (after it, before the next action).
#
#   bench/rede/rede.sh [BUILD_FOLDER] [DELAYS_MS...]        (defaults: build, 10 40)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$raiz/build}")
shift || true
atrasos=("$@")
[ ${#atrasos[@]} -gt 0 ] || atrasos=(10 40)

cmake --build "$build" --target rede_login rede_servidor_banco registrar-digestos >/dev/null
tmp=$(mktemp -d)
pids=()
parar() {
  exec 3>&- 4>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap parar EXIT
export QT_QPA_PLATFORM=offscreen ATIVADOR_DIALOGOS=texto ATIVADOR_SESSAO=rede-$$

# The demo installation: database, the FTP server's files, an older program folder with the digests registered.
banco=$tmp/ativador.fdb
modelo=$tmp/modelo
mkdir -p "$modelo/Executaveis" "$tmp/ftp"
"$raiz/scripts/criar-banco" "$banco" --demo >/dev/null
"$raiz/scripts/demo-ftp/gerar-modulos" "$tmp/ftp" >/dev/null
"$raiz/scripts/demo-ftp/gerar-modulos" --antigos "$modelo" >/dev/null
printf '[CONEXAO]\nDATABASE=%s\nUSERNAME=SYSDBA\nPASSWORD=masterkey\n' "$banco" > "$tmp/conexao.ini"
printf '[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=%s\n' "$tmp/conexao.ini" > "$modelo/Arquivo_Local.ini"
"$build/tools/registrar-digestos" "$modelo" "$tmp/ftp" >/dev/null

esperar_linha() { # file, pattern
  for _ in $(seq 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  cat "$1" >&2
  return 1
}

# The FTP server (no rate limit) and the Firebird server, each until its standard input closes.
porta_ftp=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 "$raiz/scripts/servidor-ftp-demo" "$tmp/ftp" ativador ativador --porta "$porta_ftp" \
  --pid-arquivo "$tmp/ftp.pid" --taxa 0 > "$tmp/ftp.txt" 2>&1 &
pids+=($!)
mkfifo "$tmp/entrada"
"$build/bench/rede/rede_servidor_banco" < "$tmp/entrada" > "$tmp/servidor.txt" 2>&1 &
pids+=($!)
exec 3> "$tmp/entrada"
esperar_linha "$tmp/servidor.txt" '^pronto$'
esperar_linha "$tmp/ftp.pid" .
porta_fb=$(awk '$1=="porta"{print $2}' "$tmp/servidor.txt")
senha=$(awk '$1=="senha"{print $2}' "$tmp/servidor.txt")

medir() { # delay
  local d=$1 registro=$tmp/idas-$1.txt
  : > "$registro"
  mkfifo "$tmp/proxy-$d"
  /usr/bin/python3 "$raiz/bench/rede/proxy_atraso.py" --atraso-ms "$d" --registro "$registro" \
    --alvo "banco=127.0.0.1:$porta_fb" --alvo "ftp=127.0.0.1:$porta_ftp" < "$tmp/proxy-$d" > "$tmp/proxy-$d.txt" &
  pids+=($!)
  exec 4> "$tmp/proxy-$d"
  esperar_linha "$tmp/proxy-$d.txt" '^pronto$'
  local pb pf
  pb=$(awk '$1=="porta" && $2=="banco"{print $3}' "$tmp/proxy-$d.txt")
  pf=$(awk '$1=="porta" && $2=="ftp"{print $3}' "$tmp/proxy-$d.txt")
  isql-fb -q -user SYSDBA -password "$senha" "localhost/$porta_fb:$banco" <<SQL >/dev/null
UPDATE SYS_FTP SET HOST_FTP = '127.0.0.1', PORTA_FTP = $pf;
COMMIT;
SQL
  local prog=$tmp/programa-$d
  rm -rf "$prog"
  cp -a "$modelo" "$prog"
  printf '[LOCAL_ARQUIVO_INI_SERVER]\nCAMINHO=%s\n[NIVEL_DEPURACAO]\nVALOR=0\n[EXECUTOR_WINDOWS]\nVALOR=%s\n' \
    "$prog/conexao.ini" "$raiz/scripts/demo-ftp/executor" > "$prog/Arquivo_Local.ini"
  conexao() { # in-house switch
    printf '[CONEXAO]\nDATABASE=localhost/%s:%s\nUSERNAME=SYSDBA\nPASSWORD=%s\n[ATUALIZANDO]\nVALOR=N\n' \
      "$pb" "$banco" "$senha" > "$prog/conexao.ini"
    printf '[ATIVADOR_TRIVONEX]\nVALOR=%s\n' "$1" >> "$prog/conexao.ini"
  }
  rodar() { # label, targets..., -- rede_login arguments
    local rotulo=$1 metas=()
    shift
    while [ "$1" != -- ]; do metas+=("$1"); shift; done
    shift
    : > "$registro"
    ATIVADOR_DEMO_LOG=$tmp/executor.log "$build/bench/rede/rede_login" --pasta "$prog/" "$@" \
      > "$tmp/fases.txt" 2> "$tmp/erros.txt" || { cat "$tmp/erros.txt" >&2; return 1; }
    if grep -q '^\[caixa\]' "$tmp/erros.txt"; then
      echo "  (caixas mostradas:)" && grep -A3 '^\[caixa\]' "$tmp/erros.txt" | sed 's/^/    /'
    fi
    sleep 0.5
    /usr/bin/python3 "$raiz/bench/rede/resumir.py" "$registro" "$tmp/fases.txt" "$rotulo" "${metas[@]}"
  }
  local login=(--usuario admin --senha admin --modulo Protocolo)
  echo "== atraso $d ms (ida e volta) =="
  conexao TRIVONEX
  rodar "atualizacao desligada:" inicio=8 -- 
  conexao N
  rodar "primeiro inicio (busca):" -- "${login[@]}"
  rodar "inicio sem busca:" inicio=12 usuario=6 senha=4 ok=12 -- "${login[@]}"
  exec 4>&-
}

for d in "${atrasos[@]}"; do
  medir "$d"
done
