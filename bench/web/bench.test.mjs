// The bench's own arithmetic, on small hand-made traces, loads, reports and a proxied request:
// what would go wrong silently and move a figure without anyone seeing why.
// (cd bench/web && node --test)
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { frameMs, playFrames, quantile, summarise } from './frames.mjs';
import { failedAudits } from './lighthouse.mjs';
import http from 'node:http';

import { countingProxy, Loads } from './traffic.mjs';

describe('quantile', () => {
  const cases = [
    { values: [], q: 0.5, want: NaN },
    { values: [7], q: 0.95, want: 7 },
    { values: [4, 1, 3, 2], q: 0.5, want: 2.5 },
    { values: Array.from({ length: 20 }, (_, i) => i + 1), q: 0.95, want: 19.05 },
    { values: [5, 1, 9], q: 1, want: 9 },
  ];
  for (const { values, q, want } of cases) {
    test(`q ${q} of [${values.join(', ')}] is ${want}`, () => {
      const got = quantile(values, q);
      if (Number.isNaN(want)) assert.ok(Number.isNaN(got));
      else assert.ok(Math.abs(got - want) < 1e-9, `${got}`);
    });
  }
});

// A trace as Chromium writes it, reduced to what the bench reads: the page's renderer (pid 2,
// main thread 20, compositor 21), another renderer (pid 3) and marks at 1 s and 1 s + `slots`
// frames. Times are given in ms from the first mark.
const at = (ms) => 1e6 + ms * 1000;
function trace({ slots = 3, tasks = [], frames = [], extra = [] }) {
  return [
    { ph: 'M', name: 'thread_name', pid: 2, tid: 20, args: { name: 'CrRendererMain' } },
    { ph: 'M', name: 'thread_name', pid: 2, tid: 21, args: { name: 'Compositor' } },
    { ph: 'M', name: 'thread_name', pid: 3, tid: 30, args: { name: 'CrRendererMain' } },
    { name: 'TracingStartedInBrowser', ph: 'I', ts: 0, args: { data: { frames: [{ processId: 2, isOutermostMainFrame: true }] } } },
    { name: 'play', cat: 'blink.user_timing', ph: 'R', pid: 2, tid: 20, ts: at(0) },
    { name: 'played', cat: 'blink.user_timing', ph: 'R', pid: 2, tid: 20, ts: at(slots * frameMs) },
    ...tasks.map(([from, to, pid = 2, tid = 20]) => ({ ph: 'X', name: 'RunTask', pid, tid, ts: at(from), dur: (to - from) * 1000 })),
    ...frames.map(([ms, state, pid = 2]) => ({
      name: 'PipelineReporter', ph: 'b', pid, tid: 21, ts: at(ms), args: { frame_reporter: { state } },
    })),
    ...extra,
  ];
}

describe('playFrames', () => {
  const all = (slots) => Array.from({ length: slots }, (_, i) => [i * frameMs + 1, 'STATE_PRESENTED_ALL']);

  test('a task across a frame boundary is cut at it; a nested one is not counted twice', () => {
    const got = playFrames(trace({ tasks: [[10, 50], [20, 30], [70, 75]], frames: all(3) }), 'play', 'played');
    assert.deepEqual(got.frames.map((f) => Math.round(f.busyMs * 100) / 100), [23.33, 16.67, 5]);
  });

  test('only the page\'s main thread counts', () => {
    const got = playFrames(trace({ tasks: [[0, 30, 3, 30], [0, 30, 2, 21], [5, 6]], frames: all(3) }), 'play', 'played');
    assert.deepEqual(got.frames.map((f) => f.busyMs), [1, 0, 0]);
  });

  test('a task longer than the whole play fills every frame and nothing past the end', () => {
    const slots = 300; // ten seconds: enough frame boundaries to meet rounding in their times
    const got = playFrames(trace({ slots, tasks: [[-500, slots * frameMs + 500]], frames: all(slots) }), 'play', 'played');
    assert.equal(got.frames.length, slots);
    assert.ok(got.frames.every((f) => Math.abs(f.busyMs - frameMs) < 1e-6));
  });

  test('a frame counts when a picture was wanted in it, and is shown only when presented whole', () => {
    const frames = [
      [1, 'STATE_PRESENTED_ALL'],
      [18, 'STATE_NO_UPDATE_DESIRED'], // a second vsync in the same game frame changes nothing
      [35, 'STATE_DROPPED'],
      [68, 'STATE_PRESENTED_PARTIAL'], // the compositor's part only: the game's picture is the old one
      [101, 'STATE_NO_UPDATE_DESIRED'], // nothing moved: not a frame the game owed
      [134, 'STATE_PRESENTED_ALL', 3], // another page's
    ];
    const got = playFrames(trace({ slots: 5, frames }), 'play', 'played');
    assert.deepEqual(got.frames.map((f) => f.shown), [true, false, false]);
    const figures = summarise([got]);
    assert.equal(figures.frames, 3);
    assert.ok(Math.abs(figures.shownShare - 1 / 3) < 1e-9);
  });

  test('a trace without the page\'s main frame or the marks says so', () => {
    const noFrame = trace({}).filter((e) => e.name !== 'TracingStartedInBrowser');
    assert.throws(() => playFrames(noFrame, 'play', 'played'), /no main frame/);
    assert.throws(() => playFrames(trace({}), 'play', 'missing'), /no mark missing/);
  });
});

describe('Loads', () => {
  // Target clock 100 s is wall clock 1,000,000 s: a load ending at target time t ends at wall
  // (t - 100 + 1e6) s.
  const sent = (id, url = `http://127.0.0.1/${id}`) => ({ requestId: id, timestamp: 100, wallTime: 1e6, request: { url } });
  const done = (id, s, bytes) => ({ requestId: id, timestamp: 100 + s, encodedDataLength: bytes });
  const wall = (s) => (1e6 + s) * 1000;

  test('only what crossed the network counts, at the wall time it ended', () => {
    const loads = new Loads();
    for (const id of ['net', 'late', 'worker', 'disk', 'memory', 'failed']) loads.sent(sent(id));
    loads.sent(sent('data', 'data:image/png;base64,AAAA'));
    loads.received({ requestId: 'worker', response: { fromServiceWorker: true } });
    loads.received({ requestId: 'disk', response: { fromDiskCache: true } });
    loads.fromCache({ requestId: 'memory' });
    assert.equal(loads.inFlight.size, 6);
    loads.done(done('net', 1, 1000));
    loads.done(done('late', 3, 500));
    for (const id of ['worker', 'disk', 'memory', 'data']) loads.done(done(id, 1, 9999));
    loads.failed({ requestId: 'failed' });
    assert.equal(loads.inFlight.size, 0);
    assert.equal(loads.bytes(), 1500);
    assert.equal(loads.bytes(wall(2)), 1000, 'by a time between the two ends');
    assert.equal(loads.bytes(Infinity, wall(2)), 500, 'after a time between them');
  });
});

describe('countingProxy', () => {
  test('counts what the server sends, headers and all, and not what the browser sends it', async () => {
    const server = http.createServer((req, res) => {
      req.resume();
      req.on('end', () => res.end('x'.repeat(1000)));
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const proxy = await countingProxy(`http://127.0.0.1:${server.address().port}/`);
    try {
      const got = await fetch(proxy.url, { method: 'POST', body: 'y'.repeat(50000) });
      assert.equal((await got.text()).length, 1000);
      assert.ok(proxy.sent() > 1000 && proxy.sent() < 1300, `${proxy.sent()} bytes`);
    } finally {
      await proxy.stop();
      server.close();
    }
  });
});

describe('failedAudits', () => {
  const lhr = {
    categories: {
      performance: { auditRefs: [{ id: 'slow' }, { id: 'fine' }, { id: 'note' }, { id: 'shared' }, { id: 'gone' }] },
      accessibility: { auditRefs: [{ id: 'label' }, { id: 'shared' }] },
      'best-practices': { auditRefs: [{ id: 'broken' }, { id: 'na' }] },
      seo: { auditRefs: [] },
    },
    audits: {
      slow: { title: 'Slow', score: 0.89, scoreDisplayMode: 'numeric', displayValue: '4.8 s' },
      fine: { title: 'Fine', score: 0.9, scoreDisplayMode: 'numeric' },
      note: { title: 'Note', score: null, scoreDisplayMode: 'informative' },
      shared: { title: 'Shared', score: 0, scoreDisplayMode: 'binary' },
      label: { title: 'Label', score: 0, scoreDisplayMode: 'binary' },
      broken: { title: 'Broken', score: 0, scoreDisplayMode: 'error' },
      na: { title: 'N/A', score: 0, scoreDisplayMode: 'notApplicable' },
    },
  };

  test('under 0.9 fails, each audit once, in the order of the categories; errors and notes are not failures', () => {
    assert.deepEqual(
      failedAudits(lhr).map((a) => `${a.category}/${a.id}`),
      ['performance/slow', 'performance/shared', 'accessibility/label'],
    );
    assert.equal(failedAudits(lhr)[0].displayValue, '4.8 s');
  });
});
