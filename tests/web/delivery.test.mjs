// What a visit costs and in what order it comes: the first visit carries each file once and few
// bytes, the splash does not wait for the board's pictures, a second visit carries almost
// nothing, and a page that cannot run says why.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import * as h from './harness.mjs';

// A little above what the build reaches: about 0.71 MB through the first board on a phone.
const firstVisitBudget = 780_000;
const secondVisitBudget = 10_000;

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webp': 'image/webp', '.woff2': 'font/woff2', '.mp3': 'audio/mpeg', '.txt': 'text/plain',
};
const hashedName = /\.[0-9a-f]{8,}\.[^./]+$/;

// A server as the site is meant to be served: the precompressed copy the browser accepts, ETags
// and 304s, hashed names kept for a year. It counts what it sends, and holds back the files
// `held` matches until release() is called.
async function contractServer(root) {
  const sent = [];
  let held = null;
  let waiting = [];
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(req.url.split('?')[0]);
    const rel = urlPath.endsWith('/') ? `${urlPath}index.html` : urlPath;
    const file = path.join(root, rel);
    if (rel.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      sent.push({ path: rel, status: 404, bytes: 0 });
      return;
    }
    const answer = () => {
      const accepts = req.headers['accept-encoding'] || '';
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': hashedName.test(rel) ? 'public, max-age=31536000, immutable' : 'no-cache',
        Vary: 'Accept-Encoding',
      };
      let body = fs.readFileSync(file);
      for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
        if (accepts.includes(encoding) && fs.existsSync(file + ext)) {
          body = fs.readFileSync(file + ext);
          headers['Content-Encoding'] = encoding;
          break;
        }
      }
      headers.ETag = `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
      const fresh = req.headers['if-none-match'] === headers.ETag;
      res.writeHead(fresh ? 304 : 200, headers);
      res.end(fresh || req.method === 'HEAD' ? undefined : body);
      const headerBytes = Object.entries(headers).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 17);
      sent.push({ path: rel, status: fresh ? 304 : 200, bytes: headerBytes + (fresh ? 0 : body.length) });
    };
    if (held && held(rel)) waiting.push(answer);
    else answer();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: `${origin}/`,
    sent,
    bytes: () => sent.reduce((n, s) => n + s.bytes, 0),
    hold(test) {
      held = test;
    },
    release() {
      held = null;
      waiting.splice(0).forEach((go) => go());
      waiting = [];
    },
    stop: () => new Promise((done) => server.close(done)).then(() => undefined, () => undefined),
  };
}

let root;
let browser;
before(async () => {
  root = h.siteCopy();
  browser = await h.launch();
});
after(async () => {
  await browser?.close();
});

test('a first visit carries each file once and few bytes, a second almost none', async () => {
  const server = await contractServer(root);
  try {
    // What only the offline copy needs waits at the server, so the board's count is exact.
    const later = (rel) => /^\/assets\/sounds\/music\/|^\/icons\/icon-/.test(rel);
    server.hold(later);
    await h.withPage(browser, server, 'phone', async (page) => {
      await h.openGame(page, server, 'seed=7');
      await h.winBoard(page);
      const first = server.bytes();
      assert.ok(first <= firstVisitBudget, `the first visit through its board moved ${first} bytes, over ${firstVisitBudget}`);
      server.release();
      await page.waitForFunction(() => ['complete', 'unavailable'].includes(window.quilbo.offline), null, { timeout: 30000 });
      assert.equal(await page.evaluate(() => window.quilbo.offline), 'complete');
      assert.ok(server.sent.some((s) => later(s.path)), 'the offline copy took no music');

      // The worker's copy of the page itself is the one file carried twice (under 1 KB): Chromium
      // keeps a page's own navigation apart in its HTTP cache.
      const bodies = server.sent.filter((s) => s.status === 200 && s.path !== '/index.html').map((s) => s.path);
      const twice = bodies.filter((p, i) => bodies.indexOf(p) !== i);
      assert.deepEqual(twice, [], 'fetched twice over the network');
      const pictures = server.sent.filter((s) => /^\/assets\/images\//.test(s.path)).map((s) => s.path);
      assert.ok(pictures.length > 0 && pictures.every((p) => /@2x\./.test(p)), `a phone fetches only its density: ${pictures}`);

      const before = server.bytes();
      await page.reload();
      await h.openGame(page, server, 'seed=7');
      await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
      const second = server.bytes() - before;
      assert.ok(second < secondVisitBudget, `the second visit moved ${second} bytes: ${JSON.stringify(server.sent.slice(-10))}`);
    });
  } finally {
    await server.stop();
  }
});

test('the splash is drawn before the board\'s pictures arrive, and the board shows them once they do', async () => {
  const server = await contractServer(root);
  const board = (rel) => /^\/assets\/images\/(farm\/|back-play|tile-back|star-sheet)/.test(rel);
  server.hold(board);
  try {
    await h.withPage(browser, server, 'phone', async (page) => {
      await page.goto(`${server.url}index.html?seed=7`);
      const drawn = (prefix) => page.waitForFunction(
        (p) => performance.getEntriesByType('mark').some((m) => m.name.startsWith(`quilbo:drawn:${p}`)),
        prefix,
        { timeout: 30000 },
      );
      await drawn('images/intro-logo-screen-1');
      assert.ok(!server.sent.some((s) => board(s.path)), 'a board picture came before the splash');
      await drawn('images/back-main');
      server.release();
      await h.startBoard(page);
      await drawn('images/tile-back-2');
    });
  } finally {
    server.release();
    await server.stop();
  }
});

test('the game waits for fonts still on their way, and lays its texts out with them', async () => {
  const server = await contractServer(root);
  const easy = async (page) => (await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'))).bounds;
  try {
    const expected = await h.withPage(browser, server, 'phone', async (page) => {
      await h.openGame(page, server, 'seed=7');
      return easy(page);
    });
    server.hold((rel) => rel.endsWith('.woff2'));
    const got = await h.withPage(browser, server, 'phone', async (page) => {
      await page.goto(`${server.url}index.html?seed=7`);
      await page.waitForFunction(() => window.quilbo.waitingFor === 'fonts', null, { timeout: 30000 });
      assert.ok(h.sceneShown(await h.dump(page), 'splash'), 'held past the splash');
      server.release();
      return easy(page);
    });
    assert.deepEqual(got, expected);
  } finally {
    server.release();
    await server.stop();
  }
});

// A frame of the game throws, as a fault in the page's code would.
async function faultInAFrame(page) {
  await page.waitForFunction(() => window.quilbo.state === 'playing');
  await page.evaluate(() => {
    window.__ticks = 0;
    window.Module._quilbo_tick = () => {
      window.__ticks++;
      throw new Error('on purpose');
    };
    window.dispatchEvent(new Event('resize'));
  });
}

// Each way the page cannot run, and what it says; none of them talks of the connection.
const refusals = [
  { name: 'an empty ?script=', query: 'script=', said: /\?script= needs the name of a script file of this site/ },
  { name: 'a ?script= of another site', query: 'script=https://example.com/a.txt', said: /\?script= needs the name of a script file of this site, not https:\/\/example\.com\/a\.txt/ },
  { name: 'a ?script= with no scheme', query: 'script=//example.com/a.txt', said: /of this site, not \/\/example\.com/ },
  {
    name: 'a fault in a frame',
    query: 'seed=7',
    cause: faultInAFrame,
    said: /Quilbo stopped because of a fault: on purpose\. Reload the page/,
  },
  {
    name: 'a fault in a frame in German',
    query: 'seed=7&lang=de',
    cause: faultInAFrame,
    said: /^Quilbo ist wegen eines Fehlers stehen geblieben: on purpose\. Lade die Seite neu/,
  },
];
for (const refusal of refusals) {
  test(`${refusal.name} is said on the page`, async () => {
    const server = await contractServer(root);
    try {
      await h.withPage(browser, server, 'phone', async (page) => {
        await page.goto(`${server.url}index.html?${refusal.query}`);
        if (refusal.cause) await refusal.cause(page);
        await page.waitForFunction(() => window.quilbo.state === 'error', null, { timeout: 30000 });
        const [error, shown] = await page.evaluate(() => [window.quilbo.error, document.getElementById('message').textContent]);
        assert.match(error, refusal.said);
        assert.equal(shown, error);
        assert.doesNotMatch(error, /connection/);
        if (refusal.cause) {
          // Stopped: a wake asks for no more frames.
          const ticks = await page.evaluate(async () => {
            window.dispatchEvent(new Event('resize'));
            for (let i = 0; i < 3; i++) await new Promise((done) => requestAnimationFrame(done));
            return window.__ticks;
          });
          assert.equal(ticks, 1);
        }
        assert.ok(!server.sent.some((s) => s.path === '/index.html' && s !== server.sent[0]), 'the page fetched itself again');
      });
    } finally {
      await server.stop();
    }
  });
}

test('the build leaves no picture as PNG, no whole font, no script unminified, no text file uncompressed', () => {
  const files = fs.readdirSync(h.siteDir, { recursive: true }).map(String).filter((f) => fs.statSync(path.join(h.siteDir, f)).isFile());
  const fixed = new Set(['index.html', 'sw.js', 'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png']);
  const faults = [];
  for (const f of files) {
    if (/\.(br|gz)$/.test(f)) continue;
    if (/^assets\/.*\.(png|ttf)$/.test(f)) faults.push(`${f} is left whole`);
    if (!fixed.has(f) && !hashedName.test(f)) faults.push(`${f} has no hash in its name`);
    if (/\.(html|css|js|wasm|json|webmanifest|svg)$/.test(f) && !(files.includes(`${f}.br`) && files.includes(`${f}.gz`))) faults.push(`${f} has no .br and .gz`);
    if (/^page\..*\.js$|^sw\.js$/.test(f) && /\n\s*\/\/ /.test(fs.readFileSync(path.join(h.siteDir, f), 'utf8'))) faults.push(`${f} is not minified`);
  }
  assert.deepEqual(faults, []);
});
