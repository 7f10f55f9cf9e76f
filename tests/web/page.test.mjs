// The page in headless Chromium: the same pixels as the native program for the tour and a
// replayed recording, keys that move the player, a missing archive's fatal error, -threads
// on the page's one thread, long headless runs that leave the tab its turns, paths that
// name directories, the zone picker, high-density screens and the icon.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import {
  comparePictures, decodedColours, lastPlayerFigures, nativeBuild, pageSuite, pageUrl, press, quitByTheMenu, runNative,
  runPage, sleep, sourceDir, webBuild,
} from './harness.mjs';

pageSuite('the page', {}, (suite) => {
  before(() => {
    for (const demo of ['tour.txt', 'door3.txt']) copyFileSync(join(sourceDir, 'content/demos', demo), join(suite.work.dir, demo));
    mkdirSync(join(suite.work.dir, 'sub'));
    copyFileSync(join(webBuild, 'ZAV.DAT'), join(suite.work.dir, 'sub/ZAV.DAT'));
  });

  // Runs the same command line natively and in the page; both write their last screen.
  // The page runs headless unless `window` is true (then in real time, drawn on its canvas).
  async function samePicture(args, window = false, check = () => {}) {
    const native = await runNative([...args, '-headless', '-data', nativeBuild, '-shot', 'native.png'], suite.work.dir);
    assert.equal(native.status, 0, native.stderr);
    const web = await runPage(suite.browser, suite.server.url, [...args, ...(window ? [] : ['-headless']), '-shot', 'web.png']);
    try {
      check(web);
      assert.equal(web.status, 0, web.console);
      assert.deepEqual(web.errors, []);
      assert.match(web.shot, /^data:image\/png;base64,/);
      const frames = (text) => text.match(/Total frames drawn: (\d+)/)?.[1];
      assert.equal(frames(web.console), frames(native.stdout));
      const mine = await decodedColours(web.page, web.shot);
      const theirs = await decodedColours(web.page, `${suite.server.url}native.png`);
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
      suite.work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    await samePicture(['DOOR3', '-play', 'door3.rec']);
  });

  test('a recording replays to the same screen in the page\'s window too', async () => {
    const recorded = await runNative(
      ['ZAV', '-headless', '-data', nativeBuild, '-script', 'tour.txt', '-frames', '150', '-record', 'tour.rec'],
      suite.work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    await samePicture(['ZAV', '-play', 'tour.rec'], true);
  });

  test('laps replay the run again, each a fresh engine from the first lap\'s module', async () => {
    const recorded = await runNative(
      ['DOOR3', '-headless', '-data', nativeBuild, '-script', 'door3.txt', '-frames', '200', '-record', 'laps.rec'],
      suite.work.dir);
    assert.equal(recorded.status, 0, recorded.stderr);
    const web = await runPage(suite.browser, suite.server.url, ['DOOR3', '-headless', '-timedemo', 'laps.rec'], 120000, { laps: 3 });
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
    writeFileSync(join(suite.work.dir, 'walk.txt'), script + '\n');
    const native = await runNative(['ZAV', '-headless', '-data', nativeBuild, '-script', 'walk.txt'], suite.work.dir);
    assert.equal(native.status, 0, native.stderr);
    const screens = native.stdout.split('ZAV Debug screen.');
    const nativeBefore = lastPlayerFigures(screens[1]);
    const nativeAfter = lastPlayerFigures(native.stdout);
    assert.ok(nativeBefore && nativeAfter);

    const page = await suite.browser.newPage();
    await page.setViewport({ width: 900, height: 500 });  // the page is taller: it could scroll
    try {
      await page.goto(`${suite.server.url}zav.html`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      await sleep(500);
      const shown = () => page.$eval('#screen', (c) => `${c.width} x ${c.height}`);
      // F2 shows the debug screen (the text console) until F2 is pressed again.
      const debugScreen = async () => {
        const seen = [];
        for (let i = 0; i < 2; ++i) {
          await press(page, 'F2', 150, 250);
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
      await quitByTheMenu(page);
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      assert.equal(await page.title(), 'zav: exit 0');
      assert.match(await page.$eval('#statistics', (e) => e.textContent), /Total frames drawn: \d+/);
      assert.equal(await page.$eval('#restart', (e) => e.hidden), false);
    } finally {
      await page.close();
    }
  });

  test('the sound starts on the first click and the page feeds its audio worklet', async () => {
    const page = await suite.browser.newPage();
    try {
      await page.goto(`${suite.server.url}zav.html`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      await sleep(300);
      assert.equal((await page.evaluate(() => window.zavAudio())).state, 'none', 'no sound before a click or key');
      await page.click('#screen');
      await page.waitForFunction(() => window.zavAudio().state === 'running' && window.zavAudio().played > 0,
        { timeout: 20000 });
      const first = await page.evaluate(() => window.zavAudio());
      await sleep(1000);
      const later = await page.evaluate(() => window.zavAudio());
      assert.equal(later.rate, 48000);
      assert.ok(later.posted > first.posted, `frames posted: ${first.posted}, then ${later.posted}`);
      // A second of playing takes about a second of frames from the engine's mix.
      assert.ok(later.played - first.played > 24000, `frames played in a second: ${later.played - first.played}`);
      await quitByTheMenu(page);
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      assert.equal(await page.title(), 'zav: exit 0');
    } finally {
      await page.close();
    }
  });

  test('losing focus releases the keys, and F10 offers the screen as a PNG', async () => {
    const page = await suite.browser.newPage();
    try {
      await page.goto(`${suite.server.url}zav.html?args=DOOR3`);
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
    const native = await runNative(['ZAV', '-headless', '-data', join(suite.work.dir, 'nowhere')], suite.work.dir);
    const message = native.stdout.match(/Fatal error: [^\n]*/)?.[0];
    assert.equal(message, 'Fatal error: Cannot open file MATH.DAT!');
    const web = await runPage(suite.browser, suite.server.url, ['ZAV', '-data', 'nowhere']);
    try {
      assert.equal(web.fatal, message);
      assert.equal(web.status & 255, native.status);
      assert.deepEqual(web.errors, []);
    } finally {
      await web.page.close();
    }
  });

  test('-threads above 1 is taken, the picture drawn on one thread, and said once', async () => {
    for (const threads of ['2', '16']) {
      await samePicture(['DOOR3', '-frames', '40', '-res', '2', '-threads', threads], false, (web) => {
        const note = `zav: -threads ${threads}: the page draws on one thread`;
        assert.equal(web.console.split('\n').filter((line) => line === note).length, 1, web.console);
      });
    }
    // A value outside the option's range stays the usage error it is natively.
    const native = await runNative(['ZAV', '-headless', '-threads', '17'], suite.work.dir);
    const web = await runPage(suite.browser, suite.server.url, ['ZAV', '-headless', '-threads', '17']);
    try {
      assert.equal(web.status, native.status);
      assert.ok(web.console.includes(native.stderr.trim()), web.console);
      assert.ok(!web.console.includes('the page draws on one thread'), web.console);
    } finally {
      await web.page.close();
    }
  });

  test('a long headless run leaves the browser its turns', async () => {
    const page = await suite.browser.newPage();
    const within = (promise, ms, what) => Promise.race([
      promise, new Promise((_, fail) => setTimeout(() => fail(new Error(`${what}: the tab did not answer`)), ms))]);
    try {
      await page.goto(`${suite.server.url}zav.html?args=${encodeURIComponent('ZAV -headless -frames 2000000000')}`,
        { waitUntil: 'domcontentloaded' });
      await within(page.waitForFunction(
        () => document.getElementById('status').textContent.startsWith('Running headless'), { timeout: 20000 }),
      25000, 'the start');
      // The run goes on while timers, animation frames and the page's own script still run.
      for (let i = 0; i < 5; ++i) {
        await sleep(300);
        const answered = await within(page.evaluate(() => new Promise((done) => {
          setTimeout(() => requestAnimationFrame(() => done(document.title)), 0);
        })), 5000, `turn ${i}`);
        assert.equal(answered, 'ZAV', 'the run is still going');
      }
    } finally {
      await page.close();
    }
  });

  test('paths that name directories end with a message, not on "Loading…"', async () => {
    const cases = [
      { args: ['-file', '.'], fatal: 'Fatal error: Cannot open file .!' },
      { args: ['-file', 'sub/.'], fatal: 'Fatal error: Cannot open file sub/.!' },
      { args: ['-data', './sub/./'], fatal: '' },  // the archive in sub/, as natively
      { args: ['-data', '.', '-file', './sub/./ZAV.DAT'], fatal: '' },
    ];
    for (const c of cases) {
      const native = await runNative(
        ['ZAV', '-headless', '-frames', '5', ...(c.args[0] === '-data' ? [] : ['-data', nativeBuild]), ...c.args],
        suite.work.dir);
      const shown = native.stdout.match(/Fatal error: [^\n]*/)?.[0] || '';
      assert.equal(shown, c.fatal, `natively, ${c.args.join(' ')}`);
      for (const mode of [['-headless', '-frames', '5'], ['-frames', '5']]) {
        const web = await runPage(suite.browser, suite.server.url, ['ZAV', ...mode, ...c.args], 30000);
        try {
          const what = `${mode.join(' ')} ${c.args.join(' ')}`;
          assert.equal(web.status & 255, native.status, `${what}: ${web.console}`);
          assert.notEqual(web.statusLine, 'Loading…', what);
          assert.deepEqual(web.errors, [], what);
          if (mode[0] !== '-headless') assert.equal(web.fatal, c.fatal, what);
          else assert.ok(web.console.includes(c.fatal), what);
        } finally {
          await web.page.close();
        }
      }
    }
  });

  test('the zone picker follows keys 1 and 2', async () => {
    const page = await suite.browser.newPage();
    try {
      await page.goto(`${suite.server.url}zav.html`);
      await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Playing'));
      const url = page.url();
      assert.equal(await page.$eval('#zone', (z) => z.value), 'ZAV');
      for (const [key, zone] of [['2', 'DOOR3'], ['1', 'ZAV'], ['2', 'DOOR3']]) {
        await press(page, key, 150, 0);
        await page.waitForFunction((want) => document.getElementById('zone').value === want, { timeout: 10000 }, zone);
      }
      assert.equal(page.url(), url, 'the page was not loaded again');
    } finally {
      await page.close();
    }
  });

  test('on a high-density screen the picture is shown at its full size', async () => {
    const page = await suite.browser.newPage();
    try {
      // 1400 x 900 CSS pixels at 2 screen pixels each: room for 1712 x 960 screen pixels.
      await page.setViewport({ width: 1400, height: 900, deviceScaleFactor: 2 });
      await page.goto(pageUrl(suite.server.url, ['ZAV', '-res', '4', '-wide']));
      await page.waitForFunction(() => document.getElementById('screen').width === 1712, { timeout: 30000 });
      const shown = await page.$eval('#screen', (c) => {
        const r = c.getBoundingClientRect();
        return { ratio: devicePixelRatio, width: r.width * devicePixelRatio, height: r.height * devicePixelRatio };
      });
      assert.deepEqual(shown, { ratio: 2, width: 1712, height: 960 });
      // At one screen pixel to a CSS pixel the same room is too small: smoothly scaled down.
      await page.setViewport({ width: 1400, height: 900, deviceScaleFactor: 1 });
      await sleep(300);
      const smaller = await page.$eval('#screen', (c) => c.getBoundingClientRect().width);
      assert.ok(smaller < 1712, `${smaller}`);
    } finally {
      await page.close();
    }
  });

  test('the page has its icon', async () => {
    const page = await suite.browser.newPage();
    const missing = [];
    page.on('response', (r) => { if (r.status() >= 400) missing.push(r.url()); });
    try {
      await page.goto(pageUrl(suite.server.url, ['ZAV', '-headless', '-frames', '2']));
      await page.waitForFunction(() => document.title.startsWith('zav: exit'));
      const icon = await page.evaluate(async () => {
        const link = document.querySelector('link[rel~="icon"]');
        if (!link) return null;
        const response = await fetch(link.href);
        return { ok: response.ok, type: response.headers.get('content-type'), size: (await response.text()).length };
      });
      assert.ok(icon, 'a link to the icon');
      assert.equal(icon.ok, true);
      assert.equal(icon.type, 'image/svg+xml');
      assert.ok(icon.size > 100);
      assert.deepEqual(missing, []);
    } finally {
      await page.close();
    }
  });
});
