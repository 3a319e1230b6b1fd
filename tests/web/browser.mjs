// What the browser tests and bench/web share: the page served from build/web/
// by Python's static server on a free port, Debian's Chromium with the
// arguments both drive it with, and the wait for a usable calculator. Plain
// JavaScript, since the bench runs under Node without Playwright's runner.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const webRoot = fileURLToPath(new URL('../../build/web/', import.meta.url));
// The same files under their own names, from which the build writes the release.
export const webFiles = fileURLToPath(new URL('../../build/web-files/', import.meta.url));

// Debian's Chromium: Playwright's own browser builds cannot be downloaded here.
/** @type {import('playwright-core').LaunchOptions} */
export const chromiumOptions = {
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

/** @typedef {{ url: string, stop: () => void }} Server */

// Starts the static server; resolves once it listens.
/**
 * @param {string} [root]
 * @returns {Promise<Server>}
 */
export function serve(root = webRoot) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      const port = /port (\d+)/.exec(chunk.toString())?.[1];
      if (port) resolve({ url: `http://127.0.0.1:${port}/`, stop: () => server.kill() });
    });
  });
}

// Playwright gives each launch a fresh profile of its own (--user-data-dir).
/** @returns {Promise<{ browser: import('playwright-core').Browser, close: () => Promise<void> }>} */
export async function launch() {
  const browser = await chromium.launch(chromiumOptions);
  return { browser, close: () => browser.close() };
}

// Waits until the calculator in the page can be used.
/** @param {import('playwright-core').Page} page */
export async function waitForCalculator(page) {
  await page.waitForSelector('html[data-ready="true"]');
}

// Loads the calculator into the page and waits until it can be used.
/**
 * @param {import('playwright-core').Page} page
 * @param {string} url
 */
export async function openCalculator(page, url) {
  await page.goto(url);
  await waitForCalculator(page);
}
