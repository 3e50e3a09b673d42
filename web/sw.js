// Keeps the whole site in one cache per build, so the game plays offline after one visit and a
// new build replaces the old one on the next visit. tools/build-web fills in the two values.
const VERSION = '__QUILBO_VERSION__';
const FILES = __QUILBO_FILES__;
const CACHE = 'quilbo-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting())
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('quilbo-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim())
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      // The address with its query (?seed=, ?script=) is the same page.
      cache.match(request, { ignoreSearch: new URL(request.url).pathname.endsWith('/') || request.mode === 'navigate' }).then(
        (hit) => hit || fetch(request)
      )
    )
  );
});
