// Keeps the page for use without a network. The build names every file but
// index.html and this worker after its content (scripts/web-release.mjs), so
// a page asks only for its own release's files, whichever release's worker
// answers, and a copy is right exactly when its bytes have the hash its name
// carries. All releases' files share one cache, by name. A page opens from
// the kept copy whenever the release is whole, so a slow or silent server
// never holds it up; each visit then checks the whole release against its
// hashes and fetches again what is missing or damaged, and looks for a new
// release (web/worker-registration.js), which is downloaded and checked
// before it takes over. The files of older releases stay until every open
// page is one this worker opened. The worker answers only for its
// releases' files (its own list and the files it keeps) and the page's
// entry: any other request in its scope (another app on the same origin,
// whatever its names look like) goes to the network untouched. Nothing
// typed is ever stored.

// Each file of the release with the first digits of its SHA-256, written by
// the build.
const kRelease = {};

const kPrefix = 'kasterby-levels-';
const kFiles = `${kPrefix}files`;
const kEntry = 'index.html';
// How long a page that cannot open from the kept copy waits for the server.
const kServerDeadline = 4000;
// How long after a page opens its release is checked: not while it starts.
const kCheckDelay = 2000;
const delay = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

const scope = self.registration.scope;
const urlOf = (path) => new URL(path, scope).href;
// The one name every release shares is kept under its content's hash.
const keyOf = (path) => urlOf(path === kEntry ? `${kEntry}?${kRelease[kEntry]}` : path);
// The hash a file must have: listed, or carried in its name (an older
// release's file that a page it opened still asks for).
const hashFor = (path) => (Object.hasOwn(kRelease, path) ? kRelease[path] : /\.([0-9a-f]{16})\.\w+$/.exec(path)?.[1]);
// A release's file without the hash in its name: "pictures/a.jpg".
const plain = (path) => path.replace(/\.[0-9a-f]{16}(?=\.[^./]+$)/, '');
const ownPlainNames = new Set(Object.keys(kRelease).map(plain));

// The addresses of the files this worker keeps, of every release it holds
// (and of the caches of the workers before files were named after their
// content): read from Cache Storage when the worker starts, then followed
// as it keeps and drops files. The fetch handler must decide at once
// whether a request is its own, so it looks here rather than in the cache.
let keptUrls = null;
const ownCaches = async () => (await caches.keys()).filter((name) => name.startsWith(kPrefix));
const readingKept = (async () => {
  const urls = new Set();
  for (const name of await ownCaches()) {
    for (const request of await (await caches.open(name)).keys()) urls.add(request.url);
  }
  keptUrls = urls;
})().catch(() => {
  keptUrls = new Set();
});
async function keep(cache, url, response) {
  await cache.put(url, response);
  await readingKept;
  keptUrls.add(url);
}
// The kept copy of a file, from this worker's caches only: its own first,
// those of the workers before files were named after their content after.
async function keptCopy(url) {
  const copy = await (await caches.open(kFiles)).match(url);
  if (copy) return copy;
  for (const name of await ownCaches()) {
    const older = name === kFiles ? undefined : await (await caches.open(name)).match(url);
    if (older) return older;
  }
  return undefined;
}
// Pages this worker opened with its release, and those of them that have
// not asked for a file yet.
const ownPages = new Set();
const opening = new Set();

async function hashOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest.subarray(0, 8), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The file from the kept copy when its bytes are right, else from the server
// (past the HTTP cache), checked and kept in turn; null when the server has
// other bytes or none. Fails without a network.
async function checked(cache, path) {
  const hash = hashFor(path);
  const kept = await cache.match(keyOf(path));
  if (kept) {
    const bytes = await kept.arrayBuffer();
    if ((await hashOf(bytes)) === hash) return new Response(bytes, kept);
  }
  const response = await fetch(urlOf(path), { cache: 'reload' });
  const bytes = await response.arrayBuffer();
  // A server half way through a deployment may send another index.html.
  if (!response.ok || (await hashOf(bytes)) !== hash) return null;
  // The bytes are decoded already.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  const copy = new Response(bytes, { headers });
  await keep(cache, keyOf(path), copy.clone());
  return copy;
}

// Every file of the release kept and right; false when one cannot be.
async function keepWhole() {
  const cache = await caches.open(kFiles);
  const copies = await Promise.all(Object.keys(kRelease).map((path) => checked(cache, path).catch(() => null)));
  return !copies.includes(null);
}

self.addEventListener('install', (event) => {
  // A failure leaves the old release in place; the next visit tries again.
  event.waitUntil(
    keepWhole().then((whole) => {
      if (!whole) throw new Error('the server does not hold this release whole');
      return self.skipWaiting();
    }),
  );
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// Deletes the files of other releases once every open page is one this
// worker opened, unless a newer worker is filling the cache.
async function dropOthers() {
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const { installing, waiting } = self.registration;
  if (installing || waiting || !pages.every((page) => ownPages.has(page.id))) return;
  await readingKept;
  for (const name of await ownCaches()) {
    if (name === kFiles) continue;
    for (const request of await (await caches.open(name)).keys()) keptUrls.delete(request.url);
    await caches.delete(name);
  }
  const cache = await caches.open(kFiles);
  const wanted = new Set(Object.keys(kRelease).map(keyOf));
  for (const request of await cache.keys()) {
    if (wanted.has(request.url)) continue;
    await cache.delete(request);
    keptUrls.delete(request.url);
  }
}

// The page from the kept copy when the release is whole there, its bytes
// checked once the page has started. Else (storage cleared, a copy lost) the
// server's page, which names its own release's files, while the release is
// made whole; the kept page, if any, when the server is silent or gone.
async function openPage(event) {
  const cache = await caches.open(kFiles);
  const kept = new Set((await cache.keys()).map((request) => request.url));
  if (Object.keys(kRelease).every((path) => kept.has(keyOf(path)))) {
    event.waitUntil(delay(kCheckDelay).then(keepWhole));
    ownPages.add(event.resultingClientId);
    opening.add(event.resultingClientId);
    return (await cache.match(keyOf(kEntry))) ?? fetch(event.request);
  }
  event.waitUntil(keepWhole());
  const fresh = await Promise.race([fetch(event.request).catch(() => null), delay(kServerDeadline)]);
  return fresh ?? (await cache.match(keyOf(kEntry))) ?? Response.error();
}

// A file of a release this worker holds, from its kept copy, else from the
// server, checked when its hash is known.
async function openFile(event, path) {
  // The first file a page this worker opened asks for: the page it replaced
  // (a reload) is gone by now.
  if (opening.delete(event.clientId)) event.waitUntil(dropOthers());
  const url = keyOf(path);
  const kept = await keptCopy(url);
  if (kept) return kept;
  await readingKept;
  // Asked for while the worker was reading what it keeps, and none of it.
  if (!Object.hasOwn(kRelease, path) && !keptUrls.has(url)) return fetch(event.request);
  if (hashFor(path) === undefined) return fetch(event.request);
  return (await checked(await caches.open(kFiles), path).catch(() => null)) ?? Response.error();
}

// Whether a file is one of this worker's releases': in its list or kept.
// Until the worker has read what it keeps (just after it starts), a file
// named as one of its own files of another release may be, and is looked
// up; any other name is not its own.
function isOwnFile(path) {
  if (Object.hasOwn(kRelease, path)) return true;
  if (keptUrls !== null) return keptUrls.has(keyOf(path));
  return ownPlainNames.has(plain(path));
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
  let path;
  try {
    path = decodeURIComponent(new URL(request.url).pathname.slice(new URL(scope).pathname.length));
  } catch {
    return;
  }
  if (request.mode !== 'navigate') {
    if (isOwnFile(path)) event.respondWith(openFile(event, path));
  } else if (path === '' || path === kEntry) {
    event.respondWith(openPage(event));
  }
});
