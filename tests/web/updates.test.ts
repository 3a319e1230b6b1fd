// The web app as a returning user meets it, in what Chromium's protocol
// shows of it (the bodies of the responses, the caches, the worker stopped):
// a new release deployed on a host of each caching policy arrives whole
// within a visit and two reloads and the old release's files go, a page
// keeps its own release's files when a new release takes over, and a kept
// copy that lost a file or all of them is made whole again on the next
// online visit. Another app on the same origin, whose files are named by
// hashes too, keeps working beside the worker through all of it. A release
// caught half way through its deployment and a host that never answers are
// every engine's (engines.test.ts).
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page } from '@playwright/test';
import { expect, resultTexts, test, typeAndCalculate, waitForCalculator } from './fixtures';
import { belongs, makeReleases, plain, type Deployed, type Release } from './releases';
import { startHost, type CachePolicy, type StaticHost } from './static-host';
import { workedExample } from './worked-example.mjs';

let workDirectory: string;
let first: Deployed;
let second: Deployed;

test.beforeAll(() => {
  ({ workDirectory, first, second } = makeReleases());
});

test.afterAll(() => rmSync(workDirectory, { recursive: true, force: true }));

const sha256 = (bytes: Buffer): string => createHash('sha256').update(bytes).digest('hex');

// Waits, as a user would linger, for the page's look for a new release
// (its request for the worker) to be answered, and for the worker to be
// settled: in control, active, nothing installing or waiting. A look that
// joins one the browser had already started can miss a release deployed
// meanwhile; the next load looks again.
async function settle(page: Page, host: StaticHost, since: number): Promise<void> {
  await expect
    .poll(() => host.requests.slice(since).includes('/service-worker.js'), {
      message: 'the page looks for a new release',
      timeout: 10_000,
    })
    .toBe(true);
  await expect
    .poll(() =>
      page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return (
          navigator.serviceWorker.controller !== null &&
          registration?.active?.state === 'activated' &&
          !registration.installing &&
          !registration.waiting
        );
      }),
    )
    .toBe(true);
}

// Opens the help window, whose pictures load only then, and waits for them.
async function openHelp(page: Page): Promise<void> {
  await page.click('#helpMenuButton');
  await page.click('#helpItem');
  // A broken picture is complete with no size.
  await expect
    .poll(() =>
      page.$$eval('#helpWindow img', (pictures: HTMLImageElement[]) =>
        pictures.every((picture) => picture.complete && picture.naturalWidth > 0),
      ),
    )
    .toBe(true);
}

// One load of the page as a user sees it: the release every file it loaded
// belongs to ('mixed' when none has them all) and the version text shown.
async function load(page: Page, host: StaticHost, navigate: () => Promise<unknown>): Promise<string> {
  const bodies: Promise<[string, string]>[] = [];
  const record = (response: import('@playwright/test').Response) => {
    const url = new URL(response.url());
    if (!response.url().startsWith(host.url) || response.status() !== 200) return;
    const path = url.pathname.slice(1) || 'index.html';
    bodies.push(response.body().then((body) => [path, sha256(body)]));
  };
  page.on('response', record);
  const since = host.requests.length;
  await navigate();
  await waitForCalculator(page);
  await settle(page, host, since);
  // Asked for once the new release may have taken over the worker.
  await openHelp(page);
  page.off('response', record);
  const loaded = await Promise.all(bodies);
  expect(loaded.map(([path]) => plain(path))).toEqual(
    expect.arrayContaining(['index.html', 'app.js', 'pictures/help_input.jpg']),
  );
  const shown = await page.textContent('#versionLabel');
  for (const [label, { release, version }] of [['1', first], ['2', second]] as const) {
    if (loaded.every(([path, hash]) => belongs(release, path, hash))) {
      expect(shown).toBe(version);
      return label;
    }
  }
  return 'mixed';
}

// The first visit: the page, its pictures and the worker with release 1.
async function firstVisit(context: BrowserContext, host: StaticHost): Promise<void> {
  const page = await context.newPage();
  await page.goto(host.url);
  await waitForCalculator(page);
  await settle(page, host, 0);
  await openHelp(page);
  await page.close();
}

// The release's paths that some cache holds with the content listed.
function kept(page: Page, release: Release): Promise<string[]> {
  return page.evaluate(async (files) => {
    const hex = (bytes: ArrayBuffer) =>
      Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');
    const caches_ = await Promise.all((await caches.keys()).map((name) => caches.open(name)));
    const held: string[] = [];
    for (const [path, hash] of Object.entries(files)) {
      const url = new URL(path, location.href).href;
      const copies = (await Promise.all(caches_.map((cache) => cache.matchAll(url, { ignoreSearch: true })))).flat();
      for (const copy of copies) {
        if (hex(await crypto.subtle.digest('SHA-256', await copy.arrayBuffer())).startsWith(hash)) {
          held.push(path);
          break;
        }
      }
    }
    return held;
  }, release.files);
}

// The release's paths that no cache holds with the content listed.
async function unkept(page: Page, release: Release): Promise<string[]> {
  const held = new Set(await kept(page, release));
  return Object.keys(release.files).filter((path) => !held.has(path));
}

type Damage = 'deleted' | 'corrupted';

// Deletes or spoils every kept copy of the files whose path matches.
async function damageKept(page: Page, file: RegExp, damage: Damage): Promise<void> {
  const damaged = await page.evaluate(
    async ({ source, damage }) => {
      const pattern = new RegExp(source);
      let count = 0;
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          if (!pattern.test(new URL(request.url).pathname)) continue;
          if (damage === 'deleted') {
            await cache.delete(request);
          } else {
            const spoilt = '// Not the release\'s script.\n';
            await cache.put(request, new Response(spoilt, { headers: { 'Content-Type': 'text/javascript' } }));
          }
          ++count;
        }
      }
      return count;
    },
    { source: file.source, damage },
  );
  expect(damaged, `kept copies of ${file}`).toBeGreaterThan(0);
}

const appScript = /^\/app(\.[0-9a-f]{16})?\.js$/;

// The calculator works, and the help window shows its pictures.
async function works(page: Page): Promise<void> {
  await typeAndCalculate(page, ...workedExample.fields);
  expect(await resultTexts(page)).toEqual(workedExample.labels);
  await openHelp(page);
}

const policies: CachePolicy[] = ['Last-Modified only', 'max-age=86400', 'no-cache'];

test.describe('a new release', () => {
  for (const policy of policies) {
    test(`arrives whole within a visit and two reloads, host sending ${policy}`, async ({ context }) => {
      const host = await startHost(first.root, policy);
      try {
        await firstVisit(context, host);
        host.deploy(second.root);
        const page = await context.newPage();
        const shown = [await load(page, host, () => page.goto(host.url))];
        for (let reload = 0; reload < 2; ++reload) shown.push(await load(page, host, () => page.reload()));
        console.log(`${policy}: visit, reload, reload showed releases ${shown.join(', ')}`);
        expect(shown).not.toContain('mixed');
        expect(shown.at(-1)).toBe('2');
        // Never back to an older release once the new one showed.
        expect(shown.slice(shown.indexOf('2'))).not.toContain('1');
        // Release 1's own files go once no page uses them; release 2 stays whole.
        const onlyFirst: Release = {
          files: Object.fromEntries(
            Object.entries(first.release.files).filter(([path, hash]) => second.release.files[path] !== hash),
          ),
        };
        expect(Object.keys(onlyFirst.files)).toEqual(expect.arrayContaining(['index.html']));
        await expect.poll(() => kept(page, onlyFirst)).toEqual([]);
        expect(await unkept(page, second.release)).toEqual([]);
      } finally {
        await host.stop();
      }
    });
  }
});

test('a page opened before its worker installed keeps its release when a new one takes over', async ({ context }) => {
  const host = await startHost(first.root, 'no-cache');
  try {
    const page = await context.newPage();
    const pictures: Promise<[string, string]>[] = [];
    page.on('response', (response) => {
      const path = new URL(response.url()).pathname.slice(1);
      if (path.startsWith('pictures/') && response.status() === 200) {
        pictures.push(response.body().then((body) => [path, sha256(body)]));
      }
    });
    // A fresh profile: the page from the network, then release 1's worker.
    await page.goto(host.url);
    await waitForCalculator(page);
    await settle(page, host, 0);
    host.deploy(second.root);
    // The browser's own look finds release 2, which takes over at once.
    await page.evaluate(async () => {
      const taken = new Promise((resolve) =>
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }),
      );
      await (await navigator.serviceWorker.getRegistration())!.update();
      await taken;
    });
    // "Пример 1"
    await page.click('#helpMenuButton');
    await page.click('#exampleItem');
    await expect
      .poll(() => page.$eval('#chartPicture', (picture: HTMLImageElement) => picture.complete && picture.naturalWidth > 0))
      .toBe(true);
    const loaded = await Promise.all(pictures);
    expect(loaded.map(([path]) => plain(path))).toEqual(['pictures/example_chart.jpg']);
    for (const [path, hash] of loaded) expect(belongs(first.release, path, hash), `${path} of release 1`).toBe(true);
    expect(await page.textContent('#versionLabel')).toBe(first.version);
  } finally {
    await host.stop();
  }
});

test.describe('a kept copy', () => {
  for (const damage of ['deleted', 'corrupted'] as const) {
    test(`is made whole on the next online visit, app.js ${damage}`, async ({ context }) => {
      const host = await startHost(first.root, 'no-cache');
      try {
        await firstVisit(context, host);
        const page = await context.newPage();
        await page.goto(host.url);
        await waitForCalculator(page);
        await damageKept(page, appScript, damage);
        // A spoilt script is served once: the copy is checked after the page starts.
        await page.reload();
        await expect.poll(() => unkept(page, first.release), { timeout: 10_000 }).toEqual([]);
        await host.stop();
        await page.reload();
        await waitForCalculator(page);
        await works(page);
      } finally {
        await host.stop();
      }
    });
  }

  test('is rebuilt on the next online visit after Cache Storage was cleared', async ({ context }) => {
    const host = await startHost(first.root, 'no-cache');
    try {
      await firstVisit(context, host);
      const page = await context.newPage();
      await page.goto(host.url);
      await waitForCalculator(page);
      const session = await context.newCDPSession(page);
      await session.send('Storage.clearDataForOrigin', {
        origin: new URL(host.url).origin,
        storageTypes: 'cache_storage',
      });
      expect(await page.evaluate(() => caches.keys())).toEqual([]);
      expect(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.active?.state)).toBe(
        'activated',
      );
      const since = host.requests.length;
      await page.reload();
      await waitForCalculator(page);
      await settle(page, host, since);
      await expect.poll(() => unkept(page, first.release), { timeout: 10_000 }).toEqual([]);
      await host.stop();
      await page.reload();
      await waitForCalculator(page);
      await works(page);
    } finally {
      await host.stop();
    }
  });

  test('that lost a file gives a whole release while the look for a new one stalls', async ({ context }) => {
    const host = await startHost(first.root, 'no-cache');
    try {
      await firstVisit(context, host);
      const page = await context.newPage();
      await page.goto(host.url);
      await waitForCalculator(page);
      await damageKept(page, appScript, 'deleted');
      host.deploy(second.root);
      host.stall('/service-worker.js');
      const shown = await load(page, host, () => page.reload());
      console.log(`a lost app.js, release 2 deployed, the look stalled: the reload showed release ${shown}`);
      expect(shown).not.toBe('mixed');
      await works(page);
    } finally {
      await host.stop();
    }
  });
});

// Another app beside the calculator at the origin's root, its files named by
// 16 hex digits that are not their content's SHA-256, as many builds name
// them: its page marks itself ready once its script ran and its style sheet
// applied.
const kOtherFiles: Record<string, string> = {
  'other/index.html':
    '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Other</title>' +
    '<link rel="stylesheet" href="main.5f3a9c0d1e2b4a67.css"><script src="lib.0123456789abcdef.js" defer></script>' +
    '</head><body><p id="other">other app</p></body></html>',
  'other/main.5f3a9c0d1e2b4a67.css': '#other { color: rgb(1, 2, 3); }\n',
  'other/lib.0123456789abcdef.js':
    "document.documentElement.dataset.other = getComputedStyle(document.getElementById('other')).color;\n",
};

function withOtherApp(root: string, into: string): string {
  cpSync(root, into, { recursive: true, preserveTimestamps: true });
  mkdirSync(join(into, 'other'), { recursive: true });
  for (const [path, text] of Object.entries(kOtherFiles)) writeFileSync(join(into, path), text);
  return into;
}

// The other app opens in a page of its own, its files from its host and
// none from the calculator's worker.
async function otherAppWorks(context: BrowserContext, host: StaticHost, when: string): Promise<void> {
  const page = await context.newPage();
  const failed: string[] = [];
  const fromWorker: string[] = [];
  page.on('requestfailed', (request) => failed.push(`${request.url()} ${request.failure()?.errorText}`));
  // Chromium marks a navigation that had to start a stopped worker as
  // answered by it even when the worker let it through; that the page came
  // from the host is in the host's log.
  page.on('response', (response) => {
    if (response.fromServiceWorker() && !response.request().isNavigationRequest()) fromWorker.push(response.url());
  });
  const since = host.requests.length;
  await page.goto(`${host.url}other/`);
  await expect
    .poll(() => page.evaluate(() => document.documentElement.dataset.other ?? null), { message: when })
    .toBe('rgb(1, 2, 3)');
  expect(failed, when).toEqual([]);
  expect(fromWorker, when).toEqual([]);
  expect(host.requests.slice(since), when).toEqual(
    expect.arrayContaining(['/other/', '/other/main.5f3a9c0d1e2b4a67.css', '/other/lib.0123456789abcdef.js']),
  );
  await page.close();
}

test('another app on the origin keeps working after visits, updates and repairs', async ({ context }) => {
  const first2 = withOtherApp(first.root, join(workDirectory, 'beside-1'));
  const second2 = withOtherApp(second.root, join(workDirectory, 'beside-2'));
  const host = await startHost(first2, 'no-cache');
  try {
    await otherAppWorks(context, host, 'before the calculator was visited');
    await firstVisit(context, host);
    await otherAppWorks(context, host, 'after a visit');
    host.deploy(second2);
    const page = await context.newPage();
    const shown = [await load(page, host, () => page.goto(host.url)), await load(page, host, () => page.reload())];
    expect(shown.at(-1)).toBe('2');
    await otherAppWorks(context, host, 'after an update');
    await damageKept(page, appScript, 'deleted');
    await page.reload();
    await expect.poll(() => unkept(page, second.release), { timeout: 10_000 }).toEqual([]);
    await otherAppWorks(context, host, 'after a repair');
    // The worker, stopped and started again, keeps to its own files from
    // its first request on.
    const session = await context.newCDPSession(page);
    await session.send('ServiceWorker.enable');
    await session.send('ServiceWorker.stopAllWorkers');
    await otherAppWorks(context, host, 'after the worker started again');
    await works(page);
  } finally {
    await host.stop();
  }
});
