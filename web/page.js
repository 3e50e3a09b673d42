// The page around the game: what the browser must have, the bridge the game calls, and the
// start, which loads what main needs and then the game's program. Each part is a module of
// web/page/; tools/build-web bundles them into one script.
import { SITE, canvas, gameRuns, outputs, params, q, scriptMode } from './page/shared.js';
import { fail, initScreens, screenCalls } from './page/screens.js';
import { initPainting, paintCalls } from './page/paint.js';
import { initSound, soundCalls } from './page/sound.js';
import { loadRest, loadStart, scriptProblem, scriptText } from './page/load.js';
import { startFrames } from './page/frames.js';
import { listen } from './page/input.js';
import { initOffline, sceneChanged } from './page/offline.js';
import { catalogueOf, fill, language, t } from './page/lang.js';

function start() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(t('Quilbo needs WebAssembly, which this browser does not have or has turned off.'));
    return;
  }
  if (!initPainting()) {
    fail(t('Quilbo needs a drawing canvas (canvas 2D), which this browser does not give.'));
    return;
  }
  // What the game's backend calls (src/platform/web/bridge.js).
  window.QuilboPage = Object.assign({}, paintCalls, soundCalls, screenCalls, {
    query: function (name) {
      return params.has(name) ? params.get(name) : null;
    },
    scriptText: function () {
      return scriptText;
    },
    scene: sceneChanged,
    // The language the game plays in (a script's own `lang` line aside), and a language's catalogue.
    language: function () {
      return language;
    },
    catalogue: catalogueOf,
    keepDump: function (name, json) {
      outputs.set(name, JSON.parse(json));
    },
  });
  initSound();
  initScreens();
  initOffline();

  if (scriptMode && scriptProblem(params.get('script'))) {
    fail(scriptProblem(params.get('script')));
    return;
  }
  const assetsIn = loadStart(scriptMode);
  window.Module = {
    canvas: canvas,
    // The program's files carry a hash of their content in their names.
    locateFile: function (path) {
      return path === 'quilbo.wasm' ? SITE.program.wasm : path;
    },
    preRun: [
      function () {
        addRunDependency('quilbo-assets');
        assetsIn.then(
          function () {
            if (q.state !== 'error') removeRunDependency('quilbo-assets');
          },
          function () {},
        );
      },
    ],
    postRun: [
      function () {
        if (q.state === 'error') return;
        gameRuns(window.Module);
        if (q.state === 'loading' || q.state === 'playing') {
          if (!scriptMode) listen();
          startFrames(scriptMode ? null : loadRest);
        }
      },
    ],
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
    },
    onAbort: function (what) {
      fail(fill(t('Quilbo stopped: {0}'), what));
    },
  };
  const program = document.createElement('script');
  program.src = SITE.program.js;
  program.onerror = function () {
    fail(t("Quilbo cannot start: could not load the game's code. Check the connection and reload the page."));
  };
  document.body.appendChild(program);
}

start();
