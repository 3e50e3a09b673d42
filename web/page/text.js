// Text measured as the desktop's font library lays a line out, so the game's layout and dumps
// are the same on the page.
import { SITE } from './shared.js';
import { fontFamilies } from './load.js';

let measureCtx = null;
function measurer() {
  if (!measureCtx) measureCtx = document.createElement('canvas').getContext('2d');
  return measureCtx;
}

export function fontCss(font, px) {
  let family = fontFamilies.get(font === 'systemFont' ? 'DejaVuSans.ttf' : font);
  if (!family && font !== 'systemFont') family = fontFamilies.get('DejaVuSans.ttf');
  return px + 'px ' + (family ? '"' + family + '", ' : '') + 'sans-serif';
}

// The font's own ascent and descent per pixel of size, measured once at a size where the
// canvas's whole-pixel rounding no longer shows.
const fontRatios = new Map();
function ratiosOf(font) {
  let r = fontRatios.get(font);
  if (r) return r;
  measurer().font = fontCss(font, 10000);
  const t = measureCtx.measureText('x');
  if (typeof t.fontBoundingBoxAscent === 'number') {
    r = [t.fontBoundingBoxAscent / 10000, t.fontBoundingBoxDescent / 10000];
  } else {
    // Browsers without the font's box in canvas metrics: the page lays a line out, and its
    // baseline shows where an empty inline block sits.
    const line = document.createElement('div');
    line.style.cssText =
      'position:absolute;visibility:hidden;white-space:nowrap;line-height:normal;font:' + fontCss(font, 1000);
    const text = document.createElement('span');
    text.textContent = 'x';
    const mark = document.createElement('span');
    mark.style.cssText = 'display:inline-block;width:1px;height:0';
    line.appendChild(text);
    line.appendChild(mark);
    document.body.appendChild(line);
    const ascent = mark.offsetTop - text.offsetTop;
    r = [ascent / 1000, (text.offsetHeight - ascent) / 1000];
    document.body.removeChild(line);
  }
  fontRatios.set(font, r);
  return r;
}

const advances = new Map();
function advance(font, px, ch) {
  const key = font + '\u0000' + px + '\u0000' + ch;
  let a = advances.get(key);
  if (a === undefined) {
    measurer().font = fontCss(font, px);
    // Rounded as FreeType rounds it: to 1/64 pixel, then to the pixel with halves up, so an
    // advance of 14.496 pixels (928/64) is 15, not 14.
    a = Math.floor((Math.round(measureCtx.measureText(ch).width * 64) + 32) / 64);
    if (advances.size > 20000) advances.clear();
    advances.set(key, a);
  }
  return a;
}

// The kerning of a pair in 1/64 pixel at a pixel size, from the build's table (the canvas cannot
// tell it: it shapes words apart, so it loses the kerning beside a space), scaled as the
// desktop's shaper scales a font unit.
function kern(font, px, pair) {
  const table = SITE.kerning[font === 'systemFont' ? 'DejaVuSans.ttf' : font];
  const units = table && table.pairs[pair];
  if (!units) return 0;
  const mult = Math.floor((px * 64 * 65536) / table.upem);
  return Math.floor((units * mult + 32768) / 65536);
}

// One line as the desktop's font library lays it out, its pen in 1/64 pixel: each glyph's
// advance rounded to the pixel grid, the font's kerning between pairs on top, and the line as
// wide as its pen travels or its last glyph's ink reaches,
// from its first glyph's ink when that starts left of the pen; as high as the font's ascent
// and descent together, rounded up. Returns [width, height, ascent, the glyphs' pen positions
// from the line's left edge].
const textSizes = new Map();
export function textMetrics(font, px, text) {
  const key = font + '\u0000' + px + '\u0000' + text;
  let m = textSizes.get(key);
  if (m) return m;
  const r = ratiosOf(font);
  measureCtx.font = fontCss(font, px);
  const chars = Array.from(text);
  const pens = [];
  let pen = 0;
  for (let i = 0; i < chars.length; i++) {
    if (i > 0) pen += kern(font, px, chars[i - 1] + chars[i]);
    pens.push(pen / 64);
    pen += advance(font, px, chars[i]) * 64;
  }
  pen /= 64;
  let width = 0;
  let left = 0;
  if (chars.length) {
    const first = measureCtx.measureText(chars[0]);
    const last = measureCtx.measureText(chars[chars.length - 1]);
    left = Math.min(0, Math.floor(-first.actualBoundingBoxLeft));
    const ink = Math.floor(pens[pens.length - 1]) + Math.ceil(last.actualBoundingBoxRight);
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
