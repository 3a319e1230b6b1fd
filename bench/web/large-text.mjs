// Times large texts on the page beside its floor, a bare page with an
// <input>, a button and a <dialog> that shows the message, in the same
// headless Chromium (build/web first, scripts/web.sh --build):
// - typed text that arrives in one piece, 2,000 to 60,000 digits (an input
//   method's commit, an on-screen keyboard's insertText), after one key
//   typed and taken back: from the event to the next frame drawn; and a
//   composition of 2,000 and 5,000 characters, which Chromium itself
//   handles in time that grows with its square;
// - a paste of 1, 10 and 100 MB of digits ending in an "x" (the worst text:
//   the message quotes it whole): from Ctrl+V to the next frame drawn, then
//   from the click on "Посчитать" (B and C hold "1") to the first frame drawn
//   with the error box, and the renderer's peak memory (VmHWM), each size in
//   a fresh browser, the clipboard filled from another process.
// Prints the median of the runs and, for each, the ratio to the floor.
//   node bench/web/large-text.mjs [RUNS] [--sizes 1,10,100] [--typed 2000,...] [--composed 2000,...]
// (an empty list leaves the cases out)
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argv } from 'node:process';
import { launch, serve, waitForCalculator, webRoot } from '../../tests/web/browser.mjs';

const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return (at < 0 ? fallback : argv[at + 1]).split(',').filter(Boolean).map(Number);
};
const runs = Number(argv[2] && !argv[2].startsWith('--') ? argv[2] : 3);
const pasteSizes = option('--sizes', '1,10,100');
const typedLengths = option('--typed', '2000,5000,20000,60000');
const composedLengths = option('--composed', '2000,5000');
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

// The floor: the platform's own field, and the message shown in a dialog
// in one piece, as plainly as a page can show it.
const floorPage = `<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>floor</title>
<style>dialog p { overflow-wrap: anywhere; max-height: 60vh; overflow: auto; }</style>
</head><body>
<input id="editA"><input id="editB"><input id="editC"><button id="calculateButton">Посчитать</button>
<dialog id="errorBox"><p id="errorMessage"></p><form method="dialog"><button>OK</button></form></dialog>
<script type="module" src="floor.js"></script>
</body></html>
`;
const floorScript = `document.getElementById('calculateButton').addEventListener('click', () => {
  const text = document.getElementById('editA').value;
  document.getElementById('errorMessage').textContent = "'" + text + "' is not a valid floating point value.";
  document.getElementById('errorBox').showModal();
});
document.documentElement.dataset.ready = 'true';
`;

const root = await mkdtemp(join(tmpdir(), 'kl-large-text-'));
await cp(webRoot, root, { recursive: true });
await writeFile(join(root, 'floor.html'), floorPage);
await writeFile(join(root, 'floor.js'), floorScript);
const server = await serve(root);
const pages = { floor: 'floor.html', page: '' };

async function open(context, which) {
  const page = await context.newPage();
  await page.goto(server.url + pages[which]);
  await waitForCalculator(page);
  await page.focus('#editA');
  // When the browser took up the text: the event's own time.
  await page.evaluate(() => {
    globalThis.arrived = null;
    for (const type of ['beforeinput', 'compositionstart', 'keydown']) {
      document.addEventListener(type, (event) => (globalThis.arrived ??= event.timeStamp), { capture: true });
    }
  });
  return page;
}

// Milliseconds from the text's arrival to the next frame drawn.
const sinceArrival = (page) =>
  page.evaluate(async () => {
    await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));
    const arrived = globalThis.arrived;
    globalThis.arrived = null;
    return performance.now() - arrived;
  });

async function typed(browser, which, length, composed) {
  const context = await browser.newContext({ locale: 'ru-RU', serviceWorkers: 'block' });
  const page = await open(context, which);
  const text = '1'.repeat(length);
  const session = await context.newCDPSession(page);
  // A key typed and taken back first: the first key of a page also pays for
  // the browser's first number format and the module's first compile of the
  // filter, tens of milliseconds that no length changes.
  await session.send('Input.insertText', { text: '0' });
  await page.$eval('#editA', (field) => {
    field.value = '';
    globalThis.arrived = null;
  });
  if (composed) {
    await session.send('Input.imeSetComposition', { text, selectionStart: length, selectionEnd: length });
  }
  await session.send('Input.insertText', { text });
  const time = await sinceArrival(page);
  if ((await page.inputValue('#editA')) !== text) throw new Error(`${which}: the field lost the text`);
  await context.close();
  return time;
}

// The peak resident memory of the browser's renderers, in MB.
async function rendererPeak(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  let peak = 0;
  for (const { type, id } of processInfo) {
    if (type !== 'renderer') continue;
    const status = await readFile(`/proc/${id}/status`, 'utf8').catch(() => '');
    peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024);
  }
  return peak;
}

async function pasted(which, megabytes) {
  const chromium = await launch();
  try {
    const { browser } = chromium;
    const text = '1'.repeat(megabytes * 1e6 - 1) + 'x';
    // The clipboard filled by another context, whose renderer is gone
    // before the measured page opens.
    const filler = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
    const fillerPage = await filler.newPage();
    await fillerPage.goto(server.url + 'floor.html');
    await fillerPage.evaluate((size) => navigator.clipboard.writeText('1'.repeat(size - 1) + 'x'), text.length);
    await filler.close();

    const context = await browser.newContext({ locale: 'ru-RU', serviceWorkers: 'block' });
    const page = await open(context, which);
    // A paste too large for the renderer ends it (100 MB on a bare <input>).
    const crashed = new Promise((_, reject) => page.on('crash', () => reject(new Error('the renderer crashed'))));
    crashed.catch(() => {});
    const unlessCrashed = (step) => Promise.race([step, crashed]);
    await unlessCrashed(page.keyboard.press('Shift+Insert'));
    const paste = await unlessCrashed(sinceArrival(page));
    if ((await page.$eval('#editA', (field) => field.value.length)) !== text.length) {
      throw new Error(`${which}: the paste did not arrive whole`);
    }
    // From the click to the first frame drawn after it, the box shown.
    const box = await unlessCrashed(page.evaluate(async () => {
      const nextFrame = () => new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));
      document.getElementById('editB').value = '1';
      document.getElementById('editC').value = '1';
      await nextFrame();
      const start = performance.now();
      document.getElementById('calculateButton').click();
      if (!document.getElementById('errorBox').open) throw new Error('no error box');
      await nextFrame();
      return performance.now() - start;
    }));
    const shown = await page.$eval('#errorMessage', (message) => message.textContent.length);
    if (shown !== text.length + "'' is not a valid floating point value.".length) {
      throw new Error(`${which}: the box shows ${shown} units`);
    }
    return { paste, box, memory: await rendererPeak(browser) };
  } finally {
    await chromium.close();
  }
}

const row = (cells) => console.log(`| ${cells.join(' | ')} |`);
const ms = (value) => `${Math.round(value).toLocaleString('en')} ms`;
const ratio = (page, floor) => `${(page / floor).toFixed(2)} ×`;

try {
  console.log(`Medians of ${runs} runs, headless Chromium, page beside the floor.\n`);
  row(['Typed in one piece', 'Floor', 'Page', 'Ratio']);
  row(['---', '---', '---', '---']);
  const chromium = await launch();
  for (const [lengths, composed] of [[typedLengths, false], [composedLengths, true]]) {
    for (const length of lengths) {
      const times = { floor: [], page: [] };
      for (let run = 0; run < runs; ++run) {
        for (const which of ['floor', 'page']) times[which].push(await typed(chromium.browser, which, length, composed));
      }
      const [floor, page] = [median(times.floor), median(times.page)];
      row([`${length.toLocaleString('en')} digits${composed ? ', composed' : ''}`, ms(floor), ms(page), ratio(page, floor)]);
    }
  }
  await chromium.close();

  console.log('');
  row(['Pasted', 'Paste: floor', 'page', 'ratio', 'Click to box: floor', 'page', 'ratio', 'Peak memory: floor', 'page', 'ratio']);
  row(['---', '---', '---', '---', '---', '---', '---', '---', '---', '---']);
  for (const megabytes of pasteSizes) {
    const results = { floor: [], page: [] };
    let failure = null;
    for (let run = 0; run < runs && !failure; ++run) {
      for (const which of ['floor', 'page']) {
        try {
          results[which].push(await pasted(which, megabytes));
        } catch (error) {
          failure = `${which}: ${error.message}`;
          break;
        }
      }
    }
    if (failure) {
      row([`${megabytes} MB`, failure]);
      continue;
    }
    const cells = [`${megabytes} MB`];
    for (const key of ['paste', 'box', 'memory']) {
      const [floor, page] = ['floor', 'page'].map((which) => median(results[which].map((result) => result[key])));
      const show = key === 'memory' ? (value) => `${Math.round(value)} MB` : ms;
      cells.push(show(floor), show(page), ratio(page, floor));
    }
    row(cells);
  }
} finally {
  server.stop();
  await rm(root, { recursive: true, force: true });
}
