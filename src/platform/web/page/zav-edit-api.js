// The engine the zone editor drives: zavedit.wasm (the engine with the data tool's zone
// builder and check compiled in) behind a small ES module. Usable in the page and in a
// Web Worker (the check's), each with an engine of its own:
//
//   import { ZavEdit } from './zav-edit-api.js';
//   const engine = await ZavEdit.create({ archiveUrl: 'ZAV.DAT' });   // or { archiveBytes }
//   engine.build('ZAV', toml)   -> { ok, problems: [{ line, name, message, level }], ms }
//   engine.load()               -> true, or false (engine.lastError says why; the zone loaded stays)
//   engine.draw(pose, w, h)     -> ImageData (RGBA); draw(pose, w, h, { overlays: true }) adds the gun
//   engine.pick(pose, w, h, px, py)
//                               -> { kind: 'none'|'sky'|'floor'|'ceiling'|'wall'|'object',
//                                    region, regionName, wall, wallName, wallRegion, wallEdge,
//                                    part: 'upper'|'middle'|'lower'|'', object, objectName, depth }
//   engine.pause(); engine.resume(); engine.tick()
//   engine.play(pose, canvas)   -> true when the player stands at the pose; the game then
//                                  plays in the canvas (arrows, Ctrl fires, Shift runs) until
//   engine.stopPlay()           -> the player's pose
//   engine.check('ZAV', toml)   -> problems, every rule of zavtool check (warnings too)
//   engine.startPose()          -> the zone's player pose, or null
//   engine.textures()           -> [{ name, width, height, still }]: textures, and pictures a zone
//                                  may name as still textures (still: true)
//   engine.thumbnail(name, size) -> ImageData (size x size), or null; in the zone's palette (before
//                                  any zone, the archive's own when it has one alone)
//   engine.zoneSource('ZAV')    -> the demo's TOML source, shipped beside the page (zones/zav.toml)
//
// A pose is { x, y, z, angle, pitch } in zone units as the F5 readout and -warp show them:
// z the eye's height above the zone's zero, or null for the floor under (x, y) plus the
// player's eye height; angle in degrees (0 along +x, counter-clockwise); pitch -127..128
// (0 ahead, positive looks up).
// Pixels 0 of either axis pick nothing (the renderer's probe starts at 1).

import createZavEdit from './zavedit.js';

const ARCHIVE_PATH = '/ZAV.DAT';

// The commands the play mode gives the player (world/records.h's CMD_* bits).
const CMD = {
  FIRE: 0x001, RUN: 0x008, FORWARD: 0x010, BACKWARD: 0x020, STRAFE_LEFT: 0x040, STRAFE_RIGHT: 0x080,
  TURN_LEFT: 0x400, TURN_RIGHT: 0x800,
};
const KEYS = {
  ArrowUp: CMD.FORWARD, KeyW: CMD.FORWARD, ArrowDown: CMD.BACKWARD, KeyS: CMD.BACKWARD,
  ArrowLeft: CMD.TURN_LEFT, ArrowRight: CMD.TURN_RIGHT, KeyA: CMD.STRAFE_LEFT, KeyD: CMD.STRAFE_RIGHT,
  ControlLeft: CMD.FIRE, ControlRight: CMD.FIRE, ShiftLeft: CMD.RUN, ShiftRight: CMD.RUN,
};

function poseArgs(pose) {
  const hasZ = pose.z !== null && pose.z !== undefined;
  return [+pose.x || 0, +pose.y || 0, hasZ ? 1 : 0, hasZ ? +pose.z : 0, +pose.angle || 0, pose.pitch | 0];
}

function imageData(bytes, width, height) {
  const data = new Uint8ClampedArray(bytes);  // a copy: the module's buffer is reused
  return typeof ImageData === 'function' ? new ImageData(data, width, height) : { data, width, height };
}

export class ZavEdit {
  // { archiveUrl } or { archiveBytes } (an ArrayBuffer or Uint8Array); { moduleUrl } to
  // load zavedit.js from elsewhere is not needed beside the page.
  static async create(options = {}) {
    const module = await createZavEdit({ print: () => {}, printErr: () => {} });
    let bytes = options.archiveBytes;
    if (!bytes) {
      const response = await fetch(options.archiveUrl || 'ZAV.DAT');
      if (!response.ok) throw new Error(`${options.archiveUrl || 'ZAV.DAT'}: ${response.status}`);
      bytes = await response.arrayBuffer();
    }
    module.FS.writeFile(ARCHIVE_PATH, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
    const engine = new ZavEdit(module, options);
    if (!engine.call('zed_start', 'number', ['string'], [ARCHIVE_PATH])) {
      throw new Error(`the engine does not start: ${engine.call('zed_start_error', 'string', [], [])}`);
    }
    return engine;
  }

  constructor(module, options) {
    this.module = module;
    this.base = options.baseUrl || new URL('.', import.meta.url).href;
    this.lastError = '';
    this.playing = null;
  }

  call(name, returns, types, args) { return this.module.ccall(name, returns, types, args); }
  json(name, types, args) { return JSON.parse(this.call(name, 'string', types, args)); }
  bytes(pointer, count) { return this.module.HEAPU8.subarray(pointer, pointer + count); }

  build(zoneName, tomlText) { return this.json('zed_build', ['string', 'string'], [zoneName, tomlText]); }

  load() {
    const ok = this.call('zed_load', 'number', [], []) === 1;
    this.lastError = ok ? '' : this.call('zed_load_error', 'string', [], []);
    return ok;
  }

  draw(pose, width, height, options = {}) {
    const pointer = this.call('zed_draw', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [...poseArgs(pose), width, height, options.overlays ? 1 : 0]);
    return pointer ? imageData(this.bytes(pointer, width * height * 4), width, height) : null;
  }

  pick(pose, width, height, px, py) {
    return this.json('zed_pick',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [...poseArgs(pose), width, height, px | 0, py | 0]);
  }

  startPose() { return this.json('zed_start_pose', [], []); }
  pause() { this.call('zed_pause', null, [], []); }
  resume() { this.call('zed_resume', null, [], []); }
  tick() { this.call('zed_tick', null, [], []); }

  // The game from the pose in the canvas, at the canvas's size, one tick an animation frame.
  play(pose, canvas) {
    if (this.playing) this.stopPlay();
    const ok = this.call('zed_play', 'number', ['number', 'number', 'number', 'number', 'number', 'number'],
      poseArgs(pose)) === 1;
    if (!ok) return false;
    const context = canvas.getContext('2d');
    const state = { commands: 0, frame: 0 };
    const down = (event) => { if (KEYS[event.code]) { state.commands |= KEYS[event.code]; event.preventDefault(); } };
    const up = (event) => { if (KEYS[event.code]) { state.commands &= ~KEYS[event.code]; event.preventDefault(); } };
    const step = () => {
      const { width, height } = canvas;
      const pointer = this.call('zed_play_frame', 'number', ['number', 'number', 'number'],
        [state.commands, width, height]);
      if (pointer) context.putImageData(imageData(this.bytes(pointer, width * height * 4), width, height), 0, 0);
      state.frame = requestAnimationFrame(step);
    };
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    state.stop = () => {
      cancelAnimationFrame(state.frame);
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
    };
    this.playing = state;
    step();
    return true;
  }

  // Also usable without a canvas: one tick with the commands (CMD bits), the view drawn.
  playFrame(commands, width, height) {
    const pointer = this.call('zed_play_frame', 'number', ['number', 'number', 'number'], [commands, width, height]);
    return pointer ? imageData(this.bytes(pointer, width * height * 4), width, height) : null;
  }

  stopPlay() {
    if (this.playing) this.playing.stop();
    this.playing = null;
    return this.json('zed_stop_play', [], []);
  }

  check(zoneName, tomlText) { return this.json('zed_check', ['string', 'string'], [zoneName, tomlText]); }

  textures() { return this.json('zed_textures', [], []); }

  thumbnail(name, size) {
    const pointer = this.call('zed_thumbnail', 'number', ['string', 'number'], [name, size]);
    return pointer ? imageData(this.bytes(pointer, size * size * 4), size, size) : null;
  }

  // The demo's source of a zone, as shipped beside the page (zones/zav.toml).
  async zoneSource(zoneName) {
    const stem = String(zoneName).replace(/\.zon$/i, '').toLowerCase();
    const response = await fetch(new URL(`zones/${stem}.toml`, this.base));
    if (!response.ok) throw new Error(`zones/${stem}.toml: ${response.status}`);
    return response.text();
  }
}

ZavEdit.CMD = CMD;
export default ZavEdit;
