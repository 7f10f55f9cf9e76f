// The page in headless Chromium: the same pixels as the native program for the tour and a
// replayed recording, keys that move the player, and a missing archive's fatal error.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  comparePictures, decodedColours, lastPlayerFigures, launch, nativeBuild, runNative, runPage, serve,
  sourceDir, webBuild, workDir,
} from './harness.mjs';

const built = existsSync(join(webBuild, 'zav.wasm')) && existsSync(join(nativeBuild, 'zav'));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

describe('the page', { skip: built ? false : 'no web build (make web)' }, () => {
  let browser, server, work;
  before(async () => {
    work = workDir();
    for (const demo of ['tour.txt', 'door3.txt']) copyFileSync(join(sourceDir, 'content/demos', demo), join(work.dir, demo));
    server = await serve(work.dir);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    work?.remove();
  });

  // Runs the same command line natively and in the page; both write their last screen.
  // The page runs headless unless `window` is true (then in real time, drawn on its canvas).
  async function samePicture(args, window = false) {
    const native = await runNative([...args, '-headless', '-data', nativeBuild, '-shot', 'native.png'], work.dir);
    assert.equal(native.status, 0, native.stderr);
    const web = await runPage(browser, server.url, [...args, ...(window ? [] : ['-headless']), '-shot', 'web.png']);
    try {
      assert.equal(web.status, 0, web.console);
      assert.deepEqual(web.errors, []);
      assert.match(web.shot, /^data:image\/png;base64,/);
      const frames = (text) => text.match(/Total frames drawn: (\d+)/)?.[1];
      assert.equal(frames(web.console), frames(native.stdout));
      const mine = await decodedColours(web.page, web.shot);
      const theirs = await decodedColours(web.page, `${server.url}native.png`);
      const compared = comparePictures(mine, theirs);
      assert.ok(compared.sameSize, `${mine.width} x ${mine.height} against ${theirs.width} x ${theirs.height}`);
      assert.ok(compared.colours > 16, 'the picture shows the world, not an empty screen');
      assert.equal(compared.differing, 0, 'pixels that differ from the native run');
    } finally {
      await web.page.close();
    }
  }

  test('the tour ends on the same screen as natively', async () => {
    await samePicture(['ZAV', '-script', 'tour.txt']);
  });

  test('a recording made natively replays to the same screen', async () => {
    const recorded = await runNative(
      ['DOOR3', '-headless', '-data', nativeBuild, '-script', 'door3.txt', '-frames', '400', '-record', 'door3.rec'],
      work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    await samePicture(['DOOR3', '-play', 'door3.rec']);
  });

  test('a recording replays to the same screen in the page\'s window too', async () => {
    const recorded = await runNative(
      ['ZAV', '-headless', '-data', nativeBuild, '-script', 'tour.txt', '-frames', '150', '-record', 'tour.rec'],
      work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    await samePicture(['ZAV', '-play', 'tour.rec'], true);
  });

  test('laps replay the run again, each a fresh engine from the first lap\'s module', async () => {
    const recorded = await runNative(
      ['DOOR3', '-headless', '-data', nativeBuild, '-script', 'door3.txt', '-frames', '200', '-record', 'laps.rec'],
      work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    const web = await runPage(browser, server.url, ['DOOR3', '-headless', '-timedemo', 'laps.rec'], 120000, { laps: 3 });
    try {
      assert.equal(web.status, 0, web.console);
      assert.deepEqual(web.errors, []);
      const lines = web.console.split('\n').filter((l) => l.startsWith('timedemo: '));
      assert.equal(lines.length, 3, web.console);
      // Every lap draws the same frames: the engine starts afresh each time.
      const frames = lines.map((l) => l.match(/^timedemo: (\d+) frames/)?.[1]);
      assert.ok(frames[0] > 0, lines[0]);
      assert.deepEqual(frames, [frames[0], frames[0], frames[0]]);
      assert.equal((web.console.match(/Total frames drawn: /g) || []).length, 3);
    } finally {
      await web.page.close();
    }
  });

  test('keys move the player as they do natively', async () => {
    // Natively: the debug screen before and after the Up arrow is held for 40 frames.
    const script = [
      '10 down f2', '11 up f2', '12 down f2', '13 up f2', '20 down up', '60 up up',
      '70 down f2', '71 up f2', '72 down f2', '73 up f2', '80 down esc',
    ].join('\n');
    writeFileSync(join(work.dir, 'walk.txt'), script + '\n');
    const native = await runNative(['ZAV', '-headless', '-data', nativeBuild, '-script', 'walk.txt'], work.dir);
    assert.equal(native.status, 0, native.stderr);
    const screens = native.stdout.split('ZAV Debug screen.');
    const nativeBefore = lastPlayerFigures(screens[1]);
    const nativeAfter = lastPlayerFigures(native.stdout);
    assert.ok(nativeBefore && nativeAfter);

    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 500 });  // the page is taller: it could scroll
    try {
      await page.goto(`${server.url}zav.html`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      await sleep(500);
      const shown = () => page.$eval('#screen', (c) => `${c.width} x ${c.height}`);
      // F2 shows the debug screen (the text console) until F2 is pressed again.
      const debugScreen = async () => {
        const seen = [];
        for (let i = 0; i < 2; ++i) {
          await page.keyboard.down('F2');
          await sleep(150);
          await page.keyboard.up('F2');
          await sleep(250);
          seen.push(await shown());
        }
        assert.deepEqual(seen, ['640 x 400', '320 x 200']);
        return lastPlayerFigures(await page.$eval('#console', (e) => e.textContent));
      };
      const before = await debugScreen();
      await page.keyboard.down('ArrowUp');
      await sleep(1200);
      await page.keyboard.up('ArrowUp');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Space');
      const moved = await debugScreen();
      assert.ok(before && moved, 'the debug screen reached the page console');
      assert.equal(await page.evaluate(() => scrollY), 0, 'the game keys do not scroll the page');
      const sign = (v) => Math.sign(v);
      assert.deepEqual(
        [sign(moved.x - before.x), sign(moved.y - before.y), moved.angle - before.angle],
        [sign(nativeAfter.x - nativeBefore.x), sign(nativeAfter.y - nativeBefore.y), nativeAfter.angle - nativeBefore.angle]);
      assert.notDeepEqual([moved.x, moved.y], [before.x, before.y]);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      assert.equal(await page.title(), 'zav: exit 0');
      assert.match(await page.$eval('#statistics', (e) => e.textContent), /Total frames drawn: \d+/);
      assert.equal(await page.$eval('#restart', (e) => e.hidden), false);
    } finally {
      await page.close();
    }
  });

  test('losing focus releases the keys, and F10 offers the screen as a PNG', async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`${server.url}zav.html?args=DOOR3`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      await page.evaluate(() => {
        window.downloads = [];
        Module.zavDownload = (name, bytes) => downloads.push({ name, head: [...bytes.slice(0, 8)] });
      });
      await page.keyboard.press('F10');
      await sleep(200);
      assert.deepEqual(await page.evaluate(() => downloads),
        [{ name: 'zav-0001.png', head: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] }]);
      const figures = async () => {
        await page.keyboard.press('F2');
        await sleep(200);
        await page.keyboard.press('F2');
        await sleep(200);
        return lastPlayerFigures(await page.$eval('#console', (e) => e.textContent));
      };
      await page.keyboard.down('ArrowLeft');
      await sleep(300);
      // The key goes up while another window has the keyboard: the page never hears it.
      await page.evaluate(() => dispatchEvent(new FocusEvent('blur')));
      await sleep(200);
      const first = await figures();
      await sleep(500);
      const second = await figures();
      assert.ok(first && second);
      assert.equal(second.angle, first.angle, 'the turn stopped when the focus went');
      await page.keyboard.up('ArrowLeft');
    } finally {
      await page.close();
    }
  });

  test('a missing archive ends with the engine\'s fatal message on the page', async () => {
    const native = await runNative(['ZAV', '-headless', '-data', join(work.dir, 'nowhere')], work.dir);
    const message = native.stdout.match(/Fatal error: [^\n]*/)?.[0];
    assert.equal(message, 'Fatal error: Cannot open file MATH.DAT!');
    const web = await runPage(browser, server.url, ['ZAV', '-data', 'nowhere']);
    try {
      assert.equal(web.fatal, message);
      assert.equal(web.status & 255, native.status);
      assert.deepEqual(web.errors, []);
    } finally {
      await web.page.close();
    }
  });
});
