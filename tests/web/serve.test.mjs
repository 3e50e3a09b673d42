// tools/serve-web: the right types, nothing outside the folder, the compressed copies the browser
// takes, answers to revisits, long addresses, where it listens and what it says.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { spawn } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import * as h from './harness.mjs';

// A raw request, so that paths with `..` reach the server as written.
function get(origin, rawPath, { host, headers = {}, method = 'GET' } = {}) {
  const url = new URL(origin);
  return new Promise((done, failed) => {
    const options = { host: host || url.hostname, port: url.port, path: rawPath, method, headers, agent: false };
    const req = http.request(options, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('error', failed);
      res.on('end', () =>
        done({ status: res.statusCode, type: res.headers['content-type'], headers: res.headers, body: Buffer.concat(chunks) }),
      );
    });
    req.on('error', failed);
    // A response cut short fails the test instead of stalling it.
    req.setTimeout(20000, () => req.destroy(new Error(`no answer to ${method} ${rawPath.slice(0, 80)}`)));
    req.end();
  });
}

function lanAddress() {
  for (const list of Object.values(os.networkInterfaces())) {
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) return a.address;
  }
  return null;
}

describe('serving a folder', () => {
  let base;
  let server;
  before(async () => {
    base = h.tempDir('serve');
    const site = path.join(base, 'site');
    fs.mkdirSync(path.join(site, 'assets/sounds'), { recursive: true });
    const files = {
      'index.html': '<!doctype html>',
      'quilbo.js': '',
      'quilbo.wasm': '\0asm',
      'manifest.webmanifest': '{}',
      'page.css': '',
      'assets/a.png': '',
      'assets/sounds/a.mp3': '',
      'assets/sounds/lengths.json': '{}',
      'assets/DejaVuSans.ttf': '',
      'assets/odd.xyz': '',
    };
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(site, name), text);
    fs.writeFileSync(path.join(base, 'secret.txt'), 'not to be served');
    fs.symlinkSync('../secret.txt', path.join(site, 'leak.txt'));
    fs.symlinkSync('..', path.join(site, 'up'));
    fs.symlinkSync('index.html', path.join(site, 'inside.html'));
    server = await h.serve(site);
  });
  after(() => server?.stop());

  const types = [
    ['/', 'text/html'],
    ['/index.html?seed=7', 'text/html'],
    ['/quilbo.js', 'text/javascript'],
    ['/quilbo.wasm', 'application/wasm'],
    ['/manifest.webmanifest', 'application/manifest+json'],
    ['/page.css', 'text/css'],
    ['/assets/a.png', 'image/png'],
    ['/assets/sounds/a.mp3', 'audio/mpeg'],
    ['/assets/sounds/lengths.json', 'application/json'],
    ['/assets/DejaVuSans.ttf', 'font/ttf'],
    ['/assets/odd.xyz', 'application/octet-stream'],
    ['/inside.html', 'text/html'],
  ];
  for (const [where, type] of types) {
    test(`${where} is served as ${type}`, async () => {
      const res = await get(server.origin, where);
      assert.equal(res.status, 200);
      assert.equal(res.type.split(';')[0], type);
    });
  }

  const refused = ['/missing.js', '/../secret.txt', '/%2e%2e/secret.txt', '/assets/..%2f..%2fsecret.txt', '/leak.txt', '/up/secret.txt', '/assets/%00.png'];
  for (const where of refused) {
    test(`${where} is not found`, async () => {
      const res = await get(server.origin, where);
      assert.equal(res.status, 404);
      assert.ok(!res.body.toString().includes('not to be served'));
    });
  }
});

// A text file with its brotli and gzip copies beside it, as the build leaves them.
function writeWithCopies(dir, name, text, copies = ['.br', '.gz']) {
  const file = path.join(dir, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  if (copies.includes('.br')) fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(text));
  if (copies.includes('.gz')) fs.writeFileSync(`${file}.gz`, zlib.gzipSync(text));
  return file;
}

function decoded(res) {
  const coding = res.headers['content-encoding'];
  if (coding === 'br') return zlib.brotliDecompressSync(res.body);
  if (coding === 'gzip') return zlib.gunzipSync(res.body);
  assert.equal(coding, undefined, 'a coding the test does not know');
  return res.body;
}

describe('compressed copies, revisits and long addresses', () => {
  let site;
  let server;
  const text = {};
  before(async () => {
    site = h.tempDir('copies');
    const write = (name, copies) => {
      text[name] = `${name}: ${'the same words again and again, '.repeat(40)}\n`;
      writeWithCopies(site, name, text[name], copies);
    };
    write('index.html');
    write('page.js');
    write('only-gzip.json', ['.gz']);
    write('page.css', []);
    write('quilbo.3fa2b1c09d.js');
    write('stale.js');
    // A copy from an earlier build, older than its file: never the file's content.
    fs.writeFileSync(path.join(site, 'stale.js.br'), zlib.brotliCompressSync('what the file said before'));
    const hourAgo = new Date(Date.now() - 3600e3);
    fs.utimesSync(path.join(site, 'stale.js.br'), hourAgo, hourAgo);
    const plain = ['assets/images/back-main.0a1b2c3d.webp', 'assets/x.0a1b2c3.webp', 'assets/x.0a1b2c3g.webp', 'deadbeef12.js'];
    for (const name of plain) {
      fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
      fs.writeFileSync(path.join(site, name), 'x');
    }
    text['sound.mp3'] = Buffer.from(Array.from({ length: 1000 }, (_, i) => (i * 7) % 256));
    fs.writeFileSync(path.join(site, 'sound.mp3'), text['sound.mp3']);
    server = await h.serve(site);
  });
  after(() => server?.stop());

  // [file, Accept-Encoding (undefined: none sent), the coding that comes back (null: the file)]
  const codings = [
    ['page.js', 'br', 'br'],
    ['page.js', 'gzip, deflate, br, zstd', 'br'],
    ['page.js', 'gzip', 'gzip'],
    ['page.js', 'x-gzip', 'gzip'],
    ['page.js', 'br;q=0, gzip', 'gzip'],
    ['page.js', 'gzip;q=1, br;q=0.5', 'gzip'],
    ['page.js', 'br;q=0.2, gzip;q=0.2', 'br'],
    ['page.js', ' gzip ; q=0.9 , br ; q=0.8 ', 'gzip'],
    ['page.js', 'BR', 'br'],
    ['page.js', '*', 'br'],
    ['page.js', 'gzip;q=0, *', 'br'],
    ['page.js', 'br;q=0, gzip;q=0', null],
    ['page.js', '*;q=0', null],
    ['page.js', 'identity;q=1, *;q=0', null],
    ['page.js', 'deflate', null],
    ['page.js', '', null],
    ['page.js', undefined, null],
    ['index.html', 'br', 'br'],
    ['only-gzip.json', 'br', null],
    ['only-gzip.json', 'br, gzip', 'gzip'],
    ['page.css', 'br, gzip', null],
    ['stale.js', 'br, gzip', 'gzip'],
  ];
  for (const [name, accept, coding] of codings) {
    const asked = accept === undefined ? 'no Accept-Encoding' : `"${accept}"`;
    test(`${name} asked with ${asked} comes as ${coding || 'it is'}`, async () => {
      const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
      const res = await get(server.origin, `/${name}`, { headers });
      assert.equal(res.status, 200);
      assert.equal(res.headers['content-encoding'], coding || undefined);
      assert.equal(Number(res.headers['content-length']), res.body.length);
      assert.equal(res.type, (await get(server.origin, `/${name}`)).type, "the type is the file's");
      assert.deepEqual(decoded(res), Buffer.from(text[name]));
      const negotiated = name !== 'page.css';
      assert.equal(res.headers.vary, negotiated ? 'Accept-Encoding' : undefined);
      const head = await get(server.origin, `/${name}`, { headers, method: 'HEAD' });
      assert.equal(head.body.length, 0);
      for (const field of ['content-encoding', 'content-length', 'etag']) {
        assert.equal(head.headers[field], res.headers[field], `HEAD's ${field}`);
      }
    });
  }

  test("a copy asked for by its own name comes as it is, with no coding and a type of its own", async () => {
    for (const [suffix, type] of [
      ['.br', 'application/octet-stream'],
      ['.gz', 'application/gzip'],
    ]) {
      const res = await get(server.origin, `/page.js${suffix}`, { headers: { 'Accept-Encoding': 'br, gzip' } });
      assert.equal(res.status, 200);
      assert.equal(res.headers['content-encoding'], undefined);
      assert.equal(res.type, type);
      assert.deepEqual(res.body, fs.readFileSync(path.join(site, `page.js${suffix}`)));
    }
  });

  test('each coding has its own ETag; asked again it is 304 with no body, and 200 once the file changed', async () => {
    const name = 'change.js';
    // The first build an hour ago; the next one now, of the same size.
    const file = writeWithCopies(site, name, 'the first build\n'.repeat(20));
    const hourAgo = new Date(Date.now() - 3600e3);
    for (const f of [file, `${file}.br`, `${file}.gz`]) fs.utimesSync(f, hourAgo, hourAgo);
    const tags = new Map();
    for (const accept of ['br', 'gzip', 'identity']) {
      const headers = { 'Accept-Encoding': accept };
      const first = await get(server.origin, `/${name}`, { headers });
      const tag = first.headers.etag;
      assert.match(tag, /^"[^"]+"$/, 'a strong ETag');
      assert.ok(first.headers['last-modified'], 'a Last-Modified');
      tags.set(tag, accept);
      for (const method of ['GET', 'HEAD']) {
        const again = await get(server.origin, `/${name}`, { method, headers: { ...headers, 'If-None-Match': tag } });
        assert.equal(again.status, 304, `${accept} ${method} with its ETag`);
        assert.equal(again.body.length, 0);
        assert.equal(again.headers.etag, tag);
        assert.equal(again.headers['cache-control'], 'no-cache');
        assert.equal(again.headers.vary, 'Accept-Encoding');
      }
      const listed = await get(server.origin, `/${name}`, { headers: { ...headers, 'If-None-Match': `"other", W/${tag}` } });
      assert.equal(listed.status, 304, 'a tag among others, weak or not');
      const since = first.headers['last-modified'];
      const before = new Date(Date.parse(since) - 1000).toUTCString();
      const cases = [
        [{ 'If-Modified-Since': since }, 304],
        [{ 'If-Modified-Since': before }, 200],
        [{ 'If-Modified-Since': 'not a date' }, 200],
        // If-None-Match decides when both are there.
        [{ 'If-None-Match': '"other"', 'If-Modified-Since': since }, 200],
      ];
      for (const [extra, status] of cases) {
        const res = await get(server.origin, `/${name}`, { headers: { ...headers, ...extra } });
        assert.equal(res.status, status, `${accept} with ${JSON.stringify(extra)}`);
      }
    }
    assert.equal(tags.size, 3, `one ETag per coding: ${[...tags.keys()]}`);

    writeWithCopies(site, name, 'the next build!\n'.repeat(20));
    for (const [tag, accept] of tags) {
      const res = await get(server.origin, `/${name}`, { headers: { 'Accept-Encoding': accept, 'If-None-Match': tag } });
      assert.equal(res.status, 200, `${accept} after the file changed`);
      assert.notEqual(res.headers.etag, tag);
      assert.equal(decoded(res).toString(), 'the next build!\n'.repeat(20));
    }
  });

  // [file, Accept-Encoding, kept a year]
  const caching = [
    ['quilbo.3fa2b1c09d.js', 'br', true],
    ['quilbo.3fa2b1c09d.js', 'identity', true],
    ['assets/images/back-main.0a1b2c3d.webp', '', true],
    ['assets/x.0a1b2c3.webp', '', false],
    ['assets/x.0a1b2c3g.webp', '', false],
    ['deadbeef12.js', '', false],
    ['page.js', 'br', false],
    ['index.html', '', false],
    ['', '', false],
  ];
  for (const [name, accept, immutable] of caching) {
    test(`/${name}${accept ? ` as ${accept}` : ''} is ${immutable ? 'kept a year' : 'asked again each time'}`, async () => {
      const res = await get(server.origin, `/${name}`, { headers: { 'Accept-Encoding': accept } });
      assert.equal(res.status, 200);
      assert.equal(res.headers['cache-control'], immutable ? 'public, max-age=31536000, immutable' : 'no-cache');
      assert.equal(res.headers['x-content-type-options'], 'nosniff');
      if (name.endsWith('.webp')) assert.equal(res.type, 'image/webp');
    });
  }

  // [Range, Accept-Encoding, status, the bytes sent as [start, end] of the file (null: not the file)]
  const whole = [0, 999];
  const ranges = [
    ['bytes=10-19', 'br, gzip', 206, [10, 19]],
    ['bytes=990-', '', 206, [990, 999]],
    ['bytes=-10', '', 206, [990, 999]],
    ['bytes=-2000', '', 206, whole],
    ['bytes=995-2000', '', 206, [995, 999]],
    ['bytes=999-999', '', 206, [999, 999]],
    ['bytes=1000-', '', 416, null],
    ['bytes=0-0,5-9', '', 200, whole],
    ['bytes=19-10', '', 200, whole],
    ['lines=1-2', '', 200, whole],
  ];
  for (const [range, accept, status, bytes] of ranges) {
    test(`sound.mp3 with Range: ${range} is ${status}`, async () => {
      const res = await get(server.origin, '/sound.mp3', { headers: { Range: range, 'Accept-Encoding': accept } });
      assert.equal(res.status, status);
      if (status === 416) {
        assert.equal(res.headers['content-range'], 'bytes */1000');
        return;
      }
      assert.deepEqual(res.body, text['sound.mp3'].subarray(bytes[0], bytes[1] + 1));
      assert.equal(Number(res.headers['content-length']), res.body.length);
      assert.equal(res.headers['content-range'], status === 206 ? `bytes ${bytes[0]}-${bytes[1]}/1000` : undefined);
    });
  }

  test('a range of a compressed copy, or of another version than If-Range names, is the whole', async () => {
    const br = await get(server.origin, '/page.js', { headers: { Range: 'bytes=0-9', 'Accept-Encoding': 'br' } });
    assert.equal(br.status, 200);
    assert.equal(br.headers['content-encoding'], 'br');
    assert.equal(br.headers['content-range'], undefined);
    assert.deepEqual(decoded(br), Buffer.from(text['page.js']));
    const { etag } = (await get(server.origin, '/sound.mp3')).headers;
    const cases = [
      [etag, 206],
      ['"another"', 200],
    ];
    for (const [ifRange, status] of cases) {
      const res = await get(server.origin, '/sound.mp3', { headers: { Range: 'bytes=0-9', 'If-Range': ifRange } });
      assert.equal(res.status, status, `If-Range: ${ifRange}`);
      assert.equal(res.body.length, status === 206 ? 10 : 1000);
    }
  });

  // The longest address served is 128 KiB, query and all; the head of a request at most 32 KiB more.
  const longest = 128 * 1024;
  const addresses = [
    ['a 64 KB query', 64 * 1024, 200],
    ['the longest address', longest, 200],
    ['one character more', longest + 1, 414],
  ];
  for (const [what, length, status] of addresses) {
    test(`${what} (${length} characters) is ${status}`, async () => {
      const address = '/index.html?script=';
      const res = await get(server.origin, address + 'x'.repeat(length - address.length));
      assert.equal(res.status, status);
      if (status === 200) assert.equal(res.body.toString(), text['index.html']);
      else assert.match(res.body.toString(), /too long/);
    });
  }

  test('a request head past its bound is 431, said in words, and the client may go on sending it', async () => {
    const url = new URL(server.origin);
    const socket = net.connect(Number(url.port), url.hostname);
    const chunks = [];
    const answered = new Promise((done) => socket.once('data', done));
    const ended = new Promise((done, failed) => {
      socket.on('data', (c) => chunks.push(c));
      socket.on('end', done);
      socket.on('error', failed);
    });
    socket.write(`GET /index.html HTTP/1.1\r\nHost: x\r\nX-Padding: ${'x'.repeat(longest + 32 * 1024)}`);
    await answered;
    // More of the same head after the answer: a server that closes with it unread resets the
    // connection, and a client still sending loses the answer.
    socket.end(`${'x'.repeat(4 * 1024 * 1024)}\r\n\r\n`);
    await ended;
    const answer = Buffer.concat(chunks).toString();
    assert.match(answer, /^HTTP\/1\.1 431 /);
    assert.match(answer, /\r\n\r\nrequest too long/);
    assert.equal((await get(server.origin, '/index.html')).status, 200, 'and the server goes on');
  });
});

describe('listening', () => {
  let dir;
  before(() => {
    dir = h.tempDir('listen');
    fs.writeFileSync(path.join(dir, 'index.html'), 'hello');
  });

  test('says where it is and how to stop, in two lines, and takes the next port when one is busy', async () => {
    const busy = net.createServer();
    await new Promise((done) => busy.listen(0, '127.0.0.1', done));
    const taken = busy.address().port;
    const child = spawn(path.join(h.repo, 'tools/serve-web'), ['--port', String(taken), dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    try {
      await new Promise((done, failed) => {
        child.stdout.on('data', (d) => {
          out += d;
          if (out.split('\n').length > 2) done();
        });
        child.once('exit', (code) => failed(new Error(`serve-web ended (${code}) having said: ${out}`)));
      });
    } finally {
      child.kill('SIGTERM');
      busy.close();
    }
    const lines = out.trimEnd().split('\n');
    assert.equal(lines.length, 2, out);
    const m = /^Quilbo is at http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(lines[0]);
    assert.ok(m, lines[0]);
    assert.ok(Number(m[1]) > taken, `port ${m[1]} after the busy ${taken}`);
    assert.match(lines[1], /Ctrl\+C/);
  });

  const lan = lanAddress();
  test('binds this machine only, unless --lan', { skip: lan ? false : 'this machine has no network address but its own' }, async () => {
    const local = await h.serve(dir);
    try {
      await assert.rejects(get(local.origin, '/', { host: lan }), 'reached from the network without --lan');
    } finally {
      await local.stop();
    }
    const open = await h.serve(dir, ['--lan']);
    try {
      assert.equal(new URL(open.origin).hostname, lan, 'the line names the network address');
      assert.equal((await get(open.origin, '/')).status, 200);
    } finally {
      await open.stop();
    }
  });
});
