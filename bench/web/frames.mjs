// Reading a Chromium trace of play: how long the page's main thread works in each frame of the
// game, and how many of the game's frames reach the screen.

export const traceCategories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'blink.user_timing',
];

// The game's frame: it steps 30 times a second.
export const frameMs = 1000 / 30;

export function median(values) {
  return quantile(values, 0.5);
}

// The q-quantile by linear interpolation between the closest ranks (q 0.95 is the p95).
export function quantile(values, q) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  const high = Math.ceil(at);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

// The page's renderer main thread: the process the main frame was in when tracing began.
function mainThread(events, threadNames) {
  let pid = null;
  for (const e of events) {
    if (e.name !== 'TracingStartedInBrowser') continue;
    const frame = (e.args?.data?.frames || []).find((f) => f.isOutermostMainFrame ?? !f.parent);
    if (frame) pid = frame.processId;
  }
  if (pid === null) throw new Error('the trace names no main frame (no TracingStartedInBrowser)');
  for (const [key, name] of threadNames) {
    const [p, tid] = key.split(':').map(Number);
    if (p === pid && name === 'CrRendererMain') return { pid, tid };
  }
  throw new Error(`the trace has no renderer main thread in process ${pid}`);
}

// The time between two user-timing marks of the page, in trace microseconds.
function markTime(events, name) {
  const e = events.find((x) => x.name === name && x.cat?.includes('blink.user_timing'));
  if (!e) throw new Error(`the trace has no mark ${name}`);
  return e.ts;
}

// Splits the play between the marks `from` and `to` into the game's 1/30 s frames and gives:
//  - per frame in which the page wanted a new picture on the screen (the compositor began a
//    frame for it: one presented, partly presented or dropped), the main thread's busy time in it
//    (its top-level tasks, cut at the frame's ends);
//  - `shown`: how many of those frames had a picture with the main thread's update presented
//    (a frame presented without it, or dropped, shows the game's last picture again).
export function playFrames(events, from, to) {
  const threadNames = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') threadNames.set(`${e.pid}:${e.tid}`, e.args.name);
  const main = mainThread(events, threadNames);
  const start = markTime(events, from);
  const end = markTime(events, to);
  const slotUs = frameMs * 1000;
  const slots = Math.max(0, Math.floor((end - start) / slotUs));
  const slotOf = (ts) => Math.floor((ts - start) / slotUs);
  const busy = new Array(slots).fill(0);
  const wanted = new Array(slots).fill(false);
  const shown = new Array(slots).fill(false);

  // Tasks nest only in nested run loops; their union is what the thread was busy with.
  const tasks = events
    .filter((e) => e.ph === 'X' && e.name === 'RunTask' && e.pid === main.pid && e.tid === main.tid && e.dur > 0)
    .map((e) => [e.ts, e.ts + e.dur])
    .sort((a, b) => a[0] - b[0]);
  let reach = -Infinity;
  for (const [s, f] of tasks) {
    const a = Math.max(s, reach, start);
    const b = Math.min(f, end);
    reach = Math.max(reach, f);
    for (let i = slotOf(a); i < slots && start + i * slotUs < b; i++) {
      const overlap = Math.min(b, start + (i + 1) * slotUs) - Math.max(a, start + i * slotUs);
      if (overlap > 0) busy[i] += overlap / 1000;
    }
  }

  // One reporter per frame the compositor began for the page; its state says what became of it.
  for (const e of events) {
    if (e.name !== 'PipelineReporter' || e.ph !== 'b' || e.pid !== main.pid) continue;
    const report = e.args?.frame_reporter || e.args?.chrome_frame_reporter || {};
    const i = slotOf(e.ts);
    if (i < 0 || i >= slots || report.state === 'STATE_NO_UPDATE_DESIRED' || !report.state) continue;
    wanted[i] = true;
    if (report.state === 'STATE_PRESENTED_ALL') shown[i] = true;
  }
  const frames = [];
  for (let i = 0; i < slots; i++) if (wanted[i]) frames.push({ busyMs: busy[i], shown: shown[i] });
  return { seconds: (end - start) / 1e6, slots, frames };
}

// The figures of one or more plays, all their frames together.
export function summarise(plays) {
  const frames = plays.flatMap((p) => p.frames);
  const busy = frames.map((f) => f.busyMs);
  return {
    frames: frames.length,
    slots: plays.reduce((n, p) => n + p.slots, 0),
    medianMs: median(busy),
    p95Ms: quantile(busy, 0.95),
    shownShare: frames.length ? frames.filter((f) => f.shown).length / frames.length : NaN,
  };
}
