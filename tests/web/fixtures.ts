// What the browser tests share: Playwright's test with the page served from
// build/web/ once for all of a worker's tests (each still gets a fresh browser
// context), the engine of the test's project (engines.mjs: Chromium, Firefox
// or WebKit) with a fresh page of it, and what the tests read of the page.
import { test as base, type Page } from '@playwright/test';
import { serve, type Server } from './browser.mjs';
import { launchEngine, Unsupported, type Engine, type EnginePage } from './engines.mjs';

export { expect } from '@playwright/test';
export { openCalculator, waitForCalculator } from './browser.mjs';

// One static server for all the tests a worker runs.
export const test = base.extend<
  { enginePage: EnginePage },
  { server: Server; engineName: string; engineIn: (language: string) => Promise<Engine> }
>({
  // Set by the project (playwright.config.ts).
  engineName: ['chromium', { scope: 'worker', option: true }],
  // The engine in a language, started when first asked for and kept for the
  // worker's next tests; the tables' rows go by language, so the engine of
  // the language before is closed when another is asked for.
  engineIn: [
    async ({ engineName }, use) => {
      let current: { language: string; engine: Engine } | null = null;
      try {
        await use(async (language) => {
          if (current?.language !== language) {
            const before = current;
            current = null;
            await before?.engine.close();
            current = { language, engine: await launchEngine(engineName, { language }) };
          }
          return current.engine;
        });
      } finally {
        await current?.engine.close();
      }
    },
    { scope: 'worker', timeout: 120_000 },
  ],
  // A page of a fresh profile (or browser context) of the engine, in the
  // test's language (Russian unless it names another), at the test's size,
  // on a touch screen where the test asks for one. A page the engine cannot
  // give (a touch screen outside Chromium) skips the test, saying why.
  enginePage: async ({ engineIn, engineName, locale, viewport, hasTouch }, use, testInfo) => {
    const engine = await engineIn(locale ?? 'ru-RU');
    let page: EnginePage;
    try {
      page = await engine.newPage(viewport ?? { width: 1280, height: 900 }, { touch: hasTouch });
    } catch (error) {
      if (!(error instanceof Unsupported)) throw error;
      console.log(`[${engineName}] skipped "${testInfo.title}": ${error.message}`);
      testInfo.skip(true, error.message);
      return;
    }
    try {
      await use(page);
    } finally {
      await page.close();
    }
  },
  // On a touch screen a click is a finger's tap: a test written in clicks
  // taps there, as its user does.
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
