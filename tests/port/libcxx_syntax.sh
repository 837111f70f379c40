#!/usr/bin/env bash
# Compiles every engine and game source against libc++ (syntax only), so a call that Android's
# and the web's standard library lack shows up here. Usage: libcxx_syntax.sh BUILD_DIR
# Exits 77 (ctest: skipped) when clang or libc++'s headers are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build dir}

if ! command -v clang++ >/dev/null ||
  ! echo '#include <vector>' | clang++ -x c++ -std=c++20 -stdlib=libc++ -fsyntax-only - 2>/dev/null; then
  echo "SKIP: libc++ headers not installed (Debian: libc++-dev libc++abi-dev; scripts/setup --web installs them)"
  exit 77
fi

# The flags of main.cpp's compile line carry the include paths of both libraries.
line=$(grep -F '"command":' "$build/compile_commands.json" | grep -F '/src/main.cpp' | head -1)
flags=$(sed -e 's/^ *"command": "[^ ]* //' -e 's/"[ ,]*$//' -e 's/ -o [^ ]*//' -e 's/ -c [^ ]*//' <<<"$line")
[ -n "$flags" ] || { echo "no compile line for src/main.cpp in $build/compile_commands.json"; exit 1; }

cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
# shellcheck disable=SC2086  # flags are a list of words without spaces
find src -name '*.cpp' -not -path 'src/web/*' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 clang++ $flags -stdlib=libc++ -fsyntax-only -Wno-unused-command-line-argument
echo "libc++: $(find src -name '*.cpp' -not -path 'src/web/*' | wc -l) sources compile"

# Seed 7 draws the recorded numbers with libc++ as with libstdc++.
bin=$(mktemp)
trap 'rm -f "$bin"' EXIT
clang++ -std=c++20 -stdlib=libc++ -Isrc -Itests/port tests/port/RandomSequence.cpp src/engine/Random.cpp -o "$bin"
"$bin" 7 | diff - tests/port/random-seed7.txt
echo "libc++: seed 7 draws the recorded numbers"
