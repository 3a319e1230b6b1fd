// Takes the page's calculator window after the worked example, for a side
// by side look with the desktop's (docs/main-window.png):
//   node bench/web/screenshot.mjs OUT.png
import { argv } from 'node:process';
import { launch, openCalculator, serve } from '../../tests/web/browser.mjs';

const server = await serve();
const chromium = await launch();
try {
  // The tests' window size, so that the calculator is laid out as they see it.
  const context = await chromium.browser.newContext({ locale: 'ru-RU', viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await openCalculator(page, server.url);
  for (const [id, text] of [['#editA', '0,05'], ['#editB', '0,184'], ['#editC', '0,074']]) {
    await page.type(id, text);
  }
  await page.click('#calculateButton');
  await page.locator('#calculator').screenshot({ path: argv[2] });
} finally {
  await chromium.close();
  server.stop();
}
