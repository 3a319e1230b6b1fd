// Keeps the page's files for use without a network: each request goes to
// the network first, so that a new version shows as soon as it is served,
// and falls back to the copy kept from the last visit. Only the page's own
// files pass through here; nothing typed is ever stored.
const kCache = 'kasterby-levels-web';
const kFiles = [
  './',
  'index.html',
  'style.css',
  'app.js',
  'core.js',
  'kasterby_core.wasm',
  'manifest.webmanifest',
  'icon/kasterby-levels-32.png',
  'icon/kasterby-levels-128.png',
  'icon/kasterby-levels-256.png',
  'icon/kasterby-levels.svg',
  'pictures/example_chart.jpg',
  'pictures/help_input.jpg',
  'pictures/help_results.jpg',
  // High-density screens ask for these through srcset, and a browser does
  // not fall back to the 1x file when one fails offline.
  'pictures/example_chart@2x.jpg',
  'pictures/help_input@2x.jpg',
  'pictures/help_results@2x.jpg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(kCache).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true })),
  );
});
