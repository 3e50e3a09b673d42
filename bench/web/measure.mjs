// The runs tools/bench-web takes: two visits of the site by one phone, and a 20-tile board
// played under a trace.
import fs from 'node:fs';

import * as game from './game.mjs';
import { playFrames, traceCategories } from './frames.mjs';
import { mobileCpuRate, watchPage } from './traffic.mjs';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const query = '?seed=7';
const slow = 180000; // a whole site at 1.6 Mbit/s, and then some

// The page's marks for its first pictures on the screen: ms from navigation to the splash and to
// the title, and the wall time of the title.
async function drawn(page) {
  const isTitle = (name) => name.startsWith('quilbo:drawn:') && name.includes('back-main-logo');
  await page
    .waitForFunction(
      (title) => performance.getEntriesByType('mark').some((m) => m.name.startsWith('quilbo:drawn:') && m.name.includes(title)),
      'back-main-logo',
      { timeout: slow, polling: 50 },
    )
    .catch(() => {
      throw new Error(`the page set no mark quilbo:drawn:...back-main-logo... (the title) in ${slow / 60000} min`);
    });
  const { origin, marks } = await page.evaluate(() => ({
    origin: performance.timeOrigin,
    marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
  }));
  const first = (test) => marks.find(([name]) => test(name))?.[1] ?? NaN;
  const splashMs = first((name) => name.startsWith('quilbo:drawn:') && name.includes('intro-logo-screen-1'));
  const titleMs = first(isTitle);
  return { splashMs, titleMs, titleAt: origin + titleMs };
}

// One visit: navigation, the splash and the title on the screen, then a 6-tile board won. The
// bytes are those of the loads that ended after the navigation began, by the title and by the
// board's end.
async function visit(page, url, pageLoads, workers, wire) {
  const start = Date.now();
  const wireStart = wire.sent();
  await page.goto(url + query, { waitUntil: 'commit', timeout: slow });
  const times = await drawn(page);
  const toTitle = { page: pageLoads.bytes(times.titleAt, start), worker: workers.loads.bytes(times.titleAt, start) };
  await game.winBoard(page, 6);
  const throughBoard = {
    page: pageLoads.bytes(Infinity, start),
    worker: workers.loads.bytes(Infinity, start),
    wire: wire.sent() - wireStart,
  };
  return { splashMs: times.splashMs, titleMs: times.titleMs, toTitle, throughBoard };
}

// Waits for the service worker to be active and the network to have been quiet for 1.5 s, as it
// is when someone comes back another day.
async function settle(page, pageLoads, workers) {
  // A page that registered no worker (or one that never becomes active) is not waited for.
  await page.evaluate(async () => {
    const registration = 'serviceWorker' in navigator && (await navigator.serviceWorker.getRegistration());
    if (!registration) return;
    await Promise.race([navigator.serviceWorker.ready, new Promise((done) => setTimeout(done, 60000))]);
  });
  const end = Date.now() + slow;
  let last = -1;
  let quietSince = Date.now();
  while (Date.now() < end) {
    const count = pageLoads.finished.length + workers.loads.finished.length;
    const busy = pageLoads.inFlight.size + workers.loads.inFlight.size > 0;
    if (count !== last || busy) quietSince = Date.now();
    last = count;
    if (Date.now() - quietSince >= 1500) return true;
    await pause(100);
  }
  return false;
}

// A phone's context, with what goes wrong in its pages kept in `faults` to be reported.
async function phoneContext(browser, faults) {
  const context = await browser.newContext(game.phone);
  context.on('weberror', (e) => faults.push(`page error: ${e.error().message}`));
  context.on('console', (m) => {
    if (m.type() === 'error') faults.push(`console error: ${m.text()}`);
  });
  return context;
}

// A fresh phone visits twice: the first visit, the offline copy left to finish, the second.
// `wire` is the counting proxy the site is reached through.
export async function visits(browser, workers, wire, { throttled }) {
  const url = wire.url;
  workers.reset(throttled);
  const faults = [];
  const context = await phoneContext(browser, faults);
  try {
    const page = await context.newPage();
    const { loads } = await watchPage(context, page, { throttled });
    const wireStart = wire.sent();
    const first = await visit(page, url, loads, workers, wire);
    const settled = await settle(page, loads, workers);
    first.withOfflineCopy = { page: loads.bytes(), worker: workers.loads.bytes(), wire: wire.sent() - wireStart, settled };
    const second = await visit(page, url, loads, workers, wire);
    return { first, second, errors: workers.errors.splice(0), faults };
  } finally {
    await context.close();
  }
}

// Turns the 20-tile board's pairs at a steady pace, both cards of a pair at once: nothing reads
// the page while the trace runs, so the figures are the game's work alone.
async function turnPairs(page, boardCards) {
  for (const [, [a, b]] of game.pairs(boardCards)) {
    await game.tap(page, game.centre(a));
    await game.tap(page, game.centre(b));
    await pause(1200); // the turns, the stars, and the pair shrinking away
  }
  await pause(300);
}

// A 20-tile board played at `cpuRate` times slower than this machine, under a trace: the main
// thread's time in each of the game's frames and which of them reached the screen. The trace is
// written to `keep` when given (DevTools' Performance panel opens it).
export async function board(browser, url, { cpuRate = mobileCpuRate, keep = null } = {}) {
  const faults = [];
  const context = await phoneContext(browser, faults);
  try {
    const page = await context.newPage();
    const session = await context.newCDPSession(page);
    await session.send('Emulation.setCPUThrottlingRate', { rate: cpuRate });
    await page.goto(url + query, { timeout: slow });
    const boardCards = await game.startBoard(page, 20);

    const events = [];
    session.on('Tracing.dataCollected', (p) => events.push(...p.value));
    const complete = new Promise((done) => session.once('Tracing.tracingComplete', done));
    await session.send('Tracing.start', {
      transferMode: 'ReportEvents',
      traceConfig: { includedCategories: traceCategories, excludedCategories: ['*'] },
    });
    await page.evaluate(() => performance.mark('bench:play'));
    await turnPairs(page, boardCards);
    await page.evaluate(() => performance.mark('bench:played'));
    await session.send('Tracing.end');
    await complete;
    if (keep) fs.writeFileSync(keep, JSON.stringify(events));

    // A touch lost would leave a pair on the board; the figures stand, but say so.
    let won = true;
    await game.until(page, 'the won overlay', (tree) => game.sceneShown(tree, 'won'), 30000).catch(() => (won = false));
    return { ...playFrames(events, 'bench:play', 'bench:played'), won, faults };
  } finally {
    await context.close();
  }
}
