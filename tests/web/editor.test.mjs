// The zone editor in headless Chromium, driven with the real mouse: a demo zone saved
// unchanged is its source byte for byte; a room drawn onto the hall's wall, a pool nested
// in it, its floor raised with the wheel in the 3D view, a wall painted, undone and redone;
// after each step the sources build and check clean with the native zavtool, and the 3D
// view's pixels are what the native engine draws from the same pose; play from the view's
// position and back; the measured times.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { decodedColours, nativeBuild, openEditor, pageSuite, sleep, sourceDir, webBuild } from './harness.mjs';

const { readZone, regionLoops } = await import(join(sourceDir, 'src/platform/web/page/editor-zone.js'));
const demoZone = readZone(readFileSync(join(sourceDir, 'content/zones/zav.toml'), 'utf8'));
// The middle of a demo region's area, and a demo object's position.
function middleOf(name) {
  const loop = regionLoops(demoZone, demoZone.regions.find((r) => r.name === name))[0];
  const xs = loop.map((p) => p.x);
  const ys = loop.map((p) => p.y);
  return { x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2 };
}
const objectAt = (name) => demoZone.objects.find((o) => o.name === name).position;

const zavtool = join(nativeBuild, 'zavtool');
const archive = join(nativeBuild, 'ZAV.DAT');

function run(args, cwd) {
  return new Promise((done) => execFile(zavtool, args, { cwd, maxBuffer: 1 << 24 }, (error, stdout, stderr) => done({ status: error ? error.code : 0, stdout, stderr })));
}

pageSuite('the zone editor', { needs: [join(webBuild, 'editor.html'), zavtool] }, (suite) => {
  let page, errors, viewTool;
  before(async () => {
    errors = [];
    page = await openEditor(suite.browser, suite.server.url, {
      prepare: async (p) => {
        p.on('pageerror', (e) => errors.push(e.message));
        const cdp = await p.createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: suite.work.dir });
      },
    });
    viewTool = (await run(['view', '--help'], suite.work.dir)).status === 0;
  });

  const engineReal = () => page.evaluate(() => window.zavEditor.engineReal());
  const text = () => page.evaluate(() => window.zavEditor.text());

  // Saves with the page's Save button and reads the file it downloads.
  async function saved(name = 'zav.toml') {
    for (const f of readdirSync(suite.work.dir)) if (f.startsWith(name.replace('.toml', ''))) writeFileSync(join(suite.work.dir, f), '');
    await page.click('#save');
    const file = join(suite.work.dir, name);
    for (let i = 0; i < 100; ++i) {
      if (existsSync(file) && readFileSync(file).length > 0) break;
      await sleep(50);
    }
    return readFileSync(file);
  }

  // The sources build as an add-on over the demo's archive and check clean.
  let tree = 0;
  async function buildsClean(source) {
    const dir = join(suite.work.dir, `tree${++tree}`);
    mkdirSync(join(dir, 'zones'), { recursive: true });
    writeFileSync(join(dir, 'zones/zav.toml'), source);
    const b = await run(['build', dir, '-o', join(dir, 'ADD.DAT'), '--base', archive], dir);
    assert.equal(b.status, 0, b.stderr + b.stdout);
    const c = await run(['check', archive, '--file', join(dir, 'ADD.DAT'), 'ZAV'], dir);
    assert.equal(c.status, 0, c.stdout + c.stderr);
    return join(dir, 'zones/zav.toml');
  }

  // The page's 3D view against `zavtool view` of the same sources from the same pose.
  async function sameView(sourcePath) {
    if (!(await engineReal()) || !viewTool) return;
    await page.waitForFunction(() => !window.zavEditor.busy?.(), { timeout: 10000 }).catch(() => {});
    await sleep(100);
    const pose = await page.evaluate(() => window.zavEditor.pose());
    const out = join(suite.work.dir, `view${tree}.png`);
    const z = pose.z === null || pose.z === undefined ? 'floor' : String(Math.round(pose.z));
    const v = await run(['view', sourcePath, '--archive', archive, '--pose', `${Math.round(pose.x)},${Math.round(pose.y)},${z},${Math.round(pose.angle)},${pose.pitch}`, '--size', '320x200', '-o', out], suite.work.dir);
    assert.equal(v.status, 0, v.stderr);
    const theirs = await decodedColours(page, `${suite.server.url}view${tree}.png`);
    const mine = await page.evaluate(() => window.zavEditor.viewPixels());
    const x = Buffer.from(theirs.rgba, 'base64');
    let differing = 0;
    for (let i = 0; i < x.length; ++i) if (x[i] !== mine[i]) ++differing;
    assert.equal(differing, 0, 'bytes of the view that differ from zavtool view');
  }

  // Opens a demo zone from the Zone list (by way of the other one, so that it opens afresh).
  async function openDemo(zone) {
    const other = zone === 'ZAV' ? 'DOOR3' : 'ZAV';
    for (const z of [other, zone]) {
      await page.select('#zone', z);
      await page.waitForFunction((name) => document.getElementById('status').textContent === `${name.toLowerCase()}.toml opened`, {}, z);
    }
    const source = readFileSync(join(sourceDir, 'content/zones', `${zone.toLowerCase()}.toml`), 'utf8');
    await page.waitForFunction((s) => window.zavEditor.text() === s, {}, source);
  }

  // Clicks zone positions on the plan with the real mouse.
  async function clickPlan(points) {
    for (const p of points) {
      const s = await page.evaluate((x, y) => window.zavEditor.toScreen(x, y), p.x, p.y);
      await page.mouse.click(s.x, s.y);
      await sleep(30);
    }
  }

  test('a demo zone opened and saved unchanged is its source byte for byte', async () => {
    for (const zone of ['DOOR3', 'ZAV']) {
      await page.select('#zone', zone);
      await page.waitForFunction((z) => window.zavEditor.text().startsWith('#') && document.getElementById('status').textContent.includes(`${z.toLowerCase()}.toml`), {}, zone);
      const file = await saved(`${zone.toLowerCase()}.toml`);
      assert.ok(file.equals(readFileSync(join(sourceDir, 'content/zones', `${zone.toLowerCase()}.toml`))), `${zone} saved as it was`);
    }
  });

  test('a source from the user\'s files opens, named after its file', async () => {
    const guide = readFileSync(join(sourceDir, 'docs/level-design.md'), 'utf8');
    const two = /### A complete zone[\s\S]*?```toml\n([\s\S]*?)```/.exec(guide)[1];
    const file = join(suite.work.dir, 'two.toml');
    writeFileSync(file, two);
    const input = await page.$('#open-file');
    await input.uploadFile(file);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'two.toml opened');
    assert.equal(await text(), two);
    const saved2 = await saved('two.toml');
    assert.equal(saved2.toString(), two);
  });

  test('draw, nest, raise, paint, undo and redo', async () => {
    await openDemo('ZAV');
    const original = await text();
    await page.evaluate(() => window.zavEditor.centre(-32, 64, 2));
    await page.click('input[name=tool][value=draw]');
    // A room onto the hall's west wall, x = 0 from y = 0 to 128.
    const room = [{ x: 0, y: 32 }, { x: -128, y: 32 }, { x: -128, y: 96 }, { x: 0, y: 96 }];
    await clickPlan([...room, room[0]]);
    const withRoom = await text();
    assert.match(withRoom, /name = "room"\n/);
    assert.match(withRoom, /\[128, 128\], \[0, 128\], \[0, 96\], \[0, 32\]\]/, "the hall's outline split where the room meets it");
    await sameView(await buildsClean(await saved()));
    // A pool inside the room.
    const pool = [{ x: -96, y: 48 }, { x: -32, y: 48 }, { x: -32, y: 80 }, { x: -96, y: 80 }];
    await clickPlan([...pool, pool[0]]);
    const withPool = await text();
    assert.match(withPool, /name = "room2"\n/);
    assert.equal((withPool.match(/front = "room"\nback = "room2"/g) || []).length, 4, 'the pool walls written out toward the room');
    await sameView(await buildsClean(withPool));
    await page.click('input[name=tool][value=select]');

    if (await engineReal()) {
      // In the 3D view, from the room's door, looking west at the pool: the wheel raises
      // the floor under the view's lowest middle pixel.
      await page.evaluate(() => window.zavEditor.setPose({ x: 16, y: 64, z: null, angle: 180, pitch: -60 }));
      const box = await (await page.$('#view')).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.9);
      await page.mouse.wheel({ deltaY: -100 });
      await sleep(100);
      const raised = await text();
      assert.notEqual(raised, withPool, 'the wheel on a floor changed a height');
      await sameView(await buildsClean(raised));
      // Paint the wall ahead.
      await page.evaluate(() => window.zavEditor.chooseTexture('BRICK'));
      await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.3);
      await sleep(100);
      const painted = await text();
      assert.notEqual(painted, raised, 'the click painted a surface');
      assert.match(painted, /Texture = "BRICK"/);
      await page.evaluate(() => window.zavEditor.chooseTexture(null));
      await sameView(await buildsClean(painted));
      await page.evaluate(() => window.zavEditor.undo());
      assert.equal(await text(), raised);
      await page.evaluate(() => window.zavEditor.redo());
      assert.equal(await text(), painted);
    }
    // Undo every step back to the opened source, and redo them all.
    const last = await text();
    await page.click('#plan');
    for (let i = 0; i < 10 && (await text()) !== original; ++i) await page.keyboard.down('Control').then(() => page.keyboard.press('z')).then(() => page.keyboard.up('Control'));
    assert.equal(await text(), original, 'undone to the source as opened');
    await sameView(await buildsClean(original));
    for (let i = 0; i < 10 && (await text()) !== last; ++i) await page.click('#redo');
    assert.equal(await text(), last, 'redone to the last edit');
    assert.deepEqual(errors, []);
  });

  test('dragging a corner on the plan moves it in every outline, and the times are measured', async () => {
    await openDemo('ZAV');
    // A corner of the hall and both steps.
    assert.ok(demoZone.regions.filter((r) => (r.outline || []).some((c) => c.x === 128 && c.y === 192)).length >= 3);
    await page.evaluate(() => window.zavEditor.centre(128, 192, 2));
    const start = await page.evaluate(() => window.zavEditor.toScreen(128, 192));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    for (let i = 1; i <= 30; ++i) {
      await page.mouse.move(start.x - i, start.y);
      await sleep(16);
    }
    const end = await page.evaluate(() => window.zavEditor.toScreen(112, 192));
    await page.mouse.move(end.x, end.y);
    await sleep(50);
    await page.mouse.up();
    const moved = await text();
    assert.ok(!/\[128, 192\]/.test(moved) && /\[112, 192\]/.test(moved), 'the corner moved in the outlines');
    await buildsClean(moved);
    await page.waitForFunction(() => window.zavEditor.checked(), { timeout: 5000 });
    const stats = await page.evaluate(() => window.zavEditor.stats());
    assert.ok(stats.dragFrames.length > 10);
    console.log(`editor figures: edit to view median ${median(stats.editToView).toFixed(1)} ms, longest ${Math.max(...stats.editToView).toFixed(1)} ms;`,
      `check in the worker ${median(stats.check).toFixed(0)} ms, results ${Math.max(...stats.checkReply).toFixed(0)} ms after the edit at most;`,
      `longest plan frame while dragging ${stats.longestDragFrame.toFixed(1)} ms; the slowest edit: ${JSON.stringify(stats.slowest)}`);
    await page.evaluate(() => window.zavEditor.undo());
  });

  test('a problem of the check is shown at its element within 2 s of the edit', async (t) => {
    if (!(await engineReal())) return t.skip('no editing engine in this build');
    await openDemo('ZAV');
    await page.waitForFunction(() => window.zavEditor.checked(), { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.zavEditor.problems()), []);
    // A ceiling door without a tag: nothing could ever open it.
    const edited = Date.now();
    await page.evaluate(() => window.zavEditor.editKey('region', 'niche', 'handler', 'RTCDOR1'));
    await page.waitForFunction(() => window.zavEditor.checked() && window.zavEditor.problems().length > 0, { timeout: 2000 });
    const took = Date.now() - edited;
    const problems = await page.evaluate(() => window.zavEditor.problems());
    const niche = problems.find((p) => /niche/.test(`${p.name} ${p.message}`));
    assert.ok(niche, JSON.stringify(problems));
    const m = middleOf('niche');
    assert.ok(niche.at && Math.abs(niche.at.x - m.x) <= 32 && Math.abs(niche.at.y - m.y) <= 16, `drawn at the niche: ${JSON.stringify(niche.at)}`);
    assert.ok(took < 2000, `${took} ms`);
    await page.evaluate(() => window.zavEditor.undo());
    await page.waitForFunction(() => window.zavEditor.checked() && window.zavEditor.problems().length === 0, { timeout: 2000 });
  });

  test('a tag linked by picking', async () => {
    await openDemo('ZAV');
    await page.click('input[name=tool][value=select]');
    // The ceiling door (tag 1) and the crystal (no tag).
    const door = middleOf('d1');
    const crystal = objectAt('crystal');
    await page.evaluate((p) => window.zavEditor.centre(p.x, p.y, 3), door);
    await clickPlan([door]);
    assert.deepEqual(await page.evaluate(() => window.zavEditor.selection()), { kind: 'region', name: 'd1' });
    await page.click('#panel-body button:nth-of-type(1)');
    await page.evaluate((p) => window.zavEditor.centre(p.x, p.y, 3), crystal);
    await clickPlan([crystal]);
    const linked = readZone(await text());
    assert.equal(linked.objects.find((o) => o.name === 'crystal').tag, linked.regions.find((r) => r.name === 'd1').tag);
    assert.equal(linked.regions.find((r) => r.name === 'd1').tag, 1);
    await page.evaluate(() => window.zavEditor.undo());
  });

  test('play from the view and back', async (t) => {
    if (!(await engineReal())) return t.skip('no editing engine in this build');
    await page.evaluate(() => window.zavEditor.setPose({ x: 256, y: 64, z: null, angle: 90, pitch: 0 }));
    await page.click('#play');
    await page.waitForFunction(() => window.zavEditor.playing());
    await page.keyboard.down('ArrowUp');
    await sleep(600);
    await page.keyboard.up('ArrowUp');
    await page.click('#play');
    await page.waitForFunction(() => !window.zavEditor.playing());
    const pose = await page.evaluate(() => window.zavEditor.pose());
    assert.ok(pose.y > 64, `the walk went on north in play, and the view is back where it ended (${pose.x}, ${pose.y})`);
  });
});

function median(list) {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : 0;
}
