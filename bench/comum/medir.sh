# Shared by the start-up benchmarks (sourced; they set $tmp to their temporary folder).

# _executar PADRAO COMANDO...: runs COMANDO with $_inicio and $_fim (nanoseconds) around it, its standard output in
# $_saida and its standard error in $tmp/erro.txt; the benchmark stops with that error output when the standard
# output has no line matching PADRAO (basic regular expression).
_executar() {
  local padrao=$1
  shift
  _inicio=$(date +%s%N)
  _saida=$("$@" 2>"$tmp/erro.txt" || true)
  _fim=$(date +%s%N)
  grep -q "$padrao" <<<"$_saida" || _parar "$@"
}
_parar() {
  echo "o programa não chegou ao fim esperado: $*" >&2
  cat "$tmp/erro.txt" >&2
  exit 1
}

# medir_ate PADRAO COMANDO...: microseconds from the start of COMANDO to its end (see _executar).
medir_ate() {
  _executar "$@"
  echo $(((_fim - _inicio) / 1000))
}

# medir_pronto PADRAO COMANDO...: as medir_ate, and the program also reports the moment it became ready with a line
# "[pronta em] <nanoseconds since the epoch>" (several such lines: the latest counts). Prints two numbers,
# microseconds from the start of COMANDO to that moment and to its end.
medir_pronto() {
  local pronta
  _executar "$@"
  pronta=$(momento_pronto <<<"$_saida")
  [ -n "$pronta" ] || _parar "${@:2}"
  echo "$(((pronta - _inicio) / 1000)) $(((_fim - _inicio) / 1000))"
}

# momento_pronto [ARQUIVO...]: the latest moment a "[pronta em] <nanoseconds>" line of the files (standard input
# without files) reports.
momento_pronto() { sed -n 's/^\[pronta em\] \([0-9]*\)$/\1/p' "$@" | sort -n | tail -n1; }

# The median of the numbers on standard input, one a line.
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# configurar_pasta PASTA BANCO CHAVE: the program folder's local settings (debug level 0) and its connection file,
# which names BANCO as SYSDBA with the in-house switch holding CHAVE ("TRIVONEX": no component update).
configurar_pasta() {
  cat > "$1/Arquivo_Local.ini" <<INI
[LOCAL_ARQUIVO_INI_SERVER]
CAMINHO=$1/conexao.ini
[NIVEL_DEPURACAO]
VALOR=0
INI
  cat > "$1/conexao.ini" <<INI
[CONEXAO]
DATABASE=$2
USERNAME=SYSDBA
PASSWORD=masterkey
[ATUALIZANDO]
VALOR=N
[ATIVADOR_TRIVONEX]
VALOR=$3
INI
}
