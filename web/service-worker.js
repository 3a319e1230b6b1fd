// Keeps the page for use without a network, one release at a time. A page
// comes from the copy kept here whenever there is one, so a slow or silent
// server never holds it up; each visit checks this file for a new release
// in the background (web/app.js), and the release is downloaded whole,
// past the HTTP cache, and checked file by file before it takes over. A page
// keeps the release it was opened with until it is reloaded: no page ever
// mixes the files of two releases. Only the page's own files pass through
// here; nothing typed is ever stored.

// The release's files and the SHA-256 of each, written by the build
// (scripts/web-release.mjs): the list is what the build produced.
const kRelease = { name: 'unbuilt', files: {} };

const kPrefix = 'kasterby-levels-';
const kReleaseCache = (name) => `${kPrefix}release-${name}`;
// Which release each open page was opened with, kept across the worker's
// restarts: a page asks for its pictures only when a window first opens.
const kPagesCache = `${kPrefix}pages`;
const pageReleases = new Map();

const scope = new URL(self.registration.scope);
const urlOf = (path) => new URL(path, scope).href;

// The release's file a request asks for, or null: the scope itself is the
// page, and a query changes nothing (an installed app may start with one).
function fileOf(url) {
  const target = new URL(url);
  if (target.origin !== scope.origin || !target.pathname.startsWith(scope.pathname)) return null;
  let path;
  try {
    path = decodeURIComponent(target.pathname.slice(scope.pathname.length)) || 'index.html';
  } catch {
    return null;
  }
  return Object.hasOwn(kRelease.files, path) ? path : null;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The copy of a file kept here, with the server's headers (a host's own
// security headers among them) but those of the transfer: the bytes are
// already decoded. It is the page's only cache: the browser must ask this
// worker again each time rather than keep the file by the server's caching
// headers, or a reload could reuse a picture of the page it replaces.
function stored(bytes, response) {
  const headers = new Headers(response.headers);
  for (const name of ['Content-Encoding', 'Content-Length', 'Transfer-Encoding', 'ETag', 'Expires']) {
    headers.delete(name);
  }
  headers.set('Cache-Control', 'no-cache');
  return new Response(bytes, { status: 200, headers });
}

// A file of the release: from a copy already kept when its content is the
// same (nothing is downloaded twice), else from the server, never from the
// HTTP cache, which a static host may let serve a month-old file as fresh.
async function keep(cache, older, path) {
  const url = urlOf(path);
  const hash = kRelease.files[path];
  for (const other of [cache, ...older]) {
    const kept = await other.match(url);
    if (!kept) continue;
    const bytes = await kept.arrayBuffer();
    if ((await sha256(bytes)) === hash) {
      if (other !== cache) await cache.put(url, stored(bytes, kept));
      return;
    }
  }
  const response = await fetch(url, { cache: 'reload' });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  const bytes = await response.arrayBuffer();
  // A server half way through a deployment may still send the old file.
  if ((await sha256(bytes)) !== hash) throw new Error(`${path} is not this release's`);
  await cache.put(url, stored(bytes, response));
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const name = kReleaseCache(kRelease.name);
      const names = (await caches.keys()).filter((other) => other.startsWith(kPrefix) && other !== name);
      const older = await Promise.all(names.map((other) => caches.open(other)));
      const cache = await caches.open(name);
      // A failure leaves the old release in place; the next visit tries again.
      await Promise.all(Object.keys(kRelease.files).map((path) => keep(cache, older, path)));
      await self.skipWaiting();
    })(),
  );
});

// The release a page was opened with; pages opened before this worker's
// releases existed get its own.
async function releaseOf(clientId) {
  if (!clientId) return kRelease.name;
  if (!pageReleases.has(clientId)) {
    const kept = await (await caches.open(kPagesCache)).match(urlOf(`pages/${clientId}`));
    pageReleases.set(clientId, kept ? await kept.text() : kRelease.name);
  }
  return pageReleases.get(clientId);
}

// Deletes the releases no open page uses, but this worker's own: all others
// when this worker takes over (unless a newer release is on its way, whose
// worker does it then), else only those pages were opened with, never one
// still being downloaded.
async function dropUnused(all) {
  const open = new Set((await self.clients.matchAll({ type: 'window', includeUncontrolled: true })).map((c) => c.id));
  const pages = await caches.open(kPagesCache);
  const used = new Set([kRelease.name]);
  const closed = new Set();
  for (const request of await pages.keys()) {
    const id = request.url.slice(urlOf('pages/').length);
    const release = await (await pages.match(request)).text();
    if (open.has(id) || opening.has(id)) {
      used.add(release);
    } else {
      closed.add(release);
      pageReleases.delete(id);
      await pages.delete(request);
    }
  }
  if (all && (self.registration.installing || self.registration.waiting)) all = false;
  for (const name of await caches.keys()) {
    const release = name.slice(kReleaseCache('').length);
    if (!name.startsWith(kReleaseCache('')) || used.has(release)) continue;
    if (all || closed.has(release)) await caches.delete(name);
  }
}

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      // The cache of the worker before releases, which kept one mixed copy.
      await caches.delete('kasterby-levels-web');
      await dropUnused(true);
      await self.clients.claim();
    })(),
  );
});

// Pages being opened, which are not yet among the open pages: their first
// file request makes them one, and the page a reload replaces is gone by
// then, so that is when releases no page uses are deleted.
const opening = new Set();

async function respond(event, path) {
  let release;
  if (event.request.mode === 'navigate') {
    release = kRelease.name;
    if (event.resultingClientId) {
      pageReleases.set(event.resultingClientId, release);
      opening.add(event.resultingClientId);
      const record = urlOf(`pages/${event.resultingClientId}`);
      event.waitUntil(caches.open(kPagesCache).then((pages) => pages.put(record, new Response(release))));
    }
  } else {
    release = await releaseOf(event.clientId);
    if (opening.delete(event.clientId)) event.waitUntil(dropUnused(false));
  }
  // Were the page's release gone, this worker's own copy still beats none.
  for (const cacheName of new Set([kReleaseCache(release), kReleaseCache(kRelease.name)])) {
    const kept = await caches.match(urlOf(path), { cacheName });
    if (kept) return kept;
  }
  return fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const path = fileOf(event.request.url);
  if (path !== null) event.respondWith(respond(event, path));
});
