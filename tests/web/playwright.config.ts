// The browser tests on Debian's Chromium, one at a time: the machine is shared
// and small, and a flaky test must fail rather than pass on a retry.
import { defineConfig } from '@playwright/test';
import { chromiumOptions } from './browser.mjs';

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
    { name: 'desktop' },
    // The shared table of what the calculator does, again on a phone's
    // layout: the same program under a finger.
    {
      name: 'phone',
      testMatch: 'behaviour.test.ts',
      use: { viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true },
    },
  ],
});
