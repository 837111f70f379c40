// Opens the web build in headless Chromium and reads what the game reports.
//   node play.mjs --dir build-web --query '?autoplay=1-2:fast&seed=7' --size 540x960
//        [--shots DIR] [--timeout 900] [--no-storage] [--shot out.png --after 8]
//        [--page-shots DIR --screens MenuScreen:2,LevelScreen:8] [--frame-gaps]
//   node play.mjs --compare a.png,b.png [--skip-rows 0.86,0.97]
//   node play.mjs --dir build-web --phone [--timeout 600] [--turn-shots DIR] [--pages res-web.json]
// --page-shots takes a screenshot of the page (as the player sees it, page and all) the given
// number of seconds after each named screen first opens, as DIR/<screen>.png, then stops.
// --frame-gaps adds the page's longest pause between two animation frames (ms) and how many
// pauses passed 100 ms, once the game has started: how long the page froze; and per screen, the
// longest pause that began within 2 s of a switch into it (switches: { LevelScreen: ms }).
// --log-times adds each console line with the milliseconds since the page was opened (timedLog).
// --phone plays the page as a phone user would (412 x 915, touch) and checks it: first picture
// (three fresh visits, and one whose second package comes late: the loading screen waits for it),
// sound after a tap, no exit button, a turn to 915 x 412 laid out as a fresh start at that size,
// a tap that opens the settings, the service worker's offline start, no console error, and turns
// in the middle of a level and of a mini-game (screenshots into --turn-shots DIR); with --pages
// (the baker's report of the web resource folder, beside it) also that atlas pages the browser
// decoded hold, on the GPU, exactly the pixels of their PNG, and so does the game's own decode of
// the same file; it prints { checks: { name: ok }, figures, problems }.
// Prints one JSON line: { report, exitCode, log, storage }. The folder is served from 127.0.0.1
// by this script; Chromium is found on PATH (or CHROMIUM).
import { createServer } from 'node:http';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
    return acc;
  }, []));
const dir = path.resolve(args.dir || 'build-web');
// --size is in CSS pixels; --scale is the device pixel ratio (the canvas has size x scale pixels).
const [width, height] = String(args.size || '540x960').split('x').map(Number);
const scale = Number(args.scale || 1);
const timeoutMs = Number(args.timeout || 900) * 1000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it)');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webp': 'image/webp', '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json' };
// Serves only files directly inside `dir`; anything else is 404. The second packages (rest-*)
// may be held back a while, as on a slow line.
let restDelayMs = 0;
const server = createServer(async (req, res) => {
  const name = path.basename(decodeURIComponent(new URL(req.url, 'http://x').pathname)) || 'index.html';
  if (restDelayMs && name.startsWith('rest-')) await new Promise((ok) => setTimeout(ok, restDelayMs));
  try {
    const body = await readFile(path.join(dir, name));
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const port = server.address().port;

const flags = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  `--window-size=${width},${height}`];
// Sound waits for a gesture, as on a phone.
if (args.phone) flags.push('--autoplay-policy=user-gesture-required');
// Chromium refuses to start as root with its sandbox on; users are never root.
if (process.getuid?.() === 0) flags.push('--no-sandbox');

// Compares two PNG files in a blank page: the mean difference per channel (0..255) and the
// share of pixels where some channel differs by more than 48; rows in `skip` (fractions of the
// height from the top, [from, to]) are left out.
async function compare(browser, a, b, skip) {
  const page = await browser.newPage();
  const urls = await Promise.all([a, b].map(async (f) => 'data:image/png;base64,' + (await readFile(f)).toString('base64')));
  return page.evaluate(async (urls, skip) => {
    const pixels = await Promise.all(urls.map(async (u) => {
      const img = new Image();
      img.src = u;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    }));
    const [p, q] = pixels;
    if (p.w !== q.w || p.h !== q.h) return { sameSize: false, sizes: [p.w, p.h, q.w, q.h] };
    let sum = 0, far = 0, n = 0;
    for (let i = 0; i < p.d.length; i += 4) {
      const row = Math.floor(i / 4 / p.w) / p.h;
      if (skip && row >= skip[0] && row < skip[1]) continue;
      n++;
      let worst = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(p.d[i + k] - q.d[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 48) far++;
    }
    return { sameSize: true, meanDiff: sum / (n * 3), farShare: far / n };
  }, urls, skip);
}

const browser = await puppeteer.launch({ executablePath: findChromium(), args: flags, headless: true,
  protocolTimeout: timeoutMs + 60000,
  defaultViewport: { width, height, deviceScaleFactor: scale } });
let result;
try {
  if (args.phone) {
    result = await phone(browser);
  } else if (args.compare) {
    const [a, b] = String(args.compare).split(',');
    result = await compare(browser, a, b, args['skip-rows'] ? String(args['skip-rows']).split(',').map(Number) : null);
  } else {
    result = await play(browser);
  }
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(result));

async function play(browser) {
  const page = await browser.newPage();
  if (args['no-storage']) {
    // Private browsing at its strictest: IndexedDB refuses to open.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('blocked', 'SecurityError'); } });
    });
  }
  if (args['frame-gaps']) {
    await page.evaluateOnNewDocument(() => {
      const gaps = { worstMs: 0, over100: 0, playWorstMs: 0, switches: {} };
      window.frameGaps = gaps;
      let last = 0;
      let seen = 0;  // log lines looked at
      let screen = null;  // the screen last switched to, and the frame before the switch showed
      const play = [];  // pauses of play over 50 ms: { at, ms, after }
      const tick = (t) => {
        // Counted from the game's start to the bot's report: the download before it and the
        // shutdown after it are no freezes.
        if (last && window.lunchbox && window.lunchbox.log.length && !window.lunchbox.report) {
          const log = window.lunchbox.log;
          for (; seen < log.length; seen++) {
            const m = / screen (\w+)$/.exec(log[seen]);
            if (m) {
              screen = { name: m[1], at: last };
              // The frame that takes the old screen down belongs to the switch too.
              for (let i = play.length - 1; i >= 0 && play[i].at > last - 1000; i--) {
                gaps.switches[m[1]] = Math.max(gaps.switches[m[1]] || 0, play[i].ms);
                play.splice(i, 1);
              }
            }
          }
          if (t - last > gaps.worstMs) {
            gaps.worstMs = t - last;
            gaps.after = log[log.length - 1];  // the last line before it
          }
          if (t - last > 100) gaps.over100++;
          // The switch's own frame may come before or after the line shows here: a pause that
          // begins soon after the frame before it belongs to the switch.
          if (screen && last - screen.at < 2000) {
            gaps.switches[screen.name] = Math.max(gaps.switches[screen.name] || 0, Math.round(t - last));
          } else if (t - last > 50) {
            play.push({ at: last, ms: Math.round(t - last), after: log[log.length - 1] });
          }
          const worst = play.reduce((w, g) => (g.ms > w.ms ? g : w), { ms: 0 });
          gaps.playWorstMs = worst.ms;
          gaps.playAfter = worst.after;
        }
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
  }
  const started = Date.now();
  const timed = [];
  if (args['log-times']) page.on('console', (m) => timed.push(`${Date.now() - started} ${m.text()}`));
  await page.goto(`http://127.0.0.1:${port}/index.html${args.query || ''}`);
  if (args.after) {
    // Runs for a while, then a screenshot of the page as it is.
    await new Promise((ok) => setTimeout(ok, Number(args.after) * 1000));
  } else if (args['page-shots']) {
    await mkdir(args['page-shots'], { recursive: true });
    for (const item of String(args.screens || 'MenuScreen:2').split(',')) {
      const [name, seconds] = item.split(':');
      await page.waitForFunction((n) => window.lunchbox && window.lunchbox.log.some((l) => l.endsWith('screen ' + n)),
        { timeout: timeoutMs, polling: 100 }, name);
      await new Promise((ok) => setTimeout(ok, Number(seconds || 2) * 1000));
      await page.screenshot({ path: path.join(args['page-shots'], name + '.png') });
    }
  } else {
    await page.waitForFunction(() => window.lunchbox && window.lunchbox.exitCode !== null,
      { timeout: timeoutMs, polling: 500 });
  }
  if (args.shot) await page.screenshot({ path: args.shot });
  if (args.shots) {
    // The bot's screenshots, from the page's memory file system.
    await mkdir(args.shots, { recursive: true });
    const files = await page.evaluate(() => {
      const dir = '/tmp/autoplay';
      if (!FS.analyzePath(dir).exists) return {};
      const out = {};
      for (const name of FS.readdir(dir)) {
        if (!name.endsWith('.png')) continue;
        const bytes = FS.readFile(dir + '/' + name);
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        out[name] = btoa(s);
      }
      return out;
    });
    for (const [name, b64] of Object.entries(files)) await writeFile(path.join(args.shots, name), Buffer.from(b64, 'base64'));
  }
  const status = await page.evaluate(() => window.lunchbox);
  const gaps = await page.evaluate(() => window.frameGaps || null);
  return { ...status, seconds: (Date.now() - started) / 1000, ...(gaps ? { frameGaps: gaps } : {}),
    ...(args['log-times'] ? { timedLog: timed } : {}) };
}

// Waits for a condition of the page, polling; generous, as CI machines are slow and busy.
function until(page, fn, arg, seconds = 300) {
  return page.waitForFunction(fn, { timeout: seconds * 1000, polling: 200 }, arg);
}
function hasLine(page, text, seconds) {
  return until(page, (t) => window.lunchbox && window.lunchbox.log.some((l) => l.endsWith(t)), text, seconds);
}
function buttons(page) {
  return page.evaluate(() => window.lunchbox.buttons());
}

// The two smallest WebP pages of the art set in use that go up at full depth, each loaded through
// a sprite on it: its pixels read back from the GPU and decoded by the game's fallback, by
// checksum against the baker's (of the PNG's pixels).
async function pagePixels(page, reportFile) {
  const report = JSON.parse(await readFile(reportFile, 'utf8'));
  const call = (key, file) => page.evaluate((k, f) => {
    const str = (s) => {
      const b = new TextEncoder().encode(s + '\0');
      const at = Module._malloc(b.length);
      Module.HEAPU8.set(b, at);
      return at;
    };
    const a = str(k), b = str(f);
    try { return JSON.parse(UTF8ToString(Module._lunchbox_page_sum(a, b))); } finally { Module._free(a); Module._free(b); }
  }, key, file);
  const { set } = await call('', '');
  const atlas = JSON.parse(await readFile(path.join(reportFile.replace(/\.json$/, ''), 'QM/Art', set, 'atlas.json'), 'utf8'));
  const rgb565 = new Set(atlas.rgb565 || []);
  const pages = report.filter((p) => p.folder === set && p.file.endsWith('.webp'))
    .map((p) => ({ ...p, index: atlas.pages.indexOf(p.file) })).filter((p) => !rgb565.has(p.index))
    .sort((a, b) => a.w * a.h - b.w * b.h).slice(0, 2);
  const out = [];
  for (const p of pages) {
    const key = Object.keys(atlas.sprites).find((k) => atlas.sprites[k].page === p.index);
    const file = path.posix.join('QM/Art', set, p.file);
    const since = Date.now();
    let r = await call(key, file);
    while (r.state === 'pending' && Date.now() - since < 60000) {
      await new Promise((ok) => setTimeout(ok, 100));
      r = await call(key, file);
    }
    out.push({ file, key, want: p.sum, state: r.state, gpu: r.gpu, wasm: r.wasm });
  }
  await call('', '');
  return out;
}

async function phone(browser) {
  const checks = {}, figures = {}, problems = [];
  const consoleErrors = [];
  const portrait = { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  const landscape = { ...portrait, width: 915, height: 412 };
  const watch = (page, name) => {
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(`${name}: ${m.text()}`); });
    page.on('pageerror', (e) => consoleErrors.push(`${name}: ${e.message}`));
  };
  const open = async (name, viewport) => {
    const page = await browser.newPage();
    watch(page, name);
    // Headless Chromium lets sound start without a gesture: hold every new context as a phone
    // would, until the page resumes it.
    await page.evaluateOnNewDocument(() => {
      for (const name of ['AudioContext', 'webkitAudioContext']) {
        const Base = window[name];
        if (Base) window[name] = class extends Base { constructor(...a) { super(...a); this.suspend(); } };
      }
    });
    await page.setViewport(viewport);
    await page.goto(`http://127.0.0.1:${port}/index.html`);
    await hasLine(page, 'screen MenuScreen');
    return page;
  };
  // The layout the game reports: canvas pixels and each button's place, by id.
  const layout = async (page) => {
    const list = await buttons(page);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { css: [Math.round(r.width), Math.round(r.height)], pixels: [c.width, c.height] };
    });
    return { canvas, game: list.length ? list[0].canvas : null,
      at: Object.fromEntries(list.map((b) => [b.id, [b.x, b.y]])) };
  };
  const tapButton = async (page, id) => {
    const b = (await buttons(page)).find((x) => x.id === id);
    if (!b) return false;
    const r = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
    // A finger rests a moment: the game sees the press and the release in different frames.
    await page.touchscreen.touchStart(r[0] + b.x * r[2], r[1] + b.y * r[3]);
    await new Promise((ok) => setTimeout(ok, 150));
    await page.touchscreen.touchEnd();
    return true;
  };

  // The first picture, after navigation, on fresh visits (nothing cached).
  figures.firstPictureRuns = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    await fresh.setViewport(portrait);
    await fresh.goto(`http://127.0.0.1:${port}/index.html`);
    await until(fresh, () => window.lunchbox && window.lunchbox.log.some((l) => l.includes('first picture presented')), null, 60)
      .catch(() => {});
    figures.firstPictureRuns.push(await fresh.evaluate(() => {
      const i = window.lunchbox.log.findIndex((l) => l.includes('first picture presented'));
      return i < 0 ? null : window.lunchbox.times[i];
    }));
    await context.close();
  }
  figures.loadAverage = (await readFile('/proc/loadavg', 'utf8').catch(() => '')).split(' ').slice(0, 3).join(' ');

  // The second package comes late: the loading screen waits for it, and nothing is missing.
  restDelayMs = 8000;
  const page = await open('phone', portrait);
  restDelayMs = 0;
  const log = await page.evaluate(() => window.lunchbox.log.map((l, i) => [l, window.lunchbox.times[i]]));
  const first = log.find(([l]) => l.includes('first picture presented'));
  figures.firstPictureMs = first ? first[1] : null;
  const at = (text) => (log.find(([l]) => l.endsWith(text)) || [])[1];
  const rest = await page.evaluate(() => window.lunchbox.rest);
  figures.rest = { loadingAt: at('screen LoadingScreen'), arrivedAt: rest.doneAt, menuAt: at('screen MenuScreen'), set: await page.evaluate(() => window.lunchbox.artSet) };
  checks.loadingWaitsForRest = rest.done && figures.rest.loadingAt < rest.doneAt && rest.doneAt < figures.rest.menuAt;
  checks.nothingMissing = !log.some(([l]) => l.includes('missing'));
  if (!checks.loadingWaitsForRest || !checks.nothingMissing) problems.push({ rest: figures.rest, log });
  if (args.pages) {
    figures.pages = await pagePixels(page, path.resolve(String(args.pages)));
    checks.pagePixelsExact = figures.pages.length > 0 && figures.pages.every((p) => p.gpu === p.want && p.wasm === p.want);
    if (!checks.pagePixelsExact) problems.push({ pages: figures.pages });
  }

  // Sound starts with a tap (touch events only); and again after it was stopped, on the next
  // tap, not only the first.
  const running = () => until(page, () => {
    const s = window.lunchbox.audio();
    return s.length > 0 && s.every((x) => x === 'running');
  }, null, 30).then(() => true, () => false);
  figures.audioBeforeTap = await page.evaluate(() => window.lunchbox.audio());
  const spot = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height * 0.45]; });
  await page.touchscreen.tap(spot[0], spot[1]);
  const firstTap = await running();
  await page.evaluate(() => Promise.all(window.lunchbox.audioContexts.map((c) => c.suspend())));
  const held = await page.evaluate(() => window.lunchbox.audio());
  await page.touchscreen.tap(spot[0], spot[1]);
  checks.touchStartsAudio = !figures.audioBeforeTap.includes('running') && firstTap && !held.includes('running') && await running();

  const before = await layout(page);
  checks.noExitButton = 'settings' in before.at && !('exit' in before.at);

  // A turn of the phone: the same layout as a fresh start in landscape.
  await page.setViewport(landscape);
  const turned = await until(page, () => {
    const c = document.getElementById('canvas');
    const b = window.lunchbox.buttons();
    return b.length && b[0].canvas[0] === c.width && b[0].canvas[1] === c.height &&
      Math.abs(c.width - c.getBoundingClientRect().width) < 1.5 ? true : false;
  }, null, 30).then(() => true, () => false);
  const after = await layout(page);
  const fresh = await open('landscape', landscape);
  const want = await layout(fresh);
  await fresh.close();
  const far = Object.keys(want.at).filter((id) => !after.at[id] ||
    Math.hypot(after.at[id][0] - want.at[id][0], after.at[id][1] - want.at[id][1]) > 0.02);
  checks.turnRelayouts = turned && JSON.stringify(after.canvas) === JSON.stringify(want.canvas) && far.length === 0;
  if (!checks.turnRelayouts) problems.push({ turned, after, want, far });
  figures.landscapeCanvas = after.canvas;

  // A tap on the settings button, after the turn, opens the popup (after the day's gift, which
  // comes first on a first visit). A popup may still be opening when tapped: taps are retried.
  const has = (id) => page.evaluate((i) => window.lunchbox.buttons().some((b) => b.id === i), id);
  const tapUntil = async (id, want) => {
    for (let i = 0; i < 6; i++) {
      // The gift may also come late, over the menu.
      if (id !== 'gift_ok' && await has('gift_ok')) await tapButton(page, 'gift_ok');
      else if (await has(id)) await tapButton(page, id);
      if (await until(page, want, null, 5).then(() => true, () => false)) return true;
    }
    return false;
  };
  await until(page, () => window.lunchbox.buttons().some((b) => b.id === 'gift_ok'), null, 10).catch(() => {});
  if (await has('gift_ok')) await tapUntil('gift_ok', () => !window.lunchbox.buttons().some((b) => b.id === 'gift_ok'));
  checks.tapOpensSettings = await tapUntil('settings', () => window.lunchbox.buttons().some((b) => b.id === 'done'));
  if (!checks.tapOpensSettings) problems.push({ settings: await buttons(page) });

  // Offline: the service worker has the files; a reload without network reaches the menu.
  checks.serviceWorker = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return !!r.active;
  });
  await until(page, async () => (await caches.keys()).length > 0 && (await (await caches.open((await caches.keys())[0])).keys()).length >= 8, null, 120)
    .catch(() => {});
  // Only the art set the page uses was fetched and kept.
  const otherArt = await page.evaluate(async () => {
    const own = new RegExp(`^(first|rest)-${window.lunchbox.artSet}\\.data$`);
    const names = performance.getEntriesByType('resource').map((e) => e.name);
    for (const name of await caches.keys()) names.push(...(await (await caches.open(name)).keys()).map((r) => r.url));
    return names.map((u) => new URL(u).pathname.split('/').pop()).filter((f) => /^(first|rest)-/.test(f) && !own.test(f));
  });
  checks.onlyItsArtSet = otherArt.length === 0;
  if (otherArt.length) problems.push({ otherArt });
  await page.setOfflineMode(true);
  await page.reload();
  checks.offlineStart = await hasLine(page, 'screen MenuScreen', 300).then(() => true, () => false);
  checks.offlineFromWorker = await page.evaluate(() => !!navigator.serviceWorker.controller);
  await page.setOfflineMode(false);
  await page.close();

  // Turns in the middle of play: a level and a mini-game, played by the bot, each turned to
  // landscape and back. The band the screen was laid out in stays whole on the canvas, every
  // button stays on it, turned back it is where it was, and the bot still plays them through.
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const bot = await browser.newPage();
  watch(bot, 'turns');
  await bot.setViewport(portrait);
  // The bot's fixed steps at the page's pace, one a frame: its screens stay up through the turns.
  await bot.goto(`http://127.0.0.1:${port}/index.html?autoplay=2:fast:notour&seed=7&pace=real`);
  if (args['turn-shots']) await mkdir(args['turn-shots'], { recursive: true });
  const onCanvas = (b) => b.top >= -0.001 && b.bottom <= 1.001 && b.top < b.bottom;
  figures.turns = {};
  let turnsKept = true;
  const turnsFrom = Date.now();
  for (const [screen, seconds] of [['LevelScreen', 2], ['MiniGameScreen', 1]]) {
    await hasLine(bot, 'screen ' + screen, 600);
    await pause(seconds * 1000);
    const seen = { before: await bot.evaluate(() => window.lunchbox.band()), at: Date.now() - turnsFrom };
    for (const [name, viewport] of [['landscape', landscape], ['portrait', portrait]]) {
      await bot.setViewport(viewport);
      // The page's canvas takes its new shape, and the game draws at it.
      await until(bot, (h) => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return Math.abs(r.height - h) < 1.5 && Math.abs(c.width - r.width) < 1.5 && Math.abs(c.height - r.height) < 1.5;
      }, viewport.height, 30).catch(() => {});
      await pause(400);  // the game's next frames see the new shape
      const band = await bot.evaluate(() => window.lunchbox.band());
      const off = (await buttons(bot)).filter((b) => b.x < 0 || b.x > 1 || b.y < 0 || b.y > 1).map((b) => b.id);
      const now = await bot.evaluate(() => window.lunchbox.log.filter((l) => / screen /.test(l)).pop());
      seen[name] = { band, off, screen: now, at: Date.now() - turnsFrom };
      if (args['turn-shots']) await bot.screenshot({ path: path.join(args['turn-shots'], `${screen}-${name}.png`) });
      if (!onCanvas(band) || off.length || !now.endsWith(screen)) turnsKept = false;
    }
    if (!(Math.abs(seen.portrait.band.top - seen.before.top) <= 0.01 &&
          Math.abs(seen.portrait.band.bottom - seen.before.bottom) <= 0.01)) turnsKept = false;
    figures.turns[screen] = seen;
  }
  const played = await until(bot, () => window.lunchbox.exitCode !== null, null, 600).then(() => true, () => false);
  const report = await bot.evaluate(() => window.lunchbox.report);
  checks.turnsMidPlay = turnsKept && played && report === 'DONE pass=2 fail=0';
  if (!checks.turnsMidPlay) problems.push({ turns: figures.turns, report });
  await bot.close();

  checks.noConsoleError = consoleErrors.length === 0;
  if (consoleErrors.length) problems.push({ consoleErrors });
  return { checks, figures, problems };
}
