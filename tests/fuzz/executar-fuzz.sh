#!/usr/bin/env bash
# Fuzzes the file version reader with libFuzzer (clang, AddressSanitizer and UndefinedBehaviorSanitizer).
# Usage: tests/fuzz/executar-fuzz.sh [seconds=300] [work folder=build-fuzz]
# The seed corpus is built here from the test resource scripts (PE32 and PE32+) and from our ELF version note,
# so the fuzzer starts from files that reach the resource directory and the note walk.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
segundos=${1:-300}
pasta=${2:-$raiz/build-fuzz}
dados=$raiz/tests/workstation/data
mkdir -p "$pasta/corpus" "$pasta/sementes" "$pasta/falhas"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$raiz" \
    "$raiz/tests/fuzz/fuzz_versao.cpp" "$raiz/workstation/VersaoRecurso.cpp" -o "$pasta/fuzz_versao"

semente_pe() {  # name, bits (64/32 tool prefix), resource script, extra options
    local nome=$1 prefixo=$2 script=$3; shift 3
    "$prefixo-windres" --preprocessor=cpp "$@" "$script" -O coff -o "$pasta/sementes/$nome.o"
    "$prefixo-ld" --dll -e 0 -s -o "$pasta/corpus/$nome.dll" "$pasta/sementes/$nome.o"
}
semente_pe v64 x86_64-w64-mingw32 "$dados/versao.rc" -DV_MAJOR=1 -DV_MINOR=5 -DV_RELEASE=2 -DV_BUILD=4731
semente_pe v32 i686-w64-mingw32 "$dados/versao.rc" -DV_MAJOR=12 -DV_MINOR=0 -DV_RELEASE=0 -DV_BUILD=7
semente_pe sem_versao x86_64-w64-mingw32 "$dados/sem_versao.rc"
# An ELF object holding our version note.
g++ -c -DATIVADOR_VERSAO_MAJOR=2 -DATIVADOR_VERSAO_MINOR=6 -DATIVADOR_VERSAO_RELEASE=0 -DATIVADOR_VERSAO_BUILD=118 \
    "$raiz/workstation/NotaVersao.cpp" -o "$pasta/corpus/nota.o"

cd "$pasta"
"$pasta/fuzz_versao" -max_total_time="$segundos" -max_len=8192 -artifact_prefix="$pasta/falhas/" \
    -print_final_stats=1 "$pasta/corpus" 2>&1 | tee "$pasta/fuzz.log" | grep -E "^#[0-9]+ +(DONE|pulse)|ERROR|stat::" || true
grep -q "ERROR" "$pasta/fuzz.log" && exit 1
exit 0
