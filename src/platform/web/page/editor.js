// The zone editor: the plan, the engine's own view of the zone from a free camera, the
// panel, the texture browser and the problems, all over one source text. Every edit makes
// a new text (editor-zone.js); undo and redo step through the texts; the view is rebuilt
// from the text by the engine's builder, and the checks run on it in a worker.
import { addObject, drawRegion, edgeSplice, keySplice, moveObject, movePoint, readZone, recordAtLine, regionAt, regionLoops, removeRecord, renameRecord } from './editor-zone.js';
import { lineOf, splice } from './editor-toml.js';
import { Plan, sameWall } from './editor-plan.js';
import { startEngine } from './editor-engine.js';
import { loadBehaviours } from './editor-behaviours.js';

const $ = (id) => document.getElementById(id);
const VIEW_W = 320;
const VIEW_H = 200;
const EYE_STEP = 8;

const state = {
  zoneName: 'ZAV', fileName: 'zav.toml', fileHandle: null, text: '', zone: null, parseError: null,
  undo: [], redo: [], selection: null, tool: 'select', drawing: [], cursor: null,
  pose: { x: 0, y: 0, z: null, angle: 90, pitch: 0 }, buildProblems: [], checkProblems: [], texture: null,
  editAt: 0, buildPending: false, viewPending: false, planPending: true, drag: null, linking: null,
  playing: false, checkSeq: 0, checkSentAt: new Map(),
  stats: { editToView: [], build: [], check: [], checkReply: [], dragFrames: [], dragWork: [], longestDragFrame: 0 },
};
let engine = null;
let behaviours = [];
let worker = null;
const plan = new Plan($('plan'));
const view = $('view').getContext('2d');

const status = (text) => { $('status').textContent = text; };

// ---- the source text ----

function setText(text, editAt = performance.now()) {
  state.text = text;
  state.editAt = editAt;
  try {
    state.zone = readZone(text);
    state.parseError = null;
    plan.setZone(state.zone);
  } catch (error) {
    state.parseError = error;
  }
  resolveSelection();
  state.buildPending = true;
  state.planPending = true;
  sendCheck();
  // While a drag goes on the panel waits for its end: a frame has better things to do.
  if (!state.drag) showPanel();
  $('undo').disabled = state.undo.length === 0;
  $('redo').disabled = state.redo.length === 0;
}

// An edit: the text before it goes on the undo list.
function edit(text, label) {
  if (text === state.text) return;
  state.undo.push({ text: state.text, label });
  state.redo = [];
  state.lastLabel = label;
  setText(text);
  status(label);
}

function undo() {
  const step = state.undo.pop();
  if (!step) return;
  state.redo.push({ text: state.text, label: step.label });
  state.lastLabel = `undo ${step.label}`;
  setText(step.text);
  status(`Undone: ${step.label}`);
}
function redo() {
  const step = state.redo.pop();
  if (!step) return;
  state.undo.push({ text: state.text, label: step.label });
  state.lastLabel = `redo ${step.label}`;
  setText(step.text);
  status(`Redone: ${step.label}`);
}

// ---- the selection, kept across edits by what it names ----

function describe(hit) {
  if (!hit) return null;
  if (hit.kind === 'region') return { kind: 'region', name: hit.region.name };
  if (hit.kind === 'object') return { kind: 'object', index: hit.object.index };
  if (hit.kind === 'point') return { kind: 'point', key: hit.key, x: hit.x, y: hit.y };
  if (hit.kind === 'wall') return hit.wall ? { kind: 'wall', wallIndex: hit.wall.index } : { kind: 'wall', front: hit.edge.front, frontEdge: hit.edge.frontEdge };
  return null;
}
function resolveSelection() {
  const d = state.selectionDesc;
  const z = state.zone;
  state.selection = null;
  if (!d || !z) return;
  if (d.kind === 'region') {
    const region = z.regions.find((r) => r.name === d.name);
    if (region) state.selection = { kind: 'region', region };
  } else if (d.kind === 'object') {
    const object = z.objects[d.index];
    if (object) state.selection = { kind: 'object', object };
  } else if (d.kind === 'point') {
    state.selection = { ...d };
  } else if (d.kind === 'wall') {
    const w = plan.walls().find((x) => (d.wallIndex !== undefined ? x.wall?.index === d.wallIndex : x.edge && x.edge.front === d.front && x.edge.frontEdge === d.frontEdge));
    if (w) state.selection = { kind: 'wall', ...w };
  }
}
function select(hit) {
  state.selectionDesc = describe(hit);
  resolveSelection();
  state.planPending = true;
  showPanel();
}

// ---- the 3D view ----

// The camera as the engine takes it: whole units and degrees, as the position readout and
// -warp give a pose (so that a pose read off the page can be given to zavtool view).
function enginePose() {
  const p = state.pose;
  return { x: Math.round(p.x), y: Math.round(p.y), z: p.z === null ? null : Math.round(p.z), angle: ((Math.round(p.angle) % 360) + 360) % 360, pitch: Math.round(p.pitch) };
}

function drawView() {
  if (state.playing || !engine) return;
  const image = engine.draw(enginePose(), VIEW_W, VIEW_H);
  view.putImageData(image, 0, 0);
  state.viewPending = false;
  const p = enginePose();
  $('pose').textContent = `X=${p.x} Y=${p.y} Z=${p.z === null ? 'floor + eye' : p.z} A=${p.angle} pitch=${p.pitch}`;
}

function rebuild() {
  state.buildPending = false;
  if (!engine || state.parseError) {
    state.buildProblems = state.parseError ? [{ line: state.parseError.line, name: '', message: state.parseError.detail, level: 'error' }] : [];
    showProblems();
    return;
  }
  const result = engine.build(state.zoneName, state.text);
  state.buildProblems = result.ok ? [] : result.problems.map((p) => ({ ...p, level: p.level || 'error' }));
  // A zone the engine refuses to load leaves the last one in the view, and says why.
  const loaded = result.ok && engine.load();
  if (loaded && !state.texturesShown) {
    state.texturesShown = true;
    showTextures();
    chooseTexture(state.texture);
  }
  if (result.ok && !loaded) state.buildProblems = [{ line: 0, name: '', message: engine.lastError || 'the engine refuses the zone', level: 'error' }];
  drawView();
  const took = performance.now() - state.editAt;
  if (state.editAt > 0) {
    record(state.stats.editToView, took);
    if (!state.stats.slowest || took > state.stats.slowest.ms) state.stats.slowest = { ms: took, label: state.lastLabel, build: result.ms };
    record(state.stats.build, result.ms || 0);
  }
  showProblems();
  showStats();
}

function record(list, value) {
  list.push(value);
  if (list.length > 200) list.shift();
}
const worst = (list) => (list.length ? Math.max(...list) : 0);
const median = (list) => (list.length ? [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)] : 0);

function showStats() {
  const s = state.stats;
  $('stats').textContent = [
    `edit to view: last ${(s.editToView.at(-1) || 0).toFixed(1)} ms, median ${median(s.editToView).toFixed(1)}, longest ${worst(s.editToView).toFixed(1)} (build ${median(s.build).toFixed(1)} ms)`,
    `check in the worker: ${(s.check.at(-1) || 0).toFixed(0)} ms, results ${(s.checkReply.at(-1) || 0).toFixed(0)} ms after the edit (longest ${worst(s.checkReply).toFixed(0)})`,
    `plan while dragging: longest frame ${s.longestDragFrame.toFixed(1)} ms over ${s.dragFrames.length} frames`,
    engine && !engine.real ? `no editing engine in this build (${engine.reason}): the view stays empty` : '',
  ].filter(Boolean).join('\n');
}

// ---- checks in the worker ----

function sendCheck() {
  if (!worker) return;
  const seq = ++state.checkSeq;
  state.checkSentAt.set(seq, state.editAt || performance.now());
  worker.postMessage({ seq, zone: state.zoneName, text: state.text });
}
function startWorker() {
  try {
    worker = new Worker('editor-check-worker.js', { type: 'module' });
  } catch (error) {
    worker = null;
    return;
  }
  worker.onmessage = (event) => {
    const { seq, problems, ms } = event.data;
    const sent = state.checkSentAt.get(seq);
    for (const k of state.checkSentAt.keys()) if (k <= seq) state.checkSentAt.delete(k);
    if (seq !== state.checkSeq) return;  // an older text's
    state.checkProblems = problems || [];
    record(state.stats.check, ms);
    if (sent !== undefined) record(state.stats.checkReply, performance.now() - sent);
    state.checkedSeq = seq;
    showProblems();
    showStats();
    state.planPending = true;
  };
}

// Where on the plan a problem's element is: its record by name or number, or the record
// of its line.
function placeProblem(p) {
  const z = state.zone;
  if (!z) return null;
  const text = `${p.name || ''} ${p.message || ''}`;
  const walls = plan.walls();
  const center = (loops) => {
    const all = loops.flat();
    if (all.length === 0) return null;
    return { x: all.reduce((s, q) => s + q.x, 0) / all.length, y: all.reduce((s, q) => s + q.y, 0) / all.length };
  };
  const mid = (w) => ({ x: (w.a.x + w.b.x) / 2, y: (w.a.y + w.b.y) / 2 });
  let m = /region ([^\s,:;)]+), edge (\d+)/.exec(text);
  if (m) {
    const region = z.regions.find((r) => r.name === m[1]) || z.regions[Number(m[1])];
    const w = region && walls.find((x) => x.edge && ((x.edge.front === region.name && x.edge.frontEdge === Number(m[2])) || (x.edge.back === region.name && x.edge.backEdge === Number(m[2]))));
    if (w) return mid(w);
  }
  m = /\bwall (\d+)/.exec(text);
  if (m && walls[Number(m[1])]) return mid(walls[Number(m[1])]);
  m = /\bobject ([^\s,:;)]+)/.exec(text);
  if (m) {
    const o = z.objects.find((x) => x.name === m[1]) || z.objects[Number(m[1])];
    if (o?.position) return { x: o.position.x, y: o.position.y };
  }
  m = /\bregion ([^\s,:;)]+)/.exec(text);
  if (m) {
    const region = z.regions.find((r) => r.name === m[1]) || z.regions[Number(m[1])];
    if (region) return center(regionLoops(z, region));
  }
  m = /\bpoint ([^\s,:;)]+)/.exec(text);
  if (m) {
    const pt = z.points.find((x) => x.name === m[1]) || z.points[Number(m[1])];
    if (pt) return { x: pt.x, y: pt.y };
  }
  if (p.line > 0) {
    const t = recordAtLine(z, p.line);
    const region = t && z.regions.find((r) => r.table === t || r.table === t.parent);
    if (region) return center(regionLoops(z, region));
    const o = t && z.objects.find((x) => x.table === t);
    if (o?.position) return { x: o.position.x, y: o.position.y };
    const w = t && z.walls.find((x) => x.table === t);
    if (w?.start && w.end) return { x: (w.start.x + w.end.x) / 2, y: (w.start.y + w.end.y) / 2 };
  }
  return null;
}

function allProblems() {
  return [...state.buildProblems, ...state.checkProblems].map((p) => ({ ...p, at: placeProblem(p) }));
}

function showProblems() {
  const list = allProblems();
  const key = JSON.stringify(list);
  if (key === state.problemsShown) return;
  state.problemsShown = key;
  state.problems = list;
  $('problem-count').textContent = list.length ? `(${list.length})` : '(none)';
  const ul = $('problems');
  ul.replaceChildren(...list.map((p) => {
    const li = document.createElement('li');
    li.className = p.level === 'warning' ? 'warning' : 'error';
    li.textContent = `${p.line ? `${state.fileName}:${p.line} ` : ''}${p.name ? `(${p.name}) ` : ''}${p.message}`;
    li.onclick = () => {
      if (p.at) {
        plan.originX = p.at.x;
        plan.originY = p.at.y;
        state.planPending = true;
      }
    };
    return li;
  }));
  state.planPending = true;
}

// ---- the panel ----

const WALL_FLAGS = ['MASKED', 'NO_PASSAGE', 'MOVABLE', 'TRANSLUCENT', 'FULL_BRIGHT'];
const REGION_FLAGS = ['OPEN_FLOOR', 'OPEN_CEILING', 'FULL_BRIGHT'];
const OBJECT_FLAGS = ['NO_MOTION', 'FLYING', 'NO_FRICTION', 'STOP_ON_HIT', 'HIT_WALLS', 'SOLID', 'IGNORE_MOVABLE', 'TRANSLUCENT', 'FULL_BRIGHT'];

// The table a wall's keys are read from and the splice that changes one: a wall written out
// is its own table; a wall made from an outline edge is changed by that edge's change.
function wallAccess(sel) {
  const z = state.zone;
  if (sel.wall) return { table: sel.wall.table, splice: (k, v) => keySplice(state.text, sel.wall.table, k, v) };
  const front = z.regions.find((r) => r.name === sel.edge.front);
  const back = sel.edge.back ? z.regions.find((r) => r.name === sel.edge.back) : null;
  const onBack = back && back.edges.has(sel.edge.backEdge) && !front.edges.has(sel.edge.frontEdge);
  const region = onBack ? back : front;
  const index = onBack ? sel.edge.backEdge : sel.edge.frontEdge;
  return { table: region.edges.get(index) || { keys: new Map() }, splice: (k, v) => edgeSplice(state.text, region, index, k, v), region, index };
}

function field(label, value, onCommit, options = {}) {
  const wrap = document.createElement('label');
  wrap.append(label);
  const input = document.createElement(options.select ? 'select' : 'input');
  if (options.select) {
    for (const o of options.select) {
      const opt = document.createElement('option');
      opt.value = o;
      opt.textContent = o;
      input.append(opt);
    }
  } else {
    input.type = options.number ? 'number' : 'text';
    if (options.list) input.setAttribute('list', options.list);
  }
  input.value = value ?? '';
  input.dataset.key = options.key || label;
  input.onchange = () => {
    const raw = input.value.trim();
    if (raw === '') onCommit(undefined);
    else if (options.number) {
      if (!/^-?\d+$/.test(raw)) return;
      onCommit(Number(raw));
    } else onCommit(raw);
  };
  if (options.readOnly) input.readOnly = true;
  wrap.append(input);
  return wrap;
}

function flagsField(names, current, onCommit) {
  const div = document.createElement('div');
  div.className = 'flags';
  for (const n of names) {
    const l = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = current.includes(n);
    box.dataset.flag = n;
    box.onchange = () => {
      const now = [...div.querySelectorAll('input')].filter((b) => b.checked).map((b) => b.dataset.flag);
      onCommit([...now, ...current.filter((f) => !names.includes(f))]);
    };
    l.append(box, ` ${n}`);
    div.append(l);
  }
  return div;
}

function note(text) {
  const p = document.createElement('div');
  p.className = 'note';
  p.textContent = text;
  return p;
}

function button(text, onClick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.onclick = onClick;
  return b;
}

function behaviourFields(body, kind, table, change) {
  const current = table.keys.get('handler')?.value.value || 'NO_NAME';
  const own = behaviours.filter((b) => b.drives === kind);
  body.append(field('behaviour', current, (v) => change('handler', v === 'NO_NAME' ? undefined : v), { select: ['NO_NAME', ...own.map((b) => b.name)], key: 'handler' }));
  const b = own.find((x) => x.name === current);
  if (b) {
    body.append(note(b.what));
    body.append(note(`parameter: ${b.param}${b.tag && b.tag !== '—' ? ` · tag: ${b.tag}` : ''}`));
  }
  body.append(field('handlerParam', table.keys.get('handlerParam')?.value.value, (v) => change('handlerParam', v), { number: true }));
  const tag = table.keys.get('tag')?.value.value;
  body.append(field('tag', tag, (v) => change('tag', v), { number: true }));
  body.append(button('Link tag by picking…', () => {
    state.linking = { from: state.selectionDesc, tag: tag ?? -1 };
    status('Pick on the plan what the tag links to (Esc to stop)');
  }));
}

function showPanel() {
  const body = $('panel-body');
  body.replaceChildren();
  const sel = state.selection;
  const z = state.zone;
  if (!sel || !z) {
    body.textContent = 'Nothing selected. Click the plan to select; with the Draw tool click corners to draw a region.';
    return;
  }
  const str = (t, k, d = '') => t.keys.get(k)?.value.value ?? d;
  if (sel.kind === 'region') {
    const r = sel.region;
    const change = (k, v, label = `${r.name}: ${k}`) => edit(splice(state.text, [keySplice(state.text, r.table, k, v)].filter(Boolean)), label);
    body.append(note(`region ${r.name}${r.outline ? `, ${r.outline.length} corners` : ', walls written out'}`));
    body.append(field('name', r.name, (v) => v && edit(renameRecord(z, 'region', r, v), `rename ${r.name} to ${v}`)));
    for (const k of ['floorHeight', 'ceilingHeight']) body.append(field(k, str(r.table, k), (v) => change(k, v), { number: true }));
    for (const k of ['floorTexture', 'ceilingTexture', 'wallTexture']) body.append(field(k, str(r.table, k), (v) => change(k, v), { list: 'texture-names' }));
    body.append(flagsField(REGION_FLAGS, str(r.table, 'flags', []), (v) => change('flags', v.length ? v : undefined)));
    behaviourFields(body, 'region', r.table, change);
    body.append(button('Delete region', () => { edit(removeRecord(z, r), `delete ${r.name}`); select(null); }));
  } else if (sel.kind === 'wall') {
    const access = wallAccess(sel);
    const change = (k, v) => {
      const s = access.splice(k, v);
      if (s) edit(splice(state.text, [s]), `wall ${sel.front}${sel.back ? `/${sel.back}` : ''}: ${k}`);
    };
    const t = access.table;
    body.append(note(sel.wall ? `wall written out${sel.wall.name ? ` ${sel.wall.name}` : ''}: ${sel.front}${sel.back ? ` | ${sel.back}` : ''}`
      : `edge ${access.index} of ${access.region.name}${sel.back ? ` (shared with ${sel.back === access.region.name ? sel.front : sel.back})` : ''}`));
    const defaultTexture = (part) => {
      if (sel.wall) return '';
      const region = z.regions.find((r) => r.name === sel.front);
      const back = z.regions.find((r) => r.name === sel.back);
      const wt = region?.wallTexture !== 'NO_NAME' ? region?.wallTexture : back?.wallTexture;
      return sel.back ? (part === 'middle' ? '' : wt) : part === 'middle' ? wt : '';
    };
    for (const part of ['upper', 'middle', 'lower']) body.append(field(`${part}Texture`, str(t, `${part}Texture`, defaultTexture(part)), (v) => change(`${part}Texture`, v), { list: 'texture-names' }));
    const flags = t.keys.has('flags') ? str(t, 'flags', []) : sel.back ? ['MASKED'] : ['NO_PASSAGE'];
    body.append(flagsField(WALL_FLAGS, flags, (v) => change('flags', v)));
    for (const k of ['textureOffsetX', 'textureOffsetY', 'mass']) body.append(field(k, str(t, k), (v) => change(k, v), { number: true }));
    behaviourFields(body, 'wall', t, change);
    if (sel.wall) body.append(button('Delete wall', () => { edit(removeRecord(z, sel.wall), 'delete wall'); select(null); }));
  } else if (sel.kind === 'object') {
    const o = sel.object;
    const change = (k, v) => edit(splice(state.text, [keySplice(state.text, o.table, k, v)].filter(Boolean)), `${o.name || 'object'}: ${k}`);
    body.append(note(`object ${o.name}`));
    body.append(field('name', o.name, (v) => v && edit(renameRecord(z, 'object', o, v), `rename ${o.name} to ${v}`)));
    body.append(field('position', o.position ? `${o.position.x}, ${o.position.y}` : '', () => {}, { readOnly: true }));
    for (const k of ['z', 'angle', 'radius', 'height', 'mass']) body.append(field(k, str(o.table, k), (v) => change(k, v), { number: true }));
    body.append(field('texture', str(o.table, 'texture'), (v) => change('texture', v), { list: 'texture-names' }));
    body.append(flagsField(OBJECT_FLAGS, str(o.table, 'flags', []), (v) => change('flags', v.length ? v : undefined)));
    behaviourFields(body, 'object', o.table, change);
    body.append(button('Look from here', () => { state.pose = { x: o.position.x, y: o.position.y, z: null, angle: o.angle, pitch: 0 }; drawView(); state.planPending = true; }));
    body.append(button('Delete object', () => { edit(removeRecord(z, o), `delete ${o.name}`); select(null); }));
  } else if (sel.kind === 'point') {
    body.append(note(`point ${sel.key.replace(/^p:/, '').replace(/^xy:/, 'at ')}`));
    const move = (x, y) => edit(movePoint(z, sel.key, x, y), 'move point');
    body.append(field('x', sel.x, (v) => v !== undefined && move(v, sel.y), { number: true }));
    body.append(field('y', sel.y, (v) => v !== undefined && move(sel.x, v), { number: true }));
  }
}

// Links the tag of the record being linked with the one picked: both get the tag one of them
// has, or a tag no record uses yet.
function linkTag(hit) {
  const from = state.linking;
  state.linking = null;
  const z = state.zone;
  const tableOf = (desc) => {
    const saved = state.selectionDesc;
    state.selectionDesc = desc;
    resolveSelection();
    const s = state.selection;
    state.selectionDesc = saved;
    resolveSelection();
    if (!s) return null;
    if (s.kind === 'region') return { table: s.region.table, splice: (k, v) => keySplice(state.text, s.region.table, k, v) };
    if (s.kind === 'object') return { table: s.object.table, splice: (k, v) => keySplice(state.text, s.object.table, k, v) };
    if (s.kind === 'wall') return wallAccess(s);
    return null;
  };
  const a = tableOf(from.from);
  const b = tableOf(describe(hit));
  if (!a || !b) return status('Nothing to link there');
  const used = new Set(z.doc.tables.map((t) => t.keys.get('tag')?.value.value).filter((v) => typeof v === 'number'));
  let tag = a.table.keys.get('tag')?.value.value ?? -1;
  if (tag < 0) tag = b.table.keys.get('tag')?.value.value ?? -1;
  if (tag < 0) for (tag = 1; used.has(tag); ++tag);
  edit(splice(state.text, [a.splice('tag', tag), b.splice('tag', tag)].filter(Boolean)), `link tag ${tag}`);
}

// ---- the plan's mouse ----

function snapped(px, py, free = false) {
  const p = plan.toZone(px, py);
  if (free) return { x: Math.round(p.x), y: Math.round(p.y) };
  const hit = plan.hit(px, py);
  if (hit?.kind === 'point') return { x: hit.x, y: hit.y };
  if (!$('snap').checked) return { x: Math.round(p.x), y: Math.round(p.y) };
  const g = Number($('grid').value);
  return { x: Math.round(p.x / g) * g, y: Math.round(p.y / g) * g };
}

function finishDrawing() {
  const corners = state.drawing;
  state.drawing = [];
  state.planPending = true;
  if (corners.length < 3) return;
  try {
    const result = drawRegion(state.zone, corners, 'room');
    edit(result.text, result.nestedIn ? `draw ${result.name} inside ${result.nestedIn}` : `draw ${result.name}`);
    state.selectionDesc = { kind: 'region', name: result.name };
    resolveSelection();
    showPanel();
  } catch (error) {
    status(error.message);
  }
}

function planEvents() {
  const canvas = $('plan');
  const local = (e) => {
    const r = canvas.getBoundingClientRect();
    return { px: e.clientX - r.left, py: e.clientY - r.top };
  };
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('mousedown', (e) => {
    canvas.focus();
    const { px, py } = local(e);
    if (e.button === 1 || e.button === 2) {
      state.pan = { px, py, ox: plan.originX, oy: plan.originY };
      return;
    }
    if (!state.zone) return;
    if (state.linking) return linkTag(plan.hit(px, py));
    if (state.tool === 'draw') {
      const p = snapped(px, py, e.shiftKey);
      const first = state.drawing[0];
      if (first && state.drawing.length >= 3) {
        const s = plan.toScreen(first.x, first.y);
        if (Math.hypot(s.x - px, s.y - py) < 8) return finishDrawing();
      }
      const last = state.drawing.at(-1);
      if (!last || last.x !== p.x || last.y !== p.y) state.drawing.push(p);
      state.planPending = true;
      return;
    }
    if (state.tool === 'object') {
      const p = snapped(px, py, e.shiftKey);
      const result = addObject(state.zone, p.x, p.y, { radius: 16, height: 64, texture: state.texture || undefined });
      edit(result.text, `place ${result.name}`);
      select({ kind: 'object', object: state.zone.objects.find((o) => o.name === result.name) });
      return;
    }
    const hit = plan.hit(px, py);
    select(hit);
    if (hit && hit.kind !== 'region') {
      state.drag = { hit, start: plan.toZone(px, py), baseText: state.text, baseZone: state.zone, moved: false, lastFrame: 0 };
    }
  });
  window.addEventListener('mousemove', (e) => {
    const { px, py } = local(e);
    if (state.pan) {
      plan.originX = state.pan.ox - (px - state.pan.px) / plan.scale;
      plan.originY = state.pan.oy + (py - state.pan.py) / plan.scale;
      state.planPending = true;
      return;
    }
    if (e.target === canvas || state.drag) {
      state.cursor = snapped(px, py, e.shiftKey);
      state.planPending = true;
    }
    const d = state.drag;
    if (!d) return;
    const at = plan.toZone(px, py);
    const g = $('snap').checked && !e.shiftKey ? Number($('grid').value) : 1;
    const dx = Math.round((at.x - d.start.x) / g) * g;
    const dy = Math.round((at.y - d.start.y) / g) * g;
    d.pending = { dx, dy, time: performance.now() };
  });
  window.addEventListener('mouseup', () => {
    state.pan = null;
    const d = state.drag;
    if (!d) return;
    applyDrag();
    state.drag = null;
    showPanel();
    if (state.text !== d.baseText) {
      state.undo.push({ text: d.baseText, label: 'drag' });
      state.redo = [];
      $('undo').disabled = false;
      $('redo').disabled = true;
      status('Moved');
    }
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const { px, py } = local(e);
    plan.zoomAt(px, py, e.deltaY < 0 ? 1.15 : 1 / 1.15);
    state.planPending = true;
  }, { passive: false });
  canvas.addEventListener('dblclick', () => {
    if (state.tool === 'draw') finishDrawing();
  });
}

// A drag's latest position, applied once a frame: the text from the one the drag began on.
function applyDrag() {
  const d = state.drag;
  if (!d || !d.pending) return;
  const { dx, dy, time } = d.pending;
  d.pending = null;
  const z = d.baseZone;
  const h = d.hit;
  let text = d.baseText;
  if (h.kind === 'point') text = movePoint(z, h.key, h.x + dx, h.y + dy);
  else if (h.kind === 'object') text = moveObject(z, h.object, h.object.position.x + dx, h.object.position.y + dy);
  else if (h.kind === 'wall') {
    const keys = [h.a, h.b].map((c) => (c.name !== undefined ? `p:${c.name}` : z.points.find((q) => q.x === c.x && q.y === c.y) ? `p:${z.points.find((q) => q.x === c.x && q.y === c.y).name}` : `xy:${c.x},${c.y}`));
    text = movePoint(z, keys[0], h.a.x + dx, h.a.y + dy);
    const z1 = readZone(text);
    const k1 = h.b.name !== undefined ? keys[1] : `xy:${h.b.x},${h.b.y}`;
    text = movePoint(z1, keys[0] === k1 ? `xy:${h.b.x + dx},${h.b.y + dy}` : k1, h.b.x + dx, h.b.y + dy);
  }
  if (text !== state.text) {
    if (h.kind === 'point') {
      state.selectionDesc = { kind: 'point', key: h.key.startsWith('xy:') ? `xy:${h.x + dx},${h.y + dy}` : h.key, x: h.x + dx, y: h.y + dy };
    }
    state.lastLabel = 'drag';
    setText(text, time);
  }
}

// ---- the view's camera and picking ----

const held = new Set();
let lastMove = 0;

function moveCamera(now) {
  const dt = Math.min(0.1, (now - lastMove) / 1000);
  lastMove = now;
  if (held.size === 0 || state.playing) return;
  const p = state.pose;
  const a = (p.angle * Math.PI) / 180;
  const speed = (held.has('ShiftLeft') || held.has('ShiftRight') ? 512 : 192) * dt;
  let fwd = 0;
  let side = 0;
  let turn = 0;
  if (held.has('ArrowUp') || held.has('KeyW')) fwd += 1;
  if (held.has('ArrowDown') || held.has('KeyS')) fwd -= 1;
  if (held.has('KeyA')) side += 1;
  if (held.has('KeyD')) side -= 1;
  if (held.has('ArrowLeft') || held.has('KeyQ')) turn += 1;
  if (held.has('ArrowRight') || held.has('KeyE')) turn -= 1;
  p.x += (Math.cos(a) * fwd - Math.sin(a) * side) * speed;
  p.y += (Math.sin(a) * fwd + Math.cos(a) * side) * speed;
  p.angle = (((p.angle + turn * 120 * dt) % 360) + 360) % 360;
  if (held.has('KeyR') || held.has('KeyF')) {
    if (p.z === null) p.z = floorUnder(p.x, p.y) + 45;
    p.z += (held.has('KeyR') ? 1 : -1) * speed;
  }
  if (held.has('PageUp')) p.pitch = Math.min(100, p.pitch + 2);
  if (held.has('PageDown')) p.pitch = Math.max(-100, p.pitch - 2);
  state.viewPending = true;
  state.planPending = true;
}

function floorUnder(x, y) {
  const region = state.zone && regionAt(state.zone, x, y);
  return region ? region.floorHeight : 0;
}

function regionOfPick(pick) {
  const z = state.zone;
  if (!z || !pick) return null;
  const name = pick.regionName ?? pick.names?.region ?? (typeof pick.region === 'string' ? pick.region : null);
  if (name) return z.regions.find((r) => r.name === name) || null;
  return typeof pick.region === 'number' ? z.regions[pick.region] || null : null;
}
// The wall a pick names: an outline's by its region and edge, a wall written out by its
// number (they follow the outlines' walls in the built zone).
function wallOfPick(pick) {
  const walls = plan.walls();
  if (pick.wallRegion) {
    return walls.find((w) => w.edge && ((w.edge.front === pick.wallRegion && w.edge.frontEdge === pick.wallEdge) ||
      (w.edge.back === pick.wallRegion && w.edge.backEdge === pick.wallEdge))) || null;
  }
  if (typeof pick.wall === 'number' && pick.wall >= 0) return walls[pick.wall] || null;
  return null;
}

function viewEvents() {
  const canvas = $('view');
  const pixel = (e) => {
    const r = canvas.getBoundingClientRect();
    return { px: Math.floor(((e.clientX - r.left) / r.width) * VIEW_W), py: Math.floor(((e.clientY - r.top) / r.height) * VIEW_H) };
  };
  canvas.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey) return;
    held.add(e.code);
    e.preventDefault();
  });
  canvas.addEventListener('keyup', (e) => held.delete(e.code));
  canvas.addEventListener('blur', () => held.clear());
  let press = null;
  canvas.addEventListener('mousedown', (e) => {
    canvas.focus();
    press = { x: e.clientX, y: e.clientY, angle: state.pose.angle, pitch: state.pose.pitch, moved: false };
    e.preventDefault();
  });
  window.addEventListener('mousemove', (e) => {
    if (!press) return;
    const dx = e.clientX - press.x;
    const dy = e.clientY - press.y;
    if (Math.abs(dx) + Math.abs(dy) > 3) press.moved = true;
    if (!press.moved) return;
    state.pose.angle = (((press.angle - dx * 0.3) % 360) + 360) % 360;
    state.pose.pitch = Math.max(-100, Math.min(100, Math.round(press.pitch - dy * 0.5)));
    state.viewPending = true;
    state.planPending = true;
  });
  window.addEventListener('mouseup', (e) => {
    if (!press) return;
    const was = press;
    press = null;
    if (was.moved || e.target !== canvas || !engine) return;
    const { px, py } = pixel(e);
    const pick = engine.pick(enginePose(), VIEW_W, VIEW_H, px, py);
    if (state.texture) paint(pick);
    else selectPicked(pick);
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (!engine) return;
    const { px, py } = pixel(e);
    const pick = engine.pick(enginePose(), VIEW_W, VIEW_H, px, py);
    const region = regionOfPick(pick);
    if (!region || (pick.kind !== 'floor' && pick.kind !== 'ceiling')) return;
    const key = pick.kind === 'floor' ? 'floorHeight' : 'ceilingHeight';
    const step = (e.shiftKey ? 1 : EYE_STEP) * (e.deltaY < 0 ? 1 : -1);
    const now = pick.kind === 'floor' ? region.floorHeight : region.ceilingHeight;
    edit(splice(state.text, [keySplice(state.text, region.table, key, now + step)]), `${region.name}: ${key} ${now + step}`);
    select({ kind: 'region', region: state.zone.regions.find((r) => r.name === region.name) });
  }, { passive: false });
}

function selectPicked(pick) {
  const z = state.zone;
  if (!pick || !z) return;
  if (pick.kind === 'object' && typeof pick.object === 'number' && z.objects[pick.object]) return select({ kind: 'object', object: z.objects[pick.object] });
  if (pick.kind === 'wall') {
    const w = wallOfPick(pick);
    if (w) return select({ kind: 'wall', ...w });
  }
  const region = regionOfPick(pick);
  if (region) select({ kind: 'region', region });
}

// A click with a texture chosen: the surface under it takes the texture.
function paint(pick) {
  const z = state.zone;
  if (!pick || !z) return;
  const t = state.texture;
  if (pick.kind === 'floor' || pick.kind === 'ceiling') {
    const region = regionOfPick(pick);
    if (!region) return;
    const key = `${pick.kind}Texture`;
    edit(splice(state.text, [keySplice(state.text, region.table, key, t)]), `${region.name}: ${key} ${t}`);
  } else if (pick.kind === 'wall') {
    const w = wallOfPick(pick);
    if (!w) return;
    const part = pick.part || (w.back ? 'lower' : 'middle');
    const s = wallAccess({ kind: 'wall', ...w }).splice(`${part}Texture`, t);
    if (s) edit(splice(state.text, [s]), `wall: ${part}Texture ${t}`);
  } else if (pick.kind === 'object' && z.objects[pick.object]) {
    const o = z.objects[pick.object];
    edit(splice(state.text, [keySplice(state.text, o.table, 'texture', t)]), `${o.name}: texture ${t}`);
  }
}

// ---- textures ----

// The names the browser offers: the archive's textures, and the pictures that the demo's
// zones and the open zone use as still textures (the engine lists only the archive's
// texture entries).
const pictureNames = new Set();
function notePictures(zone) {
  for (const t of zone?.doc.tables || []) {
    for (const [key, e] of t.keys) {
      if (/texture$/i.test(key) && e.value.type === 'string' && e.value.value !== 'NO_NAME') pictureNames.add(e.value.value.toUpperCase());
    }
  }
}

// Thumbnails come in the zone's palette: the browser is filled once a zone has loaded.
function showTextures() {
  const box = $('textures');
  box.replaceChildren();
  const list = engine ? engine.textures() : [];
  const known = new Set(list.map((t) => t.name));
  for (const name of [...pictureNames].sort()) if (!known.has(name)) list.push({ name, width: 0, height: 0 });
  list.sort((a, b) => a.name.localeCompare(b.name));
  $('texture-names')?.remove();
  const names = document.createElement('datalist');
  names.id = 'texture-names';
  for (const t of list) {
    const o = document.createElement('option');
    o.value = t.name;
    names.append(o);
  }
  document.body.append(names);
  const filter = () => {
    const f = $('texture-filter').value.trim().toUpperCase();
    for (const fig of box.children) fig.hidden = f !== '' && !fig.dataset.name.includes(f);
  };
  $('texture-filter').oninput = filter;
  for (const t of list) {
    const fig = document.createElement('figure');
    fig.dataset.name = t.name;
    fig.title = t.width ? `${t.name}: a texture, ${t.width} x ${t.height}` : `${t.name}: a picture`;
    const c = document.createElement('canvas');
    c.width = 48;
    c.height = 48;
    const thumbnail = engine.thumbnail(t.name, 48);
    if (thumbnail) c.getContext('2d').putImageData(thumbnail, 0, 0);
    const cap = document.createElement('figcaption');
    cap.textContent = t.name;
    fig.append(c, cap);
    fig.onclick = () => chooseTexture(state.texture === t.name ? null : t.name);
    box.append(fig);
  }
}
function chooseTexture(name) {
  state.texture = name;
  for (const fig of $('textures').children) fig.classList.toggle('chosen', fig.dataset.name === name);
  $('chosen-texture').textContent = name ? `· painting ${name} (click it again to stop)` : '';
}

// ---- opening, saving, playing ----

async function demoSource(name) {
  const shipped = engine?.zoneSource?.(name);
  if (shipped) return shipped;
  const response = await fetch(`zones/${name.toLowerCase()}.toml`);
  if (!response.ok) throw new Error(`no source for zone ${name}`);
  return response.text();
}

function open(name, fileName, text) {
  state.zoneName = name;
  state.fileName = fileName;
  state.undo = [];
  state.redo = [];
  state.selectionDesc = null;
  state.drawing = [];
  setText(text, 0);
  const z = state.zone;
  const before = pictureNames.size;
  notePictures(z);
  if (pictureNames.size !== before && state.texturesShown) showTextures();
  const carrier = z?.views.find((v) => v.name === (z.header?.keys.get('playerView')?.value.value)) || z?.views[0];
  const player = z?.objects.find((o) => o.name === carrier?.object) || z?.objects.find((o) => o.handler === 'OPLAY');
  state.pose = player?.position ? { x: player.position.x, y: player.position.y, z: null, angle: player.angle, pitch: 0 } : { x: 0, y: 0, z: null, angle: 0, pitch: 0 };
  plan.fit();
  status(`${fileName} opened`);
}

async function openFile() {
  if (window.showOpenFilePicker) {
    try {
      const [handle] = await window.showOpenFilePicker({ types: [{ description: 'Zone source', accept: { 'text/plain': ['.toml'] } }] });
      const file = await handle.getFile();
      state.fileHandle = handle;
      open(file.name.replace(/\.toml$/i, '').toUpperCase(), file.name, await file.text());
    } catch (error) { /* cancelled */ }
    return;
  }
  $('open-file').click();
}

async function save() {
  if (state.fileHandle?.createWritable) {
    const w = await state.fileHandle.createWritable();
    await w.write(state.text);
    await w.close();
    status(`${state.fileName} saved`);
    return;
  }
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([state.text], { type: 'text/plain' }));
  a.download = state.fileName;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  status(`${state.fileName} downloaded`);
}

function play() {
  if (!engine) return;
  if (!state.playing) {
    state.playing = true;
    $('view').hidden = true;
    $('game').hidden = false;
    $('play').textContent = 'Back to editing';
    if (engine.play(enginePose(), $('game')) === false) {
      status('No region holds the view\'s position, or the zone has no player: nothing to play from');
      state.playing = false;
      $('view').hidden = false;
      $('game').hidden = true;
      $('play').textContent = 'Play from here';
      return;
    }
    $('game').focus();
    return;
  }
  const pose = engine.stopPlay();
  state.playing = false;
  $('game').hidden = true;
  $('view').hidden = false;
  $('play').textContent = 'Play from here';
  if (pose) state.pose = { x: pose.x, y: pose.y, z: null, angle: pose.angle, pitch: pose.pitch || 0 };
  state.editAt = 0;
  rebuild();
  state.planPending = true;
}

// ---- the loop: the camera, a drag, a build, the view, the plan, once a frame ----

function frame(now) {
  if (state.drag) {
    if (state.drag.lastFrame) {
      const dt = now - state.drag.lastFrame;
      record(state.stats.dragFrames, dt);
      state.stats.longestDragFrame = Math.max(state.stats.longestDragFrame, dt);
    }
    state.drag.lastFrame = now;
    applyDrag();
  }
  moveCamera(now);
  if (state.buildPending) rebuild();
  else if (state.viewPending) drawView();
  if (state.planPending) {
    state.planPending = false;
    plan.draw({ grid: Number($('grid').value), selection: state.selection, drawing: state.drawing, cursor: state.cursor, pose: state.pose, problems: state.problems });
  }
  if (state.drag) record(state.stats.dragWork, performance.now() - now);
  requestAnimationFrame(frame);
}

function keys() {
  window.addEventListener('keydown', (e) => {
    const inField = e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement;
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z' && !inField) {
      e.preventDefault();
      if (e.shiftKey) redo();
      else undo();
    } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'y' && !inField) {
      e.preventDefault();
      redo();
    } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
      e.preventDefault();
      save();
    } else if (e.target === $('plan')) {
      if (e.key === 'Escape') {
        state.drawing = [];
        state.linking = null;
        state.planPending = true;
      } else if (e.key === 'Enter' && state.tool === 'draw') finishDrawing();
      else if (e.key === 'Delete' || e.key === 'Backspace') {
        const s = state.selection;
        if (s?.kind === 'region') edit(removeRecord(state.zone, s.region), `delete ${s.region.name}`);
        else if (s?.kind === 'object') edit(removeRecord(state.zone, s.object), `delete ${s.object.name}`);
        else if (s?.kind === 'wall' && s.wall) edit(removeRecord(state.zone, s.wall), 'delete wall');
        select(null);
      }
    }
  });
}

async function main() {
  planEvents();
  viewEvents();
  keys();
  for (const radio of document.querySelectorAll('input[name=tool]')) radio.onchange = () => {
    state.tool = radio.value;
    state.drawing = [];
    state.planPending = true;
  };
  $('grid').onchange = () => { state.planPending = true; };
  $('undo').onclick = undo;
  $('redo').onclick = redo;
  $('save').onclick = save;
  $('open').onclick = openFile;
  $('play').onclick = play;
  $('open-file').onchange = async () => {
    const file = $('open-file').files[0];
    if (file) open(file.name.replace(/\.toml$/i, '').toUpperCase(), file.name, await file.text());
  };
  $('zone').onchange = async () => open($('zone').value, `${$('zone').value.toLowerCase()}.toml`, await demoSource($('zone').value));
  window.addEventListener('resize', () => { state.planPending = true; });
  status('Starting the engine…');
  [engine, behaviours] = await Promise.all([startEngine({ archiveUrl: 'ZAV.DAT' }), loadBehaviours()]);
  startWorker();
  for (const demo of ['ZAV', 'DOOR3']) {
    try {
      notePictures(readZone(await demoSource(demo)));
    } catch (error) { /* a demo zone not shipped */ }
  }
  const query = new URLSearchParams(location.search);
  const name = (query.get('zone') || 'ZAV').toUpperCase();
  $('zone').value = name;
  open(name, `${name.toLowerCase()}.toml`, await demoSource(name));
  rebuild();
  requestAnimationFrame(frame);
  window.zavEditor.ready = true;
}

// What the page's tests and measurements read and drive.
window.zavEditor = {
  ready: false,
  text: () => state.text,
  // Whether an edit is still on its way to the view.
  busy: () => state.buildPending || state.viewPending || !!state.drag,
  pose: () => enginePose(),
  setPose: (pose) => { state.pose = { ...state.pose, ...pose }; drawView(); state.planPending = true; },
  toScreen: (x, y) => {
    const s = plan.toScreen(x, y);
    const r = $('plan').getBoundingClientRect();
    return { x: r.left + s.x, y: r.top + s.y };
  },
  // Shows zone position (x, y) at the plan's centre, `scale` pixels a unit.
  centre: (x, y, scale) => {
    plan.originX = x;
    plan.originY = y;
    if (scale) plan.scale = scale;
    state.planPending = true;
  },
  viewPixels: () => Array.from(view.getImageData(0, 0, VIEW_W, VIEW_H).data),
  stats: () => JSON.parse(JSON.stringify(state.stats)),
  // Forgets the figures but the drag's (for measuring one kind of edit alone).
  resetStats: () => {
    for (const k of ['editToView', 'build', 'check', 'checkReply']) state.stats[k] = [];
  },
  problems: () => state.problems.map(({ line, name, message, level, at }) => ({ line, name, message, level, at })),
  checked: () => state.checkedSeq === state.checkSeq,
  selection: () => state.selectionDesc,
  // An edit of one key of a record, as the panel makes it.
  editKey: (kind, name, key, value) => {
    const record = { region: state.zone.regions, object: state.zone.objects }[kind].find((r) => r.name === name);
    edit(splice(state.text, [keySplice(state.text, record.table, key, value)]), `${name}: ${key}`);
  },
  chooseTexture,
  undo,
  redo,
  open: (name, fileName, text) => open(name, fileName, text),
  engineReal: () => !!engine?.real,
  playing: () => state.playing,
  lineOf: (offset) => lineOf(state.text, offset),
};

main().catch((error) => status(`The editor failed to start: ${error.message}`));
