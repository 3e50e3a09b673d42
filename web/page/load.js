// Loading: the pictures (their headers read before they are decoded), the fonts and a script's
// text, each in the order the game needs them.
import { SITE, canvasSize, fetchOk, game, params } from './shared.js';
import { fail } from './screens.js';
import { fontsArrived, wake } from './frames.js';
import { fetchEffects } from './sound.js';
import { fallbackCuts, fill, letterCuts, loadLanguages, t } from './lang.js';

export const images = new Map(); // path -> {img, state: 'loading'|'ok'|'failed'}
export const imageFiles = new Set(Object.keys(SITE.images));
export const fontFamilies = new Map(); // font file -> CSS family
export let scriptText = null;

// In the order the game needs them: the splash's picture before anything is drawn, then the
// title's (with the fonts) during the splash, then the board's while the title is up.
export const splashPicture = 'images/intro-logo-screen-1.png';
export const titlePictures = ['images/back-main.png', 'images/back-main-logo.png'];

// The size a picture's first bytes declare, [width, height], or null when they begin as no PNG
// or WebP does: PNG's IHDR, WebP's lossy (VP8 ), lossless (VP8L) or extended (VP8X) header.
function declaredSize(b) {
  const tag = function (at, text) {
    for (let i = 0; i < text.length; i++) if (b[at + i] !== text.charCodeAt(i)) return false;
    return true;
  };
  const be32 = function (at) {
    return ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];
  };
  if (b.length >= 24 && tag(0, '\x89PNG\r\n\x1a\n') && tag(12, 'IHDR')) return [be32(16), be32(20)];
  if (b.length < 30 || !tag(0, 'RIFF') || !tag(8, 'WEBP')) return null;
  if (tag(12, 'VP8 ') && b[23] === 0x9d && b[24] === 0x01 && b[25] === 0x2a)
    return [(b[26] | (b[27] << 8)) & 0x3fff, (b[28] | (b[29] << 8)) & 0x3fff];
  if (tag(12, 'VP8L') && b[20] === 0x2f)
    return [1 + (b[21] | ((b[22] & 0x3f) << 8)), 1 + ((b[22] >> 6) | (b[23] << 2) | ((b[24] & 0x0f) << 10))];
  if (tag(12, 'VP8X')) return [1 + (b[24] | (b[25] << 8) | (b[26] << 16)), 1 + (b[27] | (b[28] << 8) | (b[29] << 16))];
  return null;
}

// Why a picture is not decoded, in the desktop game's words; null when it may be. The bound is
// the game's own, carried in the site table.
function pictureProblem(bytes) {
  const size = declaredSize(bytes);
  if (!size) return 'not a picture file';
  const said = 'declares ' + size[0] + ' by ' + size[1] + ' pixels';
  if (size[0] <= 0 || size[1] <= 0) return said + ', which is no picture';
  const bound = SITE.pictureBound;
  if (size[0] > bound.side || size[1] > bound.side || size[0] * size[1] > bound.pixels)
    return said + ', more than the game draws';
  return null;
}

// Fetched as bytes, so the header is read before anything is decoded; then decoded from them.
export function loadImage(path, needed) {
  let entry = images.get(path);
  if (entry) return entry.ready;
  const img = new Image();
  entry = { img: img, state: 'loading' };
  images.set(path, entry);
  let refused = null;
  entry.ready = fetchOk(SITE.images[path], 'the picture ' + path)
    .then(function (r) {
      return r.arrayBuffer().then(function (data) {
        refused = pictureProblem(new Uint8Array(data, 0, Math.min(30, data.byteLength)));
        if (refused) throw new Error(refused);
        const url = URL.createObjectURL(new Blob([data], { type: r.headers.get('Content-Type') || '' }));
        img.src = url;
        return img.decode().then(
          function () {
            URL.revokeObjectURL(url);
          },
          function (e) {
            URL.revokeObjectURL(url);
            throw e;
          },
        );
      });
    })
    .then(
      function () {
        entry.state = 'ok';
        if (game) game._quilbo_repaint(), wake();
      },
      function () {
        entry.state = 'failed';
        if (needed) throw new Error('could not load the picture ' + path + (refused ? ': it ' + refused : ''));
        console.warn('cannot load image ' + path + (refused ? ': ' + refused : ''));
        if (game) game._quilbo_repaint(), wake();
      },
    );
  return entry.ready;
}

export function twinOf(path) {
  const dot = path.lastIndexOf('.');
  const slash = path.lastIndexOf('/');
  return dot > slash ? path.slice(0, dot) + '@2x' + path.slice(dot) : path + '@2x';
}

// A twin the screen asks for that the site lacks: the plain picture is drawn, said once.
const missingTwins = new Set();
export function twinMissing(path) {
  const twin = twinOf(path);
  if (imageFiles.has(twin) || !imageFiles.has(path) || missingTwins.has(twin)) return;
  missingTwins.add(twin);
  console.warn('cannot find the picture ' + twin + ': drawing ' + path + ' in its place');
}

// A high-density twin's name. Built from a string: xgettext ends a literal at the class's slash.
const TWIN_NAME = new RegExp('@2x\\.[^./]*$');

// The pictures of the density the screen shows (twins from 1.5 device pixels per unit), by
// the names the game asks for; the others only when a resize asks.
export function ofDensity(paths) {
  const s = canvasSize();
  const twins = Math.min(s[0] / 600, s[1] / 1024) >= 1.5;
  return paths
    .filter(function (f) {
      return !TWIN_NAME.test(f);
    })
    .map(function (f) {
      if (twins) twinMissing(f);
      return twins && imageFiles.has(twinOf(f)) ? twinOf(f) : f;
    });
}

// A font's face: English's characters, or a language's letters beside them in the same family
// (a cut of the same font, so every glyph measures as in the whole font).
function loadFace(file, url, range) {
  const family = file.replace(/\.[^.]*$/, '');
  return fetchOk(url, 'the font ' + file)
    .then(function (r) {
      return r.arrayBuffer();
    })
    .then(function (data) {
      const face = new FontFace(family, data, range ? { unicodeRange: range } : {});
      return face.load();
    })
    .then(function (face) {
      document.fonts.add(face);
      return family;
    });
}

function loadFont(file) {
  const cuts = letterCuts(file).map(function (cut) {
    return loadFace(file, cut[0], cut[1]);
  });
  return Promise.all([loadFace(file, SITE.fonts[file])].concat(cuts)).then(function (families) {
    fontFamilies.set(file, families[0]);
  });
}

// A fallback a language draws in, under its own file's name: one face for each language's cut
// (a script run has every language's), each for the characters it holds.
function loadFallbacks() {
  const cuts = fallbackCuts();
  return Promise.all(
    cuts.map(function (cut) {
      return loadFace(cut[0], cut[1], cut[2]);
    }),
  ).then(function (families) {
    cuts.forEach(function (cut, i) {
      fontFamilies.set(cut[0], families[i]);
    });
  });
}

// After the language's table, which names its letters' cuts and its fallbacks.
function loadFonts() {
  return loadLanguages()
    .then(function () {
      return Promise.all(Object.keys(SITE.fonts).map(loadFont).concat([loadFallbacks()]));
    })
    .then(fontsArrived);
}

// What ?script= names, or why it names nothing a run can use.
export function scriptProblem(path) {
  const needs = '?script= needs the name of a script file of this site';
  if (!path.trim()) return needs + ', e.g. ?script=examples/win-easy.txt';
  if (/^[a-z][a-z0-9+.-]*:|^[/\\]{2}/i.test(path)) return needs + ', not ' + path;
  return null;
}

// A script run has everything in before it starts, so it runs exactly as the driver does: the
// pictures of both densities (its screenshots are one pixel per unit whatever the screen).
function loadForScript() {
  // A script that cannot be read ends the run as the driver would, not the page.
  const script = fetch(params.get('script'))
    .then(function (r) {
      return r.ok ? r.text() : null;
    })
    .then(
      function (t) {
        scriptText = t;
      },
      function () {},
    );
  return Promise.all(
    Array.from(imageFiles)
      .map(function (f) {
        return loadImage(f, true);
      })
      .concat([loadFonts(), script, loadLanguages()]),
  );
}

// The splash's picture and the language's table: main runs once they are in, with the program.
function loadFirst() {
  return Promise.all(
    ofDensity([splashPicture])
      .map(function (f) {
        return loadImage(f, true);
      })
      .concat([loadLanguages()]),
  );
}

// The rest in the order the game needs it. None of it holds the game: a picture still on its
// way shows once it arrives, a sound not yet in is skipped; only the fonts hold it (see
// frames.js), so they come first, small, while the program still starts.
let fontsLoaded = null;
function loadFontsFirst() {
  fontsLoaded = loadFonts();
  fontsLoaded.catch(function (e) {
    fail(fill(t('Quilbo cannot go on: {0}. Check the connection and reload the page.'), e.message));
  });
}

// Once the splash is on the screen.
export function loadRest() {
  if (!fontsLoaded) loadFontsFirst();
  const title = Promise.all(
    ofDensity(titlePictures).map(function (f) {
      return loadImage(f, false);
    }),
  );
  Promise.all([title, fontsLoaded]).then(function () {
    ofDensity(Array.from(imageFiles)).forEach(function (f) {
      loadImage(f, false);
    });
    fetchEffects();
  }, function () {});
}

// What main waits for: everything for a script; else the splash's picture, with the fonts
// asked for soon after.
export function loadStart(scriptMode) {
  const assetsIn = scriptMode ? loadForScript() : loadFirst();
  // Said at once, whether or not the game's code is in yet; then main never runs.
  assetsIn.catch(function (e) {
    fail(fill(t('Quilbo cannot start: {0}. Check the connection and reload the page.'), e.message));
  });
  if (!scriptMode) {
    // The fonts once the program's bytes are in, while it compiles and the splash's picture
    // finishes: early enough that the game is seldom held for them, late enough not to slow
    // the first picture.
    const programIn = function (list) {
      return list.getEntries().some(function (e) {
        return e.name.slice(-SITE.program.wasm.length) === SITE.program.wasm;
      });
    };
    if (typeof PerformanceObserver === 'function') {
      const watch = new PerformanceObserver(function (list) {
        if (programIn(list) && !fontsLoaded) loadFontsFirst();
      });
      watch.observe({ type: 'resource', buffered: true });
    }
    assetsIn.then(function () {
      if (!fontsLoaded) loadFontsFirst();
    }, function () {});
  }
  return assetsIn;
}
