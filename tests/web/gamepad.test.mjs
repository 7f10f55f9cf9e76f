// The page's gamepad: a pad of the standard mapping, given to the page by a stubbed
// navigator.getGamepads, walks the player, turns it and fires through the same pad state
// as the window's pads; pulled out, what it held lets go. The page's run is recorded, and
// the native program replaying the recording draws the very frames the page drew.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, nativeBuild, pageUrl, quitByTheMenu, runNative, serve, webBuild, workDir } from './harness.mjs';

const built = existsSync(join(webBuild, 'zav.wasm')) && existsSync(join(nativeBuild, 'zav'));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Before the page's own script: navigator.getGamepads gives window.zavTestPads, which holds
// no pad until the test plugs one in.
function stubGamepads() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  window.zavTestPad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons };
  window.zavTestPads = [null, null, null, null];
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => window.zavTestPads });
}

describe('the page\'s gamepad', { skip: built ? false : 'no web build (make web)' }, () => {
  let browser, server, work;
  before(async () => {
    work = workDir();
    server = await serve(work.dir);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    work?.remove();
  });

  test('a standard pad walks, turns and fires, and the native replay draws the same frames', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(stubGamepads);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    let recording = '', pageHashes = '';
    try {
      await page.goto(pageUrl(server.url, ['ZAV', '-record', 'pad.rec', '-framehashes', 'page.hashes']));
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      await sleep(800);
      const set = (what) => page.evaluate(what);
      await set(() => { window.zavTestPads[0] = window.zavTestPad; });
      await sleep(300);
      // The left stick forward (up is -1) for a second, the right stick right, the right
      // trigger pulled, then the left stick half back while the pad is pulled out.
      await set(() => { window.zavTestPad.axes[1] = -1; });
      await sleep(1000);
      await set(() => { window.zavTestPad.axes[1] = 0; window.zavTestPad.axes[2] = 1; });
      await sleep(500);
      await set(() => { window.zavTestPad.axes[2] = 0; window.zavTestPad.buttons[7] = { pressed: true, touched: true, value: 1 }; });
      await sleep(500);
      await set(() => { window.zavTestPad.buttons[7] = { pressed: false, touched: false, value: 0 }; window.zavTestPad.axes[1] = 0.5; });
      await sleep(400);
      await set(() => { window.zavTestPads[0] = null; });
      await sleep(400);
      await quitByTheMenu(page);
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      assert.equal(await page.title(), 'zav: exit 0');
      [recording, pageHashes] = await page.evaluate(() =>
        ['pad.rec', 'page.hashes'].map((f) => new TextDecoder().decode(Module.FS.readFile(f))));
    } finally {
      await page.close();
    }
    assert.deepEqual(errors, []);
    // The pad's changes reached the engine as pad input, and its going let go of the stick.
    const padLines = recording.split('\n').filter((l) => l.startsWith('pad '));
    for (const line of ['pad lefty -1.000000', 'pad rightx 1.000000', 'pad righttrigger 1.000000',
      'pad righttrigger 0.000000', 'pad lefty 0.500000']) assert.ok(padLines.includes(line), `${line} in\n${padLines.join('\n')}`);
    assert.equal(padLines[padLines.length - 1], 'pad lefty 0.000000', 'the stick let go when the pad went');

    // The native program replaying the page's run draws the same frames; without the pad's
    // lines it draws others (the pad walked, turned and fired the player).
    writeFileSync(join(work.dir, 'pad.rec'), recording);
    writeFileSync(join(work.dir, 'still.rec'), recording.split('\n').filter((l) => !l.startsWith('pad ')).join('\n'));
    const replay = async (file) => {
      const run = await runNative(['ZAV', '-play', file, '-headless', '-data', nativeBuild, '-framehashes', `${file}.hashes`], work.dir);
      assert.equal(run.status, 0, run.stderr);
      return readFileSync(join(work.dir, `${file}.hashes`), 'utf8');
    };
    const lines = (text) => text.split('\n').filter(Boolean);
    // The replay ends at the page's Esc, which opened the page's menu (the world held, one
    // picture to the end): every frame before it is the page's.
    const drawn = lines(pageHashes), native = lines(await replay('pad.rec'));
    assert.ok(native.length > 60 && native.length <= drawn.length, `${native.length} of ${drawn.length} frames`);
    assert.deepEqual(native, drawn.slice(0, native.length));
    const held = new Set(drawn.slice(native.length).map((l) => l.split(' ')[1]));
    assert.ok(held.size <= 1, `the menu's frames show ${held.size} pictures`);
    const still = lines(await replay('still.rec'));
    assert.notDeepEqual(still.slice(0, native.length), native);
  });
});
