// The page around the engine: the command line from ?args=, the files it names fetched
// beside the page, one engine frame per animation frame (a -headless run's frames in
// slices, the browser's turn between them), the canvas scaled to fit at 4:3 in the
// screen's own pixels, full screen with the keyboard held, the zone picker following the
// zone shown, and the end of the run (statistics, downloads, and for -headless runs the
// console, the -shot picture and the exit status in the title).
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const stage = $('stage');
  const consoleText = [];

  // The command line: ?args=DOOR3%20-scale%202 is "zav DOOR3 -scale 2".
  const query = new URLSearchParams(location.search);
  const words = (query.get('args') || '').split(/\s+/).filter((w) => w.length > 0);
  const valueOf = (name) => {
    // As the engine looks options up: case-insensitive, never the last argument.
    for (let i = 1; i < words.length - 1; ++i) if (words[i].toLowerCase() === name) return words[i + 1];
    return null;
  };
  const headless = words.slice(1).some((w) => w.toLowerCase() === '-headless');
  // ?laps=N (for measuring a -headless run): the run N times over. Each later lap is this
  // page again in a hidden frame, whose engine is made from the module this page compiled,
  // so that it runs the browser's optimised code from its first frame; its console text is
  // added to this one's.
  const laps = headless ? Math.max(1, Math.min(Number(query.get('laps')) || 1, 20)) : 1;
  let lap = 1;
  const host = (() => {
    try {
      return window.parent !== window && window.parent.zavLapEnded ? window.parent : null;
    } catch (e) {
      return null;  // a frame of another site's page
    }
  })();

  function print(text) {
    consoleText.push(text);
    $('console').textContent = consoleText.join('\n');
  }

  // A file the command line names is fetched only from beside the page: a relative path
  // of plain names, never up out of the page's directory or to another site.
  function besideThePage(path) {
    return /^[A-Za-z0-9_\-.\/]+$/.test(path) && !path.startsWith('/') &&
      !path.split('/').some((part) => part === '..' || part === '');
  }

  // The file a path names as the page fetches it and puts it beside the engine: its "."
  // parts dropped ("./sub/./ZAV.DAT" is sub/ZAV.DAT); null for a path that names a
  // directory ("." or "sub/."), which is never fetched (a server may answer with a page
  // listing the directory): the engine then says that it cannot open it.
  function fileOf(path) {
    const parts = path.split('/');
    if (parts[parts.length - 1] === '.') return null;
    return parts.filter((part) => part !== '.').join('/');
  }

  function wantedFiles() {
    const files = [];
    const data = valueOf('-data');
    files.push(data === null ? 'ZAV.DAT' : data.replace(/\/+$/, '') + '/ZAV.DAT');
    for (let i = 1; i < words.length - 1; ++i) {
      const option = words[i].toLowerCase();
      if (['-file', '-script', '-play', '-timedemo'].includes(option)) files.push(words[i + 1]);
    }
    return files;
  }

  async function fetchFiles() {
    for (const path of wantedFiles()) {
      if (!besideThePage(path)) {
        print(`zav: ${path} is not a file beside the page; not fetched`);
        continue;
      }
      const file = fileOf(path);
      if (file === null) {
        print(`zav: ${path} names a directory; not fetched`);
        continue;
      }
      let response;
      try {
        response = await fetch(file, { cache: 'no-cache' });
      } catch (e) {
        response = null;
      }
      // A file that is not there stays missing, and the engine says so in its own words.
      if (!response || !response.ok) continue;
      const bytes = new Uint8Array(await response.arrayBuffer());
      try {
        const slash = file.lastIndexOf('/');
        if (slash > 0) Module.FS.mkdirTree(file.slice(0, slash));
        Module.FS.writeFile(file, bytes);
      } catch (e) {
        // Another file's directory in the way, say: this one stays missing too.
        print(`zav: ${path} could not be put beside the engine; not fetched`);
      }
    }
  }

  // ---- the picture ----
  const scaleOption = Math.max(0, Math.min(16, parseInt(valueOf('-scale') || '0', 10) || 0));
  // The screen's shown size: 320 x 240, N times that with -res N, 16:9 with -wide.
  const resOption = Math.max(1, Math.min(8, parseInt(valueOf('-res') || '1', 10) || 1));
  const wideOption = words.slice(1).some((w) => w.toLowerCase() === '-wide');
  const shownW = (wideOption ? 428 : 320) * resOption;
  const shownH = 240 * resOption;
  function fit() {
    const full = document.fullscreenElement === stage;
    const room = full ? { width: innerWidth, height: innerHeight } : stage.getBoundingClientRect();
    const width = full ? room.width : Math.max(room.width, 160);
    const height = full ? room.height : Math.max(innerHeight - stage.offsetTop - 16, 120);
    // Whole factors of the shown size where they fit, counted in the screen's own pixels
    // (a high-density screen has devicePixelRatio of them to a CSS pixel; -scale N's at
    // most N CSS pixels to a screen pixel); smoothly scaled otherwise, at the screen's
    // display aspect.
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    let s = Math.floor(Math.min((width * ratio) / shownW, (height * ratio) / shownH));
    if (scaleOption > 0 && !full) s = Math.min(s, Math.max(1, Math.floor(scaleOption * ratio)));
    let w, h;
    if (s >= 1) {
      w = (shownW * s) / ratio;
      h = (shownH * s) / ratio;
    } else {
      const smooth = Math.min(width, (height * shownW) / shownH);
      w = Math.floor(smooth);
      h = Math.floor((smooth * shownH) / shownW);
    }
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
    canvas.style.imageRendering = s >= 1 ? 'pixelated' : 'auto';
  }
  addEventListener('resize', fit);
  // A window moved to a screen of another density, or zoomed: the ratio changes.
  (function watchRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();
  document.addEventListener('fullscreenchange', fit);

  function show(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fit();
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  }

  // ---- pointer, full screen, keyboard ----
  let wantPointer = false;
  let pointerReleasedByUs = false;
  canvas.addEventListener('click', () => {
    canvas.focus();
    if (wantPointer && document.pointerLockElement !== canvas) canvas.requestPointerLock();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  function pointer(want) {
    wantPointer = want;
    if (!want) pointerReleasedByUs = true;
  }
  // The browser takes Esc to let go of the pointer and may keep the key from the page;
  // as in the window, Esc that lets go of the mouse ends the run.
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement === canvas) {
      pointerReleasedByUs = false;
      return;
    }
    if (pointerReleasedByUs || !running) return;
    setTimeout(() => {
      if (!running || !document.hasFocus() || document.hidden || !wantPointer) return;
      const esc = { code: 'Escape', key: 'Escape', bubbles: true };
      dispatchEvent(new KeyboardEvent('keydown', esc));
      setTimeout(() => dispatchEvent(new KeyboardEvent('keyup', esc)), 100);
    }, 50);
  });

  $('fullscreen').addEventListener('click', async () => {
    try {
      await stage.requestFullscreen({ navigationUI: 'hide' });
      // Keyboard Lock: Ctrl + W, Tab, 1 and 2 reach the game instead of the browser.
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
    } catch (e) {
      $('status').textContent = `Full screen refused: ${e.message}`;
    }
    canvas.focus();
  });

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'image/png' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function fatal(text) {
    const box = $('fatal');
    box.textContent = text.trim();
    box.hidden = false;
  }

  // ---- sound ----
  // The engine mixes on this thread, a tick's frames at a time, and the page posts them to
  // an AudioWorklet of its own, which plays them from its queue. Browsers start audio only
  // after a click or a key: until then the frames are dropped. The worklet waits for
  // PREBUFFER frames before it plays (and again after running dry), so that a slow frame
  // does not leave a gap; more than MOST_QUEUED frames waiting are dropped, so that the
  // sound never lags behind the picture.
  const PREBUFFER = 2048;
  const MOST_QUEUED = 12288;
  const audio = { wanted: false, rate: 48000, context: null, node: null, posted: 0, played: 0, dropped: 0 };
  const WORKLET = `
class ZavFeed extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.at = 0;
    this.queued = 0;
    this.played = 0;
    this.waiting = true;
    this.quanta = 0;
    this.port.onmessage = (e) => { this.chunks.push(e.data); this.queued += e.data.length / 2; };
  }
  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    if (this.waiting && this.queued >= ${PREBUFFER}) this.waiting = false;
    for (let i = 0; i < left.length; ++i) {
      if (this.waiting || this.queued === 0) {
        this.waiting = true;
        left[i] = right[i] = 0;
        continue;
      }
      const c = this.chunks[0];
      left[i] = c[2 * this.at] / 32768;
      right[i] = c[2 * this.at + 1] / 32768;
      --this.queued;
      ++this.played;
      if (++this.at * 2 >= c.length) { this.chunks.shift(); this.at = 0; }
    }
    if (++this.quanta % 8 === 0) this.port.postMessage(this.played);
    return true;
  }
}
registerProcessor('zav-feed', ZavFeed);
`;
  async function startAudio() {
    if (!audio.wanted || audio.context || !window.AudioContext) return;
    try {
      audio.context = new AudioContext({ sampleRate: audio.rate, latencyHint: 'interactive' });
      const url = URL.createObjectURL(new Blob([WORKLET], { type: 'application/javascript' }));
      await audio.context.audioWorklet.addModule(url);
      const node = new AudioWorkletNode(audio.context, 'zav-feed', { outputChannelCount: [2] });
      node.port.onmessage = (e) => { audio.played = e.data; };
      node.connect(audio.context.destination);
      await audio.context.resume();
      audio.node = node;
    } catch (e) {
      print(`zav: the page's sound could not start (${e.message}); the game goes on silent`);
    }
  }
  // Started after the event has been handled: making the context takes the main thread a
  // while, and the key or click must reach the engine first.
  for (const what of ['click', 'keydown', 'pointerdown']) {
    addEventListener(what, () => { if (audio.wanted && !audio.context) setTimeout(startAudio, 0); }, true);
  }
  const audioOpen = (rate) => {
    if (!window.AudioContext || !window.AudioWorkletNode) return false;
    audio.wanted = true;
    audio.rate = rate;
    return true;
  };
  const audioPush = (frames, count) => {
    if (!audio.node) return;
    if (audio.posted - audio.played + count > MOST_QUEUED) {
      audio.dropped += count;
      return;
    }
    audio.node.port.postMessage(frames, [frames.buffer]);
    audio.posted += count;
  };
  // What the page has done with the sound, for whoever asks (the tests).
  window.zavAudio = () => ({
    state: audio.context ? audio.context.state : 'none',
    rate: audio.context ? audio.context.sampleRate : 0,
    posted: audio.posted,
    played: audio.played,
    dropped: audio.dropped,
  });

  // ---- the gamepad ----
  // Each frame the page reads navigator.getGamepads() and hands the engine what changed on
  // the first pad of the standard mapping (the sticks, the buttons, the triggers' travel),
  // numbered as that mapping numbers them; the engine takes them into the same pad state as
  // the window's pads. A pad of another mapping is not read: its numbers mean nothing
  // known. When the pad goes (or another takes its place) the engine lets go of what it held.
  const pad = { index: -1, axes: [], buttons: [] };
  const toFixed = (v) => Math.max(-65536, Math.min(65536, Math.round((Number(v) || 0) * 65536)));
  function firstStandardPad() {
    let pads = null;
    try {
      pads = navigator.getGamepads ? navigator.getGamepads() : null;
    } catch (e) {
      pads = null;  // a page whose gamepads the browser's policy keeps
    }
    for (const p of pads || []) if (p && p.connected && p.mapping === 'standard') return p;
    return null;
  }
  function readGamepad() {
    const now = firstStandardPad();
    if (pad.index !== -1 && (!now || now.index !== pad.index)) {
      Module._zav_pad_gone();
      pad.index = -1;
    }
    if (!now) return;
    if (pad.index === -1) {
      pad.index = now.index;
      pad.axes = [0, 0, 0, 0];
      pad.buttons = now.buttons.map(() => ({ pressed: false, value: 0 }));
    }
    for (let i = 0; i < Math.min(4, now.axes.length); ++i) {
      const value = toFixed(now.axes[i]);
      if (value !== pad.axes[i]) Module._zav_pad_axis(i, (pad.axes[i] = value));
    }
    for (let i = 0; i < Math.min(17, now.buttons.length, pad.buttons.length); ++i) {
      const b = now.buttons[i];
      const pressed = typeof b === 'object' ? !!b.pressed : b >= 0.5;
      const value = toFixed(typeof b === 'object' ? b.value : b);
      const seen = pad.buttons[i];
      if (pressed === seen.pressed && value === seen.value) continue;
      pad.buttons[i] = { pressed, value };
      Module._zav_pad_button(i, pressed ? 1 : 0, value);
    }
  }

  // ---- the zone picker and starting again ----
  const zone = $('zone');
  const first = (words[0] || 'ZAV').toUpperCase();
  if ([...zone.options].some((o) => o.value === first)) zone.value = first;
  zone.addEventListener('change', () => {
    const rest = words.length > 1 ? words.slice(1) : [];
    location.search = '?args=' + encodeURIComponent([zone.value, ...rest].join(' '));
  });
  $('restart').addEventListener('click', () => location.reload());
  // Keys 1 and 2 change the zone in the run: the picker shows the zone being played.
  let zoneShown = '';
  function followZone() {
    const entry = Module.UTF8ToString(Module._zav_zone());
    if (entry === zoneShown) return;
    zoneShown = entry;
    const name = entry.replace(/\.ZON$/i, '').toUpperCase();
    if ([...zone.options].some((o) => o.value === name)) zone.value = name;
  }

  // ---- the run ----
  let running = false;

  function dataUrl(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return 'data:image/png;base64,' + btoa(binary);
  }

  function readFile(path) {
    try {
      return Module.FS.readFile(path);
    } catch (e) {
      return null;
    }
  }

  function finish() {
    running = false;
    const status = Module._zav_stop();
    if (document.pointerLockElement) document.exitPointerLock();
    const shot = valueOf('-shot');
    if (shot) {
      const bytes = readFile(shot);
      if (bytes) $('shot').src = dataUrl(bytes);
    }
    const record = valueOf('-record');
    if (record) {
      const bytes = readFile(record);
      if (bytes) download(record.split('/').pop(), bytes, 'text/plain');
    }
    if (!headless) {
      const text = consoleText.join('\n');
      const at = text.lastIndexOf('Total frames drawn');
      if (at >= 0) {
        $('statistics').textContent = text.slice(at).trim();
        $('statistics').hidden = false;
      }
    }
    if (host) {
      host.zavLapEnded(status, consoleText.join('\n'));
      return;
    }
    if (status === 0 && lap < laps) {
      runLap();
      return;
    }
    ended(status);
  }

  function runLap() {
    lap += 1;
    const frame = document.createElement('iframe');
    frame.hidden = true;
    window.zavLapEnded = (status, text) => {
      frame.remove();
      print(text);
      if (status === 0 && lap < laps) runLap();
      else ended(status);
    };
    frame.src = `zav.html?args=${encodeURIComponent(words.join(' '))}`;
    document.body.appendChild(frame);
  }

  function ended(status) {
    $('status').textContent = status === 0 ? 'The run has ended.' : `The run ended with status ${status}.`;
    $('restart').hidden = false;
    document.title = `zav: exit ${status}`;
  }

  // The next call of the engine: at the next animation frame, or for a headless run (which
  // plays as fast as it can, a slice of frames a call) as soon as the browser has had its
  // turn (a message to ourselves; timers are slowed down in a tab that is not shown).
  const turn = new MessageChannel();
  turn.port1.onmessage = () => frame();
  function next() {
    if (headless) turn.port2.postMessage(0);
    else requestAnimationFrame(frame);
  }

  function frame() {
    if (!headless) readGamepad();
    const more = Module._zav_frame();
    followZone();
    if (more) next();
    else finish();
  }

  async function start() {
    await fetchFiles();
    const args = words.join('\n');
    const length = Module.lengthBytesUTF8(args) + 1;
    const at = Module._malloc(length);
    Module.stringToUTF8(args, at, length);
    $('status').textContent = headless ? 'Running headless…' : 'Playing. Click the picture for the mouse.';
    running = true;
    canvas.focus();
    const more = Module._zav_start(at);
    Module._free(at);
    followZone();
    if (more) next();
    else finish();
  }

  // The engine's module, compiled here (and kept for the laps' frames) or lent by the page
  // this lap runs in.
  function instantiateWasm(imports, receive) {
    const compile = () =>
      WebAssembly.compileStreaming(fetch('zav.wasm')).catch(() =>
        fetch('zav.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    (host && host.zavCompiled ? Promise.resolve(host.zavCompiled) : compile())
      .then((module) => {
        window.zavCompiled = module;
        return WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      })
      .catch((e) => fatal(`zav.wasm could not be loaded: ${e.message}`));
    return {};
  }

  window.Module = {
    instantiateWasm,
    print,
    printErr: print,
    zavShow: show,
    zavFatal: fatal,
    zavDownload: (name, bytes) => download(name, bytes),
    zavPointer: pointer,
    zavAudioOpen: audioOpen,
    zavAudioPush: audioPush,
    zavAudioQueued: () => Math.max(0, audio.posted - audio.played),
    zavAudioClose: () => {
      if (audio.context) audio.context.close();
      audio.context = null;
      audio.node = null;
    },
    onRuntimeInitialized: () => {
      start().catch((e) => {
        running = false;
        fatal(`The page could not start the engine: ${e.message || e}`);
        $('status').textContent = 'The engine could not start.';
        document.title = 'zav: exit -1';
      });
    },
    onAbort: (what) => {
      running = false;
      fatal(`The engine stopped: ${what}`);
      $('status').textContent = 'The engine stopped.';
      document.title = 'zav: exit -1';
    },
  };
  fit();
  const script = document.createElement('script');
  script.src = 'zav.js';
  script.onerror = () => fatal('zav.js could not be loaded: build the page with make web.');
  document.body.appendChild(script);
})();
