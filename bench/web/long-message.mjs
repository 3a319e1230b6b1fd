// Times the error box with the longest messages the page can be given: from
// the click on "Посчитать" to the first frame drawn after it, box shown.
//   node bench/web/long-message.mjs
// Each case five times on a fresh page; prints the median and the slowest.
import { launch, openCalculator, serve } from '../../tests/web/browser.mjs';

const cases = [
  ['a megabyte of digits', '1'.repeat(1 << 20) + 'x'],
  ['32,766 combining marks', '1' + '\u0301'.repeat(32766)],
  ['a short text', '12a'],
];
const runs = 5;

const server = await serve();
const chromium = await launch();
try {
  const context = await chromium.browser.newContext({ locale: 'ru-RU', viewport: { width: 1280, height: 900 } });
  for (const [name, text] of cases) {
    const times = [];
    for (let run = 0; run < runs; ++run) {
      const page = await context.newPage();
      await openCalculator(page, server.url);
      times.push(
        await page.evaluate(async (pasted) => {
          const [a, b, c] = ['editA', 'editB', 'editC'].map((id) => document.getElementById(id));
          a.value = pasted;
          b.value = '1';
          c.value = '1';
          // Settled before the clock starts.
          await new Promise((settled) => requestAnimationFrame(() => setTimeout(settled)));
          const start = performance.now();
          document.getElementById('calculateButton').click();
          if (!document.getElementById('errorBox').open) throw new Error('no error box');
          // After the next frame's style, layout and paint.
          await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));
          return performance.now() - start;
        }, text),
      );
      await page.close();
    }
    times.sort((x, y) => x - y);
    console.log(`${name}: median ${times[runs >> 1].toFixed(0)} ms, slowest ${times.at(-1).toFixed(0)} ms`);
  }
} finally {
  await chromium.close();
  server.stop();
}
