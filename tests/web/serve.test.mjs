// tools/serve-web: the right types, nothing outside the folder, where it listens and what it says.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { spawn } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import * as h from './harness.mjs';

// A raw GET, so that paths with `..` reach the server as written.
function get(origin, rawPath, host) {
  const url = new URL(origin);
  return new Promise((done, failed) => {
    const req = http.request({ host: host || url.hostname, port: url.port, path: rawPath, method: 'GET' }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks) }));
    });
    req.on('error', failed);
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
      await assert.rejects(get(local.origin, '/', lan), 'reached from the network without --lan');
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
