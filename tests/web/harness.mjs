// What the page's tests share: the page served on 127.0.0.1, Debian's Chromium driven by
// puppeteer-core, and the native zav run beside it for the figures to compare with.
import { execFile } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { after, before, describe } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = new URL('.', import.meta.url).pathname;
export const sourceDir = resolve(process.env.ZAV_SOURCE_DIR || join(here, '../..'));
export const webBuild = resolve(process.env.ZAV_WEB_BUILD || join(sourceDir, 'build-web'));
export const nativeBuild = resolve(process.env.ZAV_NATIVE_BUILD || join(sourceDir, 'build'));
export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
export const nativeZav = join(nativeBuild, 'zav');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.txt': 'text/plain', '.svg': 'image/svg+xml',
};

// Serves the web build, and over it the files a test puts in its own directory. A
// directory is answered as static servers do (make web-serve's too): a page that lists it.
export async function serve(extraDir) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    for (const root of [extraDir, webBuild]) {
      if (!root || path.startsWith('..')) continue;
      const file = join(root, path);
      if (existsSync(file) && statSync(file).isFile()) {
        response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
        createReadStream(file).pipe(response);
        return;
      }
      if (existsSync(file) && statSync(file).isDirectory()) {
        const items = readdirSync(file).map((name) => `<li><a href="${name}">${name}</a></li>`).join('');
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end(`<!doctype html><title>${path || '/'}</title><ul>${items}</ul>`);
        return;
      }
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

// ZAV_CHROMIUM_FLAGS adds flags, for measuring (such as --js-flags=--no-liftoff).
export async function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--mute-audio', ...(process.env.ZAV_CHROMIUM_FLAGS || '').split(' ').filter(Boolean)],
  });
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A key pressed in the page: held for `hold` ms, then `gap` ms before whatever comes next.
export async function press(page, key, hold = 80, gap = 80) {
  await page.keyboard.down(key);
  await sleep(hold);
  await page.keyboard.up(key);
  await sleep(gap);
}

// A suite of tests in the page. Before them: a work directory, a server over it and the web
// build, and a browser; after them all closed and removed again. `body(suite)` describes the
// tests (and its own `before`, which runs after these), reading suite.work, suite.server and
// suite.browser. The suite is skipped, saying `skip`, unless every file in `needs` is there:
// by default the page's engine and the native program its figures are compared with.
export function pageSuite(name, { needs = [join(webBuild, 'zav.wasm'), nativeZav], skip = 'no web build (make web)' },
  body) {
  const built = needs.every((file) => existsSync(file));
  describe(name, { skip: built ? false : skip }, () => {
    const suite = { work: null, server: null, browser: null };
    before(async () => {
      suite.work = workDir();
      suite.server = await serve(suite.work.dir);
      suite.browser = await launch();
    });
    after(async () => {
      await suite.browser?.close();
      await suite.server?.close();
      suite.work?.remove();
    });
    body(suite);
  });
}

export function workDir() {
  const dir = mkdtempSync(join(tmpdir(), 'zav-web-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// The native program in dir: { status, stdout, stderr }.
export function runNative(args, dir) {
  return new Promise((done) => {
    execFile(nativeZav, args, { cwd: dir, maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      done({ status: error ? error.code : 0, stdout, stderr });
    });
  });
}

// In the page Esc opens the menu (the browser keeps Esc for itself): the run ends by the
// menu's Quit (its last line), once confirmed.
export async function quitByTheMenu(page) {
  await press(page, 'Escape');
  await sleep(300);
  if ((await page.title()).startsWith('zav: exit')) throw new Error('Esc ended the run instead of opening the menu');
  // The menu opens on Resume: up past New game, round to the last line, Quit.
  await press(page, 'ArrowUp');
  await press(page, 'ArrowUp');
  await press(page, 'Enter');
  await press(page, 'ArrowDown');  // "Yes, quit ZAV"
  await press(page, 'Enter');
}

// The zone editor's page on the demo's zone, 1600 wide, once it is ready; `prepare(page)`
// runs before it loads (to listen to the page, say).
export async function openEditor(browser, base, { height = 900, prepare = async () => {} } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1600, height });
  await prepare(page);
  await page.goto(`${base}editor.html?zone=ZAV`);
  await page.waitForFunction(() => window.zavEditor?.ready, { timeout: 60000 });
  return page;
}

// `query`: more of the page's parameters (such as { laps: 3 }).
export function pageUrl(base, args, query = {}) {
  const more = Object.entries(query).map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join('');
  return `${base}zav.html?args=${encodeURIComponent(args.join(' '))}${more}`;
}

// Opens the page with a command line and waits for the run to end.
export async function runPage(browser, base, args, timeout = 120000, query = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl(base, args, query));
  await page.waitForFunction(() => document.title.startsWith('zav: exit'), { timeout });
  const result = await page.evaluate(() => ({
    title: document.title,
    console: document.getElementById('console').textContent,
    fatal: document.getElementById('fatal').hidden ? '' : document.getElementById('fatal').textContent,
    statusLine: document.getElementById('status').textContent,
    shot: document.getElementById('shot').getAttribute('src') || '',
  }));
  result.status = Number(result.title.replace('zav: exit ', ''));
  result.errors = errors;
  result.page = page;
  return result;
}

// The colours of a PNG as the browser decodes them: RGBA bytes and the size.
export async function decodedColours(page, src) {
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(binary) };
  }, src);
}

// Counts the pixels whose colours differ, and the distinct colours of the first picture.
export function comparePictures(a, b) {
  const x = Buffer.from(a.rgba, 'base64');
  const y = Buffer.from(b.rgba, 'base64');
  let differing = 0;
  const colours = new Set();
  for (let i = 0; i + 3 < Math.min(x.length, y.length); i += 4) {
    colours.add(x.readUInt32BE(i));
    if (x.readUInt32BE(i) !== y.readUInt32BE(i)) ++differing;
  }
  return { differing, colours: colours.size, sameSize: a.width === b.width && a.height === b.height && x.length === y.length };
}

// The player's figures from the last debug screen in a console text.
export function lastPlayerFigures(text) {
  const all = [...text.matchAll(/X=(-?\d+), Y=(-?\d+), H=(-?\d+), Angle=(-?\d+)/g)];
  if (all.length === 0) return null;
  const m = all[all.length - 1];
  return { x: Number(m[1]), y: Number(m[2]), h: Number(m[3]), angle: Number(m[4]), screens: all.length };
}
