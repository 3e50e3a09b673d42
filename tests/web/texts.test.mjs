// The page measures every text the game draws as the desktop does, so dumps (the laid-out tree,
// touch bounds and all) are byte for byte the headless driver's, as traces are.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();
const measureTool = path.join(path.dirname(h.nativeGame), 'quilbo-text-size');

// Every screen once, with a dump at each: the title, the exit alert, the options both ways, the three
// difficulty menus, the advert over the largest board, the board.
const tour = `seed 7
ads manual
ad-delay 500
wait 3200
dump title.json
key back down
key back up
frames 1
dump alert.json
alert NO
frames 1
tap 300 932
wait 800
dump options.json
tap 300 467
tap 300 557
wait 100
dump options-switched.json
tap 300 467
tap 300 557
wait 100
tap 300 932
wait 800
tap 300 392
wait 800
dump easy.json
tap 300 932
wait 800
tap 300 462
wait 800
dump medium.json
tap 300 932
wait 800
tap 300 532
wait 800
dump hard.json
tap 300 592
wait 1500
dump advert.json
ad close
frames 2
dump board.json
`;
const tourDumps = [...tour.matchAll(/^dump (\S+)$/gm)].map((m) => m[1]);
// The examples that dump the result overlays.
const results = [
  ['examples/win-easy.txt', 'won.json'],
  ['examples/lose-hard.txt', 'lost.json'],
];

function textsOf(tree, out) {
  if (tree.type === 'text') out.push({ font: tree.font, size: tree.size, text: tree.text });
  for (const child of tree.children || []) textsOf(child, out);
  return out;
}

// The HUD's values over every board: the countdown from the longest (360 s) down, every count
// of matches up to the largest board's ten pairs.
const hudRange = { 'Time Left: ': 360, 'Matches: ': 10 };

function desktopMeasures(rows) {
  const input = rows.map((r) => `${r.font}\t${r.size}\t${r.text}\n`).join('');
  const run = spawnSync(measureTool, [path.join(h.repo, 'assets')], { input, encoding: 'utf8' });
  assert.ok(!run.error, `cannot run ${measureTool}: ${run.error}`);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trimEnd().split('\n').map((line) => line.split(' ').map(Number));
}

describe('the page measures every text as the desktop does', () => {
  const groups = { labels: [], hud: [], alert: [], advert: [] };
  const native = {};
  let page;
  before(async () => {
    const script = 'examples/own-texts.txt';
    fs.writeFileSync(path.join(site.root, script), tour);
    const run = h.runNative(script, { cwd: site.root });
    assert.equal(run.code, 0, run.stderr);
    for (const name of tourDumps) native[name] = JSON.parse(fs.readFileSync(path.join(run.out, name), 'utf8'));
    for (const [example, name] of results) {
      const r = h.runNative(example, { cwd: site.root });
      assert.equal(r.code, 0, r.stderr);
      native[name] = JSON.parse(fs.readFileSync(path.join(r.out, name), 'utf8'));
    }
    const seen = new Set();
    const add = (group, row) => {
      const key = `${row.font}\t${row.size}\t${row.text}`;
      if (seen.has(key)) return;
      seen.add(key);
      groups[group].push(row);
    };
    for (const [name, tree] of Object.entries(native)) {
      for (const row of textsOf(tree, [])) {
        const hud = Object.keys(hudRange).find((p) => row.text.startsWith(p) && /^\d+$/.test(row.text.slice(p.length)));
        if (hud) {
          for (let v = 0; v <= hudRange[hud]; v++) add('hud', { ...row, text: hud + v });
        } else {
          add(name === 'alert.json' ? 'alert' : name === 'advert.json' ? 'advert' : 'labels', row);
        }
      }
    }
    page = await h.withPage(site.browser, site.server, 'phone', async (p) => {
      const r = await h.runInPage(p, site.server, script);
      assert.equal(r.finished, true, r.error);
      const dumps = await p.evaluate((names) => Object.fromEntries(names.map((n) => [n, window.quilbo.output(n)])), tourDumps);
      // Measured as the page's measurer asks: at the nearest whole size, scaled.
      const measures = await p.evaluate(
        (g) =>
          Object.fromEntries(
            Object.entries(g).map(([k, rows]) => [
              k,
              rows.map((r) => {
                const px = Math.max(1, Math.round(r.size));
                const m = window.QuilboPage.textSize(r.font, px, r.text);
                return [m[0] * (r.size / px), m[1] * (r.size / px)];
              }),
            ]),
          ),
        groups,
      );
      return { dumps, measures };
    });
  });

  // Each group in one table: every row that differs is named, with both measures.
  for (const group of Object.keys(groups)) {
    test(`the ${group}`, () => {
      const rows = groups[group];
      assert.ok(rows.length > 0, `the tour met no text of the ${group}`);
      const desktop = desktopMeasures(rows);
      const differing = rows
        .map((r, i) => ({ ...r, page: page.measures[group][i], desktop: desktop[i] }))
        .filter((r) => r.page[0] !== r.desktop[0] || r.page[1] !== r.desktop[1]);
      assert.deepEqual(differing, [], `${differing.length} of ${rows.length} differ`);
    });
  }

  for (const name of tourDumps) {
    test(`${name}, the dump, is the desktop's`, () => {
      assert.deepEqual(page.dumps[name], native[name]);
    });
  }
});
