// Keys in the browser reach the game by the names the desktop gives them, a held key is one
// press, the keys the game acts on neither scroll the page nor move the browser's focus, and the
// keyboard alone plays.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

// The game's key records so far, as "name phase".
async function keysHeard(page) {
  const trace = await page.evaluate(() => window.quilbo.trace());
  return trace
    .trimEnd()
    .split('\n')
    .map((line) => JSON.parse(line))
    .filter((r) => r.kind === 'key')
    .map((r) => `${r.name} ${r.phase}`);
}

// What the page does with each key: the browser's key, and the name the game hears.
const presses = [
  ['ArrowUp', 'up'],
  ['ArrowDown', 'down'],
  ['ArrowLeft', 'left'],
  ['ArrowRight', 'right'],
  ['Enter', 'enter'],
  ['NumpadEnter', 'enter'],
  ['Space', 'space'],
  ['Tab', 'tab'],
  ['ShiftLeft', 'shift'],
  ['ShiftRight', 'shift'],
  ['ControlLeft', 'ctrl'],
  ['KeyA', 'a'],
  ['Digit7', '7'],
  ['Numpad7', '7'],
  ['F1', 'f1'],
  ['PageUp', 'pageup'],
  ['Minus', 'minus'],
  ['BracketLeft', 'leftbracket'],
  ['Quote', 'apostrophe'],
];

test('every key reaches the game by its one-word name, and a held key is pressed once', async () => {
  await h.withPage(site.browser, site.server, 'tablet', async (page) => {
    await h.openGame(page, site.server, 'seed=7&trace=1');
    await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    const expected = [];
    for (const [key, name] of presses) {
      await page.keyboard.press(key);
      expected.push(`${name} down`, `${name} up`);
    }
    // Shift held changes the character, not the key: Shift+A is "a", Shift+1 is "1".
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyA');
    await page.keyboard.press('Digit1');
    await page.keyboard.up('Shift');
    expected.push('shift down', 'a down', 'a up', '1 down', '1 up', 'shift up');
    // The browser repeats a held key; the game hears it once.
    await page.keyboard.down('ArrowDown');
    await page.keyboard.down('ArrowDown');
    await page.keyboard.down('ArrowDown');
    await page.keyboard.up('ArrowDown');
    expected.push('down down', 'down up');
    // Keys reach the game at its next frame.
    await page.waitForFunction(
      (n) => window.quilbo.trace().split('\n').filter((line) => line.includes('"kind":"key"')).length >= n,
      expected.length,
      { timeout: 10000 },
    );
    assert.deepEqual(await keysHeard(page), expected);
  });
});

// With Shift held the browser gives another character ("_" for Minus, '"' for Quote); the game
// still hears the key by its place, as the desktop names it.
const shiftedPresses = [
  ['Minus', 'minus'],
  ['Equal', 'equals'],
  ['BracketLeft', 'leftbracket'],
  ['BracketRight', 'rightbracket'],
  ['Backslash', 'backslash'],
  ['Semicolon', 'semicolon'],
  ['Quote', 'apostrophe'],
  ['Backquote', 'grave'],
  ['Comma', 'comma'],
  ['Period', 'period'],
  ['Slash', 'slash'],
  ['Digit8', '8'],
  ['KeyZ', 'z'],
  ['Tab', 'tab'],
];

test('with Shift held, every key is still named by its place', async () => {
  await h.withPage(site.browser, site.server, 'tablet', async (page) => {
    await h.openGame(page, site.server, 'seed=7&trace=1');
    await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    const expected = ['shift down'];
    await page.keyboard.down('Shift');
    for (const [key, name] of shiftedPresses) {
      await page.keyboard.press(key);
      expected.push(`${name} down`, `${name} up`);
    }
    await page.keyboard.up('Shift');
    expected.push('shift up');
    await page.waitForFunction(
      (n) => window.quilbo.trace().split('\n').filter((line) => line.includes('"kind":"key"')).length >= n,
      expected.length,
      { timeout: 10000 },
    );
    assert.deepEqual(await keysHeard(page), expected);
  });
});

test('the keys the game acts on are kept from the page; others and the browser shortcuts are not', async () => {
  await h.withPage(site.browser, site.server, 'tablet', async (page) => {
    await h.openGame(page, site.server, 'seed=7');
    await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    // Listening after the page's own listener, on the same target, sees what it decided.
    await page.evaluate(() => {
      window.kept = [];
      window.addEventListener('keydown', (e) => window.kept.push(`${e.code} ${e.defaultPrevented}`));
    });
    const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Tab', 'Enter', 'Space', 'KeyA', 'PageDown'];
    for (const key of keys) await page.keyboard.press(key);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Control+ArrowLeft');
    const kept = await page.evaluate(() => window.kept);
    assert.deepEqual(kept, [
      'ArrowUp true',
      'ArrowDown true',
      'ArrowLeft true',
      'ArrowRight true',
      'Tab true',
      'Enter true',
      'Space true',
      'KeyA false',
      'PageDown false',
      'ShiftLeft false',
      'Tab true',
      'ControlLeft false',
      'ArrowLeft false',
    ]);
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'Tab left the browser focus where it was');
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });
});

test('the keyboard alone plays in the page: an arrow shows the ring, Enter presses what it is on', async () => {
  await h.withPage(site.browser, site.server, 'tablet', async (page) => {
    await h.openGame(page, site.server, 'seed=7');
    await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
    await page.keyboard.press('ArrowDown'); // the ring on the first button, "Easy"
    await page.keyboard.press('Enter');
    await h.settled(page, 'the easy menu', (tree) => h.shownText(tree, '6 Tiles Easy'));
    await page.keyboard.press('Tab');
    await page.keyboard.press('Space');
    await h.boardReady(page);
  });
});
