// The editor's engine in the page (zavedit.wasm behind zav-edit-api.js): the demo's zone
// built from its source in the page and drawn from a pose gives the pixels `zavtool view`
// draws natively from that pose; picks agree with `zavtool pick`; a bad source gives its
// line; the check runs in a Web Worker. Prints the page's figures: an edit's build + load +
// draw, and the check's time, in the page and in the worker.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { editFigures, figuresText, openEditHost } from './editbench.mjs';
import { comparePictures, decodedColours, nativeBuild, pageSuite, sourceDir, webBuild } from './harness.mjs';

const zavtool = join(nativeBuild, 'zavtool');

function runZavtool(args, dir) {
  return new Promise((done) => {
    execFile(zavtool, args, { cwd: dir, maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      done({ status: error ? error.code : 0, stdout, stderr });
    });
  });
}

// Poses of the demo's zone: the start, looking up at the dais's statue, and the court.
const POSES = [
  { name: 'the start', pose: { x: 256, y: 64, z: null, angle: 90, pitch: 0 }, size: [320, 200] },
  { name: 'the dais', pose: { x: 200, y: 330, z: null, angle: 175, pitch: 30 }, size: [320, 200] },
  { name: 'the court, wide, looking up', pose: { x: 300, y: 480, z: 60, angle: 45, pitch: 40 }, size: [640, 300] },
];

pageSuite('the editor engine in the page', {
  needs: [join(webBuild, 'zavedit.wasm'), zavtool], skip: 'no web build with zavedit.wasm (make web)',
}, (suite) => {
  let page;
  before(async () => {
    const errors = [];
    page = await openEditHost(suite.browser, suite.server.url, suite.work.dir, errors);
    assert.deepEqual(errors, []);
  });

  test('the demo zone built in the page draws as zavtool view draws it', async () => {
    const result = await page.evaluate(() => {
      const b = window.engine.build('ZAV', window.source);
      return { ok: b.ok, problems: b.problems, loaded: window.engine.load() };
    });
    assert.equal(result.ok, true, JSON.stringify(result.problems));
    assert.equal(result.loaded, true);
    for (const [i, { name, pose, size }] of POSES.entries()) {
      const file = `view-${i}.png`;
      const z = pose.z === null ? '' : String(pose.z);
      const native = await runZavtool(['view', join(sourceDir, 'content/zones/zav.toml'), '--archive',
        join(nativeBuild, 'ZAV.DAT'), '--pose', `${pose.x},${pose.y},${z},${pose.angle},${pose.pitch}`,
        '--size', `${size[0]}x${size[1]}`, '-o', join(suite.work.dir, file)], suite.work.dir);
      assert.equal(native.status, 0, native.stderr);
      const drawn = await page.evaluate((p, w, h) => {
        const image = window.engine.draw(p, w, h);
        let binary = '';
        for (let j = 0; j < image.data.length; j += 0x8000) {
          binary += String.fromCharCode.apply(null, image.data.subarray(j, j + 0x8000));
        }
        return { width: image.width, height: image.height, rgba: btoa(binary) };
      }, pose, size[0], size[1]);
      const expected = await decodedColours(page, file);
      const compared = comparePictures(drawn, expected);
      assert.ok(compared.sameSize, name);
      assert.equal(compared.differing, 0, `${name}: pixels that differ`);
      assert.ok(compared.colours > 16, `${name}: a view with something in it`);
    }
  });

  test('picks in the page are zavtool pick\'s', async () => {
    const cases = [[POSES[0], 160, 190], [POSES[0], 160, 5], [POSES[1], 155, 15], [POSES[1], 160, 100]];
    for (const [{ pose, size }, px, py] of cases) {
      const z = pose.z === null ? '' : String(pose.z);
      const native = await runZavtool(['pick', join(sourceDir, 'content/zones/zav.toml'), '--archive',
        join(nativeBuild, 'ZAV.DAT'), '--pose', `${pose.x},${pose.y},${z},${pose.angle},${pose.pitch}`,
        '--size', `${size[0]}x${size[1]}`, '--at', `${px},${py}`], suite.work.dir);
      assert.equal(native.status, 0, native.stderr);
      const picked = await page.evaluate((p, w, h, x, y) => window.engine.pick(p, w, h, x, y), pose, size[0], size[1], px, py);
      assert.deepEqual(picked, JSON.parse(native.stdout));
    }
  });

  test('a bad source gives its line and the loaded zone stays', async () => {
    const result = await page.evaluate(() => {
      const e = window.engine;
      const pose = { x: 256, y: 64, z: null, angle: 90, pitch: 0 };
      const before = e.draw(pose, 320, 200).data.join(',');
      const at = window.source.indexOf('playerView = "eyes"');
      const line = window.source.slice(0, at).split('\n').length;
      const bad = `${window.source.slice(0, at)}playerView = "nose"${window.source.slice(at + 19)}`;
      const b = e.build('ZAV', bad);
      return { ok: b.ok, problems: b.problems, line, same: e.draw(pose, 320, 200).data.join(',') === before };
    });
    assert.equal(result.ok, false);
    assert.equal(result.problems[0].line, result.line);
    assert.match(result.problems[0].message, /nose/);
    assert.equal(result.same, true);
  });

  test('play from a pose in a canvas and back', async () => {
    const started = await page.evaluate(() => {
      window.engine.build('ZAV', window.source);
      window.engine.load();
      const canvas = document.createElement('canvas');
      canvas.width = 320;
      canvas.height = 200;
      document.body.appendChild(canvas);
      window.playCanvas = canvas;
      return window.engine.play({ x: 256, y: 100, z: null, angle: 90, pitch: 0 }, canvas);
    });
    assert.equal(started, true);
    await page.keyboard.down('ArrowUp');
    await new Promise((done) => setTimeout(done, 600));
    await page.keyboard.up('ArrowUp');
    const back = await page.evaluate(() => {
      const pose = window.engine.stopPlay();
      const pixels = window.playCanvas.getContext('2d').getImageData(0, 0, 320, 200).data;
      return { pose, drawn: pixels.some((v, i) => i % 4 !== 3 && v !== 0) };
    });
    assert.ok(back.pose.y > 108, `the player walked north: ${JSON.stringify(back.pose)}`);
    assert.ok(Math.abs(back.pose.x - 256) < 1);
    assert.equal(back.drawn, true);
  });

  test('figures: an edit reaching the view, and the check in the page and in a worker', async () => {
    const figures = await editFigures(page);
    assert.equal(figures.allLoaded, true);
    assert.equal(figures.workerProblems, 0);
    console.log(figuresText(figures));
  });
});
