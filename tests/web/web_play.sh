#!/usr/bin/env bash
# Builds the web target, plays levels 1-2 in headless Chromium at a phone's viewport, checks the
# bot's report line and exit code and prints the frame figures, compares the browser's menu
# screenshot with the native offscreen one (same seed and emulated size), plays the page as a
# phone user (touch starts the sound, no exit button, a turn relayouts, a tap opens the
# settings, the offline start from the service worker, no console error, two WebP pages' pixels
# on the GPU and in the game's own decode equal to their PNG's), starts once more with
# malformed launch text and no browser storage, and checks that the web build draws seed 7's
# recorded numbers.
# Usage: web_play.sh BUILD_DIR. Exits 77 (ctest: skipped) without the web tools, unless
# LUNCHBOX_WEB_TEST=required (scripts/test, CI): then it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build dir}" && pwd)
cd "$root"

missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || [ -n "${CHROMIUM:-}" ] || missing+=(chromium)
command -v node >/dev/null || missing+=(node)
[ -d tests/web/node_modules/puppeteer-core ] || missing+=("tests/web/node_modules (npm ci)")
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${LUNCHBOX_WEB_TEST:-}" = required ]; then
    echo "FAIL: the browser test must run here but lacks ${missing[*]} (scripts/setup --web installs them)"
    exit 1
  fi
  echo "SKIP: the web test needs ${missing[*]}; scripts/setup --web installs them"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/web >"$work/web-build.log" 2>&1 || { tail -40 "$work/web-build.log"; exit 1; }
play() { node tests/web/play.mjs --dir build-web "$@"; }
field() { node -e 'const r = JSON.parse(process.argv[1]); const v = r[process.argv[2]]; console.log(typeof v === "object" ? JSON.stringify(v) : v)' "$1" "$2"; }

# 1. The bot's course in the browser and natively offscreen, same seed and emulated screen
# (540 x 960, rendered into a texture on both, shown in a phone's 412 x 915 page), PNG
# screenshots; then once more in the browser for the frame figures.
start=$(date +%s)
# Pages decode on the main thread there, so the shot does not wait on how busy the machine is.
env -u DISPLAY -u WAYLAND_DISPLAY LUNCHBOX_SYNC_LOADS=1 "$build/lunchbox" --autoplay 1-2:fast:shots:png --res 540x960 --seed 7 \
  --out "$work/native" >"$work/native.log" 2>&1
native_s=$(($(date +%s) - start))
web=$(play --query '?autoplay=1-2:fast:shots:png&seed=7&res=540x960' --shots "$work/web" --timeout 1200 --size 412x915)
echo "native offscreen: ${native_s} s; browser: $(field "$web" seconds) s"
report=$(field "$web" report)
code=$(field "$web" exitCode)
echo "browser report: $report (exit code $code)"
[ "$report" = "DONE pass=4 fail=0" ] && [ "$code" = 0 ] || { field "$web" log; exit 1; }
# Every save kept its last good copy too, in a file system without hard links.
if grep -F '[Prefs] cannot' <<<"$(field "$web" log)"; then echo "a save went wrong in the browser"; exit 1; fi

# The frames, from a run of its own without screenshots (each of which waits for the GPU and
# encodes a PNG): the same levels drawn straight into a phone's 412 x 915 page, at the page's
# pace (one step a frame, as a player sees it: steps run in bursts pile up work in the GPU
# process that no player's frames would).
frames=$(play --query '?autoplay=1-2:fast&seed=7&pace=real' --size 412x915 --timeout 1200 --frame-gaps)
[ "$(field "$frames" report)" = "DONE pass=4 fail=0" ] || { field "$frames" log; exit 1; }

# The switch into a level must not freeze the page. Natively its frame takes tens of ms; in
# Chromium's software GPU on a machine busy with builds the page was seen to pause 2 to 5.4 s
# there (each new page's upload waits for the GPU process). The bound is generous: 10 s.
switch_ms=$(node -e 'const g = JSON.parse(process.argv[1]).frameGaps; console.log(g.switches.LevelScreen ?? -1)' "$frames")
echo "longest pause of the page at a switch into a level: ${switch_ms} ms"
[ "$switch_ms" -ge 0 ] || { echo "no switch into a level seen by the frame counter"; exit 1; }
[ "$switch_ms" -le 10000 ] || { echo "the page froze for ${switch_ms} ms at the switch into a level"; exit 1; }

# Frame figures (printed; the goals are no frame of play over 100 ms, the switch into a level
# under 1 s and the first picture under 1 s; this machine's software GPU is slower than a phone's).
node -e 'const g = JSON.parse(process.argv[1]).frameGaps;
  console.log(`frames: worst of play ${g.playWorstMs} ms (after "${g.playAfter ?? "-"}"), ${g.over100} pauses over 100 ms, ` +
    `worst switch pauses ${JSON.stringify(g.switches)}; load average then ${process.argv[2]}`)' "$frames" "$(cut -d" " -f1-3 /proc/loadavg)"

# 2. The menu: same picture apart from blending, and from the bottom row. Tolerance (seen: 0.07 and 0): mean difference
# at most 1 of 255 per channel, at most 0.2% of pixels off by more than 48 in some channel.
[ -f "$work/web/00_menu.png" ] || { echo "no menu screenshot from the browser"; exit 1; }
# The bottom row differs by design: a web page has no exit button (the row is spread over three).
diff=$(play --compare "$work/native/00_menu.png,$work/web/00_menu.png" --skip-rows 0.86,0.97)
echo "menu, native vs browser: $diff"
node -e 'const d = JSON.parse(process.argv[1]); process.exit(d.sameSize && d.meanDiff <= 1 && d.farShare <= 0.002 ? 0 : 1)' "$diff" || {
  mkdir -p "$build/web_play-failed"
  cp "$work/native/00_menu.png" "$build/web_play-failed/native_menu.png"
  cp "$work/web/00_menu.png" "$build/web_play-failed/web_menu.png"
  echo "the browser's menu differs from the native one beyond the tolerance (both in $build/web_play-failed/)"
  exit 1
}

# 3. As a phone user: the first picture, the second package late, touch, a turn, the settings,
# offline, the console, turns mid-level and mid-mini-game; and the pages' pixels against the
# baker's checksums of the PNGs.
phone=$(play --phone --pages "$build/res-web.json")
echo "phone: $phone"
node -e 'const r = JSON.parse(process.argv[1]);
  console.log(`first picture after ${r.figures.firstPictureRuns.join(", ")} ms (fresh visits; load average ${r.figures.loadAverage}), ` +
    `${r.figures.firstPictureMs} ms with the second package held back; ${r.figures.rest.set} art: loading screen at ${r.figures.rest.loadingAt} ms, ` +
    `second package in at ${r.figures.rest.arrivedAt} ms, menu at ${r.figures.rest.menuAt} ms`);
  for (const p of r.figures.pages || [])
    console.log(`page ${p.file} (${p.key}): GPU read-back ${p.gpu === p.want ? "=" : "!="} PNG pixels, game decode ${p.wasm === p.want ? "=" : "!="} PNG pixels`);
  for (const [screen, t] of Object.entries(r.figures.turns || {}))
    console.log(`turned mid-${screen}: the design width fills ${(100 * t.landscape.band.width).toFixed(0)}% of the landscape canvas, ` +
      `band ${t.landscape.band.top.toFixed(3)}..${t.landscape.band.bottom.toFixed(3)}, back in portrait ${t.portrait.band.top.toFixed(3)}..${t.portrait.band.bottom.toFixed(3)}`);
  const bad = Object.entries(r.checks).filter(([, ok]) => !ok).map(([k]) => k);
  if (bad.length) { console.log("failed: " + bad.join(", ") + " " + JSON.stringify(r.problems)); process.exit(1); }' "$phone"

# 4. Malformed launch text and storage that refuses: one log line each, the game still starts.
bad=$(play --query '?autoplay=..%2F..%2Fetc&seed=7x&res=99999x1' --no-storage --after 20)
log=$(field "$bad" log)
for want in '[Web] seed' '[Web] autoplay' '[Web] res' 'the save lasts for this visit' 'screen MenuScreen'; do
  n=$(grep -o -F "$want" <<<"$log" | wc -l)
  [ "$n" = 1 ] || { echo "expected one '$want' line, saw $n: $log"; exit 1; }
done
[ "$(field "$bad" exitCode)" = null ] || { echo "the game stopped: $log"; exit 1; }
if grep -q AUTOPLAY <<<"$log"; then echo "the malformed autoplay text started the bot"; exit 1; fi
echo "malformed launch text and blocked storage: the game starts, one line each"

# 5. Seed 7's numbers under Emscripten's libc++.
em++ -std=c++20 -O1 -sSINGLE_FILE=1 -Isrc -Itests/port tests/port/RandomSequence.cpp src/engine/Random.cpp -o "$work/random.js"
# Node 20 has fetch, which this Emscripten would use for a file path.
node --no-experimental-fetch "$work/random.js" 7 | diff - tests/port/random-seed7.txt
echo "web: seed 7 draws the recorded numbers"
