// Measures the web edition's budgets in headless Chromium (build/web first,
// scripts/web.sh --build):
// - the page's HTML, CSS, scripts and .wasm gzipped, without the pictures
//   and icons: at most 100 KB;
// - navigation to a usable calculator, as the median ratio to a floor page
//   (the same HTML and CSS without script and WebAssembly): at most 1.2.
//   A page is usable once it is loaded and on screen (its first contentful
//   paint) and, for the calculator, once its fields take keys; the floor has
//   nothing more to wait for. The ratio to the floor's load event alone is
//   printed beside it, as the measure that ignores painting;
// - one calculation, from the click to the labels updated: under 1 ms.
// Needs tests/web's packages (npm ci there).
//   node bench/web/budgets.mjs [ROUNDS]
import { cp, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argv } from 'node:process';
import { gzipSync } from 'node:zlib';
import { launch, openCalculator, serve, webRoot } from '../../tests/web/browser.mjs';
import { workedExample } from '../../tests/web/worked-example.mjs';

const rounds = Number(argv[2] ?? 21);
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

// The page's own files, each gzipped at the best level as a static host would.
const pageFiles = (await readdir(webRoot)).filter((file) => /\.(html|css|js|webmanifest|wasm)$/.test(file));
let gzipped = 0;
for (const file of pageFiles) gzipped += gzipSync(await readFile(join(webRoot, file)), { level: 9 }).length;

// The floor page beside the real one, in a copy of build/web.
const root = await mkdtemp(join(tmpdir(), 'kl-web-bench-'));
await cp(webRoot, root, { recursive: true });
const html = await readFile(join(root, 'index.html'), 'utf8');
// The floor: the script, the preloads of the loader and the module gone.
const floor = html
  .replace(/<script[^>]*><\/script>\n/g, '')
  .replace(/<link rel="(module)?preload"[^>]*>\n/g, '')
  .replace(/<!-- Fetched alongside[^>]*>\n/, '');
if (/<script|rel="(module)?preload"/.test(floor)) throw new Error('the floor page still loads script');
await writeFile(join(root, 'floor.html'), floor);

const server = await serve(root);
const chromium = await launch();
// Milliseconds from navigation to usable, and to the later of the load event
// and the calculator's own mark: the floor has no mark.
async function timeToUsable(path) {
  const context = await chromium.browser.newContext({ locale: 'ru-RU', serviceWorkers: 'block' });
  const page = await context.newPage();
  // Each navigation starts on a settled browser, not while the last page's
  // context is still being torn down beside it.
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.goto(server.url + path, { waitUntil: 'load' });
  // Waits with performance observers in the page's own script, not with
  // Playwright's selectors: their injected script would run on the page's
  // main thread while the calculator starts.
  const times = await page.evaluate(async (hasMark) => {
    const entry = (type, name) =>
      new Promise((resolve) => {
        new PerformanceObserver((entries, observer) => {
          const found = entries.getEntriesByName(name)[0];
          if (found === undefined) return;
          observer.disconnect();
          resolve(found.startTime);
        }).observe({ type, buffered: true });
      });
    const painted = await entry('paint', 'first-contentful-paint');
    const ready = hasMark ? await entry('mark', 'calculator-usable') : 0;
    const loaded = performance.getEntriesByType('navigation')[0].loadEventEnd;
    return { usable: Math.max(loaded, painted, ready), loaded: Math.max(loaded, ready) };
  }, path === '');
  await context.close();
  return times;
}
const floorTimes = [];
const pageTimes = [];
await timeToUsable('');  // warms the server and the browser's compiler
for (let i = 0; i < rounds; ++i) {
  floorTimes.push(await timeToUsable('floor.html'));
  pageTimes.push(await timeToUsable(''));
}
const medianOf = (times, key) => median(times.map((time) => time[key]));

// One calculation: the click handler runs the core and sets the labels
// before dispatchEvent returns.
const context = await chromium.browser.newContext({ locale: 'ru-RU', serviceWorkers: 'block' });
const page = await context.newPage();
await openCalculator(page, server.url);
const clicks = await page.evaluate(({ typed, cop }) => {
  const fields = ['editA', 'editB', 'editC'].map((id) => document.getElementById(id));
  typed.forEach((text, i) => { fields[i].value = text; });
  const button = document.getElementById('calculateButton');
  const label = document.getElementById('copLabel');
  const times = [];
  for (let i = 0; i < 2000; ++i) {
    label.textContent = '';
    const start = performance.now();
    button.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    if (label.textContent !== cop) throw new Error(`labels not updated: ${label.textContent}`);
    times.push(performance.now() - start);
  }
  return times;
}, { typed: workedExample.fields, cop: workedExample.labels[0] });
await context.close();
await chromium.close();
server.stop();
await rm(root, { recursive: true, force: true });

const ratio = medianOf(pageTimes, 'usable') / medianOf(floorTimes, 'usable');
const loadRatio = medianOf(pageTimes, 'loaded') / medianOf(floorTimes, 'loaded');
const clickMedian = median(clicks);
const click99 = [...clicks].sort((x, y) => x - y)[Math.floor(clicks.length * 0.99)];
console.log(`page files gzipped: ${(gzipped / 1024).toFixed(1)} KB (budget 100 KB)`);
console.log(`time to usable: page ${medianOf(pageTimes, 'usable').toFixed(1)} ms, ` +
  `floor ${medianOf(floorTimes, 'usable').toFixed(1)} ms, ratio ${ratio.toFixed(2)} (budget 1.2), median of ${rounds}`);
console.log(`  without painting: page ${medianOf(pageTimes, 'loaded').toFixed(1)} ms, ` +
  `floor ${medianOf(floorTimes, 'loaded').toFixed(1)} ms, ratio ${loadRatio.toFixed(2)}`);
console.log(`one calculation: median ${(clickMedian * 1000).toFixed(0)} µs, 99th percentile ${(click99 * 1000).toFixed(0)} µs ` +
  `of ${clicks.length} (budget 1 ms; the page's clock has a 100 µs grain)`);
