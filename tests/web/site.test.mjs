// The site as a phone keeps it: installable from its manifest, and playable offline after one visit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as h from './harness.mjs';
import { decodePng } from './png.mjs';

const site = h.servedSite();

test('the page links a manifest for the home screen, with its icons and a favicon', async () => {
  await h.withPage(site.browser, site.server, 'phone', async (page) => {
    await h.openGame(page, site.server);
    const links = await page.evaluate(() =>
      Object.fromEntries([...document.querySelectorAll('link[rel]')].map((l) => [l.rel, l.getAttribute('href')])),
    );
    assert.ok(links.manifest, 'no <link rel="manifest">');
    assert.ok(links.icon, 'no <link rel="icon">');
    for (const href of [links.manifest, links.icon]) assert.ok(!/^(\/|[a-z]+:)/i.test(href), `${href} is not relative`);

    const manifestUrl = new URL(links.manifest, page.url());
    const response = await page.request.get(manifestUrl.href);
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'], /^application\/manifest\+json/);
    const manifest = await response.json();
    assert.equal(manifest.name, 'Quilbo');
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
    for (const key of ['background_color', 'theme_color']) assert.match(manifest[key], /^#[0-9a-f]{6}$/i);
    // Each size once for any use and once for launchers that cut it round, never both in one entry.
    for (const purpose of ['any', 'maskable']) {
      const sizes = manifest.icons.filter((i) => i.purpose === purpose).map((i) => i.sizes).sort();
      assert.deepEqual(sizes, ['192x192', '512x512'], purpose);
    }
    assert.ok(manifest.icons.every((i) => ['any', 'maskable'].includes(i.purpose)), 'an icon of two purposes');
    assert.equal(manifest.theme_color, await page.evaluate(() => document.querySelector('meta[name=theme-color]').content));
    for (const icon of [...manifest.icons, { src: links.icon, sizes: null }]) {
      assert.ok(!/^(\/|[a-z]+:)/i.test(icon.src), `${icon.src} is not relative`);
      const file = path.join(site.root, path.dirname(path.relative(site.server.url, manifestUrl.href)), icon.src);
      const png = decodePng(fs.readFileSync(file));
      if (icon.sizes) assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
      const got = await page.request.get(new URL(icon.src, manifestUrl).href);
      assert.equal(got.status(), 200, icon.src);
    }
  });
});

test('after one visit the game loads and plays with the network cut', async () => {
  // A server of its own, stopped before the reload: nothing can come from the network then.
  const own = await h.serve(site.root);
  await h.withPage(site.browser, own, 'phone', async (page, { context }) => {
    await h.openGame(page, own, 'seed=7');
    // The offline copy is complete once the first board has ended: play one through.
    await h.winBoard(page);
    await page.waitForFunction(() => ['complete', 'unavailable'].includes(window.quilbo.offline), null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quilbo.offline), 'complete');
    await context.setOffline(true);
    await own.stop();
    await page.reload();
    await page.waitForFunction(() => window.quilbo && ['playing', 'error'].includes(window.quilbo.state), null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quilbo.state), 'playing', await page.evaluate(() => window.quilbo.error));
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the page is not served by its worker');
    const { cards } = await h.startBoard(page);
    // A pair turned and matched, with its pictures and sounds from the cache.
    const [a, b] = cards.filter((c) => c.num === cards[0].num);
    await h.tap(page, h.centre(a));
    await h.until(page, 'the first card face up', (tree) => h.cards(tree).some((c) => c.num === a.num && c.isFaceUp));
    await h.tap(page, h.centre(b));
    await h.until(page, '"Matches: 1"', (tree) => h.shownText(tree, 'Matches: 1'));
  });
});

// The watch every test relies on: each kind of fault, caused on purpose, fails the test.
const faults = [
  ['a page error', /page error: Error: on purpose/, (page) => page.evaluate(() => setTimeout(() => { throw new Error('on purpose'); }))],
  ['a console error', /console error: on purpose/, (page) => page.evaluate(() => console.error('on purpose'))],
  ['a request to another origin', /request to another origin: http:\/\/192\.0\.2\.1:9\//, (page) => page.evaluate(() => fetch('http://192.0.2.1:9/').catch(() => {}))],
];
for (const [what, said, cause] of faults) {
  test(`${what} fails the test`, async () => {
    await assert.rejects(
      h.withPage(site.browser, site.server, 'phone', async (page, { faults: seen }) => {
        await h.openGame(page, site.server);
        await cause(page);
        // Until the browser has told of it, however long a loaded machine takes.
        for (const end = Date.now() + 30000; !seen.length && Date.now() < end; ) await page.waitForTimeout(20);
      }),
      (err) => /the page reported faults/.test(err.message) && said.test(err.message),
    );
  });
}
