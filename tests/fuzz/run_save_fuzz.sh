#!/bin/sh
# Builds the fuzz preset and fuzzes the save loader for a few seconds, as CI's smoke run.
# Usage: tests/fuzz/run_save_fuzz.sh [seconds]   (default 5; extra runs grow build-fuzz's corpus)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-5}
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target save_fuzz

# New inputs go to the first folder; the checked-in seeds are only read.
corpus=build-fuzz/save_fuzz_corpus
mkdir -p "$corpus"
exec build-fuzz/tests/fuzz/save_fuzz -max_total_time="$seconds" -print_final_stats=1 \
  -dict=tests/fuzz/save.dict "$corpus" tests/fuzz/save_corpus
