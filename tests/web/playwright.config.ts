// The browser tests on Debian's Chromium, one at a time: the machine is shared
// and small, and a flaky test must fail rather than pass on a retry. The
// behaviour tables run on a phone's screen too (`--project=phone`), and they,
// the engines' checks and the windows' on Debian's Firefox ESR and WebKitGTK
// (engines.mjs): `--project=firefox`, `--project=webkit`.
import { defineConfig } from '@playwright/test';
import { chromiumOptions } from './browser.mjs';

// The tests written against engines.mjs rather than Playwright's own page.
const kEveryEngine = ['behaviour.test.ts', 'engines.test.ts', 'windows.test.ts'];
// The shared tables' rows on a phone's screen (behaviour.test.ts).
const kPhone = /on a 375×667 phone/;

export default defineConfig({
  testDir: '.',
  testMatch: '*.test.ts',
  workers: 1,
  fullyParallel: false,
  retries: 0,
  forbidOnly: true,
  reportSlowTests: null,
  // The list, then each engine's count of the tables' rows and its time.
  reporter: [['list'], ['./rows-reporter.mjs']],
  use: {
    browserName: 'chromium',
    launchOptions: chromiumOptions,
    locale: 'ru-RU',
    viewport: { width: 1280, height: 900 },
  },
  projects: [
    // Desktop Chromium: every test; the shared tables on a monitor's view.
    { name: 'chromium', grepInvert: kPhone, use: { engineName: 'chromium' } },
    // The shared tables' rows that check the layout, again on a phone's
    // touch screen (Chromium's emulation): the same program under a finger.
    {
      name: 'phone',
      testMatch: 'behaviour.test.ts',
      grep: kPhone,
      use: { engineName: 'chromium', viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true },
    },
    // Their drivers take longer a step, WebKit's a MiniBrowser for each page.
    { name: 'firefox', testMatch: kEveryEngine, grepInvert: kPhone, timeout: 90_000, use: { engineName: 'firefox' } },
    { name: 'webkit', testMatch: kEveryEngine, grepInvert: kPhone, timeout: 90_000, use: { engineName: 'webkit' } },
  ],
});
