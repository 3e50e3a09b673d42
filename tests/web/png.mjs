// A small PNG reader and picture comparison, so screenshots from the page and from the desktop
// renderer can be compared without a picture library.
import zlib from 'node:zlib';

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const channelsOf = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Decodes a non-interlaced PNG of 8 bits a sample (any colour type) into RGBA bytes.
export function decodePng(bytes) {
  const buf = Buffer.from(bytes);
  if (buf.length < 8 || !buf.subarray(0, 8).equals(signature)) throw new Error('not a PNG file');
  let at = 8;
  let header = null;
  let palette = null;
  let transparency = null;
  const data = [];
  while (at + 8 <= buf.length) {
    const length = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + length);
    if (body.length < length) throw new Error(`PNG cut short in chunk ${type}`);
    if (type === 'IHDR') {
      header = {
        width: body.readUInt32BE(0),
        height: body.readUInt32BE(4),
        depth: body[8],
        colour: body[9],
        interlace: body[12],
      };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      transparency = body;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!header) throw new Error('PNG without a header');
  const { width, height, depth, colour, interlace } = header;
  if (depth !== 8) throw new Error(`PNG of ${depth} bits a sample: only 8 are read here`);
  if (interlace !== 0) throw new Error('interlaced PNG: not read here');
  const channels = channelsOf[colour];
  if (!channels) throw new Error(`PNG colour type ${colour} unknown`);
  if (colour === 3 && !palette) throw new Error('palette PNG without a palette');

  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('PNG image data cut short');
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const prior = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = prior[i];
      const c = i >= channels ? prior[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) v += paeth(a, b, c);
      else if (filter !== 0) throw new Error(`PNG row filter ${filter} unknown`);
      row[i] = v & 0xff;
    }
  }

  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    const s = p * channels;
    let r;
    let g;
    let b;
    let a = 255;
    if (colour === 0 || colour === 4) {
      r = g = b = rows[s];
      if (colour === 4) a = rows[s + 1];
    } else if (colour === 3) {
      const index = rows[s];
      r = palette[index * 3];
      g = palette[index * 3 + 1];
      b = palette[index * 3 + 2];
      if (transparency && index < transparency.length) a = transparency[index];
    } else {
      r = rows[s];
      g = rows[s + 1];
      b = rows[s + 2];
      if (colour === 6) a = rows[s + 3];
    }
    rgba[p * 4] = r;
    rgba[p * 4 + 1] = g;
    rgba[p * 4 + 2] = b;
    rgba[p * 4 + 3] = a;
  }
  return { width, height, rgba };
}

// A PNG given as a data URL (what the page hands back).
export function decodePngDataUrl(url) {
  const m = /^data:image\/png;base64,(.*)$/s.exec(url || '');
  if (!m) throw new Error(`not a PNG data URL: ${String(url).slice(0, 40)}`);
  return decodePng(Buffer.from(m[1], 'base64'));
}

// How far apart two pictures of the same size are: the mean difference of a colour sample (0 to
// 255) pixel by pixel, and the largest difference between the average colours of the same square
// of `tile` by `tile` pixels in both, with where that square is. Two rasterisers smooth every edge
// a little differently, which averages out in a square; a thing missing, moved or miscoloured
// does not. Pixels are taken as they would show on black.
export function difference(a, b, tile = 16) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`pictures of different sizes: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  const across = Math.ceil(a.width / tile);
  const squares = across * Math.ceil(a.height / tile);
  const sums = new Float64Array(squares * 3); // a minus b, by colour
  const counts = new Float64Array(squares);
  let sum = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const p = (y * a.width + x) * 4;
      const t = Math.floor(y / tile) * across + Math.floor(x / tile);
      counts[t]++;
      for (let c = 0; c < 3; c++) {
        const d = (a.rgba[p + c] * a.rgba[p + 3] - b.rgba[p + c] * b.rgba[p + 3]) / 255;
        sums[t * 3 + c] += d;
        sum += Math.abs(d);
      }
    }
  }
  let worst = 0;
  let worstAt = [0, 0];
  for (let t = 0; t < squares; t++) {
    let d = 0;
    for (let c = 0; c < 3; c++) d += Math.abs(sums[t * 3 + c]) / counts[t];
    if (d / 3 > worst) {
      worst = d / 3;
      worstAt = [(t % across) * tile, Math.floor(t / across) * tile];
    }
  }
  return { mean: sum / (a.width * a.height * 3), worstTile: worst, worstAt };
}
