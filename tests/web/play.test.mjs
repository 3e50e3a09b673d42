// The game played by touch in a phone and a tablet browser: the splash, the title and its menu,
// a whole game won, a game lost, the options.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

for (const device of ['phone', 'tablet']) {
  describe(`on a ${device}`, () => {
    test('the splash shows first, then the title screen with its menu', async () => {
      await h.withPage(site.browser, site.server, device, async (page) => {
        await h.openGame(page, site.server, 'seed=7');
        const first = await h.dump(page);
        assert.ok(h.sceneShown(first, 'splash'), 'the splash is the first thing shown');
        assert.equal(h.shownText(first, 'Easy'), null, 'no menu over the splash');
        await h.until(page, 'the title screen', (tree) => h.sceneShown(tree, 'mainScreen') && !h.sceneShown(tree, 'splash'));
        const tree = await h.settled(page, 'the main menu', (t) => h.shownText(t, 'Options') && t);
        for (const label of ['Easy', 'Medium', 'Hard', 'Options']) {
          assert.ok(h.shownText(tree, label), `the menu shows "${label}"`);
        }
        // The canvas fills the screen without scrolling.
        const fit = await page.evaluate(() => ({
          scrollW: document.documentElement.scrollWidth,
          scrollH: document.documentElement.scrollHeight,
          w: innerWidth,
          h: innerHeight,
        }));
        assert.ok(fit.scrollW <= fit.w && fit.scrollH <= fit.h, `the page scrolls: ${JSON.stringify(fit)}`);
        // Fingers play the game: the canvas takes no pinch, double-tap or panning, while the page
        // itself may still be zoomed by whoever needs it.
        const setUp = await page.evaluate(() => ({
          viewport: document.querySelector('meta[name=viewport]')?.content || '',
          touchAction: getComputedStyle(document.querySelector('canvas')).touchAction,
        }));
        assert.doesNotMatch(setUp.viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/, setUp.viewport);
        assert.equal(setUp.touchAction, 'none');
      });
    });

    test('a whole 6-tile game played by touch ends with the won overlay', async () => {
      await h.withPage(site.browser, site.server, device, async (page) => {
        await h.openGame(page, site.server, 'seed=7');
        const { cards } = await h.startBoard(page);
        const byNum = new Map();
        cards.forEach((card) => byNum.set(card.num, [...(byNum.get(card.num) || []), card]));
        assert.deepEqual([...byNum.values()].map((pair) => pair.length), [2, 2, 2], 'three pairs are dealt');
        let matches = 0;
        for (const [num, [a, b]] of byNum) {
          await h.tap(page, h.centre(a));
          await h.until(page, `card ${num} to turn face up`, (tree) =>
            h.cards(tree).some((c) => c.num === num && c.isFaceUp),
          );
          await h.tap(page, h.centre(b));
          matches++;
          await h.until(page, `"Matches: ${matches}"`, (tree) => h.shownText(tree, `Matches: ${matches}`));
          await h.until(page, `the pair of ${num} to leave`, (tree) => !h.cards(tree).some((c) => c.num === num));
        }
        const won = await h.until(page, 'the won overlay', (tree) => h.sceneShown(tree, 'won') && tree);
        assert.ok(h.shownText(won, 'You Won!'));
        await h.tapText(page, 'Menu', 'won');
        await h.until(page, 'the title screen again', (tree) => !h.sceneShown(tree, 'playGUI') && h.shownText(tree, 'Easy'));
      });
    });
  });
}

test('a hard game left alone is lost when the countdown runs out', async () => {
  await h.withPage(site.browser, site.server, 'phone', async (page) => {
    await h.openGame(page, site.server, 'seed=7');
    await h.startBoard(page, 'Hard');
    const lost = await h.until(page, 'the lost overlay', (tree) => h.sceneShown(tree, 'lost') && tree, 60000);
    assert.ok(h.shownText(lost, 'You Lost!'));
    assert.ok(h.shownText(lost, 'Time Left: 0'));
    // The overlay is modal: a card below it no longer turns.
    const [card] = h.cards(lost);
    await h.tap(page, h.centre(card));
    await page.waitForTimeout(800); // longer than a whole turn
    assert.ok(h.cards(await h.dump(page)).every((c) => !c.isFaceUp), 'a card turned under the lost overlay');
    await h.tapText(page, 'Menu', 'lost');
    await h.until(page, 'the title screen', (tree) => !h.sceneShown(tree, 'playGUI') && h.shownText(tree, 'Easy'));
  });
});

test('the options switch the music and the sound effects off and on', async () => {
  await h.withPage(site.browser, site.server, 'phone', async (page) => {
    await h.openGame(page, site.server, 'seed=7');
    await h.tapText(page, 'Options');
    for (const [label, next] of [
      ['Music: Off', 'Music: On'],
      ['Music: On', 'Music: Off'],
      ['SFX: On', 'SFX: Off'],
      ['SFX: Off', 'SFX: On'],
    ]) {
      await h.tapText(page, label);
      await h.until(page, `"${next}" after pressing "${label}"`, (tree) => h.shownText(tree, next));
    }
    await h.tapText(page, 'Back');
    await h.until(page, 'the main menu', (tree) => h.shownText(tree, 'Easy') && !h.sceneShown(tree, 'optionsOverlay'));
  });
});

test('after the phone is turned, touches still land where the game draws', async () => {
  await h.withPage(site.browser, site.server, 'phone', async (page) => {
    await h.openGame(page, site.server, 'seed=7');
    const easy = await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    const upright = await h.toPage(page, h.centre(easy));
    await page.setViewportSize({ width: 915, height: 412 });
    await page.waitForFunction(
      ([x, y]) => {
        const p = window.quilbo.toPage(x, y);
        return Math.abs(p.x - 915 / 2) < 1 && p.y > 0 && p.y < 412;
      },
      [h.centre(easy).x, h.centre(easy).y],
      { timeout: 5000 },
    );
    const turned = await h.toPage(page, h.centre(easy));
    assert.notDeepEqual(turned, upright, 'the content is fitted again');
    await h.tapText(page, 'Easy');
    await h.settled(page, 'the easy menu', (tree) => h.shownText(tree, '6 Tiles Easy'));
    await page.setViewportSize({ width: 412, height: 915 });
    await h.tapText(page, '6 Tiles Easy');
    await h.until(page, 'the board', (tree) => h.cards(tree).length === 6);
  });
});
