// The offline copy: the service worker is asked for once the title is up, keeping what the
// page has; everything else for offline play only once the first board has ended, so the
// first visit carries no more than it plays. `quilbo.offline` says how far it is.
import { SITE, q, scriptMode } from './shared.js';
import { imageFiles, ofDensity, splashPicture, titlePictures } from './load.js';
import { languageFiles } from './lang.js';

let worker = false;
export function initOffline() {
  worker = 'serviceWorker' in navigator && location.protocol !== 'file:' && !scriptMode;
  q.offline = worker ? 'none' : 'unavailable';
}
let registered = null;

// Has the worker keep `files`, once it runs.
function keepOffline(files) {
  return registered.then(function () {
    return navigator.serviceWorker.ready;
  }).then(function (reg) {
    return new Promise(function (resolve, reject) {
      const channel = new MessageChannel();
      channel.port1.onmessage = function (e) {
        if (e.data && e.data.failed) reject(new Error(e.data.failed));
        else resolve();
      };
      reg.active.postMessage({ keep: files }, [channel.port2]);
    });
  });
}
function offlineFailed(e) {
  q.offline = 'unavailable';
  console.warn('no offline copy: ' + e.message);
}
function urls(paths) {
  return paths.map(function (p) {
    return SITE.images[p];
  });
}
let titleUp = false;
let boardEnded = false;
let shownScene = '';
export function sceneChanged(op, name) {
  const left = shownScene;
  if (op === 'goto') shownScene = name;
  if (!worker) return;
  if (!titleUp && op === 'goto' && name === 'mainScreen') {
    titleUp = true;
    registered = navigator.serviceWorker.register('sw.js');
    // The language played in, which the page fetched with the first picture.
    keepOffline(urls(ofDensity([splashPicture].concat(titlePictures))).concat(languageFiles())).then(function () {
      if (q.offline === 'none') q.offline = 'partial';
    }, offlineFailed);
  }
  const ends = (op === 'showOverlay' && (name === 'won' || name === 'lost')) || (op === 'goto' && left === 'playGUI');
  if (titleUp && !boardEnded && ends) {
    boardEnded = true;
    const sounds = Object.keys(SITE.sounds).map(function (f) {
      return SITE.sounds[f][0];
    });
    keepOffline(urls(ofDensity(Array.from(imageFiles))).concat(sounds, SITE.offline.icons)).then(function () {
      if (q.offline !== 'unavailable') q.offline = 'complete';
    }, offlineFailed);
  }
}
