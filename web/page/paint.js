// Painting: the game's draw lists on the canvas (or a script's offscreen picture), each call
// landing on whole pixels as the desktop's renderers put it.
import { canvas, canvasSize, game, outputs, q } from './shared.js';
import { imageFiles, images, loadImage, twinMissing, twinOf } from './load.js';
import { fontCss, textMetrics } from './text.js';

let ctx = null;
// The canvas the paint calls go to: the screen, or a script's offscreen picture.
let target = null;
let offscreen = null;
// The area the next paint changes, [x, y, w, h]; null: the whole canvas.
let only = null;
// The backgrounds painted whole on a canvas of their own, for areas to copy.
let layer = null;
let layerCtx = null;

// The screen's canvas 2D, or false when the browser gives none.
export function initPainting() {
  ctx = canvas.getContext && canvas.getContext('2d', { alpha: false });
  if (!ctx) return false;
  target = ctx;
  // The game paints only what changed; a canvas that lost its contents is painted whole again.
  canvas.addEventListener('contextrestored', function () {
    if (game) game._quilbo_repaint_whole();
  });
  // For tests: the picture on the canvas painted again whole, at once.
  q.repaintWhole = function () {
    if (game) game._quilbo_repaint_whole();
  };
  return true;
}

const probe = document.getElementById('safe-area');
function safeInsets() {
  const s = getComputedStyle(probe);
  return [s.paddingTop, s.paddingLeft, s.paddingBottom, s.paddingRight].map(function (v) {
    return parseFloat(v) || 0;
  });
}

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
  const screen = target === ctx || target === layerCtx;
  if (!screen) return [Math.trunc(x), Math.trunc(y), Math.trunc(w), Math.trunc(h)];
  const x0 = Math.round(x);
  const y0 = Math.round(y);
  return [x0, y0, Math.round(x + w) - x0, Math.round(y + h) - y0];
}

// The pictures drawn on the screen so far, each marked once for tools/bench-web.
const drawn = new Set();
function picture(path) {
  const e = images.get(path);
  if (e && e.state === 'ok') return e.img;
  if (!e && imageFiles.has(path)) loadImage(path, false);
  // While one density loads, the other stands in.
  const other = /@2x(\.[^./]*)?$/.test(path) ? path.replace(/@2x(\.[^./]*)?$/, '$1') : twinOf(path);
  const o = images.get(other);
  if (o && o.state === 'ok') return o.img;
  return e && e.state === 'failed' ? null : imageFiles.has(path) ? undefined : null;
}

// A picture's size in the game's pixels: [-1, -1] when it cannot be loaded, [0, 0] while it loads.
function imageSize(path) {
  const img = picture(path);
  if (img === null) return [-1, -1];
  if (!img) return [0, 0];
  // A stand-in of the other density is cut as the one asked for would be.
  const e = images.get(path);
  if (e && e.state === 'ok') return [img.naturalWidth, img.naturalHeight];
  const k = /@2x(\.[^./]*)?$/.test(path) ? 2 : 0.5;
  return [img.naturalWidth * k, img.naturalHeight * k];
}

// The bridge's calls for painting.
export const paintCalls = {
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
    const c = target;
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
    const c = target;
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
    const c = target;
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
    const c = target;
    const s = snap(x, y, w, h);
    c.globalAlpha = alpha8(a);
    c.fillStyle = rgb(r, g, b);
    c.fillRect(s[0], s[1], s[2], s[3]);
  },
  gradient: function (x, y, w, h, r0, g0, b0, r1, g1, b1, a) {
    const c = target;
    const s = snap(x, y, w, h);
    const gradient = c.createLinearGradient(0, s[1], 0, s[1] + s[3]);
    gradient.addColorStop(0, rgb(r0, g0, b0));
    gradient.addColorStop(1, rgb(r1, g1, b1));
    c.globalAlpha = alpha8(a);
    c.fillStyle = gradient;
    c.fillRect(s[0], s[1], s[2], s[3]);
  },
  imageExists: function (path) {
    // The game asks only for twins, from the density that wants them.
    if (/@2x(\.[^./]*)?$/.test(path)) twinMissing(path.replace(/@2x(\.[^./]*)?$/, '$1'));
    return imageFiles.has(path);
  },
  imageSize: imageSize,
  // 0: the picture cannot be loaded; 1: drawn; 2: still loading, drawn by its twin or not at
  // all, to be painted again once it is in.
  image: function (path, sx, sy, sw, sh, x, y, w, h, fx, fy, a) {
    const img = picture(path);
    if (img === null) return 0;
    const e = images.get(path);
    const drawnAs = e && e.state === 'ok' ? 1 : 2;
    if (!img || w <= 0 || h <= 0) return drawnAs;
    const c = target;
    [x, y, w, h] = snap(x, y, w, h);
    if (w <= 0 || h <= 0) return drawnAs;
    c.globalAlpha = alpha8(a);
    c.setTransform(fx ? -1 : 1, 0, 0, fy ? -1 : 1, fx ? 2 * x + w : 0, fy ? 2 * y + h : 0);
    // When each picture is first on the screen, for tools/bench-web's timings. The backgrounds'
    // layer counts: what is painted there is copied to the screen in the same paint, and a
    // background that came in while the layer was kept is never drawn on the screen itself.
    if ((target === ctx || target === layerCtx) && e && e.state === 'ok' && !drawn.has(path)) {
      drawn.add(path);
      if (performance.mark) performance.mark('quilbo:drawn:' + path);
    }
    if (sw < 0) {
      c.drawImage(img, x, y, w, h);
    } else {
      const k = e && e.state === 'ok' ? 1 : img.naturalWidth / imageSize(path)[0];
      if (sw > 0 && sh > 0) c.drawImage(img, sx * k, sy * k, sw * k, sh * k, x, y, w, h);
    }
    c.setTransform(1, 0, 0, 1, 0, 0);
    return drawnAs;
  },
  textSize: function (font, px, text) {
    return textMetrics(font, px, text);
  },
  text: function (font, px, text, x, y, w, h, fx, fy, r, g, b, a) {
    const m = textMetrics(font, px, text);
    const c = target;
    [x, y, w, h] = snap(x, y, w, h);
    if (w <= 0 || h <= 0) return;
    const sx = w / m[0];
    const sy = h / m[1];
    c.globalAlpha = alpha8(a);
    c.fillStyle = rgb(r, g, b);
    c.font = fontCss(font, px);
    c.textAlign = 'left';
    c.textBaseline = 'alphabetic';
    c.setTransform(fx ? -sx : sx, 0, 0, fy ? -sy : sy, fx ? x + w : x, fy ? y + h : y);
    // Glyph by glyph where the line was measured to put them.
    const chars = Array.from(text);
    for (let i = 0; i < chars.length; i++) c.fillText(chars[i], m[3][i], m[2]);
    c.setTransform(1, 0, 0, 1, 0, 0);
  },
  keepScreenshot: function (name) {
    if (!offscreen) return;
    const url = offscreen.toDataURL('image/png');
    outputs.set(name, url);
    // The driver writes a bare name with ".png"; either finds it.
    if (!/\.[^./]*$/.test(name)) outputs.set(name + '.png', url);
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
};
