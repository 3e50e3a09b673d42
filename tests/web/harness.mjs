// What every browser test shares: a copy of the site served on 127.0.0.1, Debian's Chromium driven
// by playwright-core, phone and tablet contexts that fail the test on any page error, console
// error or request to another origin, and ways to read and touch the game through `window.quilbo`.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { cards, centre, named, scene, sceneShown, shownText, shownTexts } from './tree.mjs';

// Service workers' own requests show among the context's requests only with this set.
process.env.PW_EXPERIMENTAL_SERVICE_WORKER_NETWORK_EVENTS = '1';
const { chromium } = await import('playwright-core');

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');

// ./test names the site, the desktop game and the examples; run by hand, the usual places.
const given = (name, fallback) => path.resolve(process.env[name] || path.join(repo, fallback));
export const siteDir = given('QUILBO_SITE', 'build-web/site');
export const nativeGame = given('QUILBO_NATIVE', 'build/quilbo');
export const examplesDir = given('QUILBO_EXAMPLES', 'examples');
// Where pictures that did not match are written, to be looked at.
export const outDir = process.env.QUILBO_WEB_OUT ? path.resolve(process.env.QUILBO_WEB_OUT) : path.join(repo, 'build-web/test-out');

export const devices = {
  phone: { viewport: { width: 412, height: 915 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2.625 },
  tablet: { viewport: { width: 820, height: 1180 }, hasTouch: true },
};

// A fresh folder, removed when the test file's process ends.
const temps = [];
process.on('exit', () => temps.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true })));
export function tempDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `quilbo-web-${name}-`));
  temps.push(dir);
  return dir;
}

// Copies the site into a fresh folder with the example scripts beside it (in `examples/`), so
// tests can add scripts of their own without touching the build.
export function siteCopy() {
  assert.ok(fs.existsSync(path.join(siteDir, 'index.html')), `no web build at ${siteDir} (tools/build-web makes it)`);
  const root = tempDir('site');
  fs.cpSync(siteDir, root, { recursive: true });
  fs.cpSync(examplesDir, path.join(root, 'examples'), { recursive: true });
  return root;
}

// Serves `root` with tools/serve-web on a free port; resolves to { origin, url, stop }.
export async function serve(root, extra = []) {
  const child = spawn(path.join(repo, 'tools/serve-web'), ['--port', '0', ...extra, root], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  // Never left running by a test file that ends early.
  process.on('exit', () => child.kill());
  let errors = '';
  child.stderr.on('data', (d) => (errors += d));
  const lines = readline.createInterface({ input: child.stdout });
  const first = await new Promise((done, failed) => {
    lines.once('line', done);
    child.once('exit', (code) => failed(new Error(`serve-web ended (${code}): ${errors}`)));
  });
  const m = /^Quilbo is at (http:\/\/[^/]+)\/$/.exec(first);
  assert.ok(m, `serve-web said: ${first}`);
  const stop = () =>
    new Promise((done) => {
      if (child.exitCode !== null) return done();
      child.once('exit', done);
      child.kill('SIGTERM');
    });
  return { origin: m[1], url: `${m[1]}/`, child, lines, stop };
}

export async function launch() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: root ? ['--no-sandbox'] : [],
  });
}

// One browser context (phone or tablet) with a page, watched for faults. `init` scripts run in
// the page before its own. The body's result is returned; the faults seen fail the test after it.
// A copy of the site served on 127.0.0.1 and one browser, shared by the tests of the file that
// asks for them: made before its first test, gone after its last. Read the fields in the tests.
export function servedSite() {
  const site = { root: null, server: null, browser: null };
  before(async () => {
    site.root = siteCopy();
    site.server = await serve(site.root);
    site.browser = await launch();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.stop();
  });
  return site;
}

// `failing` matches the addresses a test fails on purpose: the browser's own line for each is no fault.
export async function withPage(browser, server, device, body, { init = [], context: options = {}, failing = null } = {}) {
  const context = await browser.newContext({ ...devices[device], ...options });
  const faults = [];
  context.on('weberror', (e) => faults.push(`page error: ${e.error().stack || e.error().message}`));
  context.on('console', (m) => {
    if (m.type() !== 'error') return;
    if (failing && /^Failed to load resource:/.test(m.text()) && failing.test(m.location().url)) return;
    faults.push(`console error: ${m.text()} (${m.location().url})`);
  });
  context.on('request', (r) => {
    const url = new URL(r.url());
    if (/^(https?|wss?):$/.test(url.protocol) && url.origin !== server.origin) faults.push(`request to another origin: ${r.url()}`);
  });
  for (const script of init) await context.addInitScript(script);
  const page = await context.newPage();
  let result;
  try {
    result = await body(page, { context, faults });
  } catch (err) {
    if (faults.length) err.message += `\nand the page reported:\n  ${faults.join('\n  ')}`;
    await context.close();
    throw err;
  }
  await context.close();
  assert.ok(faults.length === 0, `the page reported faults:\n  ${faults.join('\n  ')}`);
  return result;
}

// Opens the game with the given query and waits until its first frame has run.
export async function openGame(page, server, query = '') {
  await page.goto(`${server.url}index.html${query ? `?${query}` : ''}`);
  await page.waitForFunction(() => window.quilbo && ['playing', 'error'].includes(window.quilbo.state), null, {
    timeout: 30000,
  });
  const state = await page.evaluate(() => [window.quilbo.state, window.quilbo.error]);
  assert.equal(state[0], 'playing', `the game did not start: ${state[1]}`);
}

// Waits for `window.quilbo.state` to be `state`, also across a reload of the page.
export async function waitForState(page, state, timeout = 30000) {
  const end = Date.now() + timeout;
  let seen;
  for (;;) {
    seen = await page.evaluate(() => window.quilbo && window.quilbo.state).catch(() => undefined);
    if (seen === state) return;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for the page to be ${state}; it is ${seen}`);
    await pause(50);
  }
}

export const dump = (page) => page.evaluate(() => window.quilbo.dump());

export { cards, centre, flatten, named, scene, sceneShown, shownText, shownTexts } from './tree.mjs';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls the display tree until `test` gives something truthy, which is returned.
export async function until(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  let tree;
  for (;;) {
    tree = await dump(page);
    const found = test(tree);
    if (found) return found;
    if (Date.now() > end) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}; showing: ${JSON.stringify(shownTexts(tree))}`);
    }
    await pause(50);
  }
}

// Waits until what `pick` finds stands still (the same bounds twice running), so that a touch
// never lands on something still sliding in.
export async function settled(page, what, pick, timeout = 30000) {
  let last = null;
  return until(
    page,
    what,
    (tree) => {
      const node = pick(tree);
      const key = node ? JSON.stringify(node.bounds) : null;
      const still = node && key === last;
      last = key;
      return still ? node : null;
    },
    timeout,
  );
}

export async function toPage(page, point) {
  return page.evaluate(([x, y]) => window.quilbo.toPage(x, y), [point.x, point.y]);
}

export async function tap(page, point) {
  const p = await toPage(page, point);
  await page.touchscreen.tap(p.x, p.y);
}

// Touches the middle of a text that shows (in the view of `inScene` when given).
export async function tapText(page, text, inScene = null) {
  const node = await settled(page, `"${text}" to show and stand still`, (tree) => {
    const view = inScene ? scene(tree, inScene) : tree;
    return view && shownText(view, text);
  });
  await tap(page, centre(node));
  return node;
}

// Raw touches through the DevTools protocol, for what page.touchscreen cannot do: several
// fingers, moves and the browser's own cancel. Points are content points; ids are the fingers.
export async function touches(page, session, type, points) {
  const touchPoints = [];
  for (const p of points) {
    const at = await toPage(page, p);
    touchPoints.push({ x: at.x, y: at.y, id: p.id ?? 0 });
  }
  await session.send('Input.dispatchTouchEvent', { type, touchPoints });
}

// From the title screen to a 6-tile board, ready to be touched (the advert come and gone).
export async function startBoard(page, level = 'Easy') {
  await tapText(page, level);
  await tapText(page, `6 Tiles ${level}`);
  return boardReady(page);
}

// From the title, a 6-tile board won: every pair turned, until the won overlay comes.
export async function winBoard(page) {
  const dealt = (await startBoard(page)).cards;
  const nums = [...new Set(dealt.map((c) => c.num))];
  for (const [i, num] of nums.entries()) {
    const [a, b] = dealt.filter((c) => c.num === num);
    await tap(page, centre(a));
    await until(page, 'the first card face up', (tree) => cards(tree).some((c) => c.num === num && c.isFaceUp));
    await tap(page, centre(b));
    await until(page, `"Matches: ${i + 1}"`, (tree) => shownText(tree, `Matches: ${i + 1}`));
  }
  await until(page, 'the won overlay', (tree) => sceneShown(tree, 'won'));
}

// Once a board was chosen: waits for it and for its advert to come and go.
export async function boardReady(page) {
  await until(page, 'the board', (tree) => cards(tree).length === 6);
  await until(page, 'the advert to show', (tree) => named(tree, 'advert'), 15000);
  await until(page, 'the advert to close', (tree) => !named(tree, 'advert'), 15000);
  return settled(page, 'the cards to stand still', (tree) => {
    const c = cards(tree);
    return c.length === 6 && c.every((card) => !card.isFaceUp) ? { cards: c, bounds: c.map((x) => x.bounds) } : null;
  });
}

// Runs the desktop game headless on a script; the trace, the exit code and the error line.
export function runNative(script, { cwd, seed, out, lang } = {}) {
  const dir = out || tempDir('native');
  const trace = path.join(dir, 'trace.jsonl');
  const args = ['--headless', '--script', script, '--trace', trace, '--out', dir];
  if (seed !== undefined) args.push('--seed', String(seed));
  if (lang !== undefined) args.push('--lang', lang);
  const run = spawnSync(nativeGame, args, { cwd, encoding: 'utf8' });
  assert.ok(!run.error, `cannot run ${nativeGame}: ${run.error}`);
  return {
    code: run.status,
    stderr: run.stderr,
    trace: fs.existsSync(trace) ? fs.readFileSync(trace, 'utf8') : '',
    out: dir,
  };
}

// Runs a script in the page (`?script=`) to its end; what the page says of it.
export async function runInPage(page, server, script, { seed, timeout = 120000 } = {}) {
  const query = new URLSearchParams({ script });
  if (seed !== undefined) query.set('seed', String(seed));
  await page.goto(`${server.url}index.html?${query}`);
  await page.waitForFunction(() => window.quilbo && (window.quilbo.finished || window.quilbo.state === 'error'), null, {
    timeout,
  });
  return page.evaluate(() => ({
    finished: window.quilbo.finished,
    state: window.quilbo.state,
    code: window.quilbo.exitCode,
    error: window.quilbo.error,
    trace: window.quilbo.trace(),
  }));
}

// The first line where two traces part, for a readable failure.
export function firstDifference(a, b) {
  const la = a.split('\n');
  const lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); i++) {
    if (la[i] !== lb[i]) return `line ${i + 1}:\n  page:    ${la[i]}\n  desktop: ${lb[i]}`;
  }
  return 'none';
}

