// The language the page speaks: ?lang=, else the first of the browser's languages that is shipped,
// else English. Its table (the game's catalogue, the page's own texts, the kerning its letters
// add) is fetched only when it is played, with the first picture.
import { SITE, fetchOk, params, scriptMode } from './shared.js';

// Codes that mean another language, as gettext's aliases have them: Norwegian without more is
// written in Bokmål (Nynorsk, "nn", is a language of its own).
const ALIASES = { no: 'nb' };

// A shipped language for a code as a browser or an address gives it ("de", "pt-BR", "fr_CA"):
// the code itself, else its language alone; null when neither is shipped. English is always.
function shipped(code) {
  const m = /^([a-zA-Z]{2,3})(?:[-_]([a-zA-Z]{2}|\d{3}))?(?:[-_].*)?$/.exec(String(code || '').trim());
  if (!m) return null;
  const asked = m[1].toLowerCase();
  const base = ALIASES[asked] || asked;
  const whole = m[2] ? base + '_' + m[2].toUpperCase() : base;
  for (const c of [whole, base]) if (c === 'en' || SITE.languages[c]) return c;
  return null;
}

function choose() {
  if (params.has('lang')) return shipped(params.get('lang')) || 'en';
  const asked = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
  for (const code of asked) {
    const c = shipped(code);
    if (c) return c;
  }
  return 'en';
}

// The page's language, its lang attribute and its loading text, which the page's table carries
// for every shipped language so that the first paint is already in it.
const loadingText = document.querySelector('#loading p');
export let language = 'en';
function speak(code) {
  language = code;
  document.documentElement.lang = code.replace('_', '-');
  loadingText.textContent = (code !== 'en' && SITE.loading[code]) || 'Loading Quilbo…';
  loadingText.classList.add('chosen');
}
speak(choose());

const tables = new Map(); // language -> its table, once in
const catalogues = new Map(); // language -> its compiled catalogue's bytes

// The page's own text in the page's language; `{0}` in it is placed by fill.
export function t(text) {
  const table = tables.get(language);
  return (table && table.page[text]) || text;
}
export function fill(pattern, value) {
  return pattern.split('{0}').join(value);
}

// The compiled catalogue of a language, for the game; null for one not shipped or not loaded.
export function catalogueOf(code) {
  return catalogues.get(code) || null;
}

// The address of the table the page plays in, of its fonts' cut of its letters and of its
// fallbacks' cuts; none for English.
export function languageFiles() {
  const table = tables.get(language);
  if (!table) return [];
  return [SITE.languages[language]].concat(
    Object.keys(table.fonts).map(function (f) {
      return table.fonts[f];
    }),
    Object.keys(table.fallbacks).map(function (f) {
      return table.fallbacks[f].url;
    }),
  );
}

// Each loaded language's cut of `font` for the letters English lacks: [address, its characters as
// a CSS unicode-range].
export function letterCuts(font) {
  const cuts = [];
  tables.forEach(function (table) {
    if (table.fonts[font]) cuts.push([table.fonts[font], table.letters]);
  });
  return cuts;
}

// Each loaded language's cut of a fallback font, which no visit fetches otherwise: [font file,
// address, its characters as a CSS unicode-range].
export function fallbackCuts() {
  const cuts = [];
  tables.forEach(function (table) {
    for (const file of Object.keys(table.fallbacks)) {
      cuts.push([file, table.fallbacks[file].url, table.fallbacks[file].characters]);
    }
  });
  return cuts;
}

function decoded(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Why a table is no table the page can use; null when it is one.
function tableProblem(table) {
  if (!table || typeof table !== 'object') return 'not a table';
  if (typeof table.catalogue !== 'string' || typeof table.letters !== 'string') return 'no catalogue or letters';
  for (const part of ['page', 'fonts', 'kerning', 'fallbacks']) {
    if (!table[part] || typeof table[part] !== 'object') return 'no ' + part;
  }
  for (const file of Object.keys(table.fallbacks)) {
    const f = table.fallbacks[file];
    if (!f || typeof f.url !== 'string' || typeof f.characters !== 'string' || !f.kerning || !f.kerning.pairs)
      return 'no cut of ' + file;
  }
  return null;
}

// A compiled catalogue begins with its magic number in either byte order.
function isCatalogue(bytes) {
  if (bytes.length < 28) return false;
  const magic = ((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]) >>> 0;
  return magic === 0x950412de || magic === 0xde120495;
}

// A table that cannot be fetched or read leaves the page in English, said once; nothing of it
// is kept.
function loadTable(code) {
  return fetchOk(SITE.languages[code], 'the texts of ' + code)
    .then(function (r) {
      return r.json().then(
        function (table) {
          const problem = tableProblem(table);
          if (problem) throw new Error('the texts of ' + code + ' are damaged (' + problem + ')');
          let bytes = null;
          try {
            bytes = decoded(table.catalogue);
          } catch (e) {
            bytes = new Uint8Array(0);
          }
          if (!isCatalogue(bytes)) throw new Error('the texts of ' + code + ' are damaged (not a catalogue)');
          return [table, bytes];
        },
        function (e) {
          throw new Error('the texts of ' + code + ' are damaged (' + e.message + ')');
        },
      );
    })
    .then(
      function (loaded) {
        const table = loaded[0];
        tables.set(code, table);
        catalogues.set(code, loaded[1]);
        // Pairs with the language's letters, beside English's (a font's own, whichever language).
        for (const font of Object.keys(table.kerning)) {
          if (SITE.kerning[font]) Object.assign(SITE.kerning[font].pairs, table.kerning[font]);
        }
        // A fallback's pairs are the language's alone (the same font's, whichever language).
        for (const file of Object.keys(table.fallbacks)) {
          const own = table.fallbacks[file].kerning;
          if (!SITE.kerning[file]) SITE.kerning[file] = { upem: own.upem, pairs: {} };
          Object.assign(SITE.kerning[file].pairs, own.pairs);
        }
      },
      function (e) {
        const played = code === language && !scriptMode;
        console.warn(e.message + (played ? '; playing in English' : ''));
        if (played) speak('en');
      },
    );
}

// The page's texts that stand in index.html, in the page's language.
function showTexts() {
  loadingText.textContent = t('Loading Quilbo…');
  document.title = t('Quilbo');
  // English keeps its own longer description; another language has the desktop entry's.
  if (language !== 'en') {
    document.querySelector('meta[name=description]').content = t('Turn the tiles and find the pairs of farm animals');
  }
  document.querySelector('#goodbye p').textContent = t('Bye for now!');
  document.getElementById('play-again').textContent = t('Play again');
}

// The chosen language's table; a script run has every language's, as its `lang` line may name any.
let languagesIn = null;
export function loadLanguages() {
  if (!languagesIn) {
    const codes = scriptMode ? Object.keys(SITE.languages) : language === 'en' ? [] : [language];
    languagesIn = Promise.all(codes.map(loadTable)).then(showTexts);
  }
  return languagesIn;
}
