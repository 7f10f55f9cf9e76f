// The editor engine's figures in the page (zavedit.wasm): an edit of the demo's zone reaching
// a 640 x 400 view (build, load in place, draw), the check in the page and in a module Web
// Worker. Shared by tests/web/edit.test.mjs and bench/run; run alone, it prints one line:
//   EDIT_MS BUILD_MS CHECK_MS WORKER_CHECK_MS (medians, milliseconds)
import { writeFileSync } from 'node:fs';
import { launch, serve, workDir } from './harness.mjs';

const HOST = `<!doctype html><meta charset="utf-8"><title>edit api</title>
<script type="module">
import { ZavEdit } from './zav-edit-api.js';
window.ZavEdit = ZavEdit;
document.title = 'ready';
</script>`;

const WORKER = `import { ZavEdit } from './zav-edit-api.js';
let engine = null;
onmessage = async (event) => {
  if (!engine) engine = await ZavEdit.create({ archiveUrl: 'ZAV.DAT' });
  const start = performance.now();
  const problems = engine.check(event.data.zone, event.data.toml);
  postMessage({ problems, ms: performance.now() - start });
};`;

// A page beside the web build that has imported zav-edit-api.js and made an engine on
// ZAV.DAT (window.engine) with the demo's source of ZAV (window.source).
export async function openEditHost(browser, base, dir, errors = []) {
  writeFileSync(`${dir}/edit-host.html`, HOST);
  writeFileSync(`${dir}/check-worker.js`, WORKER);
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}edit-host.html`);
  await page.waitForFunction(() => document.title === 'ready', { timeout: 30000 });
  await page.evaluate(async () => {
    window.engine = await window.ZavEdit.create({ archiveUrl: 'ZAV.DAT' });
    window.source = await window.engine.zoneSource('ZAV');
  });
  return page;
}

export async function editFigures(page) {
  return page.evaluate(async () => {
    const e = window.engine;
    const pose = { x: 256, y: 64, z: null, angle: 90, pitch: 0 };
    const hall = window.source.indexOf('name = "hall"');
    const floor = window.source.indexOf('floorHeight = 0', hall);
    const edits = [];
    for (let i = 0; i < 20; ++i) {
      // The hall's floor a unit higher each time: a new zone each pass.
      const edited = `${window.source.slice(0, floor)}floorHeight = ${i}${window.source.slice(floor + 15)}`;
      const start = performance.now();
      const b = e.build('ZAV', edited);
      const loaded = b.ok && e.load();
      e.draw(pose, 640, 400);
      edits.push({ ms: performance.now() - start, build: b.ms, ok: loaded });
    }
    const checks = [];
    for (let i = 0; i < 5; ++i) {
      const start = performance.now();
      e.check('ZAV', window.source);
      checks.push(performance.now() - start);
    }
    const worker = new Worker('check-worker.js', { type: 'module' });
    const ask = () => new Promise((done) => {
      worker.onmessage = (event) => done(event.data);
      worker.postMessage({ zone: 'ZAV', toml: window.source });
    });
    const firstStart = performance.now();
    const first = await ask();
    const firstMs = performance.now() - firstStart;
    const again = [];
    for (let i = 0; i < 5; ++i) {
      const start = performance.now();
      await ask();
      again.push(performance.now() - start);
    }
    worker.terminate();
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    return {
      allLoaded: edits.every((x) => x.ok),
      editMedian: median(edits.map((x) => x.ms)), editMax: Math.max(...edits.map((x) => x.ms)),
      buildMedian: median(edits.map((x) => x.build)),
      checkMedian: median(checks), workerFirst: firstMs, workerCheck: first.ms, workerRound: median(again),
      workerProblems: first.problems.filter((p) => p.level === 'error').length,
    };
  });
}

export function figuresText(figures) {
  const f = (v) => v.toFixed(1);
  return `edit figures: build+load+draw 640x400 median ${f(figures.editMedian)} ms (max ${f(figures.editMax)}), ` +
    `of it the build ${f(figures.buildMedian)} ms; check ${f(figures.checkMedian)} ms in the page, ` +
    `${f(figures.workerCheck)} ms in a worker (${f(figures.workerRound)} ms a round trip, ` +
    `${f(figures.workerFirst)} ms the first with the worker's start)`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const work = workDir();
  const server = await serve(work.dir);
  const browser = await launch();
  try {
    const page = await openEditHost(browser, server.url, work.dir);
    const x = await editFigures(page);
    console.log([x.editMedian, x.buildMedian, x.checkMedian, x.workerRound].map((v) => v.toFixed(2)).join(' '));
  } finally {
    await browser.close();
    await server.close();
    work.remove();
  }
}
