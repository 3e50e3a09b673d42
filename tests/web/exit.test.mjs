// The back key in the browser: Escape and the browser's own back both ask "EXIT"; "NO" goes on,
// "YES" ends the game on a goodbye screen whose button plays again.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

const alertShown = (tree) => h.named(tree, 'alert') && h.shownText(tree, 'EXIT') && tree;

async function pressAlert(page, label) {
  const button = await h.settled(page, `the alert's "${label}"`, (tree) => h.named(tree, `alertButton:${label}`));
  await h.tap(page, h.centre(button));
}

const backs = {
  Escape: (page) => page.keyboard.press('Escape'),
  Backspace: (page) => page.keyboard.press('Backspace'),
  'the browser back': (page) => page.goBack({ waitUntil: 'commit' }),
};

for (const [name, back] of Object.entries(backs)) {
  test(`${name} asks before leaving; "NO" plays on and asks again next time`, async () => {
    await h.withPage(site.browser, site.server, 'phone', async (page) => {
      await h.openGame(page, site.server, 'seed=7');
      await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
      const url = page.url();
      await back(page);
      const tree = await h.until(page, 'the exit alert', alertShown);
      assert.ok(h.shownText(tree, 'ARE YOU SURE?'));
      assert.equal(page.url(), url, 'the page stays where it was');
      await pressAlert(page, 'NO');
      await h.until(page, 'the alert to close', (t) => !h.named(t, 'alert'));
      await h.tapText(page, 'Easy');
      await h.settled(page, 'the easy menu', (t) => h.shownText(t, '6 Tiles Easy'));
      // The page is still here, and the back key still asks.
      await back(page);
      await h.until(page, 'the exit alert again', alertShown);
      assert.equal(page.url(), url);
      assert.equal(await page.evaluate(() => window.quilbo.state), 'playing');
    });
  });
}

for (const [name, back] of Object.entries(backs).filter(([n]) => n !== 'Backspace')) {
  test(`"YES" after ${name} ends on the goodbye screen, and "Play again" starts a new game`, async () => {
    await h.withPage(site.browser, site.server, 'phone', async (page) => {
      await h.openGame(page, site.server, 'seed=7');
      await h.settled(page, 'the main menu', (tree) => h.shownText(tree, 'Easy'));
      await back(page);
      await h.until(page, 'the exit alert', alertShown);
      await pressAlert(page, 'YES');
      await h.waitForState(page, 'goodbye');
      // The page shows the goodbye screen in the same step as it says "goodbye": looked at, not
      // waited for against a clock.
      const goodbye = page.locator('#goodbye');
      assert.ok(await goodbye.isVisible(), 'the goodbye screen shows');
      const again = page.locator('#goodbye button#play-again');
      assert.equal((await again.textContent()).trim(), 'Play again');
      // Never a blank page: the goodbye screen is what shows, and it covers the screen's middle.
      const box = await goodbye.boundingBox();
      assert.ok(box && box.width > 0 && box.height > 0, 'the goodbye screen has a size');
      await again.tap();
      await h.waitForState(page, 'playing');
      await h.until(page, 'the title screen of the new game', (tree) => h.shownText(tree, 'Easy'));
      assert.ok(!(await goodbye.isVisible().catch(() => false)), 'the goodbye screen is gone');
    });
  });
}
