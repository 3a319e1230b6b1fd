// What the browser tests share: Playwright's test with the page served from
// build/web/ once for all of a worker's tests (each still gets a fresh browser
// context), and what the tests read of the page.
import { test as base, type Page } from '@playwright/test';
import { serve, type Server } from './browser.mjs';

export { expect } from '@playwright/test';
export { openCalculator, waitForCalculator } from './browser.mjs';

// One static server for all the tests a worker runs.
export const test = base.extend<{}, { server: Server }>({
  // On a touch screen a click is a finger's tap: a test written in clicks
  // (the shared table's) taps there, as its user does.
  page: async ({ page, hasTouch }, use) => {
    if (hasTouch) page.click = (selector, options) => page.tap(selector, options as Parameters<Page['tap']>[1]);
    await use(page);
  },
  server: [
    async ({}, use) => {
      const server = await serve();
      try {
        await use(server);
      } finally {
        server.stop();
      }
    },
    { scope: 'worker' },
  ],
});

// The labels' texts, in the order COP, OP, XOP.
export function resultTexts(page: Page): Promise<(string | null)[]> {
  return page.$$eval('#results output', (labels) => labels.map((label) => label.textContent));
}

// Types the three fields key by key, then presses the button.
export async function typeAndCalculate(page: Page, a: string, b: string, c: string): Promise<void> {
  for (const [id, text] of [['#editA', a], ['#editB', b], ['#editC', c]]) {
    await page.fill(id, '');
    await page.type(id, text);
  }
  await page.click('#calculateButton');
}
