#!/bin/sh
# Fuzzes one of the readers for a while, from its checked-in seeds.
# Usage: tests/fuzz/run_fuzz.sh TARGET [seconds] [--no-build]
#   TARGET: save, prefs, atlas, boxes, wav or ogg; seconds default 5. New inputs go to
#   build-fuzz/TARGET_fuzz_corpus; the seeds in tests/fuzz/TARGET_corpus are only read.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
target=$1
seconds=${2:-5}
cd "$root"

if [ "${3:-}" != "--no-build" ]; then
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz --target "${target}_fuzz"
fi

# Longest input tried, in bytes: at least the largest real file of the kind, and more, from
# the first run on (-len_control=0).
case $target in
  save | prefs) max_len=65536 ;;
  atlas) max_len=131072 ;;
  boxes) max_len=16384 ;;
  wav | ogg) max_len=65536 ;;
  *) echo "run_fuzz.sh: unknown target '$target'" >&2; exit 2 ;;
esac

corpus=build-fuzz/${target}_fuzz_corpus
mkdir -p "$corpus"
dict=""
[ -f "tests/fuzz/$target.dict" ] && dict="-dict=tests/fuzz/$target.dict"
# shellcheck disable=SC2086
exec "build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -len_control=0 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 $dict "$corpus" "tests/fuzz/${target}_corpus"
