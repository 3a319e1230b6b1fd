// Takes the page's calculator window, frame included, after the worked
// example, for a side by side look with the desktop's
// (scripts/desktop-screenshot.sh):
//   node bench/web/screenshot.mjs OUT.png
import { argv } from 'node:process';
import { launch, openCalculator, serve } from '../../tests/web/browser.mjs';

const server = await serve();
const chromium = await launch();
try {
  const context = await chromium.browser.newContext({ locale: 'ru-RU', viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await openCalculator(page, server.url);
  for (const [id, text] of [['#editA', '0,05'], ['#editB', '0,184'], ['#editC', '0,074']]) {
    await page.type(id, text);
  }
  await page.click('#calculateButton');
  // The pointer off the window, so that nothing shows hovered.
  await page.mouse.move(0, 0);
  await page.locator('#calculator').screenshot({ path: argv[2] });
} finally {
  await chromium.close();
  server.stop();
}
