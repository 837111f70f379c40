// Opens the web build in headless Chromium and reads what the game reports.
//   node play.mjs --dir build-web --query '?autoplay=1-2:fast&seed=7' --size 540x960
//        [--menu out.png] [--timeout 900] [--no-storage] [--shot out.png --after 8]
// Prints one JSON line: { report, exitCode, log, storage }. The folder is served from 127.0.0.1
// by this script; Chromium is found on PATH (or CHROMIUM).
import { createServer } from 'node:http';
import { readFile, writeFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
    return acc;
  }, []));
const dir = path.resolve(args.dir || 'build-web');
const [width, height] = String(args.size || '540x960').split('x').map(Number);
const timeoutMs = Number(args.timeout || 900) * 1000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it)');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png' };
// Serves only files directly inside `dir`; anything else is 404.
const server = createServer(async (req, res) => {
  const name = path.basename(decodeURIComponent(new URL(req.url, 'http://x').pathname)) || 'index.html';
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
// Chromium refuses to start as root with its sandbox on; users are never root.
if (process.getuid?.() === 0) flags.push('--no-sandbox');

const browser = await puppeteer.launch({ executablePath: findChromium(), args: flags, headless: true,
  defaultViewport: { width, height, deviceScaleFactor: 1 } });
let result;
try {
  const page = await browser.newPage();
  if (args['no-storage']) {
    // Private browsing at its strictest: IndexedDB refuses to open.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('blocked', 'SecurityError'); } });
    });
  }
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${port}/index.html${args.query || ''}`);
  if (args.after) {
    // Runs for a while, then a screenshot of the page as it is.
    await new Promise((ok) => setTimeout(ok, Number(args.after) * 1000));
  } else {
    await page.waitForFunction(() => window.lunchbox && window.lunchbox.exitCode !== null,
      { timeout: timeoutMs, polling: 500 });
  }
  if (args.shot) await page.screenshot({ path: args.shot });
  if (args.menu) {
    const b64 = await page.evaluate(() => {
      const bytes = FS.readFile('/tmp/autoplay/00_menu.png');
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(s);
    });
    await writeFile(args.menu, Buffer.from(b64, 'base64'));
  }
  const status = await page.evaluate(() => window.lunchbox);
  result = { ...status, seconds: (Date.now() - started) / 1000 };
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(result));
