// Input: pointers, keys, the browser's back, resizes and the page's visibility, each carried to
// the game as the desktop's window carries its own.
import { canvas, game, q } from './shared.js';
import { pageHidden, pageShown, wake } from './frames.js';
import { hideAudio, showAudio, startAudio } from './sound.js';

const down = new Set();
function pointer(phase, e) {
  const r = canvas.getBoundingClientRect();
  const x = ((e.clientX - r.left) * canvas.width) / r.width;
  const y = ((e.clientY - r.top) * canvas.height) / r.height;
  game._quilbo_pointer(phase, e.pointerId, x, y);
  wake();
}

// Every key by the name the desktop gives it: one lowercase word, so a key means the same in a
// script or a recording wherever it was pressed. Letters follow the keyboard's layout, as the
// desktop's do; digits and punctuation are read from the key's place when Shift changed them.
const keyWords = {
  ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', ' ': 'space',
  Escape: 'back', Backspace: 'back', BrowserBack: 'back', Control: 'ctrl', AltGraph: 'alt',
  Meta: 'meta', OS: 'meta', ContextMenu: 'application', AudioVolumeUp: 'volumeup',
  AudioVolumeDown: 'volumedown', AudioVolumeMute: 'mute', MediaPlayPause: 'audioplay',
  MediaStop: 'audiostop', MediaTrackNext: 'audionext', MediaTrackPrevious: 'audioprev',
};
const punctuation = {
  '!': 'exclaim', '"': 'quotedbl', '#': 'hash', $: 'dollar', '%': 'percent', '&': 'ampersand',
  "'": 'apostrophe', '(': 'leftparen', ')': 'rightparen', '*': 'asterisk', '+': 'plus', ',': 'comma',
  '-': 'minus', '.': 'period', '/': 'slash', ':': 'colon', ';': 'semicolon', '<': 'less', '=': 'equals',
  '>': 'greater', '?': 'question', '@': 'at', '[': 'leftbracket', '\\': 'backslash', ']': 'rightbracket',
  '^': 'caret', _: 'underscore', '`': 'grave', '{': 'leftbrace', '|': 'bar', '}': 'rightbrace', '~': 'tilde',
};
// Places whose name does not follow from the key: the keypad's keys are named as the keys they
// copy, whether or not Num Lock is on.
const placeWords = {
  Minus: 'minus', Equal: 'equals', BracketLeft: 'leftbracket', BracketRight: 'rightbracket',
  Backslash: 'backslash', IntlBackslash: 'backslash', Semicolon: 'semicolon', Quote: 'apostrophe',
  Backquote: 'grave', Comma: 'comma', Period: 'period', Slash: 'slash', NumpadAdd: 'plus',
  NumpadSubtract: 'minus', NumpadMultiply: 'asterisk', NumpadDivide: 'slash', NumpadDecimal: 'period',
  NumpadEqual: 'equals', NumpadComma: 'comma', NumpadEnter: 'enter',
};
function keyName(e) {
  const k = e.key;
  const place = /^(?:Digit|Numpad)([0-9])$/.exec(e.code || '');
  if (place) return place[1];
  if (placeWords[e.code] && (e.shiftKey || /^Numpad/.test(e.code) || !punctuation[k])) return placeWords[e.code];
  if (/^[A-Za-z0-9]$/.test(k)) return k.toLowerCase();
  if (punctuation[k]) return punctuation[k];
  if (keyWords[k]) return keyWords[k];
  // The rest as the desktop squeezes SDL's names: "PageUp" is pageup, "F5" f5. A dead key, one
  // the browser cannot tell (Unidentified) or an input method's has no name.
  if (k === 'Dead' || k === 'Unidentified' || k === 'Process' || !/^[A-Za-z0-9]+$/.test(k)) return null;
  return k.toLowerCase();
}

// The keys the game acts on, kept from the page: no scrolling, no moving the browser's focus.
const gameKeys = new Set(['up', 'down', 'left', 'right', 'tab', 'enter', 'space', 'back']);

function sendKey(name, down) {
  const size = lengthBytesUTF8(name) + 1;
  const p = game._malloc(size);
  stringToUTF8(name, p, size);
  game._quilbo_key(p, down ? 1 : 0);
  game._free(p);
  wake();
}

function onKey(e, down) {
  const name = keyName(e);
  if (!name || name === 'f11') return; // F11 is the browser's full screen, as it is the window's
  // The browser's own shortcuts (Ctrl+L, Alt+Left...) stay the browser's.
  if (gameKeys.has(name) && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
  if (e.repeat) return; // a held key is one press, as on the desktop
  sendKey(name, down);
}

export function listen() {
  canvas.addEventListener('pointerdown', function (e) {
    startAudio();
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    if (down.has(e.pointerId)) return;
    down.add(e.pointerId);
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (err) {
      /* a pointer already gone */
    }
    pointer(0, e);
  });
  canvas.addEventListener('pointermove', function (e) {
    if (down.has(e.pointerId)) pointer(1, e);
  });
  canvas.addEventListener('pointerup', function (e) {
    startAudio(); // a phone's browser counts the end of a touch, not its start, as a gesture
    if (!down.delete(e.pointerId)) return;
    pointer(2, e);
  });
  canvas.addEventListener('pointercancel', function (e) {
    if (!down.delete(e.pointerId)) return;
    pointer(3, e);
  });
  // A pointer the canvas lost without an up (the window lost focus, the browser took it) is
  // a cancelled touch, so no press is left half done.
  canvas.addEventListener('lostpointercapture', function (e) {
    if (!down.delete(e.pointerId)) return;
    pointer(3, e);
  });
  canvas.addEventListener('contextmenu', function (e) {
    e.preventDefault();
  });
  window.addEventListener('touchstart', startAudio, { passive: true });
  window.addEventListener('touchend', startAudio, { passive: true });
  window.addEventListener('keydown', function (e) {
    startAudio();
    onKey(e, true);
  });
  window.addEventListener('keyup', function (e) {
    onKey(e, false);
  });
  // The browser's back is the phone's back key: the state pushed at start is popped, and
  // pushed again so the next back is heard too.
  history.pushState({ quilbo: true }, '');
  window.addEventListener('popstate', function () {
    if (q.state !== 'playing') return;
    history.pushState({ quilbo: true }, '');
    sendKey('back', true);
    sendKey('back', false);
  });
  function resized() {
    game._quilbo_resized();
    wake();
  }
  window.addEventListener('resize', resized);
  window.addEventListener('orientationchange', resized);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', resized);
  document.addEventListener('visibilitychange', function () {
    if (q.state === 'error') return;
    if (document.hidden) {
      hideAudio();
      pageHidden();
    } else {
      showAudio();
      pageShown();
    }
  });
}
