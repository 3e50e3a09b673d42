// What every part of the page shares: the site's table, the page's address, the canvas, the
// game's exports once its main ran, and `window.quilbo`, which tests and bug reports read.

// The site's files by the names the game asks for (tools/build-web fills it in): the program,
// each picture, font and sound with the address of its hashed file, each sound's length in ms.
export const SITE = __QUILBO_SITE__;

export const params = new URLSearchParams(location.search);
export const scriptMode = params.has('script');
export const canvas = document.getElementById('screen');

export let game = null; // the wasm module's exports, once main ran
export function gameRuns(module) {
  game = module;
}

// A script's screenshots and dumps, by the names it gave them.
export const outputs = new Map();

export const q = (window.quilbo = {
  state: 'loading',
  error: '',
  waitingFor: '', // 'fonts' while the game is held for them
  finished: false,
  exitCode: undefined,
  trace: function () {
    return game ? UTF8ToString(game._quilbo_trace()) : '';
  },
  dump: function () {
    return game ? JSON.parse(UTF8ToString(game._quilbo_dump())) : null;
  },
  toPage: function (x, y) {
    if (!game) return { x: x, y: y };
    const p = game._quilbo_to_page(x, y) >> 3;
    const r = canvas.getBoundingClientRect();
    return {
      x: r.left + (HEAPF64[p] * r.width) / canvas.width,
      y: r.top + (HEAPF64[p + 1] * r.height) / canvas.height,
    };
  },
  output: function (name) {
    return outputs.get(name);
  },
});

// The canvas's size in device pixels, and the device pixels per CSS pixel.
export function canvasSize() {
  const r = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  return [r.width * ratio, r.height * ratio, ratio];
}

export function fetchOk(url, what) {
  return fetch(url).then(
    function (r) {
      if (!r.ok) throw new Error('could not load ' + what + ' (' + r.status + ' ' + r.statusText + ')');
      return r;
    },
    function () {
      throw new Error('could not load ' + what + ' (no connection)');
    },
  );
}
