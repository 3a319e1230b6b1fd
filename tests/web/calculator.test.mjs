// The calculator page on the core's WebAssembly module: typing, the key
// filter, the results and the error box, in Russian and in English.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, openCalculator, resultTexts, serve } from './browser.mjs';

let server;
let chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

// Types the three fields key by key, then presses the button.
async function typeAndCalculate(page, a, b, c) {
  for (const [id, text] of [['#editA', a], ['#editB', b], ['#editC', c]]) {
    await page.fill(id, '');
    await page.type(id, text);
  }
  await page.click('#calculateButton');
}

describe('the calculator in Russian', () => {
  test('shows the worked example typed key by key', async () => {
    const { context, page } = await openCalculator(chromium.browser, server.url);
    await typeAndCalculate(page, '0,05', '0,184', '0,074');
    assert.deepEqual(await resultTexts(page), ['COP = 0,156', 'OP = 0,208', 'XOP = 0,290']);
    await context.close();
  });
});
