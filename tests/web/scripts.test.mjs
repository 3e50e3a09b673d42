// The same script and seed give the same game in the page as on the desktop: the trace byte for
// byte, the exit code and its message, and pictures that match the desktop renderer's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import * as h from './harness.mjs';
import { decodePng, decodePngDataUrl, difference } from './png.mjs';

const site = h.servedSite();

const examples = fs.readdirSync(h.examplesDir).filter((f) => f.endsWith('.txt')).sort();

describe('every example script', () => {
  for (const name of examples) {
    test(`${name} gives the desktop's trace`, async () => {
      const script = `examples/${name}`;
      const native = h.runNative(script, { cwd: site.root });
      assert.equal(native.code, 0, `the desktop run failed: ${native.stderr}`);
      const run = await h.withPage(site.browser, site.server, 'phone', (page) => h.runInPage(page, site.server, script));
      assert.equal(run.finished, true, `the run did not reach its end: ${run.error}`);
      assert.equal(run.code, native.code);
      assert.ok(run.trace.length > 0, 'the page recorded a trace');
      assert.ok(run.trace === native.trace, `the traces part at ${h.firstDifference(run.trace, native.trace)}`);
    });
  }
});

// Scripts of our own, beside the examples in the served copy: how a run ends, and what it says.
const endings = [
  { name: 'a seed given in the address wins over the seed line', text: 'seed 7\nwait 3200\ntap 300 392\nwait 800\ntap 300 312\nwait 1500\n', seed: 11 },
  { name: 'a line that does not parse', text: 'seed 7\nwait 100\njump 3\n' },
  { name: 'a wait past the bound', text: 'wait 3600001\n' },
  { name: 'an alert button with no alert shown', text: 'seed 7\nwait 3200\nalert NO\nwait 100\n' },
  { name: 'YES on the exit alert ends the run early', text: 'seed 7\nwait 3200\nkey back down\nkey back up\nframes 1\nalert YES\nwait 5000\n' },
];

describe('a script run ends as on the desktop', () => {
  for (const [i, ending] of endings.entries()) {
    test(ending.name, async () => {
      const script = `examples/own-${i}.txt`;
      fs.writeFileSync(path.join(site.root, script), ending.text);
      const native = h.runNative(script, { cwd: site.root, seed: ending.seed });
      const run = await h.withPage(site.browser, site.server, 'phone', (page) => h.runInPage(page, site.server, script, { seed: ending.seed }));
      assert.equal(run.code, native.code, `exit code (desktop said: ${native.stderr.trim()})`);
      assert.equal(run.error || '', native.stderr.trim(), 'the message');
      assert.ok(run.trace === native.trace, `the traces part at ${h.firstDifference(run.trace, native.trace)}`);
    });
  }
});

// The pictures of examples/win-easy.txt: the page's canvas against the desktop renderer. Two
// rasterisers smooth edges and glyphs a little differently (a mean difference near 2, at most
// about 25 in a 16-pixel square); a missing label or a picture 2 pixels off is several times that.
describe('screenshots match the desktop renderer', () => {
  const shots = ['title.png', 'board.png', 'won.png'];
  let native;
  let outputs;
  before(async () => {
    native = h.runNative('examples/win-easy.txt', { cwd: site.root });
    assert.equal(native.code, 0, native.stderr);
    outputs = await h.withPage(site.browser, site.server, 'phone', async (p) => {
      const run = await h.runInPage(p, site.server, 'examples/win-easy.txt');
      assert.equal(run.finished, true, run.error);
      assert.equal(await p.evaluate(() => window.quilbo.output('never-written.png')), undefined);
      return p.evaluate((names) => Object.fromEntries(names.map((n) => [n, window.quilbo.output(n)])), [...shots, 'won.json']);
    });
  });
  test('won.json, the dump, is the desktop\'s', () => {
    assert.deepEqual(outputs['won.json'], JSON.parse(fs.readFileSync(path.join(native.out, 'won.json'), 'utf8')));
  });
  for (const shot of shots) {
    test(shot, () => {
      const expected = decodePng(fs.readFileSync(path.join(native.out, shot)));
      assert.equal(typeof outputs[shot], 'string', `the page wrote no ${shot}`);
      const actual = decodePngDataUrl(outputs[shot]);
      const d = difference(actual, expected);
      const fine = d.mean < 4 && d.worstTile < 40;
      if (!fine) {
        fs.mkdirSync(h.outDir, { recursive: true });
        const base = path.join(h.outDir, path.basename(shot, '.png'));
        fs.writeFileSync(`${base}.web.png`, Buffer.from(outputs[shot].split(',')[1], 'base64'));
        fs.copyFileSync(path.join(native.out, shot), `${base}.desktop.png`);
      }
      assert.ok(fine, `${shot} differs from the desktop's: mean ${d.mean.toFixed(2)}, ${d.worstTile.toFixed(1)} in the square at ${d.worstAt} (both written to ${h.outDir})`);
    });
  }
});

// A child's long afternoon must not grow the page's memory: only a script run or ?trace=1 records.
test('a live game records its trace only when asked', async () => {
  const traces = {};
  for (const query of ['seed=7', 'seed=7&trace=1']) {
    traces[query] = await h.withPage(site.browser, site.server, 'phone', async (page) => {
      await h.openGame(page, site.server, query);
      await h.tapText(page, 'Easy');
      await h.settled(page, 'the easy menu', (tree) => h.shownText(tree, '6 Tiles Easy'));
      return page.evaluate(() => window.quilbo.trace());
    });
  }
  assert.equal(traces['seed=7'], '');
  const records = traces['seed=7&trace=1'].trimEnd().split('\n').map((line) => JSON.parse(line));
  for (const r of records) assert.ok(typeof r.frame === 'number' && typeof r.t === 'number' && r.kind, JSON.stringify(r));
  assert.ok(records.some((r) => r.kind === 'scene' && r.op === 'goto' && r.name === 'mainScreen'), 'the title screen is in the trace');
  assert.ok(records.some((r) => r.kind === 'audio' && r.op === 'play' && r.file === 'sounds/sfx/sound-buttonpress.wav'), 'the click of "Easy" is in the trace');
});
