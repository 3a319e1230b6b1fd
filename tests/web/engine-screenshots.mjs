// Screenshots of the page in each engine, to compare by eye what the engines
// draw: the calculator after the worked example, the menu, each window and
// the error box (with a short and a long message), at a desktop size and at
// a phone's (WebKit: 447 pixels wide, MiniBrowser's narrowest). After
// `scripts/web.sh --build`:
//   node tests/web/engine-screenshots.mjs OUTPUT-FOLDER [ENGINE...]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from './browser.mjs';
import { engineNames, launchEngine, waitForEngineCalculator } from './engines.mjs';
import { workedExample } from './worked-example.mjs';

const [output, ...chosen] = process.argv.slice(2);
if (!output) {
  console.error('usage: node tests/web/engine-screenshots.mjs OUTPUT-FOLDER [chromium|firefox|webkit...]');
  process.exit(2);
}
mkdirSync(output, { recursive: true });

// The phone's layout needs a touch screen, which only Chromium's driver
// emulates: the other engines show the desktop's windows in a phone's view.
const sizes = [
  { width: 1280, height: 900, touch: false },
  { width: 375, height: 667, touch: false },
  { width: 375, height: 667, touch: true },
];

// A drop-down item chosen with the mouse.
const fromMenu = (item) => async (page) => {
  await page.click('#helpMenuButton');
  await page.click(item);
};

// A text pasted into A, 1 typed into B and C, and the calculation: the
// error box with the text's message.
const refused = (text) => async (page) => {
  await page.setClipboard(text);
  await page.click('#editA');
  await page.press('Shift+Insert');
  for (const id of ['#editB', '#editC']) {
    await page.click(id);
    await page.type('1');
  }
  await page.click('#calculateButton');
};

// Each state from a freshly loaded page: its name and how a user reaches it.
const states = [
  [
    'calculator',
    async (page) => {
      for (const [id, text] of ['#editA', '#editB', '#editC'].map((field, i) => [field, workedExample.fields[i]])) {
        await page.click(id);
        await page.type(text);
      }
      await page.click('#calculateButton');
    },
  ],
  ['menu', (page) => page.click('#helpMenuButton')],
  ['example', fromMenu('#exampleItem')],
  ['help', fromMenu('#helpItem')],
  ['about', (page) => page.click('#aboutItem')],
  ['error-box', refused('12a')],
  // More than 2,000 units: the widest box, its message scrolled in pieces
  // laid out as they come into view (content-visibility).
  ['long-message', refused(`${'1234567890'.repeat(500)}x`)],
];

// Pictures decoded and fonts loaded: what the user sees once the page is still.
const still = (page) =>
  page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all(
      [...document.images].filter((image) => image.offsetParent !== null).map((image) => image.decode().catch(() => {})),
    );
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });

const server = await serve();
try {
  for (const name of chosen.length ? chosen : engineNames) {
    const engine = await launchEngine(name);
    console.log(`${name}: ${engine.version}`);
    try {
      for (const size of sizes.filter((size) => !size.touch || name === 'chromium')) {
        const page = await engine.newPage(size, { touch: size.touch });
        const view = await page.setViewport(size.width, size.height);
        for (const [state, reach] of states) {
          await page.goto(server.url);
          await waitForEngineCalculator(page);
          await reach(page);
          await still(page);
          const file = join(output, `${name}-${size.width}x${size.height}${size.touch ? '-touch' : ''}-${state}.png`);
          writeFileSync(file, await page.screenshot());
          console.log(`  ${file} (view ${view.width}×${view.height})`);
        }
        await page.close();
      }
    } finally {
      await engine.close();
    }
  }
} finally {
  server.stop();
}
