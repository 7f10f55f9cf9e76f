// The engine the editor drives: the editing module (zav-edit-api.js beside the page) when
// the build has it, or else a stand-in that builds nothing and draws an empty view, so
// that the plan and the sources can still be edited.
export async function startEngine(options = { archiveUrl: 'ZAV.DAT' }) {
  try {
    const api = await import('./zav-edit-api.js');
    const ZavEdit = api.ZavEdit || api.default;
    const engine = await ZavEdit.create(options);
    engine.real = true;
    return engine;
  } catch (error) {
    return standIn(String(error && error.message ? error.message : error));
  }
}

function standIn(reason) {
  return {
    real: false,
    reason,
    build: () => ({ ok: true, problems: [], ms: 0 }),
    load: () => true,
    draw: (pose, width, height) => {
      const image = new ImageData(width, height);
      for (let i = 0; i < image.data.length; i += 4) image.data.set([24, 24, 32, 255], i);
      return image;
    },
    pick: () => ({ kind: 'none' }),
    pause() {},
    resume() {},
    play() {},
    stopPlay: () => null,
    check: () => [],
    textures: () => [],
    thumbnail: (name, size) => new ImageData(size, size),
    zoneSource: () => null,
  };
}
