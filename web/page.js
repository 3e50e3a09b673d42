// The page around the game: loads what start-up needs, paints the game's draw lists on the
// canvas, plays its sounds through Web Audio, and carries the browser's input and frames to it.
(function () {
  'use strict';

  var params = new URLSearchParams(location.search);
  var scriptMode = params.has('script');
  var canvas = document.getElementById('screen');
  var loading = document.getElementById('loading');
  var message = document.getElementById('message');
  var goodbyeScreen = document.getElementById('goodbye');
  var ctx = null;
  var game = null; // the wasm module's exports, once main ran
  var outputs = new Map();

  var q = (window.quilbo = {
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
      var p = game._quilbo_to_page(x, y) >> 3;
      var r = canvas.getBoundingClientRect();
      return {
        x: r.left + (HEAPF64[p] * r.width) / canvas.width,
        y: r.top + (HEAPF64[p + 1] * r.height) / canvas.height,
      };
    },
    output: function (name) {
      return outputs.get(name);
    },
  });

  // Says what went wrong in the page and stops the game where it is: no more frames, no sound.
  function fail(text) {
    if (q.state === 'error') return; // the first fault is the one to read
    q.state = 'error';
    q.error = text;
    loading.hidden = true;
    message.classList.remove('banner');
    message.textContent = text;
    message.hidden = false;
    stopScheduling();
    if (sound) sound.stop();
  }

  // ---- What the browser must have ----------------------------------------------------------
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Quilbo needs WebAssembly, which this browser does not have or has turned off.');
    return;
  }
  ctx = canvas.getContext && canvas.getContext('2d', { alpha: false });
  if (!ctx) {
    fail('Quilbo needs a drawing canvas (canvas 2D), which this browser does not give.');
    return;
  }
  var measureCtx = document.createElement('canvas').getContext('2d');
  // The game paints only what changed; a canvas that lost its contents is painted whole again.
  canvas.addEventListener('contextrestored', function () {
    if (game) game._quilbo_repaint_whole();
  });
  // For tests: the picture on the canvas painted again whole, at once.
  q.repaintWhole = function () {
    if (game) game._quilbo_repaint_whole();
  };

  // ---- Assets ---------------------------------------------------------------------------------
  // The site's files by the names the game asks for (tools/build-web fills it in): the program,
  // each picture, font and sound with the address of its hashed file, each sound's length in ms.
  var SITE = __QUILBO_SITE__;
  var images = new Map(); // path -> {img, state: 'loading'|'ok'|'failed'}
  var imageFiles = new Set(Object.keys(SITE.images));
  var fontFamilies = new Map(); // font file -> CSS family
  var fontsIn = false;
  var scriptText = null;

  // In the order the game needs them: the splash's picture before anything is drawn, then the
  // title's (with the fonts) during the splash, then the board's while the title is up.
  var splashPicture = 'images/intro-logo-screen-1.png';
  var titlePictures = ['images/back-main.png', 'images/back-main-logo.png'];

  function fetchOk(url, what) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error('could not load ' + what + ' (' + r.status + ' ' + r.statusText + ')');
      return r;
    }, function () {
      throw new Error('could not load ' + what + ' (no connection)');
    });
  }

  // The size a picture's first bytes declare, [width, height], or null when they begin as no PNG
  // or WebP does: PNG's IHDR, WebP's lossy (VP8 ), lossless (VP8L) or extended (VP8X) header.
  function declaredSize(b) {
    var tag = function (at, text) {
      for (var i = 0; i < text.length; i++) if (b[at + i] !== text.charCodeAt(i)) return false;
      return true;
    };
    var be32 = function (at) {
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
    var size = declaredSize(bytes);
    if (!size) return 'not a picture file';
    var said = 'declares ' + size[0] + ' by ' + size[1] + ' pixels';
    if (size[0] <= 0 || size[1] <= 0) return said + ', which is no picture';
    var bound = SITE.pictureBound;
    if (size[0] > bound.side || size[1] > bound.side || size[0] * size[1] > bound.pixels)
      return said + ', more than the game draws';
    return null;
  }

  // Fetched as bytes, so the header is read before anything is decoded; then decoded from them.
  function loadImage(path, needed) {
    var entry = images.get(path);
    if (entry) return entry.ready;
    var img = new Image();
    entry = { img: img, state: 'loading' };
    images.set(path, entry);
    var refused = null;
    entry.ready = fetchOk(SITE.images[path], 'the picture ' + path)
      .then(function (r) {
        return r.arrayBuffer().then(function (data) {
          refused = pictureProblem(new Uint8Array(data, 0, Math.min(30, data.byteLength)));
          if (refused) throw new Error(refused);
          var url = URL.createObjectURL(new Blob([data], { type: r.headers.get('Content-Type') || '' }));
          img.src = url;
          return img.decode().then(function () {
            URL.revokeObjectURL(url);
          }, function (e) {
            URL.revokeObjectURL(url);
            throw e;
          });
        });
      })
      .then(function () {
        entry.state = 'ok';
        if (game) game._quilbo_repaint(), wake();
      }, function () {
        entry.state = 'failed';
        if (needed) throw new Error('could not load the picture ' + path + (refused ? ': it ' + refused : ''));
        console.warn('cannot load image ' + path + (refused ? ': ' + refused : ''));
        if (game) game._quilbo_repaint(), wake();
      });
    return entry.ready;
  }

  // A twin the screen asks for that the site lacks: the plain picture is drawn, said once.
  var missingTwins = new Set();
  function twinMissing(path) {
    var twin = twinOf(path);
    if (imageFiles.has(twin) || !imageFiles.has(path) || missingTwins.has(twin)) return;
    missingTwins.add(twin);
    console.warn('cannot find the picture ' + twin + ': drawing ' + path + ' in its place');
  }

  function twinOf(path) {
    var dot = path.lastIndexOf('.');
    var slash = path.lastIndexOf('/');
    return dot > slash ? path.slice(0, dot) + '@2x' + path.slice(dot) : path + '@2x';
  }

  // The pictures of the density the screen shows (twins from 1.5 device pixels per unit), by
  // the names the game asks for; the others only when a resize asks.
  function ofDensity(paths) {
    var s = canvasSize();
    var twins = Math.min(s[0] / 600, s[1] / 1024) >= 1.5;
    return paths.filter(function (f) {
      return !/@2x\.[^.\/]*$/.test(f);
    }).map(function (f) {
      if (twins) twinMissing(f);
      return twins && imageFiles.has(twinOf(f)) ? twinOf(f) : f;
    });
  }

  function loadFont(file) {
    var family = file.replace(/\.[^.]*$/, '');
    return fetchOk(SITE.fonts[file], 'the font ' + file)
      .then(function (r) {
        return r.arrayBuffer();
      })
      .then(function (data) {
        var face = new FontFace(family, data);
        return face.load();
      })
      .then(function (face) {
        document.fonts.add(face);
        fontFamilies.set(file, family);
      });
  }

  function loadFonts() {
    return Promise.all(Object.keys(SITE.fonts).map(loadFont)).then(function () {
      fontsIn = true;
      releaseFonts();
    });
  }

  // What ?script= names, or why it names nothing a run can use.
  function scriptProblem(path) {
    var needs = '?script= needs the name of a script file of this site';
    if (!path.trim()) return needs + ', e.g. ?script=examples/win-easy.txt';
    if (/^[a-z][a-z0-9+.-]*:|^[\/\\]{2}/i.test(path)) return needs + ', not ' + path;
    return null;
  }

  // A script run has everything in before it starts, so it runs exactly as the driver does: the
  // pictures of both densities (its screenshots are one pixel per unit whatever the screen).
  function loadForScript() {
    // A script that cannot be read ends the run as the driver would, not the page.
    var script = fetch(params.get('script'))
      .then(function (r) {
        return r.ok ? r.text() : null;
      })
      .then(
        function (t) {
          scriptText = t;
        },
        function () {}
      );
    return Promise.all(
      Array.from(imageFiles).map(function (f) {
        return loadImage(f, true);
      }).concat([loadFonts(), script])
    );
  }

  // The splash's picture: main runs once it is in, with the program.
  function loadFirst() {
    return Promise.all(ofDensity([splashPicture]).map(function (f) {
      return loadImage(f, true);
    }));
  }

  // The rest in the order the game needs it. None of it holds the game: a picture still on its
  // way shows once it arrives, a sound not yet in is skipped; only the fonts hold it (see onFrame),
  // so they come first, small, while the program still starts.
  var fontsLoaded = null;
  function loadFontsFirst() {
    fontsLoaded = loadFonts();
    fontsLoaded.catch(function (e) {
      fail('Quilbo cannot go on: ' + e.message + '. Check the connection and reload the page.');
    });
  }

  // Once the splash is on the screen.
  function loadRest() {
    if (!fontsLoaded) loadFontsFirst();
    var title = Promise.all(
      ofDensity(titlePictures).map(function (f) {
        return loadImage(f, false);
      })
    );
    Promise.all([title, fontsLoaded]).then(function () {
      ofDensity(Array.from(imageFiles)).forEach(function (f) {
        loadImage(f, false);
      });
      sound.fetchEffects();
    }, function () {});
  }

  // ---- The canvas -----------------------------------------------------------------------------
  function canvasSize() {
    var r = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    return [r.width * ratio, r.height * ratio, ratio];
  }

  var probe = document.getElementById('safe-area');
  function safeInsets() {
    var s = getComputedStyle(probe);
    return [s.paddingTop, s.paddingLeft, s.paddingBottom, s.paddingRight].map(function (v) {
      return parseFloat(v) || 0;
    });
  }

  // The canvas the paint calls go to: the screen, or a script's offscreen picture.
  var target = ctx;
  var offscreen = null;
  // The area the next paint changes, [x, y, w, h]; null: the whole canvas.
  var only = null;
  // The backgrounds painted whole on a canvas of their own, for areas to copy.
  var layer = null;
  var layerCtx = null;

  // The paint's outermost state, cut to its area when it has one.
  function paintArea(c) {
    c.save();
    if (!only) return;
    c.beginPath();
    c.rect(only[0], only[1], only[2], only[3]);
    c.clip();
  }

  // Alpha in the desktop's steps of 1/255.
  function alpha8(a) {
    return Math.round(Math.min(1, Math.max(0, a)) * 255) / 255;
  }

  function rgb(r, g, b) {
    return 'rgb(' + r + ',' + g + ',' + b + ')';
  }

  // Every rectangle lands on whole pixels, as the desktop's renderers put it: on the screen (and
  // the backgrounds' layer, copied to it) its edges go to the nearest pixel edge, as a window's
  // accelerated renderer fills by pixel centres; a script's picture cuts its corner and size to
  // whole pixels, as the software renderer of the headless driver's pictures does, so the two
  // match pixel for pixel.
  function snap(x, y, w, h) {
    var screen = target === ctx || target === layerCtx;
    if (!screen) return [Math.trunc(x), Math.trunc(y), Math.trunc(w), Math.trunc(h)];
    var x0 = Math.round(x);
    var y0 = Math.round(y);
    return [x0, y0, Math.round(x + w) - x0, Math.round(y + h) - y0];
  }

  function fontCss(font, px) {
    var family = fontFamilies.get(font === 'systemFont' ? 'DejaVuSans.ttf' : font);
    if (!family && font !== 'systemFont') family = fontFamilies.get('DejaVuSans.ttf');
    return px + 'px ' + (family ? '"' + family + '", ' : '') + 'sans-serif';
  }

  // The font's own ascent and descent per pixel of size, measured once at a size where the
  // canvas's whole-pixel rounding no longer shows.
  var fontRatios = new Map();
  function ratiosOf(font) {
    var r = fontRatios.get(font);
    if (r) return r;
    measureCtx.font = fontCss(font, 10000);
    var t = measureCtx.measureText('x');
    if (typeof t.fontBoundingBoxAscent === 'number') {
      r = [t.fontBoundingBoxAscent / 10000, t.fontBoundingBoxDescent / 10000];
    } else {
      // Browsers without the font's box in canvas metrics: the page lays a line out, and its
      // baseline shows where an empty inline block sits.
      var line = document.createElement('div');
      line.style.cssText = 'position:absolute;visibility:hidden;white-space:nowrap;line-height:normal;font:' +
        fontCss(font, 1000);
      var text = document.createElement('span');
      text.textContent = 'x';
      var mark = document.createElement('span');
      mark.style.cssText = 'display:inline-block;width:1px;height:0';
      line.appendChild(text);
      line.appendChild(mark);
      document.body.appendChild(line);
      var ascent = mark.offsetTop - text.offsetTop;
      r = [ascent / 1000, (text.offsetHeight - ascent) / 1000];
      document.body.removeChild(line);
    }
    fontRatios.set(font, r);
    return r;
  }

  var advances = new Map();
  function advance(font, px, ch) {
    var key = font + '\u0000' + px + '\u0000' + ch;
    var a = advances.get(key);
    if (a === undefined) {
      measureCtx.font = fontCss(font, px);
      a = Math.round(measureCtx.measureText(ch).width);
      if (advances.size > 20000) advances.clear();
      advances.set(key, a);
    }
    return a;
  }

  // The kerning of a pair in 1/64 pixel at a pixel size, from the build's table (the canvas cannot
  // tell it: it shapes words apart, so it loses the kerning beside a space), scaled as the
  // desktop's shaper scales a font unit.
  function kern(font, px, pair) {
    var table = SITE.kerning[font === 'systemFont' ? 'DejaVuSans.ttf' : font];
    var units = table && table.pairs[pair];
    if (!units) return 0;
    var mult = Math.floor((px * 64 * 65536) / table.upem);
    return Math.floor((units * mult + 32768) / 65536);
  }

  // One line as the desktop's font library lays it out, its pen in 1/64 pixel: each glyph's
  // advance rounded to the pixel grid, the font's kerning between pairs on top, and the line as
  // wide as its pen travels or its last glyph's ink reaches,
  // from its first glyph's ink when that starts left of the pen; as high as the font's ascent
  // and descent together, rounded up. Returns [width, height, ascent, the glyphs' pen positions
  // from the line's left edge].
  var textSizes = new Map();
  function textMetrics(font, px, text) {
    var key = font + '\u0000' + px + '\u0000' + text;
    var m = textSizes.get(key);
    if (m) return m;
    var r = ratiosOf(font);
    measureCtx.font = fontCss(font, px);
    var chars = Array.from(text);
    var pens = [];
    var pen = 0;
    for (var i = 0; i < chars.length; i++) {
      if (i > 0) pen += kern(font, px, chars[i - 1] + chars[i]);
      pens.push(pen / 64);
      pen += advance(font, px, chars[i]) * 64;
    }
    pen /= 64;
    var width = 0;
    var left = 0;
    if (chars.length) {
      var first = measureCtx.measureText(chars[0]);
      var last = measureCtx.measureText(chars[chars.length - 1]);
      left = Math.min(0, Math.floor(-first.actualBoundingBoxLeft));
      var ink = Math.floor(pens[pens.length - 1]) + Math.ceil(last.actualBoundingBoxRight);
      width = Math.max(ink, Math.floor(pen)) - left;
    }
    m = [
      width,
      Math.ceil((r[0] + r[1]) * px - 1e-7),
      Math.ceil(r[0] * px - 1e-7),
      pens.map(function (p) {
        return Math.floor(p) - left;
      }),
    ];
    if (textSizes.size > 4000) textSizes.clear();
    textSizes.set(key, m);
    return m;
  }

  var drawn = new Set();
  function picture(path) {
    var e = images.get(path);
    if (e && e.state === 'ok') return e.img;
    if (!e && imageFiles.has(path)) loadImage(path, false);
    // While one density loads, the other stands in.
    var other = /@2x(\.[^.\/]*)?$/.test(path) ? path.replace(/@2x(\.[^.\/]*)?$/, '$1') : twinOf(path);
    var o = images.get(other);
    if (o && o.state === 'ok') return o.img;
    return e && e.state === 'failed' ? null : imageFiles.has(path) ? undefined : null;
  }

  var QuilboPage = (window.QuilboPage = {
    canvasSize: canvasSize,
    safeInsets: safeInsets,
    setCanvasSize: function (w, h) {
      canvas.width = w;
      canvas.height = h;
    },
    paintOnly: function (x, y, w, h) {
      only = [x, y, w, h];
    },
    paintBegin: function (r, g, b, x, y, w, h) {
      var c = target;
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.globalAlpha = 1;
      paintArea(c);
      c.fillStyle = rgb(r, g, b);
      c.fillRect(0, 0, c.canvas.width, c.canvas.height);
      c.fillStyle = '#000';
      c.fillRect(x, y, w, h);
      c.save();
      c.beginPath();
      c.rect(x, y, w, h);
      c.clip();
    },
    paintLayer: function () {
      var c = target;
      c.globalAlpha = 1;
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.drawImage(layer, only[0], only[1], only[2], only[3], only[0], only[1], only[2], only[3]);
    },
    layerBegin: function (w, h) {
      if (!layer) layer = document.createElement('canvas');
      if (layer.width !== w) layer.width = w;
      if (layer.height !== h) layer.height = h;
      if (!layerCtx) layerCtx = layer.getContext('2d', { alpha: false });
      target = layerCtx;
    },
    layerEnd: function () {
      target = ctx;
    },
    clip: function (x, y, w, h) {
      var c = target;
      c.restore();
      c.save();
      c.beginPath();
      c.rect(x, y, w, h);
      c.clip();
    },
    paintEnd: function () {
      target.restore();
      target.restore();
      only = null;
    },
    fill: function (x, y, w, h, r, g, b, a) {
      var c = target;
      var s = snap(x, y, w, h);
      c.globalAlpha = alpha8(a);
      c.fillStyle = rgb(r, g, b);
      c.fillRect(s[0], s[1], s[2], s[3]);
    },
    gradient: function (x, y, w, h, r0, g0, b0, r1, g1, b1, a) {
      var c = target;
      var s = snap(x, y, w, h);
      var gradient = c.createLinearGradient(0, s[1], 0, s[1] + s[3]);
      gradient.addColorStop(0, rgb(r0, g0, b0));
      gradient.addColorStop(1, rgb(r1, g1, b1));
      c.globalAlpha = alpha8(a);
      c.fillStyle = gradient;
      c.fillRect(s[0], s[1], s[2], s[3]);
    },
    imageExists: function (path) {
      // The game asks only for twins, from the density that wants them.
      if (/@2x(\.[^.\/]*)?$/.test(path)) twinMissing(path.replace(/@2x(\.[^.\/]*)?$/, '$1'));
      return imageFiles.has(path);
    },
    imageSize: function (path) {
      var img = picture(path);
      if (img === null) return [-1, -1];
      if (!img) return [0, 0];
      // A stand-in of the other density is cut as the one asked for would be.
      var e = images.get(path);
      if (e && e.state === 'ok') return [img.naturalWidth, img.naturalHeight];
      var k = /@2x(\.[^.\/]*)?$/.test(path) ? 2 : 0.5;
      return [img.naturalWidth * k, img.naturalHeight * k];
    },
    // 0: the picture cannot be loaded; 1: drawn; 2: still loading, drawn by its twin or not at
    // all, to be painted again once it is in.
    image: function (path, sx, sy, sw, sh, x, y, w, h, fx, fy, a) {
      var img = picture(path);
      if (img === null) return 0;
      var e = images.get(path);
      var drawnAs = e && e.state === 'ok' ? 1 : 2;
      if (!img || w <= 0 || h <= 0) return drawnAs;
      var c = target;
      var r = snap(x, y, w, h);
      x = r[0];
      y = r[1];
      w = r[2];
      h = r[3];
      if (w <= 0 || h <= 0) return drawnAs;
      c.globalAlpha = alpha8(a);
      c.setTransform(fx ? -1 : 1, 0, 0, fy ? -1 : 1, fx ? 2 * x + w : 0, fy ? 2 * y + h : 0);
      // When each picture is first on the screen, for tools/bench-web's timings.
      if (target === ctx && e && e.state === 'ok' && !drawn.has(path)) {
        drawn.add(path);
        if (performance.mark) performance.mark('quilbo:drawn:' + path);
      }
      if (sw < 0) {
        c.drawImage(img, x, y, w, h);
      } else {
        var k = e && e.state === 'ok' ? 1 : img.naturalWidth / QuilboPage.imageSize(path)[0];
        if (sw > 0 && sh > 0) c.drawImage(img, sx * k, sy * k, sw * k, sh * k, x, y, w, h);
      }
      c.setTransform(1, 0, 0, 1, 0, 0);
      return drawnAs;
    },
    textSize: function (font, px, text) {
      return textMetrics(font, px, text);
    },
    text: function (font, px, text, x, y, w, h, fx, fy, r, g, b, a) {
      var m = textMetrics(font, px, text);
      var c = target;
      var box = snap(x, y, w, h);
      x = box[0];
      y = box[1];
      w = box[2];
      h = box[3];
      if (w <= 0 || h <= 0) return;
      var sx = w / m[0];
      var sy = h / m[1];
      c.globalAlpha = alpha8(a);
      c.fillStyle = rgb(r, g, b);
      c.font = fontCss(font, px);
      c.textAlign = 'left';
      c.textBaseline = 'alphabetic';
      c.setTransform(fx ? -sx : sx, 0, 0, fy ? -sy : sy, fx ? x + w : x, fy ? y + h : y);
      // Glyph by glyph where the line was measured to put them.
      var chars = Array.from(text);
      for (var i = 0; i < chars.length; i++) c.fillText(chars[i], m[3][i], m[2]);
      c.setTransform(1, 0, 0, 1, 0, 0);
    },

    soundLength: function (file) {
      var l = SITE.sounds[file];
      return l && typeof l[1] === 'number' ? l[1] : -1;
    },
    soundLoad: function (id, file, stream) {
      sound.load(id, file, stream);
    },
    soundPlay: function (channel, id, loops, fade) {
      sound.play(channel, id, loops, fade);
    },
    soundPause: function (channel) {
      sound.pause(channel);
    },
    soundResume: function (channel) {
      sound.resume(channel);
    },
    soundMusicChannel: function (channel) {
      sound.setMusicChannel(channel);
    },
    soundStopAll: function () {
      sound.stopAll();
    },
    audioRunning: function () {
      return sound.running();
    },

    query: function (name) {
      return params.has(name) ? params.get(name) : null;
    },
    scriptText: function () {
      return scriptText;
    },
    started: function () {
      loading.hidden = true;
      if (scriptMode) {
        message.classList.add('banner');
        message.textContent = 'Running the script ' + params.get('script') + '…';
        message.hidden = false;
      }
    },
    scene: function (op, name) {
      sceneChanged(op, name);
    },
    goodbye: function () {
      q.state = 'goodbye';
      canvas.hidden = true;
      goodbyeScreen.hidden = false;
      document.getElementById('play-again').focus();
    },
    fail: function (text) {
      fail(text);
    },
    console: function (level, text) {
      (level >= 1 ? console.warn : console.log)(text);
    },
    finish: function (code, error) {
      q.finished = true;
      q.exitCode = code;
      q.error = error;
      message.textContent = 'The script ' + params.get('script') + ' ended with exit code ' + code +
        (error ? ': ' + error : '.');
      message.hidden = false;
    },
    keepScreenshot: function (name) {
      if (!offscreen) return;
      var url = offscreen.toDataURL('image/png');
      outputs.set(name, url);
      // The driver writes a bare name with ".png"; either finds it.
      if (!/\.[^.\/]*$/.test(name)) outputs.set(name + '.png', url);
    },
    keepDump: function (name, json) {
      outputs.set(name, JSON.parse(json));
    },
    offscreenBegin: function (w, h) {
      offscreen = document.createElement('canvas');
      offscreen.width = w;
      offscreen.height = h;
      target = offscreen.getContext('2d', { alpha: false });
    },
    offscreenEnd: function () {
      target = ctx;
    },
  });

  // ---- Sound ----------------------------------------------------------------------------------
  var sound = (function () {
    var AC = window.AudioContext || window.webkitAudioContext;
    var ac = null;
    var master = null;
    var sounds = new Map(); // id -> {file, stream}
    var buffers = new Map(); // file -> AudioBuffer, or null while decoding or failed
    var channels = new Map(); // channel -> what plays there
    var music = null; // {element, gain}
    var musicChannel = 0; // the game's, said before anything plays; 0 while it has none
    var pendingMusic = null; // the music asked for before the context ran

    function startPendingMusic() {
      if (!pendingMusic || !running() || document.hidden) return;
      var m = pendingMusic;
      pendingMusic = null;
      if (!m.paused) playMusic(musicChannel, m.file, m.loops, m.fadeMs);
    }

    if (AC) {
      try {
        ac = new AC();
        master = ac.createGain();
        // Headroom, so that two sounds at full scale together do not clip.
        master.gain.value = 0.6;
        master.connect(ac.destination);
        ac.addEventListener('statechange', function () {
          startPendingMusic();
        });
      } catch (e) {
        console.warn('no Web Audio, the game plays silent: ' + e.message);
        ac = null;
      }
    }
    // For tests and bug reports: the graph's ends, and the music's element once there is one.
    q.audio = {
      context: ac,
      master: master,
      music: function () {
        return music ? music.element : null;
      },
    };

    function mp3(file) {
      var s = SITE.sounds[file];
      return s ? s[0] : null;
    }

    function running() {
      return !!ac && ac.state === 'running';
    }

    // Fetched and decoded once; until then a play of it is skipped, never made late.
    function decode(file) {
      if (!ac || buffers.has(file)) return;
      buffers.set(file, null);
      if (!mp3(file)) {
        console.warn('cannot load sound ' + file + ': the site has no such sound');
        return;
      }
      fetchOk(mp3(file), 'the sound ' + file)
        .then(function (r) {
          return r.arrayBuffer();
        })
        .then(function (data) {
          return new Promise(function (resolve, reject) {
            ac.decodeAudioData(data, resolve, reject);
          });
        })
        .then(
          function (buffer) {
            buffers.set(file, buffer);
          },
          function (e) {
            console.warn('cannot load sound ' + file + ': ' + ((e && e.message) || 'it does not decode'));
          }
        );
    }

    function fadeGain(fadeMs) {
      var g = ac.createGain();
      if (fadeMs > 0) {
        g.gain.setValueAtTime(0, ac.currentTime);
        g.gain.linearRampToValueAtTime(1, ac.currentTime + fadeMs / 1000);
      }
      g.connect(master);
      return g;
    }

    function stop(channel) {
      var c = channels.get(channel);
      if (!c) return;
      channels.delete(channel);
      if (c.music) {
        music.element.pause();
        return;
      }
      if (c.source) {
        c.source.onended = null;
        try {
          c.source.stop();
        } catch (e) {
          /* never started */
        }
        c.source.disconnect();
      }
      c.gain.disconnect();
    }

    // Starts an effect's buffer `offset` seconds in; a bounded number of plays ends on its own.
    function startEffect(channel, c, offset) {
      var src = ac.createBufferSource();
      src.buffer = c.buffer;
      src.connect(c.gain);
      var length = c.buffer.duration;
      if (c.loops !== 0) src.loop = true;
      src.start(0, offset % length);
      if (c.loops > 0) src.stop(ac.currentTime + (c.loops + 1) * length - offset);
      src.onended = function () {
        if (channels.get(channel) === c && c.source === src) stop(channel);
      };
      c.source = src;
      c.startedAt = ac.currentTime - offset;
    }

    function playMusic(channel, file, loops, fadeMs) {
      if (!music) {
        var element = new Audio();
        element.preload = 'auto';
        var gain = ac.createGain();
        ac.createMediaElementSource(element).connect(gain);
        gain.connect(master);
        music = { element: element, gain: gain, plays: 0 };
        element.addEventListener('ended', function () {
          var c = channels.get(musicChannel);
          if (!c || !c.music) return;
          if (c.loops > 0 && ++c.played <= c.loops) {
            element.currentTime = 0;
            element.play().catch(function () {});
          } else {
            channels.delete(musicChannel);
          }
        });
      }
      var url = mp3(file);
      if (!url) return;
      if (music.element.getAttribute('src') !== url) music.element.src = url;
      music.element.loop = loops < 0;
      music.element.currentTime = 0;
      var g = music.gain.gain;
      g.cancelScheduledValues(ac.currentTime);
      g.setValueAtTime(fadeMs > 0 ? 0 : 1, ac.currentTime);
      if (fadeMs > 0) g.linearRampToValueAtTime(1, ac.currentTime + fadeMs / 1000);
      channels.set(channel, { music: true, loops: loops, played: 0 });
      music.element.play().catch(function () {});
    }

    return {
      running: running,
      load: function (id, file, stream) {
        sounds.set(id, { file: file, stream: stream });
      },
      // The calls and effects, fetched once the title's files are in; the music streams when
      // it is first played.
      fetchEffects: function () {
        sounds.forEach(function (s) {
          if (!s.stream) decode(s.file);
        });
      },
      stop: function () {
        if (ac && ac.state === 'running') ac.suspend().catch(function () {});
        if (music) music.element.pause();
      },
      // Asked for while the context does not run (before the first touch): dropped, as when
      // no channel is free.
      play: function (channel, id, loops, fadeMs) {
        var s = sounds.get(id);
        if (!s) return;
        if (!running()) {
          // The music that loops without end waits for the first touch rather than never
          // playing; everything else asked for meanwhile is dropped.
          if (ac && s.stream && channel === musicChannel && loops < 0)
            pendingMusic = { file: s.file, loops: loops, fadeMs: fadeMs, paused: false };
          return;
        }
        if (channel === musicChannel) pendingMusic = null;
        stop(channel);
        if (s.stream && channel === musicChannel) {
          playMusic(channel, s.file, loops, fadeMs);
          return;
        }
        decode(s.file); // a stream on an effect channel plays whole, as on the desktop
        var buffer = buffers.get(s.file);
        if (!buffer) return;
        var c = { buffer: buffer, loops: loops, gain: fadeGain(fadeMs), paused: null };
        channels.set(channel, c);
        startEffect(channel, c, 0);
      },
      pause: function (channel) {
        if (channel === musicChannel && pendingMusic) pendingMusic.paused = true;
        var c = channels.get(channel);
        if (!c || c.paused !== null && c.paused !== undefined) return;
        if (c.music) {
          c.paused = music.element.currentTime;
          music.element.pause();
          return;
        }
        c.paused = ac.currentTime - c.startedAt;
        c.source.onended = null;
        c.source.stop();
        c.source.disconnect();
        c.source = null;
      },
      resume: function (channel) {
        if (channel === musicChannel && pendingMusic) pendingMusic.paused = false;
        var c = channels.get(channel);
        if (!c || c.paused === null || c.paused === undefined) return;
        var at = c.paused;
        c.paused = null;
        if (c.music) {
          if (running()) music.element.play().catch(function () {});
          return;
        }
        var total = c.loops < 0 ? Infinity : (c.loops + 1) * c.buffer.duration;
        if (at >= total) {
          stop(channel);
          return;
        }
        startEffect(channel, c, at);
      },
      stopAll: function () {
        Array.from(channels.keys()).forEach(stop);
      },
      setMusicChannel: function (channel) {
        musicChannel = channel;
      },
      // The first touch or key lets the context run.
      start: function () {
        if (ac && ac.state === 'suspended' && !document.hidden) ac.resume().catch(function () {});
      },
      hide: function () {
        if (ac && ac.state === 'running') {
          ac.suspend();
          ac.wasRunning = true;
        }
      },
      show: function () {
        if (ac && ac.wasRunning) {
          ac.wasRunning = false;
          ac.resume().catch(function () {});
        }
      },
    };
  })();

  // ---- Frames ---------------------------------------------------------------------------------
  var frameRequest = 0;
  var timer = 0;
  var scheduling = false;

  function stopScheduling() {
    scheduling = false;
    if (frameRequest) cancelAnimationFrame(frameRequest);
    if (timer) clearTimeout(timer);
    frameRequest = timer = 0;
  }

  function wake() {
    if (!scheduling || document.hidden) return;
    if (timer) clearTimeout(timer);
    timer = 0;
    if (!frameRequest) frameRequest = requestAnimationFrame(onFrame);
  }

  // Text is measured as the game lays it out, so past its first frame (the splash, which has
  // none) the game waits for the fonts as a hidden page waits, its time held, rather than
  // measure with a stand-in.
  var heldForFonts = false;
  function holdForFonts() {
    if (heldForFonts) return;
    heldForFonts = true;
    q.waitingFor = 'fonts';
    game._quilbo_visibility(0);
    game._quilbo_tick();
  }
  function releaseFonts() {
    if (!heldForFonts || q.state === 'error') return;
    heldForFonts = false;
    q.waitingFor = '';
    if (!document.hidden) game._quilbo_visibility(1);
    wake();
  }

  function onFrame() {
    frameRequest = 0;
    if (!fontsIn && q.state === 'playing') {
      holdForFonts();
      return;
    }
    var delay = -1;
    // A script runs on virtual time, as fast as the page stays responsive.
    var until = performance.now() + (scriptMode ? 12 : 0);
    try {
      do {
        delay = game._quilbo_tick();
      } while (delay >= 0 && performance.now() < until);
    } catch (e) {
      failed(e);
      return;
    }
    if (q.state === 'error') return;
    if (q.state === 'loading') {
      q.state = 'playing'; // the first frame ran: the splash is on the screen
      if (!scriptMode) loadRest();
    }
    if (delay < 0) {
      stopScheduling();
      return;
    }
    if (document.hidden && !scriptMode) return; // coming back wakes it
    // While pictures change, passes keep to the display's frames; at rest the browser is asked
    // for no frames at all, only woken when the next game frame is due or input comes.
    if (delay === 0) frameRequest = requestAnimationFrame(onFrame);
    else
      timer = setTimeout(function () {
        timer = 0;
        onFrame();
      }, delay);
  }

  // ---- Input ----------------------------------------------------------------------------------
  var down = new Set();
  function pointer(phase, e) {
    var r = canvas.getBoundingClientRect();
    var x = ((e.clientX - r.left) * canvas.width) / r.width;
    var y = ((e.clientY - r.top) * canvas.height) / r.height;
    game._quilbo_pointer(phase, e.pointerId, x, y);
    wake();
  }

  // Every key by the name the desktop gives it: one lowercase word, so a key means the same in a
  // script or a recording wherever it was pressed. Letters follow the keyboard's layout, as the
  // desktop's do; digits and punctuation are read from the key's place when Shift changed them.
  var keyWords = {
    ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', ' ': 'space',
    Escape: 'back', Backspace: 'back', BrowserBack: 'back', Control: 'ctrl', AltGraph: 'alt',
    Meta: 'meta', OS: 'meta', ContextMenu: 'application', AudioVolumeUp: 'volumeup',
    AudioVolumeDown: 'volumedown', AudioVolumeMute: 'mute', MediaPlayPause: 'audioplay',
    MediaStop: 'audiostop', MediaTrackNext: 'audionext', MediaTrackPrevious: 'audioprev',
  };
  var punctuation = {
    '!': 'exclaim', '"': 'quotedbl', '#': 'hash', $: 'dollar', '%': 'percent', '&': 'ampersand',
    "'": 'apostrophe', '(': 'leftparen', ')': 'rightparen', '*': 'asterisk', '+': 'plus', ',': 'comma',
    '-': 'minus', '.': 'period', '/': 'slash', ':': 'colon', ';': 'semicolon', '<': 'less', '=': 'equals',
    '>': 'greater', '?': 'question', '@': 'at', '[': 'leftbracket', '\\': 'backslash', ']': 'rightbracket',
    '^': 'caret', _: 'underscore', '`': 'grave', '{': 'leftbrace', '|': 'bar', '}': 'rightbrace', '~': 'tilde',
  };
  // Places whose name does not follow from the key: the keypad's keys are named as the keys they
  // copy, whether or not Num Lock is on.
  var placeWords = {
    Minus: 'minus', Equal: 'equals', BracketLeft: 'leftbracket', BracketRight: 'rightbracket',
    Backslash: 'backslash', IntlBackslash: 'backslash', Semicolon: 'semicolon', Quote: 'apostrophe',
    Backquote: 'grave', Comma: 'comma', Period: 'period', Slash: 'slash', NumpadAdd: 'plus',
    NumpadSubtract: 'minus', NumpadMultiply: 'asterisk', NumpadDivide: 'slash', NumpadDecimal: 'period',
    NumpadEqual: 'equals', NumpadComma: 'comma', NumpadEnter: 'enter',
  };
  function keyName(e) {
    var k = e.key;
    var place = /^(?:Digit|Numpad)([0-9])$/.exec(e.code || '');
    if (place) return place[1];
    if (placeWords[e.code] && (e.shiftKey || /^Numpad/.test(e.code) || !punctuation[k])) return placeWords[e.code];
    if (/^[A-Za-z0-9]$/.test(k)) return k.toLowerCase();
    if (punctuation[k]) return punctuation[k];
    if (keyWords[k]) return keyWords[k];
    // The rest as the desktop squeezes SDL's names: "PageUp" is pageup, "F5" f5. A dead key, one
    // the browser cannot tell (Unidentified) or an input method's has no name.
    if (k === 'Dead' || k === 'Unidentified' || k === 'Process' || !/^[A-Za-z0-9]+$/.test(k)) return null;
    return k.toLowerCase();
  }

  // The keys the game acts on, kept from the page: no scrolling, no moving the browser's focus.
  var gameKeys = new Set(['up', 'down', 'left', 'right', 'tab', 'enter', 'space', 'back']);

  function sendKey(name, down) {
    var size = lengthBytesUTF8(name) + 1;
    var p = game._malloc(size);
    stringToUTF8(name, p, size);
    game._quilbo_key(p, down ? 1 : 0);
    game._free(p);
    wake();
  }

  function onKey(e, down) {
    var name = keyName(e);
    if (!name || name === 'f11') return; // F11 is the browser's full screen, as it is the window's
    // The browser's own shortcuts (Ctrl+L, Alt+Left...) stay the browser's.
    if (gameKeys.has(name) && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
    if (e.repeat) return; // a held key is one press, as on the desktop
    sendKey(name, down);
  }

  function listen() {
    canvas.addEventListener('pointerdown', function (e) {
      sound.start();
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      if (down.has(e.pointerId)) return;
      down.add(e.pointerId);
      try {
        canvas.setPointerCapture(e.pointerId);
      } catch (err) {
        /* a pointer already gone */
      }
      pointer(0, e);
    });
    canvas.addEventListener('pointermove', function (e) {
      if (down.has(e.pointerId)) pointer(1, e);
    });
    canvas.addEventListener('pointerup', function (e) {
      sound.start(); // a phone's browser counts the end of a touch, not its start, as a gesture
      if (!down.delete(e.pointerId)) return;
      pointer(2, e);
    });
    canvas.addEventListener('pointercancel', function (e) {
      if (!down.delete(e.pointerId)) return;
      pointer(3, e);
    });
    // A pointer the canvas lost without an up (the window lost focus, the browser took it) is
    // a cancelled touch, so no press is left half done.
    canvas.addEventListener('lostpointercapture', function (e) {
      if (!down.delete(e.pointerId)) return;
      pointer(3, e);
    });
    canvas.addEventListener('contextmenu', function (e) {
      e.preventDefault();
    });
    window.addEventListener('touchstart', sound.start, { passive: true });
    window.addEventListener('touchend', sound.start, { passive: true });
    window.addEventListener('keydown', function (e) {
      sound.start();
      onKey(e, true);
    });
    window.addEventListener('keyup', function (e) {
      onKey(e, false);
    });
    // The browser's back is the phone's back key: the state pushed at start is popped, and
    // pushed again so the next back is heard too.
    history.pushState({ quilbo: true }, '');
    window.addEventListener('popstate', function () {
      if (q.state !== 'playing') return;
      history.pushState({ quilbo: true }, '');
      sendKey('back', true);
      sendKey('back', false);
    });
    function resized() {
      game._quilbo_resized();
      wake();
    }
    window.addEventListener('resize', resized);
    window.addEventListener('orientationchange', resized);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', resized);
    document.addEventListener('visibilitychange', function () {
      if (q.state === 'error') return;
      if (document.hidden) {
        sound.hide();
        game._quilbo_visibility(0);
        game._quilbo_tick();
        if (frameRequest) cancelAnimationFrame(frameRequest);
        if (timer) clearTimeout(timer);
        frameRequest = timer = 0;
      } else {
        sound.show();
        if (!heldForFonts) game._quilbo_visibility(1);
        wake();
      }
    });
  }

  document.getElementById('play-again').addEventListener('click', function () {
    location.reload();
  });

  // ---- Start ----------------------------------------------------------------------------------
  // A fault anywhere in the page's code (a frame, an input handler, a promise) stops the game
  // with a message rather than leave a canvas that no longer moves.
  function failed(e) {
    var what = (e && e.message) || String(e);
    fail('Quilbo stopped because of a fault: ' + what + '. Reload the page to play again.');
  }
  window.addEventListener('error', function (e) {
    failed(e.error || e.message);
  });
  window.addEventListener('unhandledrejection', function (e) {
    failed(e.reason);
  });

  // The offline copy: the service worker is asked for once the title is up, keeping what the
  // page has; everything else for offline play only once the first board has ended, so the
  // first visit carries no more than it plays. `quilbo.offline` says how far it is.
  var worker = 'serviceWorker' in navigator && location.protocol !== 'file:' && !scriptMode;
  q.offline = worker ? 'none' : 'unavailable';
  var registered = null;
  function keepOffline(files) {
    return registered.then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (reg) {
      return new Promise(function (resolve, reject) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function (e) {
          if (e.data && e.data.failed) reject(new Error(e.data.failed));
          else resolve();
        };
        reg.active.postMessage({ keep: files }, [channel.port2]);
      });
    });
  }
  function offlineFailed(e) {
    q.offline = 'unavailable';
    console.warn('no offline copy: ' + e.message);
  }
  function urls(paths) {
    return paths.map(function (p) {
      return SITE.images[p];
    });
  }
  var titleUp = false;
  var boardEnded = false;
  var shownScene = '';
  function sceneChanged(op, name) {
    var left = shownScene;
    if (op === 'goto') shownScene = name;
    if (!worker) return;
    if (!titleUp && op === 'goto' && name === 'mainScreen') {
      titleUp = true;
      registered = navigator.serviceWorker.register('sw.js');
      keepOffline(urls(ofDensity([splashPicture].concat(titlePictures)))).then(function () {
        if (q.offline === 'none') q.offline = 'partial';
      }, offlineFailed);
    }
    var ends = (op === 'showOverlay' && (name === 'won' || name === 'lost')) || (op === 'goto' && left === 'playGUI');
    if (titleUp && !boardEnded && ends) {
      boardEnded = true;
      var sounds = Object.keys(SITE.sounds).map(function (f) {
        return SITE.sounds[f][0];
      });
      keepOffline(urls(ofDensity(Array.from(imageFiles))).concat(sounds, SITE.offline.icons)).then(function () {
        if (q.offline !== 'unavailable') q.offline = 'complete';
      }, offlineFailed);
    }
  }

  if (scriptMode && scriptProblem(params.get('script'))) {
    fail(scriptProblem(params.get('script')));
    return;
  }
  var assetsIn = scriptMode ? loadForScript() : loadFirst();
  // Said at once, whether or not the game's code is in yet; then main never runs.
  assetsIn.catch(function (e) {
    fail('Quilbo cannot start: ' + e.message + '. Check the connection and reload the page.');
  });
  if (!scriptMode) {
    // The fonts once the program's bytes are in, while it compiles and the splash's picture
    // finishes: early enough that the game is seldom held for them, late enough not to slow
    // the first picture.
    var programIn = function (list) {
      return list.getEntries().some(function (e) {
        return e.name.slice(-SITE.program.wasm.length) === SITE.program.wasm;
      });
    };
    if (typeof PerformanceObserver === 'function') {
      var watch = new PerformanceObserver(function (list) {
        if (programIn(list) && !fontsLoaded) loadFontsFirst();
      });
      watch.observe({ type: 'resource', buffered: true });
    }
    assetsIn.then(function () {
      if (!fontsLoaded) loadFontsFirst();
    }, function () {});
  }
  window.Module = {
    canvas: canvas,
    // The program's files carry a hash of their content in their names.
    locateFile: function (path) {
      return path === 'quilbo.wasm' ? SITE.program.wasm : path;
    },
    preRun: [
      function () {
        addRunDependency('quilbo-assets');
        assetsIn.then(
          function () {
            if (q.state !== 'error') removeRunDependency('quilbo-assets');
          },
          function () {}
        );
      },
    ],
    postRun: [
      function () {
        if (q.state === 'error') return;
        game = window.Module;
        if (q.state === 'loading' || q.state === 'playing') {
          if (!scriptMode) listen();
          scheduling = true;
          wake();
        }
      },
    ],
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
    },
    onAbort: function (what) {
      fail('Quilbo stopped: ' + what);
    },
  };
  var script = document.createElement('script');
  script.src = SITE.program.js;
  script.onerror = function () {
    fail('Quilbo cannot start: could not load the game\'s code. Check the connection and reload the page.');
  };
  document.body.appendChild(script);
})();
