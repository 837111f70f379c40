#!/bin/sh
# A short autoplay course of the AddressSanitizer build; its exit code is the verdict (a
# failed check, a memory error or a leak of ours).
# Usage: tests/asan/run_course.sh BIN [course]   (course default 1-2:fast)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=$1
course=${2:-1-2:fast}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The driver's modules, loaded from the start so they are never unloaded before the leak
# check; whichever of them this machine has.
preload=""
for m in /usr/lib/*/libEGL_mesa.so.0 /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libgallium*.so; do
  [ -f "$m" ] && preload="$preload $m"
done

unset DISPLAY WAYLAND_DISPLAY
export LUNCHBOX_DATA="$work/data"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
LD_PRELOAD="${preload# }" exec "$bin" --autoplay "$course" --out "$work/out"
