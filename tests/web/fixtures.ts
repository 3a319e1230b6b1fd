// What the browser tests share: Playwright's test with the page served from
// build/web/ once for all of a worker's tests (each still gets a fresh browser
// context), the engine of the test's project (engines.mjs: Chromium, Firefox
// or WebKit) with a fresh page of it, and what the tests read of the page.
import { test as base, type Page } from '@playwright/test';
import { serve, type Server } from './browser.mjs';
import { launchEngine, type Engine, type EnginePage } from './engines.mjs';

export { expect } from '@playwright/test';
export { openCalculator, waitForCalculator } from './browser.mjs';

// One static server for all the tests a worker runs.
export const test = base.extend<{ enginePage: EnginePage }, { server: Server; engineName: string; engine: Engine }>({
  // Set by the project (playwright.config.ts).
  engineName: ['chromium', { scope: 'worker', option: true }],
  // The engine, started once for all of a worker's tests, in Russian.
  engine: [
    async ({ engineName }, use) => {
      const engine = await launchEngine(engineName);
      try {
        await use(engine);
      } finally {
        await engine.close();
      }
    },
    { scope: 'worker', timeout: 120_000 },
  ],
  // A page of a fresh profile (or browser context), at the desktop size.
  enginePage: async ({ engine }, use) => {
    const page = await engine.newPage({ width: 1280, height: 900 });
    try {
      await use(page);
    } finally {
      await page.close();
    }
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
