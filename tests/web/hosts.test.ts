// The page from the static hosts people have, in what Chromium's protocol
// shows of it (the page's errors, a network cut for one file): a module that
// cannot be had (not found, a redirect loop, bytes cut short or spoilt, a
// partial answer, no network) leaves the fields and the button refused, says
// so in Russian in the calculator's window, installs nothing, and the next
// load tries again. A module served under each type hosts give it is every
// engine's (engines.test.ts).
import type { Page } from '@playwright/test';
import { webRoot } from './browser.mjs';
import { expect, resultTexts, test, typeAndCalculate, waitForCalculator } from './fixtures';
import { startHost, type Answer, type StaticHost } from './static-host';
import { workedExample } from './worked-example.mjs';

const kWasm = /\.wasm$/;
const kFailure =
  'Не удалось загрузить модуль расчёта, поэтому поля и кнопка «Посчитать» не работают. ' +
  'Проверьте подключение к сети и обновите страницу.';

// The calculator works, and the worker holds the release.
async function works(page: Page): Promise<void> {
  await waitForCalculator(page);
  await typeAndCalculate(page, ...workedExample.fields);
  expect(await resultTexts(page)).toEqual(workedExample.labels);
  expect(await page.isHidden('#coreFailure')).toBe(true);
}

// What the page shows of a module it cannot have.
async function refused(page: Page): Promise<void> {
  const failure = page.locator('#coreFailure');
  await expect(failure).toBeVisible();
  expect(await failure.getAttribute('role')).toBe('alert');
  expect((await failure.textContent())?.trim()).toBe(kFailure);
  // Inside the view and the calculator's window, in its grey and its face.
  const box = (await failure.boundingBox())!;
  const view = page.viewportSize()!;
  expect(box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width && box.y + box.height <= view.height).toBe(true);
  const look = await page.$eval('#coreFailure', (element) => {
    const calculator = element.closest('#calculator');
    const style = getComputedStyle(element);
    const label = getComputedStyle(document.getElementById('labelA')!);
    return {
      inCalculator: calculator !== null,
      background: style.backgroundColor === getComputedStyle(calculator!).backgroundColor,
      font: style.fontFamily === label.fontFamily && style.fontSize === label.fontSize,
    };
  });
  expect(look).toEqual({ inCalculator: true, background: true, font: true });
  for (const id of ['#editA', '#editB', '#editC', '#calculateButton']) expect(await page.isDisabled(id)).toBe(true);
  expect(await page.getAttribute('html', 'data-ready')).toBeNull();
  // Typing does nothing.
  await page.click('#editA', { force: true });
  await page.keyboard.type('1,5');
  expect(await page.inputValue('#editA')).toBe('');
  // Nothing installed, nothing kept.
  expect(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()) === undefined)).toBe(true);
  expect(await page.evaluate(() => caches.keys())).toEqual([]);
}

const failures: [string, Answer | 'offline'][] = [
  ['not found (404)', (_file, headers, response) => response.writeHead(404, { ...headers, 'Content-Type': 'text/html' }).end('<h1>Not Found</h1>')],
  [
    'in a redirect loop',
    (_file, _headers, response, request) => response.writeHead(302, { Location: request.url ?? '/' }).end(),
  ],
  [
    'cut short',
    (file, headers, response) => response.writeHead(200, headers).end(file!.subarray(0, file!.length >> 1)),
  ],
  [
    'with spoilt bytes',
    (file, headers, response) => {
      const spoilt = Buffer.from(file!);
      spoilt.fill(0xff, 8);
      response.writeHead(200, headers).end(spoilt);
    },
  ],
  [
    'as a partial answer (206)',
    (file, headers, response) => {
      const part = file!.subarray(0, 4096);
      response.writeHead(206, { ...headers, 'Content-Range': `bytes 0-4095/${file!.length}` }).end(part);
    },
  ],
  ['with no network at a first visit', 'offline'],
];

test.describe('a module that cannot be had', () => {
  for (const [what, answer] of failures) {
    test(`${what} is said in the window, installs nothing, and the next load tries again`, async ({ page }) => {
      // A lifetime: the HTTP cache would hand a spoilt download to the next load.
      const host = await startHost(webRoot, 'max-age=86400');
      try {
        if (answer === 'offline') await page.route(kWasm, (route) => route.abort('internetdisconnected'));
        else host.answer(kWasm, answer);
        const errors: string[] = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(host.url);
        await refused(page);
        expect(errors.length, 'the failure reaches the console').toBe(1);
        console.log(`module ${what}: "${kFailure}" shown, fields refused, nothing installed (${errors[0]})`);
        // The host mends, and the next load has the module.
        if (answer === 'offline') await page.unroute(kWasm);
        else host.answer(kWasm, null);
        await page.reload();
        await works(page);
      } finally {
        await host.stop();
      }
    });
  }
});

// The worker's kept copy of the module spoilt: that load says so, the
// worker mends its copy, and the next load works, offline too.
test('a spoilt kept module is said once and mended for the next load', async ({ page }) => {
  const host: StaticHost = await startHost(webRoot, 'no-cache');
  try {
    await page.goto(host.url);
    await works(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await waitForCalculator(page);
    expect(await page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);
    const spoilt = await page.evaluate(async () => {
      let count = 0;
      for (const name of await caches.keys()) {
        const cache = await caches.open(name);
        for (const request of await cache.keys()) {
          if (!/\.wasm$/.test(new URL(request.url).pathname)) continue;
          await cache.put(request, new Response(new Uint8Array(64), { headers: { 'Content-Type': 'application/wasm' } }));
          ++count;
        }
      }
      return count;
    });
    expect(spoilt).toBe(1);
    await page.reload();
    await expect(page.locator('#coreFailure')).toBeVisible();
    // Mended within seconds of the load.
    await expect
      .poll(
        () =>
          page.evaluate(async () => {
            for (const name of await caches.keys()) {
              const cache = await caches.open(name);
              for (const request of await cache.keys()) {
                if (/\.wasm$/.test(new URL(request.url).pathname)) {
                  return (await (await cache.match(request))!.arrayBuffer()).byteLength > 64;
                }
              }
            }
            return false;
          }),
        { timeout: 10_000 },
      )
      .toBe(true);
    await host.stop();
    await page.reload();
    await works(page);
  } finally {
    await host.stop();
  }
});
