// Packs the baked resource folder for the page, per art set: first-SET.data (what the intro and
// the loading screen need, listed in src/web/first-package.txt) and rest-SET.data (the others),
// each the files' bytes one after another. Writes the page (index.html, with the table of the
// packages and their files in place of its /*@PACKAGES@*/ marker) and the service worker (sw.js,
// its cache named by the version and a hash of every file it keeps).
//   node packages.mjs --res RES --list LIST --page INDEX_HTML --worker SW_JS_IN --out DIR --version V
// A package is rewritten only when its bytes change, so an unchanged build keeps its cache name.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';

const args = Object.fromEntries(process.argv.slice(2).reduce((acc, a, i, all) => {
  if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1]]);
  return acc;
}, []));
for (const need of ['res', 'list', 'page', 'worker', 'out', 'version']) {
  if (!args[need]) throw new Error(`packages.mjs: --${need} is missing`);
}
const res = path.resolve(args.res);
const out = path.resolve(args.out);

// Every file under res/, as 'QM/...' paths.
function walk(dir, prefix = '') {
  const files = [];
  for (const name of readdirSync(path.join(dir, prefix)).sort()) {
    const rel = prefix ? `${prefix}/${name}` : name;
    if (statSync(path.join(dir, rel)).isDirectory()) files.push(...walk(dir, rel));
    else files.push(rel);
  }
  return files;
}
const all = walk(res);
const json = (rel) => JSON.parse(readFileSync(path.join(res, rel), 'utf8'));

// The list: sprites by key, sounds by id, files by pattern.
const wanted = { sprite: [], sound: [], file: [] };
for (const [n, raw] of readFileSync(args.list, 'utf8').split('\n').entries()) {
  const line = raw.trim();
  if (!line || line.startsWith('#')) continue;
  const [kind, ...rest] = line.split(/\s+/);
  if (!wanted[kind] || !rest.length) throw new Error(`${args.list}:${n + 1}: not "sprite KEY", "sound ID" or "file PATH"`);
  wanted[kind].push(rest.join(' '));
}
const glob = (p) => new RegExp('^' + p.split('*').map((s) => s.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*') + '$');
const soundOf = (id) => new RegExp(`^QM/Audio/${id.replace(/[.+?^${}()|[\]\\]/g, '\\$&')}(_[2-6])?\\.[a-z0-9]+$`);

// Files outside the art: the same for every set.
const common = all.filter((f) => !f.startsWith('QM/Art/'));
const commonFirst = new Set();
for (const p of wanted.file) {
  const hits = all.filter((f) => glob(p).test(f));
  if (!hits.length) throw new Error(`${args.list}: "file ${p}" matches nothing in ${res}`);
  hits.forEach((f) => commonFirst.add(f));
}
for (const id of wanted.sound) {
  const hits = common.filter((f) => soundOf(id).test(f));
  if (!hits.length) throw new Error(`${args.list}: "sound ${id}" matches nothing in ${res}/QM/Audio`);
  hits.forEach((f) => commonFirst.add(f));
}

// The art sets: the full-size one in QM/Art, and the smaller ones its manifest names.
const top = json('QM/Art/atlas.json');
const sets = [{ name: 'full', folder: '', upTo: null }];
for (const s of top.sets || []) sets.push({ name: s.folder, folder: s.folder, upTo: s.upTo });
const setFolders = new Set(sets.filter((s) => s.folder).map((s) => `QM/Art/${s.folder}/`));
const inFolder = (f, dir) => f.startsWith(dir) && !f.slice(dir.length).includes('/');

const table = [];
const kept = [];  // every file the service worker keeps
for (const set of sets) {
  const dir = set.folder ? `QM/Art/${set.folder}/` : 'QM/Art/';
  const manifest = set.folder ? json(`${dir}atlas.json`) : top;
  // A page comes with its siblings (page3.png, page3.mask ...).
  const pageFiles = (page) => {
    const stem = page.replace(/\.[^.]*$/, '');
    return all.filter((f) => inFolder(f, dir) && (f.slice(dir.length).startsWith(stem + '.') ||
      f.slice(dir.length).startsWith(stem + '_')));
  };
  const first = new Set(['QM/Art/atlas.json', `${dir}atlas.json`]);
  for (const key of wanted.sprite) {
    const entry = manifest.sprites[key];
    if (!entry) throw new Error(`${args.list}: "sprite ${key}" is not in ${dir}atlas.json`);
    pageFiles(manifest.pages[entry.page]).forEach((f) => first.add(f));
  }
  // This set's art, with the top manifest and loose art files (used by every set).
  const art = all.filter((f) => {
    if (!f.startsWith('QM/Art/')) return false;
    if (f === 'QM/Art/atlas.json') return true;
    if (set.folder) return f.startsWith(dir) || (inFolder(f, 'QM/Art/') && !isFullPageFile(f));
    return ![...setFolders].some((d) => f.startsWith(d));
  });
  const firstFiles = [...commonFirst, ...art.filter((f) => first.has(f))];
  const restFiles = [...common.filter((f) => !commonFirst.has(f)), ...art.filter((f) => !first.has(f))];
  const entry = { name: set.name, upTo: set.upTo };
  for (const [part, files] of [['first', firstFiles], ['rest', restFiles]]) {
    const name = `${part}-${set.name}.data`;
    entry[part] = pack(name, files);
    kept.push(name);
  }
  table.push(entry);
}

// A page file of the full-size set (or its sibling), as opposed to a loose sprite image.
function isFullPageFile(f) {
  const name = f.slice('QM/Art/'.length);
  return top.pages.some((p) => {
    const stem = p.replace(/\.[^.]*$/, '');
    return name.startsWith(stem + '.') || name.startsWith(stem + '_');
  });
}

// Writes one package; returns its name, size and files ([path, start, end]).
function pack(name, files) {
  const parts = files.map((f) => readFileSync(path.join(res, f)));
  const bytes = Buffer.concat(parts);
  const target = path.join(out, name);
  if (!existsSync(target) || !readFileSync(target).equals(bytes)) writeFileSync(target, bytes);
  let at = 0;
  const list = files.map((f, i) => {
    const e = ['/res/' + f, at, at + parts[i].length];
    at += parts[i].length;
    return e;
  });
  return { url: name, size: bytes.length, files: list };
}

function writeIfChanged(file, text) {
  if (!existsSync(file) || readFileSync(file, 'utf8') !== text) writeFileSync(file, text);
}

const page = readFileSync(args.page, 'utf8');
if (!page.includes('/*@PACKAGES@*/null')) throw new Error(`${args.page} has no /*@PACKAGES@*/null marker`);
writeIfChanged(path.join(out, 'index.html'), page.replace('/*@PACKAGES@*/null', JSON.stringify(table)));

// The worker keeps the page's files and the packages of the one art set the page uses.
const files = ['index.html', 'lunchbox.js', 'lunchbox.wasm', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'favicon.ico'];
const hash = createHash('md5');
for (const f of [...files, ...kept]) hash.update(readFileSync(path.join(out, f)));
const build = `${args.version}-${hash.digest('hex').slice(0, 12)}`;
const sets2 = Object.fromEntries(table.map((s) => [s.name, [s.first.url, s.rest.url]]));
const worker = readFileSync(args.worker, 'utf8')
  .replace('@LUNCHBOX_WEB_BUILD@', build)
  .replace('@LUNCHBOX_WEB_FILES@', JSON.stringify(['./', ...files]))
  .replace('@LUNCHBOX_WEB_SETS@', JSON.stringify(sets2));
writeIfChanged(path.join(out, 'sw.js'), worker);
for (const s of table) {
  console.log(`packages: ${s.name}: first ${s.first.files.length} files ${s.first.size} bytes, rest ${s.rest.files.length} files ${s.rest.size} bytes`);
}
