// The page as a web app, in what Chromium's protocol shows of it (the screen's
// density, the requests, the accessibility tree, the clipboard): the work
// offline after a first visit, the Content-Security-Policy, no request to
// another origin, what screen readers are told, and the error box's message:
// its own words left to right, copied whole, long ones shown without holding
// the page. The windows' own checks and the manifest's are every engine's
// (windows.test.ts, engines.test.ts).
import type { Page } from '@playwright/test';
import { serve } from './browser.mjs';
import { expect, openCalculator, resultTexts, test, typeAndCalculate, waitForCalculator } from './fixtures';
import { picturesShown } from './pictures';
import { workedExample } from './worked-example.mjs';

// What the tests read of an accessibility snapshot's node.
interface AccessibilityNode {
  role: string;
  name: string;
  children?: AccessibilityNode[];
}

test.describe('the web app', () => {
  // Each screen density loads its own pictures, and each must be kept.
  for (const deviceScaleFactor of [1, 2]) {
    test.describe(() => {
      test.use({ deviceScaleFactor });

      test(`works offline after the first visit at scale ${deviceScaleFactor}`, async ({ page }) => {
        // A server of its own, stopped to cut the network: the context's
        // offline mode does not reach the service worker's own requests.
        const server = await serve();
        try {
          await openCalculator(page, server.url);
          await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            // Every file is kept once the worker has installed.
            if (!navigator.serviceWorker.controller) {
              await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
            }
          });
        } finally {
          server.stop();
        }
        await page.reload();
        await waitForCalculator(page);
        await typeAndCalculate(page, ...workedExample.fields);
        expect(await resultTexts(page)).toEqual(workedExample.labels);
        await page.click('#helpMenuButton');
        await page.click('#helpItem');
        // Decoding rejects a picture that failed to load.
        expect(await picturesShown(page, 'helpWindow')).toHaveLength(2);
        await page.click('#openExampleButton');
        expect(await picturesShown(page, 'exampleWindow')).toHaveLength(1);
      });
    });
  }

  test.describe(() => {
    // No service worker, which would answer the request before the route sees it.
    test.use({ serviceWorkers: 'block' });

    test('refuses an injected inline script', async ({ page, server }) => {
      const violations: string[] = [];
      page.on('console', (message) => {
        if (message.text().includes('Content Security Policy')) violations.push(message.text());
      });
      // The page's HTML with an inline script added on the way.
      await page.route(server.url, async (route) => {
        const response = await route.fetch();
        const html = (await response.text()).replace('</body>', '<script>window.injected = true;</script></body>');
        await route.fulfill({ response, body: html });
      });
      await openCalculator(page, server.url);
      expect(await page.evaluate(() => (window as Window & { injected?: boolean }).injected)).toBeUndefined();
      expect(
        violations.some((text) => text.includes('inline script')),
        violations.join('\n'),
      ).toBe(true);
      // The page's own script still runs.
      expect(await page.getAttribute('html', 'data-ready')).toBe('true');
    });
  });

  test('asks nothing of another origin and stores nothing typed', async ({ page, context, server }) => {
    await openCalculator(page, server.url);
    const requests: string[] = [];
    context.on('request', (request) => requests.push(request.url()));
    await page.reload();
    await waitForCalculator(page);
    await page.type('#editA', '12345');
    await page.click('#calculateButton');
    await page.click('#aboutItem');
    await page.click('#closeButton');
    await page.click('#helpMenuButton');
    await page.click('#exampleItem');
    await page.waitForLoadState('networkidle');
    expect(requests.length).toBeGreaterThan(0);
    expect(requests.filter((url) => !url.startsWith(server.url))).toEqual([]);
    const stored = await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]);
    expect(stored).toEqual([0, 0, '']);
  });

  test('names the fields A, B and C and announces the results', async ({ page, server }) => {
    await openCalculator(page, server.url);
    const snapshot = await page.accessibility.snapshot();
    const names: string[] = [];
    const walk = (node: AccessibilityNode): void => {
      if (node.role === 'textbox') names.push(node.name);
      node.children?.forEach(walk);
    };
    if (snapshot) walk(snapshot);
    expect(names).toEqual(['A', 'B', 'C']);
    expect(await page.getAttribute('#results', 'aria-live')).toBe('polite');
  });
});

test.describe('the error box', () => {
  test.use({ permissions: ['clipboard-read', 'clipboard-write'] });

  // Where each of the message's own characters (all but the refused text's)
  // is drawn, in their order.
  const ownCharacterLefts = (page: Page): Promise<number[]> =>
    page.$eval('#errorMessage', (message) => {
      const lefts: number[] = [];
      const walker = document.createTreeWalker(message, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.parentElement!.closest('bdi')) continue;
        for (let i = 0; i < node.textContent!.length; ++i) {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          lefts.push(range.getBoundingClientRect().left);
        }
      }
      return lefts;
    });

  test('draws its own words left to right whatever the refused text holds, and copies the message', async ({
    page,
    server,
  }) => {
    await openCalculator(page, server.url);
    const refused = '\u202e1,5abc';
    const message = `'${refused}' is not a valid floating point value.`;
    // As pasted: no key types the override.
    await page.evaluate((text) => navigator.clipboard.writeText(text), refused);
    await page.click('#editA');
    await page.keyboard.press('Shift+Insert');
    await page.type('#editB', '1');
    await page.type('#editC', '1');
    await page.click('#calculateButton');
    await expect(page.locator('#errorMessage')).toHaveText(message);
    // The quote and the full stop at the message's ends, each word in its place.
    const lefts = await ownCharacterLefts(page);
    expect(lefts).toHaveLength(message.length - refused.length);
    expect(lefts.every((left, i) => i === 0 || left > lefts[i - 1])).toBe(true);
    expect(await page.$eval('#errorBox', (box) => box.getAttribute('aria-describedby'))).toBe('errorMessage');
    // Ctrl+C with nothing selected copies the whole message, as on the desktop.
    await page.keyboard.press('Control+C');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(message);
  });

  // Laid out whole, such a message held the page for seconds. A hang fails
  // by the test's own time-out; how long it takes is measured in
  // bench/web/long-message.mjs, away from a loaded machine's noise.
  for (const [name, refused] of [
    ['a megabyte of digits', '1'.repeat(1 << 20) + 'x'],
    ['32,766 combining marks', '1' + '\u0301'.repeat(32766)],
  ]) {
    test(`shows ${name} without holding the page`, async ({ page, server }) => {
      await openCalculator(page, server.url);
      await page.evaluate(async (text) => {
        const [a, b, c] = ['editA', 'editB', 'editC'].map((id) => document.getElementById(id) as HTMLInputElement);
        a.value = text;
        b.value = '1';
        c.value = '1';
        document.getElementById('calculateButton')!.click();
        await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));
      }, refused);
      await expect(page.locator('#errorBox')).toBeVisible();
      const message = `'${refused}' is not a valid floating point value.`;
      expect(await page.$eval('#errorMessage', (view) => view.textContent)).toBe(message);
      await page.keyboard.press('Control+C');
      expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(message);
      await page.keyboard.press('Enter');
      await expect(page.locator('#errorBox')).not.toBeVisible();
    });
  }
});
