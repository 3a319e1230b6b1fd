// What the browser tests share: the page served from build/web/ by Python's
// static server on a free port, and Debian's Chromium driven by Playwright
// with a fresh profile and the locale asked for.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const webRoot = fileURLToPath(new URL('../../build/web/', import.meta.url));

// Starts the static server; resolves to { url, stop }.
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
export async function launch() {
  const browser = await chromium.launch({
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
  });
  return { browser, close: () => browser.close() };
}

// A new page of the calculator in a context of that locale, once it can be used.
// `prepare` may set up the page (routes, listeners) before it is loaded.
export async function openCalculator(browser, url, locale = 'ru-RU', { prepare, ...options } = {}) {
  const context = await browser.newContext({ locale, viewport: { width: 1280, height: 900 }, ...options });
  const page = await context.newPage();
  await prepare?.(page);
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  return { context, page };
}

// The labels' texts, in the order COP, OP, XOP.
export function resultTexts(page) {
  return page.$$eval('#results output', (labels) => labels.map((label) => label.textContent));
}
