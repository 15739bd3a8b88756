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

# medir_pronto PADRAO COMANDO...: as medir_ate, and the program also reports the moment it became ready with a line
# "[pronta em] <nanoseconds since the epoch>" (several such lines: the latest counts). Prints two numbers,
# microseconds from the start of COMANDO to that moment and to its end.
medir_pronto() {
  local padrao=$1 inicio fim saida pronta
  shift
  inicio=$(date +%s%N)
  saida=$("$@" 2>"$tmp/erro.txt" || true)
  fim=$(date +%s%N)
  pronta=$(sed -n 's/^\[pronta em\] \([0-9]*\)$/\1/p' <<<"$saida" | sort -n | tail -n1)
  if ! grep -q "$padrao" <<<"$saida" || [ -z "$pronta" ]; then
    echo "o programa não chegou ao fim esperado: $*" >&2
    cat "$tmp/erro.txt" >&2
    exit 1
  fi
  echo "$(((pronta - inicio) / 1000)) $(((fim - inicio) / 1000))"
}

# The median of the numbers on standard input, one a line.
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
