#!/usr/bin/env bash
# Fuzzes the INI profile reader with libFuzzer (clang, AddressSanitizer and UndefinedBehaviorSanitizer).
# Usage: tests/fuzz/executar-fuzz-ini.sh [seconds=240] [work folder=build-fuzz-ini]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
segundos=${1:-240}
pasta=${2:-$raiz/build-fuzz-ini}
mkdir -p "$pasta/corpus" "$pasta/falhas"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$raiz" \
    "$raiz/tests/fuzz/fuzz_ini.cpp" "$raiz/platform/PerfilIni.cpp" -o "$pasta/fuzz_ini"
printf '[CONEXAO]\r\nDATABASE="srv:/dados/x.fdb"\r\nUSERNAME = sysdba\r\n[ATUALIZANDO]\nVALOR=S\n' > "$pasta/corpus/conexao.ini"
cd "$pasta"
"$pasta/fuzz_ini" -max_total_time="$segundos" -max_len=4096 -artifact_prefix="$pasta/falhas/" \
    -print_final_stats=1 "$pasta/corpus" 2>&1 | tee "$pasta/fuzz.log" | grep -E "^#[0-9]+ +DONE|ERROR|stat::" || true
grep -q "ERROR" "$pasta/fuzz.log" && exit 1
exit 0
