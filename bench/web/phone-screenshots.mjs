// Takes the page as phones show it, upright and on its side, at 320×568,
// 375×667 and 412×915 (touch, two device pixels to the CSS pixel): the
// calculator at start and after the worked example, the menu open, each
// window and the error box, one PNG each, named SIZE-STATE.png.
//   node bench/web/phone-screenshots.mjs OUT-DIR
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { argv } from 'node:process';
import { launch, openCalculator, serve } from '../../tests/web/browser.mjs';
import { workedExample } from '../../tests/web/worked-example.mjs';

const out = argv[2];
if (!out) throw new Error('usage: node bench/web/phone-screenshots.mjs OUT-DIR');
await mkdir(out, { recursive: true });
const phones = [
  [320, 568],
  [375, 667],
  [412, 915],
];
const views = phones.flatMap(([width, height]) => [
  { width, height },
  { width: height, height: width },
]);

// Waits up to 5 s for the pictures to be drawn: one out of view that the
// browser has not loaded yet (loading="lazy") is shown as it is.
async function pictures(page, selector) {
  for (let tries = 0; tries < 50; ++tries) {
    if (await page.$$eval(selector, (images) => images.every((image) => image.complete))) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const server = await serve();
const chromium = await launch();
try {
  for (const viewport of views) {
    const context = await chromium.browser.newContext({
      locale: 'ru-RU',
      viewport,
      hasTouch: true,
      isMobile: true,
      deviceScaleFactor: 2,
    });
    const page = await context.newPage();
    const shot = (state) => page.screenshot({ path: join(out, `${viewport.width}x${viewport.height}-${state}.png`) });
    await openCalculator(page, server.url);
    await shot('start');
    for (const [id, text] of ['#editA', '#editB', '#editC'].map((field, i) => [field, workedExample.fields[i]])) {
      await page.tap(id);
      await page.keyboard.type(text);
    }
    await page.tap('#calculateButton');
    await shot('worked-example');
    await page.tap('#helpMenuButton');
    await shot('menu');
    await page.tap('#exampleItem');
    await pictures(page, '#chartPicture');
    await shot('example');
    await page.tap('#exampleWindow .close');
    await page.tap('#helpMenuButton');
    await page.tap('#helpItem');
    await pictures(page, '#helpWindow img');
    await shot('help');
    await page.tap('#helpWindow .close');
    await page.tap('#aboutItem');
    await shot('about');
    await page.tap('#closeButton');
    await page.tap('#editA');
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+Home');
    await page.keyboard.type('1');
    await page.evaluate(() => {
      document.getElementById('editB').value = '12a';
    });
    await page.tap('#calculateButton');
    await page.waitForSelector('#errorBox[open]');
    await shot('error-box');
    await context.close();
  }
} finally {
  await chromium.close();
  server.stop();
}
