// The editor's edits of zone sources, without a browser: each changes only the characters
// it must, and the sources it makes build and check clean with the native zavtool.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { nativeBuild, sourceDir, workDir } from './harness.mjs';

const page = join(sourceDir, 'src/platform/web/page');
const { readSource, SourceError } = await import(join(page, 'editor-toml.js'));
const { drawRegion, edgeSplice, movePoint, readZone, setKey } = await import(join(page, 'editor-zone.js'));
const { splice } = await import(join(page, 'editor-toml.js'));
const { readBehaviours } = await import(join(page, 'editor-behaviours.js'));

const zavtool = join(nativeBuild, 'zavtool');
const archive = join(nativeBuild, 'ZAV.DAT');
const built = existsSync(zavtool) && existsSync(archive);
const demo = (name) => readFileSync(join(sourceDir, 'content/zones', name), 'utf8');

function run(args, cwd) {
  return new Promise((done) => execFile(zavtool, args, { cwd }, (error, stdout, stderr) => done({ status: error ? error.code : 0, stdout, stderr })));
}

// The lines of b that are not lines of a, and the other way round (a line diff's two sides).
function changedLines(a, b) {
  const x = a.split('\n');
  const y = b.split('\n');
  let head = 0;
  while (head < x.length && head < y.length && x[head] === y[head]) ++head;
  let tail = 0;
  while (tail < x.length - head && tail < y.length - head && x[x.length - 1 - tail] === y[y.length - 1 - tail]) ++tail;
  return { removed: x.slice(head, x.length - tail), added: y.slice(head, y.length - tail) };
}

describe('zone sources in the editor', () => {
  let work;
  before(() => { work = workDir(); });
  after(() => work?.remove());

  // Builds the text as the demo's ZAV zone in an add-on over the demo's archive and checks it.
  async function buildsClean(text, zone = 'zav') {
    const dir = join(work.dir, `tree${Math.random().toString(36).slice(2)}`);
    mkdirSync(join(dir, 'zones'), { recursive: true });
    writeFileSync(join(dir, `zones/${zone}.toml`), text);
    const add = join(dir, 'ADD.DAT');
    const b = await run(['build', dir, '-o', add, '--base', archive], dir);
    assert.equal(b.status, 0, b.stderr + b.stdout);
    const c = await run(['check', archive, '--file', add, zone.toUpperCase()], dir);
    assert.equal(c.status, 0, c.stdout + c.stderr);
    assert.match(c.stdout, /0 problem\(s\)/);
    const d = await run(['zone', 'build', join(dir, `zones/${zone}.toml`), '-o', join(dir, 'X.ZON')], dir);
    assert.equal(d.status, 0, d.stderr);
    return (await run(['zone', 'dump', join(dir, 'X.ZON')], dir)).stdout;
  }

  test('every table and key of the demo zones is read with its place', () => {
    for (const name of ['zav.toml', 'door3.toml']) {
      const text = demo(name);
      const doc = readSource(text);
      for (const t of doc.tables) {
        for (const [key, e] of t.keys) {
          assert.ok(text.slice(e.start, e.end).startsWith(key), `${name}: ${key} at its place`);
          assert.equal(text.slice(e.value.start, e.value.end), text.slice(e.start, e.end).replace(/^[^=]*=\s*/, ''));
        }
      }
      const regions = doc.tables.filter((t) => t.path === 'region');
      assert.equal(regions.length, (text.match(/^\[\[region\]\]/gm) || []).length);
      assert.equal(regions.reduce((s, r) => s + r.children.length, 0), (text.match(/^\[\[region\.edge\]\]/gm) || []).length);
    }
  });

  test('the behaviour list is the reference of the guide', () => {
    const list = readBehaviours(readFileSync(join(sourceDir, 'docs/level-design.md'), 'utf8'));
    const kinds = { O: 'object', W: 'wall', R: 'region', V: 'view' };
    assert.equal(list.length, 21, list.map((b) => b.name).join(' '));
    for (const b of list) assert.equal(b.drives, kinds[b.name[0]], b.name);
    const door = list.find((b) => b.name === 'RTCDOR1');
    assert.match(door.param, /speed/);
    assert.equal(door.tag, 'answers');
    assert.equal(list.find((b) => b.name === 'WTAGLI').tag, 'sends');
  });

  test('malformed sources are refused at their line', () => {
    const cases = [
      ['[zone]\ntitle = "open\n', 2],
      ['[zone]\n\n[[region]]\nname = "a"\noutline = [[0, 0], [1, 1]\n', 5],
      ['[zone]\nx = 1\nx = 2\n', 3],
      ['[[region.edge]]\nindex = 1\n', 1],
      ['[zone]\ntitle = "a" b\n', 2],
    ];
    for (const [text, line] of cases) {
      assert.throws(() => readSource(text), (e) => e instanceof SourceError && e.line === line, JSON.stringify(text));
    }
  });

  test('a key changed, added or removed touches only its line', () => {
    const text = demo('zav.toml');
    const zone = readZone(text);
    const hall = zone.regions.find((r) => r.name === 'hall');
    const changed = setKey(text, hall.table, 'floorHeight', 24);
    assert.deepEqual(changedLines(text, changed), { removed: ['floorHeight = 0'], added: ['floorHeight = 24'] });
    const added = setKey(text, hall.table, 'tag', 7);
    assert.deepEqual(changedLines(text, added).removed, []);
    assert.deepEqual(changedLines(text, added).added, ['tag = 7']);
    assert.equal(setKey(added, readZone(added).regions.find((r) => r.name === 'hall').table, 'tag', undefined), text);
    // An edge change made where there was none, after the region's last one.
    const niche = zone.regions.find((r) => r.name === 'niche');
    const painted = splice(text, [edgeSplice(text, niche, 1, 'middleTexture', 'BRICK')]);
    assert.deepEqual(changedLines(text, painted).added, ['[[region.edge]]', 'index = 1', 'middleTexture = "BRICK"']);
  });

  test('a point shared by outlines moves in all of them', () => {
    const text = demo('zav.toml');
    const zone = readZone(text);
    const moved = movePoint(zone, 'xy:128,192', 120, 192);
    const after = readZone(moved);
    const cornersAt = (z, x, y) => z.regions.filter((r) => (r.outline || []).some((c) => c.x === x && c.y === y)).map((r) => r.name);
    assert.deepEqual(cornersAt(after, 128, 192), []);
    assert.deepEqual(cornersAt(after, 120, 192), cornersAt(zone, 128, 192));
    assert.ok(cornersAt(zone, 128, 192).length >= 3);
  });

  // A hall with changes to its north and west walls, which the corners put into its south
  // wall must leave on those walls.
  const FIXTURE = `# A hall to draw onto.
[zone]
title = "Fixture"
palette = "ZAV"
skyTexture = "SKY"
playerView = "eyes"
motion = { forward = 600, side = 600, vertical = 800, turn = 1400 }

[[region]]
name = "hall"
floorHeight = 0
ceilingHeight = 128
floorTexture = "FLOOR"
ceilingTexture = "CEIL"
wallTexture = "BRICK"
outline = [[0, 0], [256, 0], [256, 256], [0, 256]]
# The north wall.
[[region.edge]]
index = 2
middleTexture = "STONE"
[[region.edge]]
index = 3
middleTexture = "WOOD"

[[object]]
name = "player"
position = [128, 128]
radius = 16
height = 56
mass = 100
flags = ["HIT_WALLS", "SOLID"]
handler = "OPLAY"
maxSpeed = { forward = 250, side = 200, vertical = 300, turn = 180 }
accel = { forward = 2000, side = 2000, vertical = 1600, turn = 2800 }

[[view]]
name = "eyes"
object = "player"
handler = "VDEF"
`;

  test('a room drawn onto a wall shares it; a pool drawn inside has its walls', { skip: built ? false : 'no native build' }, async () => {
    await buildsClean(FIXTURE, 'fixture');
    const room = drawRegion(readZone(FIXTURE), [{ x: 64, y: 0 }, { x: 64, y: -96 }, { x: 192, y: -96 }, { x: 192, y: 0 }]);
    const z = readZone(room.text);
    const hall = z.regions.find((r) => r.name === 'hall');
    assert.deepEqual(hall.outline.map((c) => [c.x, c.y]), [[0, 0], [64, 0], [192, 0], [256, 0], [256, 256], [0, 256]]);
    // The edge changes follow their walls: the north wall is edge 4 now, the west wall 5.
    assert.deepEqual([...hall.edges.keys()], [4, 5]);
    // Of the lines there were, only the outline and the two indices changed.
    const left = room.text.split('\n');
    const gone = FIXTURE.split('\n').filter((line) => {
      const at = left.indexOf(line);
      if (at >= 0) left.splice(at, 1);
      return at < 0;
    });
    assert.deepEqual(gone, ['outline = [[0, 0], [256, 0], [256, 256], [0, 256]]', 'index = 2', 'index = 3']);
    const shared = z.edgeWalls.find((w) => w.back === room.name);
    assert.deepEqual([shared.front, shared.a, shared.b].map((v) => (typeof v === 'object' ? [v.x, v.y] : v)), ['hall', [64, 0], [192, 0]]);
    assert.equal(z.regions.find((r) => r.name === room.name).wallTexture, 'BRICK');
    await buildsClean(room.text, 'fixture');
    // A pool inside the room: a region of its own, its four walls written out toward the room.
    const pool = drawRegion(z, [{ x: 96, y: -64 }, { x: 160, y: -64 }, { x: 160, y: -32 }, { x: 96, y: -32 }], 'pool');
    assert.equal(pool.nestedIn, room.name);
    const zp = readZone(pool.text);
    assert.equal(zp.regions.find((r) => r.name === 'pool').outline, null);
    assert.equal(zp.walls.filter((w) => w.front === room.name && w.back === 'pool').length, 4);
    await buildsClean(pool.text, 'fixture');
  });

  test("a room drawn onto the demo's start room builds and checks clean", { skip: built ? false : 'no native build' }, async () => {
    // Onto the hall's west wall, x = 0 from y = 0 to 128.
    const room = drawRegion(readZone(demo('zav.toml')), [{ x: 0, y: 32 }, { x: -128, y: 32 }, { x: -128, y: 96 }, { x: 0, y: 96 }]);
    assert.equal(readZone(room.text).edgeWalls.find((w) => w.back === room.name)?.front, 'hall');
    await buildsClean(room.text);
  });
});
