// The page speaks the shipped languages: ?lang= or the browser's languages pick one, the page's
// lang attribute and its own texts follow, and the game shows the same texts as headless runs.
// English fetches no language's table and stays as it was.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import * as h from './harness.mjs';

const site = h.servedSite();

// The title and the easy menu, dumped: what a language changes on the first screens.
const tour = `seed 7
wait 3200
dump title.json
tap 300 392
wait 800
dump easy.json
`;

function nativeDumps(script, lang) {
  const run = h.runNative(script, { cwd: site.root, lang });
  assert.equal(run.code, 0, run.stderr);
  return {
    trace: run.trace,
    title: JSON.parse(fs.readFileSync(path.join(run.out, 'title.json'), 'utf8')),
    easy: JSON.parse(fs.readFileSync(path.join(run.out, 'easy.json'), 'utf8')),
  };
}

const shippedLanguages = fs
  .readdirSync(path.join(h.repo, 'po'))
  .filter((n) => n.endsWith('.po'))
  .map((n) => n.slice(0, -3))
  .sort();
// The fonts the game names, and for each language the font it draws each one's texts in.
const gameFonts = ['DejaVuSans.ttf', 'DroidSans-Bold.ttf', 'Galindo-Regular.ttf'];
function fontEntries(lang) {
  const po = fs.readFileSync(path.join(h.repo, 'po', `${lang}.po`), 'utf8');
  return Object.fromEntries([...po.matchAll(/^msgctxt "font"\nmsgid "([^"]+)"\nmsgstr "([^"]+)"$/gm)].map((m) => [m[1], m[2]]));
}
// The fonts a language draws in that are no font's own name: no visit but that language's has them.
const fallbacks = new Set(
  shippedLanguages.flatMap((lang) => Object.entries(fontEntries(lang)).map(([, f]) => f)).filter((f) => !gameFonts.includes(f)),
);
const fallbacksOf = (lang) => (lang === 'en' ? [] : [...new Set(Object.values(fontEntries(lang)))].filter((f) => fallbacks.has(f)).sort());

// The page in the game, its title settled; what it shows and says, and which language tables it asked for.
async function titleIn(page, query) {
  const tables = [];
  const fallbackCuts = [];
  page.on('request', (r) => {
    const at = new URL(r.url()).pathname;
    if (at.includes('/lang/')) tables.push(r.url());
    const font = /\/assets\/([^/.]+)(?:\.([a-z_A-Z]+))?\.[0-9a-f]+\.woff2$/.exec(at);
    if (font && fallbacks.has(`${font[1]}.ttf`)) fallbackCuts.push(`${font[1]}.ttf ${font[2]}`);
  });
  await h.openGame(page, site.server, query);
  const tree = await h.settled(page, 'the title screen', (t) => h.sceneShown(t, 'mainScreen') && !h.sceneShown(t, 'splash') && t);
  const said = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    description: document.querySelector('meta[name=description]').content,
    loading: document.querySelector('#loading p').textContent,
    goodbye: document.querySelector('#goodbye p').textContent,
    again: document.getElementById('play-again').textContent,
  }));
  return { texts: h.shownTexts(tree).sort(), said, tables, fallbackCuts: fallbackCuts.sort() };
}

function titleOf(query, context = {}) {
  return h.withPage(site.browser, site.server, 'phone', (page) => titleIn(page, query), { context });
}

// What the page itself says in each language the cases below play in: its own texts, its title,
// and (beyond English, whose longer one stays) the description the desktop entry gives.
const pageTexts = {
  en: {
    lang: 'en',
    title: 'Quilbo',
    description:
      'Quilbo: a picture-pair memory game for young children. Turn the farm-animal tiles two at a time and find every pair before the time runs out.',
    loading: 'Loading Quilbo…',
    goodbye: 'Bye for now!',
    again: 'Play again',
  },
  de: {
    lang: 'de',
    title: 'Quilbo',
    description: 'Dreh die Karten um und finde die Paare der Bauernhoftiere',
    loading: 'Quilbo lädt…',
    goodbye: 'Bis bald!',
    again: 'Nochmal spielen',
  },
  nb: {
    lang: 'nb',
    title: 'Quilbo',
    description: 'Snu brikkene og finn parene med gårdsdyr',
    loading: 'Laster inn Quilbo…',
    goodbye: 'Ha det så lenge!',
    again: 'Spill igjen',
  },
  ru: {
    lang: 'ru',
    title: 'Quilbo',
    description: 'Переворачивай карточки и находи пары животных с фермы',
    loading: 'Quilbo загружается…',
    goodbye: 'До встречи!',
    again: 'Сыграть ещё раз',
  },
  tr: {
    lang: 'tr',
    title: 'Quilbo',
    description: 'Kartları çevir ve çiftlik hayvanlarının eşlerini bul',
    loading: 'Quilbo yükleniyor…',
    goodbye: 'Görüşürüz!',
    again: 'Tekrar oyna',
  },
};

describe('the page in another language', () => {
  const natives = {};
  before(() => {
    fs.writeFileSync(path.join(site.root, 'examples/languages-tour.txt'), tour);
    for (const lang of Object.keys(pageTexts)) {
      natives[lang] = nativeDumps('examples/languages-tour.txt', lang === 'en' ? undefined : lang);
    }
  });

  const cases = [
    ['?lang=de', 'seed=7&lang=de', {}, 'de'],
    ['a German browser', 'seed=7', { locale: 'de-DE' }, 'de'],
    ['?lang=de-AT in an English browser', 'seed=7&lang=de-AT', { locale: 'en-US' }, 'de'],
    ['?lang= of a language not shipped', 'seed=7&lang=xx', { locale: 'de-DE' }, 'en'],
    ['an English browser', 'seed=7', { locale: 'en-US' }, 'en'],
    ['a browser whose languages are none shipped', 'seed=7', { locale: 'ja-JP' }, 'en'],
    // Norwegian alone is Bokmål, as gettext's aliases have it; Nynorsk is not shipped.
    ['?lang=no', 'seed=7&lang=no', { locale: 'en-US' }, 'nb'],
    ['?lang=no-NO', 'seed=7&lang=no-NO', { locale: 'en-US' }, 'nb'],
    ['a browser asking for no-NO', 'seed=7', { locale: 'no-NO' }, 'nb'],
    ['?lang=nn', 'seed=7&lang=nn', { locale: 'en-US' }, 'en'],
    ['a Nynorsk browser', 'seed=7', { locale: 'nn-NO' }, 'en'],
    // Languages drawn in a fallback font: Russian wholly, Turkish its buttons.
    ['?lang=ru', 'seed=7&lang=ru', { locale: 'en-US' }, 'ru'],
    ['a Turkish browser', 'seed=7', { locale: 'tr-TR' }, 'tr'],
  ];
  for (const [name, query, context, lang] of cases) {
    test(`${name} shows the ${lang} texts headless shows`, async () => {
      const got = await titleOf(query, context);
      assert.deepEqual(got.texts, h.shownTexts(natives[lang].title).sort());
      assert.deepEqual(got.said, pageTexts[lang]);
      // English asks for no table and no fallback: its first visit is what it was.
      assert.equal(got.tables.length, lang === 'en' ? 0 : 1, got.tables.join(' '));
      assert.deepEqual(got.fallbackCuts, fallbacksOf(lang).map((f) => `${f} ${lang}`));
    });
  }

  // Every frame's loading text as shown (null while hidden), and whether the page's script had run.
  const watchLoading = () => {
    window.loadingSeen = [];
    const look = () => {
      const box = document.getElementById('loading');
      const text = box && box.querySelector('p');
      if (text) {
        const shown = !box.hidden && getComputedStyle(text).visibility === 'visible';
        window.loadingSeen.push([shown ? text.textContent : null, !!window.quilbo]);
      }
      if (!box || !box.hidden) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  };

  test('the loading text is in the page\'s language from the first paint, before its table is in', async () => {
    await h.withPage(
      site.browser,
      site.server,
      'phone',
      async (page, { context }) => {
        // The page's script late, so the browser paints without it; the table held until looked at.
        let release;
        const held = new Promise((done) => (release = done));
        await context.route(/\/page\.[0-9a-f]+\.js$/, async (route) => {
          await new Promise((done) => setTimeout(done, 1500));
          await route.continue();
        });
        await context.route(/\/lang\//, async (route) => {
          await held;
          await route.continue();
        });
        await page.goto(`${site.server.url}index.html?seed=7`);
        await page.waitForFunction(() => window.quilbo && window.loadingSeen.some((f) => f[1]), null, { timeout: 30000 });
        const beforeTable = await page.evaluate(() => window.loadingSeen);
        release();
        await page.waitForFunction(() => window.quilbo.state === 'playing', null, { timeout: 30000 });
        const seen = await page.evaluate(() => window.loadingSeen);
        assert.ok(beforeTable.some((f) => !f[1]), 'no frame was painted before the page\'s script ran');
        const shown = [...new Set(seen.map((f) => f[0]).filter((t) => t !== null))];
        assert.deepEqual(shown, [pageTexts.de.loading]);
        assert.ok(beforeTable.some((f) => f[0] === pageTexts.de.loading), 'not shown before the table came');
      },
      { context: { locale: 'de-DE' }, init: [watchLoading] },
    );
  });

  // The offline copy holds what the language played needs, as the title comes up: English's
  // shell has no fallback; a language drawn in one keeps its table and the fallback's cut.
  for (const [lang, locale] of [['en', 'en-US'], ['ru', 'ru-RU']]) {
    test(`the offline copy of a ${lang} visit keeps the fallback cuts it drew with, and no other`, async () => {
      const kept = await h.withPage(
        site.browser,
        site.server,
        'phone',
        async (page) => {
          await h.openGame(page, site.server, 'seed=7');
          await page.waitForFunction(() => ['partial', 'unavailable'].includes(window.quilbo.offline), null, { timeout: 30000 });
          assert.equal(await page.evaluate(() => window.quilbo.offline), 'partial');
          return page.evaluate(async () => {
            const names = [];
            for (const key of await caches.keys()) {
              for (const r of await (await caches.open(key)).keys()) names.push(new URL(r.url).pathname);
            }
            return names;
          });
        },
        { context: { locale } },
      );
      const cuts = kept.filter((p) => [...fallbacks].some((f) => p.includes(`/assets/${f.replace(/\.ttf$/, '')}.`)));
      assert.deepEqual(
        cuts.map((p) => /\/assets\/([^/.]+)\.([a-z_A-Z]+)\./.exec(p).slice(1).join(' ')).sort(),
        fallbacksOf(lang).map((f) => `${f.replace(/\.ttf$/, '')} ${lang}`),
      );
      assert.equal(kept.some((p) => p.includes('/lang/')), lang !== 'en');
    });
  }

  // A language table that does not come, or comes damaged, leaves the page playing in English,
  // said once on the console.
  const cut = (keep) => async (route) => {
    const body = await (await route.fetch()).body();
    await route.fulfill({ status: 200, contentType: 'application/json', body: keep(body) });
  };
  const brokenTables = [
    ['is not found', (route) => route.fulfill({ status: 404, body: '' }), /^could not load the texts of de \(404 /],
    ['cannot be fetched', (route) => route.abort('internetdisconnected'), /^could not load the texts of de \(no connection\)/],
    ['is cut short', cut((b) => b.subarray(0, b.length >> 1)), /^the texts of de are damaged \(/],
    ['is no table', cut(() => '[1, 2]'), /^the texts of de are damaged \(no catalogue or letters\)/],
    [
      'holds no catalogue',
      cut((b) => JSON.stringify({ ...JSON.parse(b), catalogue: Buffer.from('not a catalogue at all, but long').toString('base64') })),
      /^the texts of de are damaged \(not a catalogue\)/,
    ],
    ['holds a catalogue that is not base64', cut((b) => JSON.stringify({ ...JSON.parse(b), catalogue: '*' })), /\(not a catalogue\)/],
  ];
  for (const [name, answer, said] of brokenTables) {
    test(`a German table that ${name} leaves the page in English, said once`, async () => {
      const warnings = [];
      const got = await h.withPage(
        site.browser,
        site.server,
        'phone',
        async (page, { context }) => {
          page.on('console', (m) => {
            if (m.type() === 'warning') warnings.push(m.text());
          });
          await context.route(/\/lang\//, answer);
          return titleIn(page, 'seed=7');
        },
        { context: { locale: 'de-DE' }, failing: /\/lang\// },
      );
      assert.deepEqual(got.texts, h.shownTexts(natives.en.title).sort());
      assert.deepEqual(got.said, pageTexts.en);
      assert.equal(warnings.length, 1, warnings.join('\n'));
      assert.match(warnings[0], said);
      assert.match(warnings[0], /; playing in English$/);
    });
  }

  // Every character a language draws is in the face the page draws it with: a shipped font's
  // cut of its letters (English's characters every visit has), or a fallback's own cut of
  // everything the language draws. One the face lacks would come from the browser's fonts,
  // which measure differently.
  for (const lang of shippedLanguages) {
    test(`?lang=${lang} draws every character of its translations with the fonts it names`, async () => {
      const po = fs.readFileSync(path.join(h.repo, 'po', `${lang}.po`), 'utf8');
      const texts = [...po.matchAll(/^(?:msgstr(?:\[\d+\])? )?("(?:[^"\\]|\\.)*")$/gm)].map((m) => JSON.parse(m[1]));
      // The page's own texts are drawn in the page's style, not the game's fonts.
      const table = fs.readdirSync(path.join(h.siteDir, 'lang')).find((n) => n.startsWith(`${lang}.`) && n.endsWith('.json'));
      const pageTexts = new Set(Object.values(JSON.parse(fs.readFileSync(path.join(h.siteDir, 'lang', table), 'utf8')).page));
      const drawn = texts.filter((t) => !pageTexts.has(t));
      const letters = [...new Set(drawn.join(''))].filter((c) => c > '~').join('');
      // Indonesian writes in ASCII alone: then only a fallback has anything to show.
      assert.ok(drawn.length > 0, `no texts read from po/${lang}.po`);
      const ascii = Array.from({ length: 0x7f - 0x21 }, (_, i) => String.fromCharCode(0x21 + i)).join('');
      const drawnIn = { ...Object.fromEntries(gameFonts.map((f) => [f, f])), ...fontEntries(lang) };
      const checks = [...new Set(Object.values(drawnIn))].map((font) => [
        font.replace(/\.ttf$/, ''),
        fallbacks.has(font) ? ascii + letters : letters,
      ]);
      const missing = await h.withPage(site.browser, site.server, 'phone', async (page) => {
        await h.openGame(page, site.server, `seed=7&lang=${lang}`);
        await h.until(page, 'the title screen', (tree) => h.sceneShown(tree, 'mainScreen'));
        return page.evaluate((faces) => {
          const c = document.createElement('canvas').getContext('2d');
          const out = [];
          for (const [family, chars] of faces) {
            for (const ch of chars) {
              c.font = `40px "${family}", monospace`;
              const a = c.measureText(ch).width;
              c.font = `40px "${family}", serif`;
              if (c.measureText(ch).width !== a) out.push(`${family} ${ch}`);
            }
          }
          return out;
        }, checks);
      });
      assert.deepEqual(missing, []);
    });
  }

  // Every language's texts measured and kerned as the desktop does: in a shipped font's cut of
  // its letters, or in a fallback's cut of everything it draws.
  for (const lang of shippedLanguages) {
    test(`a script with a lang ${lang} line dumps what headless dumps, byte for byte`, async () => {
      const script = `examples/languages-tour-${lang}.txt`;
      fs.writeFileSync(path.join(site.root, script), `lang ${lang}\n` + tour);
      const native = nativeDumps(script);
      assert.notDeepEqual(h.shownTexts(native.title), h.shownTexts(natives.en.title), `the script plays in ${lang}`);
      await h.withPage(site.browser, site.server, 'phone', async (page) => {
        const r = await h.runInPage(page, site.server, script);
        assert.equal(r.finished, true, r.error);
        assert.equal(r.code, 0, r.error);
        assert.equal(r.trace, native.trace, h.firstDifference(r.trace, native.trace));
        for (const name of ['title', 'easy']) {
          const dumped = await page.evaluate((n) => window.quilbo.output(n + '.json'), name);
          assert.deepEqual(dumped, native[name], `${name}.json differs`);
        }
      });
    });
  }

  test('a script without one stays English in a German browser', async () => {
    await h.withPage(
      site.browser,
      site.server,
      'phone',
      async (page) => {
        const r = await h.runInPage(page, site.server, 'examples/languages-tour.txt');
        assert.equal(r.finished, true, r.error);
        assert.equal(r.trace, natives.en.trace, h.firstDifference(r.trace, natives.en.trace));
        assert.deepEqual(await page.evaluate(() => window.quilbo.output('title.json')), natives.en.title);
        assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
      },
      { context: { locale: 'de-DE' } },
    );
  });
});
