// The page's own screens around the canvas: loading, a fault's message, a script's banner and
// its end, and the goodbye with its way back.
import { canvas, params, q, scriptMode } from './shared.js';
import { fill, t } from './lang.js';

const loading = document.getElementById('loading');
const message = document.getElementById('message');
const goodbyeScreen = document.getElementById('goodbye');

// What a fault stops besides the screen: the frames, the sound.
const stops = [];
export function onFail(stop) {
  stops.push(stop);
}

// Says what went wrong in the page and stops the game where it is: no more frames, no sound.
export function fail(text) {
  if (q.state === 'error') return; // the first fault is the one to read
  q.state = 'error';
  q.error = text;
  loading.hidden = true;
  message.classList.remove('banner');
  message.textContent = text;
  message.hidden = false;
  stops.forEach(function (stop) {
    stop();
  });
}

// A fault anywhere in the page's code (a frame, an input handler, a promise) stops the game
// with a message rather than leave a canvas that no longer moves.
export function failed(e) {
  const what = (e && e.message) || String(e);
  fail(fill(t('Quilbo stopped because of a fault: {0}. Reload the page to play again.'), what));
}

export function initScreens() {
  document.getElementById('play-again').addEventListener('click', function () {
    location.reload();
  });
  window.addEventListener('error', function (e) {
    failed(e.error || e.message);
  });
  window.addEventListener('unhandledrejection', function (e) {
    failed(e.reason);
  });
}

// The bridge's calls for the screens.
export const screenCalls = {
  started: function () {
    loading.hidden = true;
    if (scriptMode) {
      message.classList.add('banner');
      message.textContent = fill(t('Running the script {0}…'), params.get('script'));
      message.hidden = false;
    }
  },
  goodbye: function () {
    q.state = 'goodbye';
    canvas.hidden = true;
    goodbyeScreen.hidden = false;
    document.getElementById('play-again').focus();
  },
  fail: function (text) {
    fail(text);
  },
  console: function (level, text) {
    (level >= 1 ? console.warn : console.log)(text);
  },
  finish: function (code, error) {
    q.finished = true;
    q.exitCode = code;
    q.error = error;
    message.textContent =
      'The script ' + params.get('script') + ' ended with exit code ' + code + (error ? ': ' + error : '.');
    message.hidden = false;
  },
};
