// The zone a source describes, as the editor shows and edits it: points, regions with their
// outlines and the walls made from them, walls written out, objects and views, each with
// the table of the source it comes from. Every edit is a function from the source text to
// a new text that changes only the characters it must (editor-toml.js keeps their places):
// comments, order and spacing elsewhere stay byte for byte.
import { formatValue, readSource, splice } from './editor-toml.js';

const KIND_ORDER = ['zone', 'track', 'point', 'region', 'wall', 'object', 'view'];

// A corner or wall end of the source: [x, y] or a point's name.
function endOf(node, points) {
  if (!node) return null;
  if (node.type === 'string') {
    const p = points.find((q) => q.name === node.value);
    return p ? { x: p.x, y: p.y, name: node.value, node } : { x: NaN, y: NaN, name: node.value, node };
  }
  if (node.type === 'array' && node.items.length === 2) return { x: node.items[0].value, y: node.items[1].value, node };
  return null;
}

// Which point of the built zone a corner is: a named point is itself; a position is the
// first written point there, or else the corner point made at that position.
export function pointKey(corner, points) {
  if (corner.name !== undefined) return `p:${corner.name}`;
  const p = points.find((q) => q.x === corner.x && q.y === corner.y);
  return p ? `p:${p.name}` : `xy:${corner.x},${corner.y}`;
}

const str = (t, k, d = '') => (t.keys.get(k)?.value.type === 'string' ? t.keys.get(k).value.value : d);
const num = (t, k, d = 0) => (t.keys.has(k) ? Number(t.keys.get(k).value.value) : d);

export function readZone(text) {
  const doc = readSource(text);
  const of = (path) => doc.tables.filter((t) => t.path === path);
  const zone = {
    text,
    doc,
    header: of('zone')[0] || null,
    tracks: of('track').map((table) => ({ table, name: str(table, 'name') })),
    points: of('point').map((table) => ({ table, name: str(table, 'name'), x: num(table, 'x'), y: num(table, 'y') })),
  };
  zone.regions = of('region').map((table, index) => {
    const outlineNode = table.keys.get('outline')?.value;
    const outline = outlineNode?.type === 'array' ? outlineNode.items.map((n) => endOf(n, zone.points)).filter(Boolean) : null;
    const edges = new Map();
    for (const child of table.children) if (child.path === 'region.edge') edges.set(num(child, 'index', -1), child);
    return {
      table, index, name: str(table, 'name'), outline, outlineNode, edges,
      floorHeight: num(table, 'floorHeight', 0), ceilingHeight: num(table, 'ceilingHeight', 128),
      floorTexture: str(table, 'floorTexture', 'NO_NAME'), ceilingTexture: str(table, 'ceilingTexture', 'NO_NAME'),
      wallTexture: str(table, 'wallTexture', 'NO_NAME'), handler: str(table, 'handler', 'NO_NAME'), tag: num(table, 'tag', -1),
    };
  });
  zone.walls = of('wall').map((table, index) => ({
    table, index, name: str(table, 'name'),
    start: endOf(table.keys.get('start')?.value, zone.points), end: endOf(table.keys.get('end')?.value, zone.points),
    front: str(table, 'front'), back: str(table, 'back'), tag: num(table, 'tag', -1), handler: str(table, 'handler', 'NO_NAME'),
  }));
  zone.objects = of('object').map((table, index) => {
    const position = endOf(table.keys.get('position')?.value, zone.points);
    return { table, index, name: str(table, 'name'), position, angle: num(table, 'angle', 0), radius: num(table, 'radius', 0),
      height: num(table, 'height', 0), texture: str(table, 'texture', 'NO_NAME'), handler: str(table, 'handler', 'NO_NAME'), tag: num(table, 'tag', -1) };
  });
  zone.views = of('view').map((table) => ({ table, name: str(table, 'name'), object: str(table, 'object') }));
  zone.edgeWalls = outlineWalls(zone);
  return zone;
}

// The walls made from outlines: one per edge, an edge that a later outline repeats is the
// same wall (front = the region written first).
function outlineWalls(zone) {
  const walls = [];
  const byEdge = new Map();
  for (const region of zone.regions) {
    if (!region.outline) continue;
    const n = region.outline.length;
    for (let i = 0; i < n; ++i) {
      const a = region.outline[i];
      const b = region.outline[(i + 1) % n];
      const ka = pointKey(a, zone.points);
      const kb = pointKey(b, zone.points);
      const key = ka < kb ? `${ka}|${kb}` : `${kb}|${ka}`;
      const shared = byEdge.get(key);
      if (shared) {
        shared.back = region.name;
        shared.backEdge = i;
        continue;
      }
      const wall = { a, b, front: region.name, frontEdge: i, back: '', backEdge: -1 };
      byEdge.set(key, wall);
      walls.push(wall);
    }
  }
  return walls;
}

// The closed loops that bound a region, each a list of {x, y}: its outline, or the walls
// written out that have it on one side (chained end to end).
export function regionLoops(zone, region) {
  if (region.outline) return [region.outline.map((c) => ({ x: c.x, y: c.y }))];
  const segments = [];
  for (const w of zone.walls) {
    if (!w.start || !w.end) continue;
    if (w.front === region.name) segments.push([w.start, w.end]);
    else if (w.back === region.name) segments.push([w.end, w.start]);
  }
  const loops = [];
  const used = new Set();
  for (let s = 0; s < segments.length; ++s) {
    if (used.has(s)) continue;
    used.add(s);
    const loop = [segments[s][0]];
    let tip = segments[s][1];
    for (let guard = 0; guard < segments.length; ++guard) {
      if (tip.x === loop[0].x && tip.y === loop[0].y) break;
      loop.push(tip);
      const next = segments.findIndex((g, k) => !used.has(k) && g[0].x === tip.x && g[0].y === tip.y);
      if (next < 0) break;
      used.add(next);
      tip = segments[next][1];
    }
    if (loop.length >= 3) loops.push(loop.map((c) => ({ x: c.x, y: c.y })));
  }
  return loops;
}

export function signedArea(loop) {
  let a = 0;
  for (let i = 0; i < loop.length; ++i) {
    const p = loop[i];
    const q = loop[(i + 1) % loop.length];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

export function insideLoop(loop, x, y) {
  let inside = false;
  for (let i = 0, j = loop.length - 1; i < loop.length; j = i++) {
    const a = loop[i];
    const b = loop[j];
    if ((a.y > y) !== (b.y > y) && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Whether p lies on the segment a..b (ends included).
export function onSegment(p, a, b) {
  const cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  if (cross !== 0) return false;
  return Math.min(a.x, b.x) <= p.x && p.x <= Math.max(a.x, b.x) && Math.min(a.y, b.y) <= p.y && p.y <= Math.max(a.y, b.y);
}
const strictlyOn = (p, a, b) => onSegment(p, a, b) && !(p.x === a.x && p.y === a.y) && !(p.x === b.x && p.y === b.y);

// The region whose area holds (x, y) most closely: the innermost of nested ones.
export function regionAt(zone, x, y) {
  let best = null;
  let bestArea = Infinity;
  for (const region of zone.regions) {
    const loops = regionLoops(zone, region);
    if (loops.length === 0) continue;
    let inside = false;
    for (const loop of loops) if (insideLoop(loop, x, y)) inside = !inside;
    if (!inside) continue;
    const area = loops.reduce((s, l) => s + Math.abs(signedArea(l)), 0);
    if (area < bestArea) {
      best = region;
      bestArea = area;
    }
  }
  return best;
}

// ---- edits: each returns the new text ----

// The end of a table's own lines, where a new key goes: after its last key.
function keyInsertAt(text, table) {
  return table.contentEnd;
}
function newLineBefore(text, at) {
  return at > 0 && text[at - 1] !== '\n' ? '\n' : '';
}

// The splice that gives key `key` of a table the value `value` (a JavaScript value, or a
// string of TOML text when `raw`); undefined removes the key.
export function keySplice(text, table, key, value, raw = false) {
  const entry = table.keys.get(key);
  if (value === undefined) return entry ? { start: entry.lineStart, end: entry.lineEnd, text: '' } : null;
  const written = raw ? value : formatValue(value);
  if (entry) return { start: entry.value.start, end: entry.value.end, text: written };
  const at = keyInsertAt(text, table);
  return { start: at, end: at, text: `${newLineBefore(text, at)}${key} = ${written}\n` };
}

export function setKey(text, table, key, value) {
  const s = keySplice(text, table, key, value);
  return s ? splice(text, [s]) : text;
}

// The end of a record and the tables that follow it as its parts ([[region.edge]]).
function groupEnd(table) {
  let end = table.contentEnd;
  for (const c of table.children) end = Math.max(end, c.contentEnd);
  return end;
}

// Sets key `key` of the edge change for edge `index` of a region, making the change when
// there is none.
export function edgeSplice(text, region, index, key, value) {
  const table = region.edges.get(index);
  if (table) return keySplice(text, table, key, value);
  if (value === undefined) return null;
  const at = groupEnd(region.table);
  return { start: at, end: at, text: `${newLineBefore(text, at)}[[region.edge]]\nindex = ${index}\n${key} = ${formatValue(value)}\n` };
}

// Where a new record of a kind goes: after the last of its kind, or after the kinds that
// come before it, or at the end.
function recordInsertAt(zone, kind) {
  const order = KIND_ORDER.indexOf(kind);
  let at = -1;
  for (const t of zone.doc.tables) {
    const k = KIND_ORDER.indexOf(t.path);
    if (k >= 0 && k <= order) at = Math.max(at, t.path === 'region' ? groupEnd(t) : t.contentEnd);
  }
  return at < 0 ? zone.text.length : at;
}

export function recordText(kind, keys) {
  return `[[${kind}]]\n${Object.entries(keys).filter(([, v]) => v !== undefined).map(([k, v]) => `${k} = ${formatValue(v)}\n`).join('')}`;
}

function recordSplice(zone, kind, body, at = recordInsertAt(zone, kind)) {
  return { start: at, end: at, text: `${newLineBefore(zone.text, at)}\n${body}` };
}

export function uniqueName(zone, base) {
  const used = new Set([...zone.regions, ...zone.walls, ...zone.objects, ...zone.points, ...zone.views].map((r) => r.name));
  if (!used.has(base)) return base;
  for (let i = 2; ; ++i) if (!used.has(`${base}${i}`)) return `${base}${i}`;
}

// Every source place that names the point `key` (pointKey): corners, wall ends, and a
// written point's own x and y.
function pointRefs(zone, key) {
  const refs = [];
  for (const region of zone.regions) for (const c of region.outline || []) if (pointKey(c, zone.points) === key) refs.push(c);
  for (const w of zone.walls) for (const c of [w.start, w.end]) if (c && pointKey(c, zone.points) === key) refs.push(c);
  return refs;
}

// Moves a point of the zone (every corner and wall end that is it) to (x, y).
export function movePoint(zone, key, x, y) {
  const edits = [];
  if (key.startsWith('p:')) {
    const p = zone.points.find((q) => `p:${q.name}` === key);
    if (p) edits.push(keySplice(zone.text, p.table, 'x', x), keySplice(zone.text, p.table, 'y', y));
  }
  for (const c of pointRefs(zone, key)) if (c.name === undefined) edits.push({ start: c.node.start, end: c.node.end, text: formatValue([x, y]) });
  return splice(zone.text, edits);
}

export function moveObject(zone, object, x, y) {
  const c = object.position;
  if (!c) return zone.text;
  if (c.name !== undefined) return movePoint(zone, `p:${c.name}`, x, y);
  return splice(zone.text, [{ start: c.node.start, end: c.node.end, text: formatValue([x, y]) }]);
}

// The corner points of a drawn outline that lie inside existing edges split those edges;
// the existing points inside a drawn edge split it. Returns the edits to the outlines
// (corners inserted, edge changes renumbered) and the drawn outline with the points added.
function splitShared(zone, drawn) {
  const edits = [];
  for (const region of zone.regions) {
    if (!region.outline) continue;
    const n = region.outline.length;
    const inserts = [];
    for (let i = 0; i < n; ++i) {
      const a = region.outline[i];
      const b = region.outline[(i + 1) % n];
      const on = drawn.filter((p) => strictlyOn(p, a, b));
      if (on.length === 0) continue;
      on.sort((p, q) => Math.hypot(p.x - a.x, p.y - a.y) - Math.hypot(q.x - a.x, q.y - a.y));
      inserts.push({ after: i, points: on });
    }
    if (inserts.length === 0) continue;
    for (const ins of inserts) {
      const node = region.outline[ins.after].node;
      edits.push({ start: node.end, end: node.end, text: ins.points.map((p) => `, ${formatValue([p.x, p.y])}`).join('') });
    }
    // Edge changes after a split edge move along by the corners put in before them.
    for (const [index, table] of region.edges) {
      const shift = inserts.filter((ins) => ins.after < index).reduce((s, ins) => s + ins.points.length, 0);
      if (shift > 0) edits.push({ start: table.keys.get('index').value.start, end: table.keys.get('index').value.end, text: String(index + shift) });
    }
  }
  const existing = [];
  for (const region of zone.regions) for (const c of region.outline || []) existing.push({ x: c.x, y: c.y });
  const full = [];
  for (let i = 0; i < drawn.length; ++i) {
    const a = drawn[i];
    const b = drawn[(i + 1) % drawn.length];
    full.push(a);
    const on = existing.filter((p) => strictlyOn(p, a, b) && !full.some((q) => q.x === p.x && q.y === p.y));
    const unique = on.filter((p, k) => on.findIndex((q) => q.x === p.x && q.y === p.y) === k);
    unique.sort((p, q) => Math.hypot(p.x - a.x, p.y - a.y) - Math.hypot(q.x - a.x, q.y - a.y));
    full.push(...unique);
  }
  return { edits, outline: full };
}

// A region drawn by its corners. Drawn inside one region (no corner on its edges), it is a
// region of its own with its walls written out toward the one around it; otherwise it gets
// an outline, and where its edges lie along other outlines' edges both are split there so
// that the shared part is one two-sided wall. Returns { text, name }.
export function drawRegion(zone, corners, base = 'room', defaults = {}) {
  const drawn = corners.map((c) => ({ x: Math.round(c.x), y: Math.round(c.y) }));
  if (drawn.length < 3 || signedArea(drawn) === 0) throw new Error('a region needs three corners round some area');
  const name = uniqueName(zone, base);
  const onSomeEdge = drawn.some((p) =>
    zone.edgeWalls.some((w) => onSegment(p, w.a, w.b)) || zone.walls.some((w) => w.start && w.end && onSegment(p, w.start, w.end)));
  const containers = drawn.map((p) => regionAt(zone, p.x, p.y));
  const around = !onSomeEdge && containers[0] && containers.every((r) => r === containers[0]) ? containers[0] : null;
  // The new region looks like the one around it, or the first whose wall it is drawn on.
  const joined = zone.edgeWalls.find((w) => drawn.some((p) => onSegment(p, w.a, w.b)));
  const like = around || (joined && zone.regions.find((r) => r.name === joined.front)) || zone.regions[0];
  const keys = {
    name,
    floorHeight: defaults.floorHeight ?? like?.floorHeight ?? 0,
    ceilingHeight: defaults.ceilingHeight ?? like?.ceilingHeight ?? 128,
    floorTexture: defaults.floorTexture ?? like?.floorTexture,
    ceilingTexture: defaults.ceilingTexture ?? (like && like.ceilingTexture !== 'NO_NAME' ? like.ceilingTexture : undefined),
  };
  if (around) {
    // Counter-clockwise, so that the region around lies on each wall's right.
    const loop = signedArea(drawn) > 0 ? drawn : [...drawn].reverse();
    const walls = loop.map((p, i) => {
      const q = loop[(i + 1) % loop.length];
      const texture = around.wallTexture !== 'NO_NAME' ? around.wallTexture : undefined;
      return recordText('wall', { start: [p.x, p.y], end: [q.x, q.y], front: around.name, back: name, upperTexture: texture, lowerTexture: texture });
    }).join('');
    const text = splice(zone.text, [recordSplice(zone, 'region', recordText('region', keys)), recordSplice(zone, 'wall', walls)]);
    return { text, name, nestedIn: around.name };
  }
  keys.wallTexture = defaults.wallTexture ?? (like ? like.wallTexture : undefined);
  if (keys.wallTexture === 'NO_NAME') keys.wallTexture = undefined;
  const { edits, outline } = splitShared(zone, drawn);
  keys.outline = outline.map((p) => [p.x, p.y]);
  edits.push(recordSplice(zone, 'region', recordText('region', keys)));
  return { text: splice(zone.text, edits), name };
}

// A new object at (x, y).
export function addObject(zone, x, y, keys = {}) {
  const name = uniqueName(zone, keys.name || 'thing');
  const body = recordText('object', { ...keys, name, position: [Math.round(x), Math.round(y)] });
  return { text: splice(zone.text, [recordSplice(zone, 'object', body)]), name };
}

// Renames a region, object or view and every reference to it.
export function renameRecord(zone, kind, record, newName) {
  const edits = [keySplice(zone.text, record.table, 'name', newName)];
  const refKeys = { region: { region: ['below', 'above'], wall: ['front', 'back'] }, object: { view: ['object'] },
    view: { zone: ['playerView'], region: ['handlerParam'], wall: ['handlerParam'] }, point: { point: ['nextLinked'], wall: ['start', 'end'] },
    track: { point: ['track'] } }[kind] || {};
  for (const t of zone.doc.tables) {
    for (const key of refKeys[t.path] || []) {
      const v = t.keys.get(key)?.value;
      if (v?.type === 'string' && v.value === record.name) edits.push({ start: v.start, end: v.end, text: formatValue(newName) });
    }
  }
  if (kind === 'point') {
    for (const region of zone.regions) for (const c of region.outline || []) if (c.name === record.name) edits.push({ start: c.node.start, end: c.node.end, text: formatValue(newName) });
  }
  return splice(zone.text, edits);
}

// Removes a record (with its edge changes), and with a region every wall written out
// that has it on a side.
export function removeRecord(zone, record) {
  const edits = [{ start: record.table.start, end: record.table.path === 'region' ? groupEnd(record.table) : record.table.contentEnd, text: '' }];
  if (record.table.path === 'region') {
    for (const w of zone.walls) if (w.front === record.name || w.back === record.name) edits.push({ start: w.table.start, end: w.table.contentEnd, text: '' });
  }
  return splice(zone.text, edits);
}

// The record a line of the source lies in (for problems named by line).
export function recordAtLine(zone, line) {
  let offset = 0;
  for (let l = 1; l < line && offset >= 0; ++l) offset = zone.text.indexOf('\n', offset) + 1;
  let best = null;
  for (const t of zone.doc.tables) if (t.start <= offset && offset < Math.max(t.contentEnd, t.headerEnd)) best = t;
  return best;
}
