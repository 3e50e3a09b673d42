// Counting the bytes a visit moves over the network, the page's and its service worker's apart,
// and slowing both the way a phone on mobile data is slow.
import net from 'node:net';

// Lighthouse's "1.6 Mbit/s" (its slow 4G) counts 1024 × 1024 bits to the megabit.
export const mobileNetwork = {
  offline: false,
  latency: 150,
  downloadThroughput: (1.6 * 1024 * 1024) / 8,
  uploadThroughput: (0.75 * 1024 * 1024) / 8,
};
export const mobileCpuRate = 4;

// One target's loads. A response the service worker or a cache gave never crossed the network
// (the worker's own fetch for it, if any, is counted on the worker), so only the others count:
// each finished load's encoded length, headers included, stamped with the wall time it ended.
export class Loads {
  constructor() {
    this.started = new Map(); // requestId -> ms between the target's clock and the wall's
    this.local = new Set();
    this.finished = []; // { at: epoch ms, bytes, url }
    this.inFlight = new Set();
  }

  sent(p) {
    this.started.set(p.requestId, { offsetMs: (p.wallTime - p.timestamp) * 1000, url: p.request.url });
    if (!/^https?:/.test(p.request.url)) this.local.add(p.requestId);
    else this.inFlight.add(p.requestId);
  }

  received(p) {
    const r = p.response;
    if (r.fromServiceWorker || r.fromDiskCache || r.fromPrefetchCache || r.fromEarlyHints) this.local.add(p.requestId);
  }

  fromCache(p) {
    this.local.add(p.requestId);
  }

  done(p) {
    this.inFlight.delete(p.requestId);
    const start = this.started.get(p.requestId);
    if (!start || this.local.has(p.requestId)) return;
    this.finished.push({ at: p.timestamp * 1000 + start.offsetMs, bytes: p.encodedDataLength, url: start.url });
  }

  failed(p) {
    this.inFlight.delete(p.requestId);
  }

  bytes(before = Infinity, after = -Infinity) {
    return this.finished.filter((l) => l.at <= before && l.at > after).reduce((n, l) => n + l.bytes, 0);
  }
}

const events = {
  requestWillBeSent: 'sent',
  responseReceived: 'received',
  requestServedFromCache: 'fromCache',
  loadingFinished: 'done',
  loadingFailed: 'failed',
};

// Feeds a target's Network events to `loads()`, the count they go to at the time.
function listen(on, loads) {
  for (const [event, method] of Object.entries(events)) on(`Network.${event}`, (p) => loads()[method](p));
}

// Watches every service worker the browser starts, through our own connection `cdp`; each is
// held at its start until its network is watched (and slowed while `throttled`).
export class Workers {
  static async watch(cdp) {
    const workers = new Workers(cdp);
    cdp.on('Target.attachedToTarget', (p) => workers.attached(p));
    // Every session on this connection is a worker's.
    listen((name, fn) => cdp.on(name, fn), () => workers.loads);
    await cdp.send('Target.setAutoAttach', {
      autoAttach: true,
      waitForDebuggerOnStart: true,
      flatten: true,
      filter: [{ type: 'service_worker', exclude: false }],
    });
    return workers;
  }

  constructor(cdp) {
    this.cdp = cdp;
    this.loads = new Loads();
    this.throttled = false;
    this.errors = [];
  }

  async attached({ sessionId, waitingForDebugger }) {
    try {
      await this.cdp.send('Network.enable', {}, sessionId);
      if (this.throttled) await this.cdp.send('Network.emulateNetworkConditions', mobileNetwork, sessionId);
    } catch (e) {
      this.errors.push(e.message);
    }
    if (waitingForDebugger) await this.cdp.send('Runtime.runIfWaitingForDebugger', {}, sessionId).catch(() => {});
  }

  // A fresh count for the next browser context, slowed or not.
  reset(throttled) {
    this.loads = new Loads();
    this.throttled = throttled;
  }
}

// The page's own loads, through a Playwright session on it; slows the page when asked.
export async function watchPage(context, page, { throttled }) {
  const session = await context.newCDPSession(page);
  const loads = new Loads();
  listen((name, fn) => session.on(name, fn), () => loads);
  await session.send('Network.enable');
  if (throttled) {
    await session.send('Network.emulateNetworkConditions', mobileNetwork);
    await session.send('Emulation.setCPUThrottlingRate', { rate: mobileCpuRate });
  }
  return { session, loads };
}

// A socket-level count beside the protocol's: a proxy in front of the server counts every byte
// it sends the browser, including what shows on no target (the worker's own script, say).
export async function countingProxy(serverUrl) {
  const target = new URL(serverUrl);
  let sent = 0;
  const sockets = new Set();
  const proxy = net.createServer((client) => {
    const upstream = net.connect(Number(target.port), target.hostname);
    for (const s of [client, upstream]) {
      sockets.add(s);
      s.on('close', () => sockets.delete(s));
      s.on('error', () => {});
    }
    client.pipe(upstream);
    upstream.on('data', (chunk) => (sent += chunk.length));
    upstream.pipe(client);
    client.on('close', () => upstream.destroy());
    upstream.on('close', () => client.destroy());
  });
  await new Promise((done) => proxy.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${proxy.address().port}/`,
    sent: () => sent,
    stop: () =>
      new Promise((done) => {
        for (const s of sockets) s.destroy();
        proxy.close(done);
      }),
  };
}
