// Touches as a browser delivers them: several fingers at once, a touch the browser cancels, and a
// touch that begins on one card and is lifted over another.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

const pairOf = (cards, num) => cards.filter((c) => c.num === num);
const allFaceDown = (tree) => h.cards(tree).every((c) => !c.isFaceUp);

test('a touch the browser cancels turns no card; two fingers on a pair turn both and match them', async () => {
  await h.withPage(site.browser, site.server, 'phone', async (page, { context }) => {
    const session = await context.newCDPSession(page);
    await h.openGame(page, site.server, 'seed=7');
    const { cards } = await h.startBoard(page);
    const [a, b] = pairOf(cards, cards[0].num);

    await h.touches(page, session, 'touchStart', [{ ...h.centre(a), id: 1 }]);
    await h.touches(page, session, 'touchCancel', []);
    await page.waitForTimeout(800); // longer than a whole turn
    assert.ok(allFaceDown(await h.dump(page)), 'a cancelled touch turned a card');

    await h.touches(page, session, 'touchStart', [
      { ...h.centre(a), id: 1 },
      { ...h.centre(b), id: 2 },
    ]);
    await h.touches(page, session, 'touchEnd', []);
    await h.until(page, 'both cards of the pair face up', (tree) =>
      pairOf(h.cards(tree), a.num).filter((c) => c.isFaceUp).length === 2,
    );
    await h.until(page, '"Matches: 1"', (tree) => h.shownText(tree, 'Matches: 1'));
  });
});

test('a cancelled touch on a button presses it; a touch moved from one card to another turns the second', async () => {
  await h.withPage(site.browser, site.server, 'tablet', async (page, { context }) => {
    const session = await context.newCDPSession(page);
    await h.openGame(page, site.server, 'seed=7');
    const easy = await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    // A cancelled touch ends a press as a lifted one does.
    await h.touches(page, session, 'touchStart', [{ ...h.centre(easy), id: 1 }]);
    await h.touches(page, session, 'touchCancel', []);
    await h.tapText(page, '6 Tiles Easy');
    const { cards } = await h.boardReady(page);

    const from = cards[0];
    const to = cards.find((c) => c.num !== from.num);
    const start = h.centre(from);
    const end = h.centre(to);
    await h.touches(page, session, 'touchStart', [{ ...start, id: 1 }]);
    for (const k of [0.25, 0.5, 0.75, 1]) {
      await h.touches(page, session, 'touchMove', [{ x: start.x + (end.x - start.x) * k, y: start.y + (end.y - start.y) * k, id: 1 }]);
    }
    await h.touches(page, session, 'touchEnd', []);
    const tree = await h.until(page, 'the card lifted over to turn', (t) => {
      const up = h.cards(t).filter((c) => c.isFaceUp);
      return up.length > 0 && t;
    });
    const up = h.cards(tree).filter((c) => c.isFaceUp);
    assert.deepEqual(
      up.map((c) => c.bounds),
      [to.bounds],
      'only the card the finger was lifted over turns',
    );
  });
});
