// Keeps one build of the site in one cache, so the game plays offline after a visit. It installs
// with the page, code and fonts; the page then names the pictures and sounds of its screen's
// density to keep, once it no longer needs the connection for itself. Files whose names carry a
// hash come from the browser's HTTP cache when the page has fetched them already, so nothing is
// carried twice. tools/build-web fills in the two values.
const VERSION = '__QUILBO_VERSION__';
const SHELL = __QUILBO_SHELL__;
const CACHE = 'quilbo-' + VERSION;

// A hashed file never changes; the few with fixed names are asked again.
function request(file) {
  return new Request(file, { cache: /\.[0-9a-f]{8,}\.[^./]+$/.test(file) ? 'default' : 'no-cache' });
}

async function keep(files) {
  const cache = await caches.open(CACHE);
  for (const file of files) {
    if (!(await cache.match(file))) await cache.add(request(file));
  }
}

self.addEventListener('install', (event) => {
  // No skipWaiting: a page of the older build goes on with its own files until it closes.
  event.waitUntil(keep(SHELL));
});

self.addEventListener('activate', (event) => {
  // Activation comes only once no page of the older build is open, so its cache can go.
  event.waitUntil(
    caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith('quilbo-') && n !== CACHE).map((n) => caches.delete(n)))),
  );
});

// {keep: [files]} from the page; answered on its port with {kept: count} or {failed: why}.
self.addEventListener('message', (event) => {
  const files = event.data && event.data.keep;
  const port = event.ports[0];
  if (!Array.isArray(files) || !port) return;
  const same = files.filter((f) => typeof f === 'string' && new URL(f, self.location.href).origin === self.location.origin);
  event.waitUntil(
    keep(same).then(
      () => port.postMessage({ kept: same.length }),
      (e) => port.postMessage({ failed: String((e && e.message) || e) }),
    ),
  );
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // Any address of the page (/, index.html, with ?seed= or ?script=) is the one kept page.
  const page = req.mode === 'navigate' || new URL(req.url).pathname.endsWith('/');
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      (page ? cache.match('index.html') : cache.match(req)).then((hit) => hit || fetch(req)),
    ),
  );
});
