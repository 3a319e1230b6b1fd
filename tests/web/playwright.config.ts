// The browser tests on Debian's Chromium, one at a time: the machine is shared
// and small, and a flaky test must fail rather than pass on a retry. The
// behaviour tables and the engines' checks run on Debian's Firefox ESR and
// WebKitGTK too (engines.mjs): `--project=firefox`, `--project=webkit`.
import { defineConfig } from '@playwright/test';
import { chromiumOptions } from './browser.mjs';

// The tests written against engines.mjs rather than Playwright's own page.
const kEveryEngine = ['behaviour.test.ts', 'engines.test.ts'];

export default defineConfig({
  testDir: '.',
  testMatch: '*.test.ts',
  workers: 1,
  fullyParallel: false,
  retries: 0,
  forbidOnly: true,
  reportSlowTests: null,
  reporter: 'list',
  use: {
    browserName: 'chromium',
    launchOptions: chromiumOptions,
    locale: 'ru-RU',
    viewport: { width: 1280, height: 900 },
  },
  projects: [
    { name: 'chromium', use: { engineName: 'chromium' } },
    // Their drivers take longer a step, WebKit's a MiniBrowser for each page.
    { name: 'firefox', testMatch: kEveryEngine, timeout: 90_000, use: { engineName: 'firefox' } },
    { name: 'webkit', testMatch: kEveryEngine, timeout: 90_000, use: { engineName: 'webkit' } },
  ],
});
