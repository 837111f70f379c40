#!/usr/bin/env bash
# Audits the built page (build-web/) with Lighthouse in the installed Chromium, as a phone, and
# prints its category scores; the full report goes to build-web-lighthouse.json. Not part of the
# suite: run it after scripts/web. Its npm package is a dev dependency of tests/web (npm ci there).
#   tests/web/lighthouse.sh [BUILD_WEB_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(cd "${1:-$root/build-web}" && pwd)
cd "$root/tests/web"
[ -x node_modules/.bin/lighthouse ] || npm ci --no-audit --no-fund --loglevel=error
chromium=${CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || { echo "lighthouse.sh: no chromium (scripts/setup --web installs it)" >&2; exit 3; }

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server -b 127.0.0.1 -d "$dir" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done

flags="--headless=new --use-gl=angle --use-angle=swiftshader --enable-unsafe-swiftshader"
# Chromium refuses to start as root with its sandbox on.
[ "$(id -u)" -ne 0 ] || flags="$flags --no-sandbox"
out=$root/build-web-lighthouse.json
node_modules/.bin/lighthouse "http://127.0.0.1:$port/index.html" --quiet --chrome-path="$chromium" \
  --chrome-flags="$flags" --output=json --output-path="$out" --max-wait-for-load=60000
node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const c of Object.values(r.categories)) console.log(`${c.title}: ${c.score}`);
  const failed = Object.values(r.audits).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual");
  for (const a of failed) console.log(`  below 1: ${a.id} (${a.score}) ${a.title}`);
  console.log(`transferred: ${(r.audits["total-byte-weight"].numericValue / 1e6).toFixed(1)} MB`);
' "$out"
