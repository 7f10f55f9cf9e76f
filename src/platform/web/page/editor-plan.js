// The zone's plan: regions filled by their floor height, walls (solid, open, see-through,
// triggers), points, objects with their headings, the views' cameras, the 3D view's camera,
// the problems at their elements; a grid; zoom and pan. North (+y) is up.
import { insideLoop, pointKey, regionLoops, signedArea } from './editor-zone.js';

export class Plan {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.scale = 0.6;
    this.originX = 0;  // the zone position at the canvas's centre
    this.originY = 0;
    this.zone = null;
    this.loops = new Map();
  }

  setZone(zone) {
    this.zone = zone;
    this.loops = new Map(zone.regions.map((r) => [r.name, regionLoops(zone, r)]));
  }

  // Fits the zone in the canvas.
  fit() {
    if (!this.zone) return;
    const xs = [];
    const ys = [];
    for (const loops of this.loops.values()) for (const l of loops) for (const p of l) { xs.push(p.x); ys.push(p.y); }
    if (xs.length === 0) return;
    const w = Math.max(...xs) - Math.min(...xs) || 1;
    const h = Math.max(...ys) - Math.min(...ys) || 1;
    this.originX = (Math.max(...xs) + Math.min(...xs)) / 2;
    this.originY = (Math.max(...ys) + Math.min(...ys)) / 2;
    this.scale = 0.9 * Math.min(this.canvas.clientWidth / w, this.canvas.clientHeight / h);
  }

  toScreen(x, y) {
    return { x: this.canvas.clientWidth / 2 + (x - this.originX) * this.scale, y: this.canvas.clientHeight / 2 - (y - this.originY) * this.scale };
  }
  toZone(px, py) {
    return { x: this.originX + (px - this.canvas.clientWidth / 2) / this.scale, y: this.originY - (py - this.canvas.clientHeight / 2) / this.scale };
  }
  zoomAt(px, py, factor) {
    const before = this.toZone(px, py);
    this.scale = Math.min(20, Math.max(0.05, this.scale * factor));
    const after = this.toZone(px, py);
    this.originX += before.x - after.x;
    this.originY += before.y - after.y;
  }

  resize() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(this.canvas.clientWidth * ratio);
    const h = Math.round(this.canvas.clientHeight * ratio);
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
  }

  // Every wall of the plan: { a, b, front, back, wall (written out) | edge (outline) }.
  walls() {
    const z = this.zone;
    const list = z.edgeWalls.map((e) => ({ a: e.a, b: e.b, front: e.front, back: e.back, edge: e }));
    for (const w of z.walls) if (w.start && w.end) list.push({ a: w.start, b: w.end, front: w.front, back: w.back, wall: w });
    return list;
  }

  // What lies under a canvas position: a point, an object, a wall, a region (in that order).
  hit(px, py) {
    const z = this.zone;
    if (!z) return null;
    const near = 7;
    const p = this.toZone(px, py);
    let best = null;
    let bestD = near;
    const consider = (d, what) => {
      if (d < bestD) {
        bestD = d;
        best = what;
      }
    };
    const corners = new Map();
    for (const r of z.regions) for (const c of r.outline || []) corners.set(pointKey(c, z.points), c);
    for (const w of z.walls) for (const c of [w.start, w.end]) if (c) corners.set(pointKey(c, z.points), c);
    for (const pt of z.points) corners.set(`p:${pt.name}`, pt);
    for (const [key, c] of corners) {
      const s = this.toScreen(c.x, c.y);
      consider(Math.hypot(s.x - px, s.y - py), { kind: 'point', key, x: c.x, y: c.y });
    }
    if (best) return best;
    bestD = near;
    for (const o of z.objects) {
      if (!o.position) continue;
      const s = this.toScreen(o.position.x, o.position.y);
      consider(Math.max(0, Math.hypot(s.x - px, s.y - py) - Math.max(3, o.radius * this.scale)), { kind: 'object', object: o });
    }
    if (best) return best;
    bestD = near;
    for (const w of this.walls()) {
      const a = this.toScreen(w.a.x, w.a.y);
      const b = this.toScreen(w.b.x, w.b.y);
      consider(segmentDistance(px, py, a, b), { kind: 'wall', ...w });
    }
    if (best) return best;
    let area = Infinity;
    for (const r of z.regions) {
      const loops = this.loops.get(r.name) || [];
      let inside = false;
      for (const l of loops) if (insideLoop(l, p.x, p.y)) inside = !inside;
      const a = loops.reduce((s, l) => s + Math.abs(signedArea(l)), 0);
      if (inside && a < area) {
        area = a;
        best = { kind: 'region', region: r };
      }
    }
    return best;
  }

  draw(state) {
    this.resize();
    const ctx = this.context;
    const ratio = this.canvas.width / Math.max(1, this.canvas.clientWidth);
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const W = this.canvas.clientWidth;
    const H = this.canvas.clientHeight;
    ctx.fillStyle = '#101215';
    ctx.fillRect(0, 0, W, H);
    const z = this.zone;
    if (!z) return;
    this.drawGrid(state.grid, W, H);
    const heights = z.regions.map((r) => r.floorHeight);
    const lo = Math.min(0, ...heights);
    const hi = Math.max(1, ...heights);
    const sel = state.selection;
    // Regions, outer ones first so that nested ones show over them.
    const order = [...z.regions].sort((a, b) => areaOf(this.loops.get(b.name)) - areaOf(this.loops.get(a.name)));
    for (const r of order) {
      const loops = this.loops.get(r.name) || [];
      if (loops.length === 0) continue;
      ctx.beginPath();
      for (const l of loops) this.path(l);
      const t = (r.floorHeight - lo) / (hi - lo);
      const chosen = sel?.kind === 'region' && sel.region.name === r.name;
      ctx.fillStyle = chosen ? 'rgba(240,192,64,0.35)' : `hsl(210, 22%, ${14 + 26 * t}%)`;
      ctx.fill('evenodd');
    }
    // Walls.
    for (const w of this.walls()) {
      const a = this.toScreen(w.a.x, w.a.y);
      const b = this.toScreen(w.b.x, w.b.y);
      const chosen = sel?.kind === 'wall' && sameWall(sel, w);
      const table = w.wall ? w.wall.table : z.regions.find((r) => r.name === w.front)?.edges.get(w.edge.frontEdge) ||
        z.regions.find((r) => r.name === w.back)?.edges.get(w.edge.backEdge);
      const handler = table?.keys.get('handler')?.value.value;
      const flags = table?.keys.get('flags')?.value.value || [];
      ctx.beginPath();
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
      ctx.setLineDash(w.back && !flags.includes('NO_PASSAGE') ? [4, 3] : []);
      ctx.lineWidth = chosen ? 3 : w.back ? 1.2 : 2;
      ctx.strokeStyle = chosen ? '#f0c040' : handler === 'WTAGLI' ? '#40d0ff' : flags.includes('MASKED') && flags.includes('NO_PASSAGE') ? '#e08040'
        : flags.includes('TRANSLUCENT') ? '#80e0ff' : w.back ? '#7a8696' : '#e6e9ee';
      ctx.stroke();
      ctx.setLineDash([]);
    }
    // Points.
    ctx.fillStyle = '#c8ccd2';
    const seen = new Set();
    for (const w of this.walls()) for (const c of [w.a, w.b]) {
      const k = `${c.x},${c.y}`;
      if (seen.has(k)) continue;
      seen.add(k);
      const s = this.toScreen(c.x, c.y);
      const chosen = sel?.kind === 'point' && sel.x === c.x && sel.y === c.y;
      ctx.fillStyle = chosen ? '#f0c040' : '#c8ccd2';
      ctx.fillRect(s.x - (chosen ? 3 : 2), s.y - (chosen ? 3 : 2), chosen ? 6 : 4, chosen ? 6 : 4);
    }
    // Objects and the views they carry.
    const carriers = new Set(z.views.map((v) => v.object));
    ctx.font = '11px system-ui, sans-serif';
    for (const o of z.objects) {
      if (!o.position) continue;
      const s = this.toScreen(o.position.x, o.position.y);
      const r = Math.max(3, o.radius * this.scale);
      const chosen = sel?.kind === 'object' && sel.object.name === o.name;
      ctx.beginPath();
      ctx.arc(s.x, s.y, r, 0, 2 * Math.PI);
      ctx.strokeStyle = chosen ? '#f0c040' : o.handler === 'OPLAY' ? '#60ff80' : '#ffb060';
      ctx.lineWidth = chosen ? 2.5 : 1.5;
      ctx.stroke();
      const a = (o.angle * Math.PI) / 180;
      ctx.beginPath();
      ctx.moveTo(s.x, s.y);
      ctx.lineTo(s.x + Math.cos(a) * (r + 6), s.y - Math.sin(a) * (r + 6));
      ctx.stroke();
      if (carriers.has(o.name)) {
        ctx.fillStyle = '#60ff80';
        ctx.fillRect(s.x - 2, s.y - 2, 4, 4);
      }
      if (this.scale > 0.4) {
        ctx.fillStyle = '#aab';
        ctx.fillText(o.name, s.x + r + 2, s.y + 4);
      }
    }
    // The 3D view's camera.
    if (state.pose) {
      const s = this.toScreen(state.pose.x, state.pose.y);
      const a = (state.pose.angle * Math.PI) / 180;
      ctx.beginPath();
      ctx.moveTo(s.x + Math.cos(a) * 14, s.y - Math.sin(a) * 14);
      ctx.lineTo(s.x + Math.cos(a + 2.5) * 8, s.y - Math.sin(a + 2.5) * 8);
      ctx.lineTo(s.x + Math.cos(a - 2.5) * 8, s.y - Math.sin(a - 2.5) * 8);
      ctx.closePath();
      ctx.fillStyle = '#ff50c0';
      ctx.fill();
    }
    // Problems at their elements.
    for (const p of state.problems || []) {
      if (!p.at) continue;
      const s = this.toScreen(p.at.x, p.at.y);
      ctx.beginPath();
      ctx.arc(s.x, s.y, 7, 0, 2 * Math.PI);
      ctx.strokeStyle = p.level === 'warning' ? '#f0c040' : '#ff5040';
      ctx.lineWidth = 2;
      ctx.stroke();
      ctx.fillStyle = ctx.strokeStyle;
      ctx.fillText(`${p.name ? `${p.name}: ` : ''}${p.message}`.slice(0, 80), s.x + 10, s.y - 8);
    }
    // The region being drawn.
    if (state.drawing && state.drawing.length > 0) {
      ctx.beginPath();
      const first = this.toScreen(state.drawing[0].x, state.drawing[0].y);
      ctx.moveTo(first.x, first.y);
      for (const c of state.drawing.slice(1)) {
        const s = this.toScreen(c.x, c.y);
        ctx.lineTo(s.x, s.y);
      }
      if (state.cursor) {
        const s = this.toScreen(state.cursor.x, state.cursor.y);
        ctx.lineTo(s.x, s.y);
      }
      ctx.strokeStyle = '#f0c040';
      ctx.lineWidth = 2;
      ctx.stroke();
      for (const c of state.drawing) {
        const s = this.toScreen(c.x, c.y);
        ctx.fillStyle = '#f0c040';
        ctx.fillRect(s.x - 3, s.y - 3, 6, 6);
      }
    }
    if (state.cursor) {
      ctx.fillStyle = '#889';
      ctx.fillText(`${Math.round(state.cursor.x)}, ${Math.round(state.cursor.y)}`, 8, H - 8);
    }
  }

  drawGrid(grid, W, H) {
    const ctx = this.context;
    let step = grid;
    while (step * this.scale < 6) step *= 2;
    const a = this.toZone(0, H);
    const b = this.toZone(W, 0);
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (let x = Math.floor(a.x / step) * step; x <= b.x; x += step) {
      const s = this.toScreen(x, 0);
      ctx.moveTo(Math.round(s.x) + 0.5, 0);
      ctx.lineTo(Math.round(s.x) + 0.5, H);
    }
    for (let y = Math.floor(a.y / step) * step; y <= b.y; y += step) {
      const s = this.toScreen(0, y);
      ctx.moveTo(0, Math.round(s.y) + 0.5);
      ctx.lineTo(W, Math.round(s.y) + 0.5);
    }
    ctx.strokeStyle = '#1c2026';
    ctx.stroke();
    const o = this.toScreen(0, 0);
    ctx.beginPath();
    ctx.moveTo(o.x, 0);
    ctx.lineTo(o.x, H);
    ctx.moveTo(0, o.y);
    ctx.lineTo(W, o.y);
    ctx.strokeStyle = '#2c3440';
    ctx.stroke();
  }

  path(loop) {
    const ctx = this.context;
    loop.forEach((p, i) => {
      const s = this.toScreen(p.x, p.y);
      if (i === 0) ctx.moveTo(s.x, s.y);
      else ctx.lineTo(s.x, s.y);
    });
    ctx.closePath();
  }
}

export function sameWall(a, b) {
  if (a.wall || b.wall) return a.wall === b.wall || (a.wall && b.wall && a.wall.index === b.wall.index);
  return a.edge && b.edge && a.edge.front === b.edge.front && a.edge.frontEdge === b.edge.frontEdge;
}

function segmentDistance(px, py, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len = dx * dx + dy * dy;
  const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((px - a.x) * dx + (py - a.y) * dy) / len));
  return Math.hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}
const areaOf = (loops) => (loops || []).reduce((s, l) => s + Math.abs(signedArea(l)), 0);
