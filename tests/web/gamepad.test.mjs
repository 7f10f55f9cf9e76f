// The page's gamepad: a pad of the standard mapping, given to the page by a stubbed
// navigator.getGamepads, walks the player, turns it and fires through the same pad state
// as the window's pads; without the focus and pulled out, what it held lets go. The page's run is recorded, and
// the native program replaying the recording draws the very frames the page drew.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { nativeBuild, pageSuite, pageUrl, quitByTheMenu, runNative, sleep } from './harness.mjs';

// Before the page's own script: navigator.getGamepads gives window.zavTestPads, which holds
// no pad until the test plugs one in.
function stubGamepads() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  window.zavTestPad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons };
  window.zavTestPads = [null, null, null, null];
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => window.zavTestPads });
}

pageSuite('the page\'s gamepad', {}, (suite) => {
  test('a standard pad walks, turns and fires, and the native replay draws the same frames', async () => {
    const page = await suite.browser.newPage();
    await page.evaluateOnNewDocument(stubGamepads);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    let recording = '', pageHashes = '';
    try {
      await page.goto(pageUrl(suite.server.url, ['ZAV', '-record', 'pad.rec', '-framehashes', 'page.hashes']));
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
      // Another window takes the focus: the stick is let go, and taken again with the focus.
      await set(() => dispatchEvent(new FocusEvent('blur')));
      await sleep(400);
      await set(() => dispatchEvent(new FocusEvent('focus')));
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
    const leftY = padLines.filter((l) => l.startsWith('pad lefty ')).map((l) => Number(l.split(' ')[2]));
    assert.deepEqual(leftY, [-1, 0, 0.5, 0, 0.5, 0], 'let go without the focus and when the pad went');

    // The native program replaying the page's run draws the same frames; without the pad's
    // lines it draws others (the pad walked, turned and fired the player).
    writeFileSync(join(suite.work.dir, 'pad.rec'), recording);
    writeFileSync(join(suite.work.dir, 'still.rec'), recording.split('\n').filter((l) => !l.startsWith('pad ')).join('\n'));
    const replay = async (file) => {
      const run = await runNative(['ZAV', '-play', file, '-headless', '-data', nativeBuild, '-framehashes', `${file}.hashes`], suite.work.dir);
      assert.equal(run.status, 0, run.stderr);
      return readFileSync(join(suite.work.dir, `${file}.hashes`), 'utf8');
    };
    const lines = (text) => text.split('\n').filter(Boolean);
    // The recording says it was made in a page, so that the replay's Esc opens the menu too
    // and the run ends by the menu's Quit, as the page's did.
    assert.ok(recording.split('\n').includes('esc menu'), 'the recording says it was made in a page');
    const drawn = lines(pageHashes);
    assert.ok(drawn.length > 60, `${drawn.length} frames`);
    assert.deepEqual(lines(await replay('pad.rec')), drawn);
    assert.notDeepEqual(lines(await replay('still.rec')), drawn);
  });
});
