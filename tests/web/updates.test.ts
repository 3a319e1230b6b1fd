// The web app as a returning user meets it: a new release deployed on a host
// of each caching policy arrives whole within a visit and two reloads, one
// caught half way through its deployment is not taken, and a host that
// accepts connections but never answers costs nothing.
import { createHash } from 'node:crypto';
import { rmSync } from 'node:fs';
import type { BrowserContext, Page } from '@playwright/test';
import { expect, test, typeAndCalculate, waitForCalculator } from './fixtures';
import { makeReleases, type Deployed } from './releases';
import { startHost, type CachePolicy, type StaticHost } from './static-host';

let workDirectory: string;
let first: Deployed;
let second: Deployed;
// Release 2's worker and page beside release 1's other files: a host caught
// half way through a deployment.
let halfway: string;

test.beforeAll(() => {
  ({ workDirectory, first, second, halfway } = makeReleases());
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
    .poll(() => host.requests.slice(since).includes('/service-worker.js'), { timeout: 10_000 })
    .toBe(true)
    .catch(() => {});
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
  expect(loaded.map(([path]) => path)).toEqual(expect.arrayContaining(['index.html', 'app.js', 'pictures/help_input.jpg']));
  const shown = await page.textContent('#versionLabel');
  for (const [label, { release, version }] of [['1', first], ['2', second]] as const) {
    if (loaded.every(([path, hash]) => release.files[path] === hash)) {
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
        // Release 1's copy goes once no page uses it.
        await expect
          .poll(() => page.evaluate(() => caches.keys()))
          .toEqual(expect.arrayContaining([`kasterby-levels-release-${second.release.name}`]));
        await expect
          .poll(() => page.evaluate(() => caches.keys()))
          .not.toContain(`kasterby-levels-release-${first.release.name}`);
      } finally {
        await host.stop();
      }
    });
  }
});

test('a deployment caught half way is not taken, and the whole one is', async ({ context }) => {
  const host = await startHost(first.root, 'no-cache');
  try {
    await firstVisit(context, host);
    host.deploy(halfway);
    const page = await context.newPage();
    const shown = [await load(page, host, () => page.goto(host.url)), await load(page, host, () => page.reload())];
    host.deploy(second.root);
    for (let reload = 0; reload < 2; ++reload) shown.push(await load(page, host, () => page.reload()));
    console.log(`half way, half way, then whole: visit and reloads showed releases ${shown.join(', ')}`);
    expect(shown.slice(0, 2)).toEqual(['1', '1']);
    expect(shown).not.toContain('mixed');
    expect(shown.at(-1)).toBe('2');
  } finally {
    await host.stop();
  }
});

test.describe('a host that accepts but never answers', () => {
  // A revalidating host, too: then the HTTP cache cannot answer either.
  for (const policy of policies) {
    test(`leaves the calculator working from the kept copy, host sending ${policy}`, async ({ context }) => {
      const host = await startHost(first.root, policy);
      try {
        await firstVisit(context, host);
        host.hang();
        const page = await context.newPage();
        const started = Date.now();
        // A generous bound: this checks that nothing waits on the host at all.
        await page.goto(host.url, { waitUntil: 'commit', timeout: 3000 });
        await page.waitForSelector('html[data-ready="true"]', { timeout: Math.max(1, 3000 - (Date.now() - started)) });
        console.log(`silent host sending ${policy}: calculator usable after ${Date.now() - started} ms`);
        await typeAndCalculate(page, '0,05', '0,184', '0,074');
        expect(await page.textContent('#copLabel')).toBe('COP = 0,156');
      } finally {
        await host.stop();
      }
    });
  }
});
