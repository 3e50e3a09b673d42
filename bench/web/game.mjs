// Reading and touching the game through `window.quilbo`, as the browser tests do (the same few
// helpers, without the test runner those bring along).

import { cards, centre, named, sceneShown, shownText } from '../../tests/web/tree.mjs';

export { cards, centre, sceneShown, shownText };

export const phone = { viewport: { width: 412, height: 915 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2.625 };

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

export const dump = (page) => page.evaluate(() => (window.quilbo ? window.quilbo.dump() : null));

// Polls the display tree until `test` gives something truthy, which is returned.
export async function until(page, what, test, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const found = test(await dump(page));
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out after ${timeout / 1000} s waiting for ${what}`);
    await pause(25);
  }
}

// Waits until what `pick` finds has stood still (the same bounds) for a fifth of a second, so
// that a touch never lands on something still sliding in, however slowly the page runs.
async function settled(page, what, pick) {
  let last = null;
  let since = 0;
  return until(page, what, (tree) => {
    const node = pick(tree);
    const key = node ? JSON.stringify(node.bounds) : null;
    if (key !== last) since = Date.now();
    last = key;
    return node && Date.now() - since >= 200 ? node : null;
  });
}

export async function tap(page, point) {
  const p = await page.evaluate(([x, y]) => window.quilbo.toPage(x, y), [point.x, point.y]);
  await page.touchscreen.tap(p.x, p.y);
}

export async function tapText(page, text, inScene = null) {
  const node = await settled(page, `"${text}" to show and stand still`, (tree) => {
    if (inScene && !sceneShown(tree, inScene)) return null;
    return shownText(tree, text);
  });
  await tap(page, centre(node));
}

// From the title screen to a board of `tiles` tiles, ready to be touched (the advert come and gone).
export async function startBoard(page, tiles, level = 'Easy') {
  await tapText(page, level);
  await tapText(page, `${tiles} Tiles ${level}`);
  await until(page, 'the board', (tree) => cards(tree).length === tiles);
  await until(page, 'the advert to show', (tree) => named(tree, 'advert'));
  await until(page, 'the advert to close', (tree) => !named(tree, 'advert'));
  return settled(page, 'the cards to stand still', (tree) => {
    const c = cards(tree);
    return c.length === tiles && c.every((card) => !card.isFaceUp) ? c : null;
  });
}

// The cards of a board in pairs of the same animal, in the order they were dealt.
export function pairs(boardCards) {
  const byNum = new Map();
  for (const card of boardCards) byNum.set(card.num, [...(byNum.get(card.num) || []), card]);
  return [...byNum.entries()];
}

// Turns every pair, the second card once the first is face up, each pair once the last has counted.
export async function playPairs(page, boardCards) {
  let matched = 0;
  for (const [num, [a, b]] of pairs(boardCards)) {
    await tap(page, centre(a));
    await until(page, `card ${num} to turn face up`, (tree) => cards(tree).some((c) => c.num === num && c.isFaceUp));
    await tap(page, centre(b));
    matched++;
    await until(page, `"Matches: ${matched}"`, (tree) => shownText(tree, `Matches: ${matched}`));
  }
}

// Plays a whole board won, to the won overlay.
export async function winBoard(page, tiles) {
  const boardCards = await startBoard(page, tiles);
  await playPairs(page, boardCards);
  await until(page, 'the won overlay', (tree) => sceneShown(tree, 'won'));
}
