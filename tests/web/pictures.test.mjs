// Pictures at the edges: one whose header declares more pixels than the game draws is refused
// before it is decoded, said once on the console, and the game plays on; a twin the site lacks is
// said once and its plain picture drawn.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, sum]);
}

// Whole, checksummed chunks declaring width by height RGBA pixels around an empty image stream.
function pngDeclaring(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', Buffer.from([0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01])),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// An extended WebP header declaring its canvas, with nothing after it.
function webpDeclaring(width, height) {
  const body = Buffer.alloc(10);
  body.writeUIntLE(width - 1, 4, 3);
  body.writeUIntLE(height - 1, 7, 3);
  const vp8x = Buffer.concat([Buffer.from('VP8X', 'latin1'), Buffer.from([10, 0, 0, 0]), body]);
  const size = Buffer.alloc(4);
  size.writeUInt32LE(4 + vp8x.length);
  return Buffer.concat([Buffer.from('RIFF', 'latin1'), size, Buffer.from('WEBP', 'latin1'), vp8x]);
}

test('a picture declaring more pixels than the game draws is named once and the game is still won', async () => {
  const refused = [
    { file: 'images/tile-back-2@2x.png', type: 'image/png', body: pngDeclaring(60000, 60000), size: '60000 by 60000' },
    { file: 'images/back-play@2x.png', type: 'image/webp', body: webpDeclaring(16000, 16000), size: '16000 by 16000' },
  ];
  await h.withPage(
    site.browser,
    site.server,
    'phone',
    async (page, { context }) => {
      const said = [];
      page.on('console', (m) => said.push(m.text()));
      for (const r of refused) {
        const stem = r.file.replace(/\.png$/, '').replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
        await context.route(new RegExp(`/assets/${stem}\\.[^/]*$`), (route) =>
          route.fulfill({ status: 200, contentType: r.type, body: r.body }),
        );
      }
      await h.openGame(page, site.server, 'seed=7');
      await h.winBoard(page);
      for (const r of refused) {
        const line = `cannot load image ${r.file}: declares ${r.size} pixels, more than the game draws`;
        assert.equal(said.filter((t) => t === line).length, 1, `"${line}" once among:\n${said.join('\n')}`);
      }
    },
    { context: { serviceWorkers: 'block' } },
  );
});

test('a twin the site lacks is named once and its plain picture drawn', async () => {
  const root = h.siteCopy();
  const html = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
  const script = path.join(root, /src="([^"]*page[^"]*\.js)"/.exec(html)[1]);
  const text = fs.readFileSync(script, 'utf8');
  const entry = /"images\/star-sheet@2x\.png":"[^"]*",/;
  assert.match(text, entry);
  fs.writeFileSync(script, text.replace(entry, ''));
  // The server would send the build's compressed copies, which still name the twin.
  for (const suffix of ['.br', '.gz']) fs.rmSync(script + suffix, { force: true });
  const server = await h.serve(root);
  try {
    await h.withPage(
      site.browser,
      server,
      'phone',
      async (page) => {
        const said = [];
        page.on('console', (m) => said.push(m.text()));
        await h.openGame(page, server, 'seed=7');
        await h.winBoard(page);
        const line = 'cannot find the picture images/star-sheet@2x.png: drawing images/star-sheet.png in its place';
        assert.equal(said.filter((t) => t === line).length, 1, `"${line}" once among:\n${said.join('\n')}`);
        assert.ok(!said.some((t) => /cannot find the picture/.test(t) && t !== line), said.join('\n'));
      },
      { context: { serviceWorkers: 'block' } },
    );
  } finally {
    await server.stop();
  }
});
