# Shared by the start-up benchmarks (sourced; they set $tmp to their temporary folder).

# medir_ate PADRAO COMANDO...: microseconds from the start of COMANDO to its end. Its standard output must hold a
# line matching PADRAO (basic regular expression), its standard error is kept in $tmp/erro.txt; otherwise the
# benchmark stops with that error output.
medir_ate() {
  local padrao=$1 inicio fim saida
  shift
  inicio=$(date +%s%N)
  saida=$("$@" 2>"$tmp/erro.txt" || true)
  fim=$(date +%s%N)
  if ! grep -q "$padrao" <<<"$saida"; then
    echo "o programa não chegou ao fim esperado: $*" >&2
    cat "$tmp/erro.txt" >&2
    exit 1
  fi
  echo $(((fim - inicio) / 1000))
}

# The median of the numbers on standard input, one a line.
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
