// The canvas is painted only where the picture changed: at any frame of a played game it must
// hold the same pixels as the same picture painted whole.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

// Between two frames: the canvas as the changed areas left it, then painted whole at once; the
// pixels that differ and their bounds. Both pictures are kept when they differ.
async function wholeDiffers(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const c = canvas.getContext('2d');
    const { width, height } = canvas;
    const parts = c.getImageData(0, 0, width, height);
    window.quilbo.repaintWhole();
    const whole = c.getImageData(0, 0, width, height);
    const a = new Uint32Array(parts.data.buffer);
    const b = new Uint32Array(whole.data.buffer);
    let differ = 0;
    const box = [width, height, -1, -1];
    for (let i = 0; i < a.length; i++) {
      if (a[i] === b[i]) continue;
      differ++;
      const x = i % width;
      const y = (i - x) / width;
      box[0] = Math.min(box[0], x);
      box[1] = Math.min(box[1], y);
      box[2] = Math.max(box[2], x);
      box[3] = Math.max(box[3], y);
    }
    if (!differ) return { differ };
    const kept = document.createElement('canvas');
    kept.width = width;
    kept.height = height;
    kept.getContext('2d').putImageData(parts, 0, 0);
    return { differ, box, parts: kept.toDataURL('image/png'), whole: canvas.toDataURL('image/png') };
  });
}

async function sameAsWhole(page, what) {
  const r = await wholeDiffers(page);
  if (!r.differ) return;
  fs.mkdirSync(h.outDir, { recursive: true });
  const name = what.replace(/[^a-z0-9]+/gi, '-');
  for (const kind of ['parts', 'whole']) {
    fs.writeFileSync(path.join(h.outDir, `repaint-${name}-${kind}.png`), Buffer.from(r[kind].split(',')[1], 'base64'));
  }
  assert.fail(`${what}: ${r.differ} pixels differ from a whole repaint, within ${r.box.join(', ')} (in ${h.outDir})`);
}

// Compares at every look until `test` holds of the display tree: frames in the middle of a move.
async function sameWhile(page, what, test) {
  for (let looks = 1; ; looks++) {
    await sameAsWhole(page, `${what}, look ${looks}`);
    if (test(await h.dump(page))) return looks;
  }
}

// A phone draws its pictures' double-density twins smaller, a tablet the pictures larger; each
// turns to a size that shows the other density, whose pictures come in while it shows.
const devices = [
  { device: 'phone', turned: { width: 200, height: 440 }, picture: 'images/back-main.png' },
  { device: 'tablet', turned: { width: 1400, height: 2100 }, picture: 'images/back-main@2x.png' },
];

for (const { device, turned, picture } of devices) {
  test(`on a ${device}, painted by changed areas, the canvas equals the picture painted whole`, async () => {
    await h.withPage(site.browser, site.server, device, async (page) => {
      await h.openGame(page, site.server, 'seed=7');
      await sameWhile(page, `${device}: the splash giving way to the title`, (tree) => h.shownText(tree, 'Options'));
      await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Options'));
      await sameAsWhole(page, `${device}: the title`);
      const size = page.viewportSize();
      await page.setViewportSize(turned);
      await page
        .waitForFunction((p) => performance.getEntriesByName(`quilbo:drawn:${p}`).length > 0, picture, { timeout: 15000 })
        .catch(() => assert.fail(`${device}: ${picture} came in but was never painted`));
      await sameAsWhole(page, `${device}: the title once its other pictures came in`);
      await page.setViewportSize(size);

      await h.tapText(page, 'Easy');
      await sameWhile(page, `${device}: the easy menu coming in`, (tree) => h.shownText(tree, '6 Tiles Easy'));
      await h.tapText(page, '6 Tiles Easy');
      const { cards } = await h.boardReady(page);
      await sameAsWhole(page, `${device}: the board`);

      const byNum = new Map();
      cards.forEach((card) => byNum.set(card.num, [...(byNum.get(card.num) || []), card]));
      let matches = 0;
      for (const [num, [a, b]] of byNum) {
        await h.tap(page, h.centre(a));
        await sameWhile(page, `${device}: card ${num} turning`, (tree) => h.cards(tree).some((c) => c.num === num && c.isFaceUp));
        await h.tap(page, h.centre(b));
        matches++;
        await sameWhile(page, `${device}: the stars of pair ${num} flying`, (tree) => !h.cards(tree).some((c) => c.num === num));
        await h.until(page, `"Matches: ${matches}"`, (tree) => h.shownText(tree, `Matches: ${matches}`));
      }
      await sameWhile(page, `${device}: the won overlay coming in`, (tree) => h.sceneShown(tree, 'won'));
      await h.settled(page, 'the won overlay', (tree) => h.sceneShown(tree, 'won') && h.shownText(tree, 'Menu'));
      await sameAsWhole(page, `${device}: the won overlay`);
    });
  });
}
