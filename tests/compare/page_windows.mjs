// Takes the page's windows in the states tests/compare/compare_windows.py
// compares with the desktop's: each window's client area (what lies inside
// its frame, under its caption and, for the calculator, its menu bar), the
// open drop-down and the error box's client, one PNG each in OUT_DIR,
// named after the state.
//   node tests/compare/page_windows.mjs OUT_DIR
import { argv } from 'node:process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, openCalculator, serve } from '../web/browser.mjs';
import { workedExample } from '../web/worked-example.mjs';

const out = argv[2];
const kWorkedExample = ['#editA', '#editB', '#editC'].map((id, i) => [id, workedExample.fields[i]]);
// A refused text short enough for one line, and one whose message is wider
// than the box may be.
const kShortRefused = '12a';
const kLongRefused = '1'.repeat(120) + 'a';

const server = await serve();
const chromium = await launch();

// The element's box less its border, from the bottom of `under` (the
// caption) when one is given.
async function clientOf(page, selector, under) {
  return page.evaluate(
    ([selector, under]) => {
      const element = document.querySelector(selector);
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      const left = box.left + parseFloat(style.borderLeftWidth);
      const top = under ? element.querySelector(under).getBoundingClientRect().bottom : box.top + parseFloat(style.borderTopWidth);
      const right = box.right - parseFloat(style.borderRightWidth);
      const bottom = box.bottom - parseFloat(style.borderBottomWidth);
      return { x: left, y: top, width: right - left, height: bottom - top };
    },
    [selector, under],
  );
}

async function take(page, name, clip) {
  // The pointer off every window, so that nothing shows hovered.
  await page.mouse.move(0, 0);
  await page.screenshot({ path: join(out, `${name}.png`), clip, animations: 'disabled', caret: 'hide' });
}

// Where each part lies in a picture taken of `clip`.
async function writeParts(page, name, clip, parts) {
  const found = {};
  for (const [part, selector] of Object.entries(parts)) {
    // A text's content box, less its padding, where the text is drawn, as
    // the desktop's label is; a control's whole box.
    const content = typeof selector !== 'string';
    const box = await page.$eval(content ? selector.content : selector, (element, content) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      if (!content) return { x, y, width, height };
      const style = getComputedStyle(element);
      const [top, right, bottom, left] = ['Top', 'Right', 'Bottom', 'Left'].map((side) => parseFloat(style[`padding${side}`]));
      return { x: x + left, y: y + top, width: width - left - right, height: height - top - bottom };
    }, content);
    found[part] = [box.x - clip.x, box.y - clip.y, box.width, box.height].map(Math.round);
  }
  writeFileSync(join(out, `${name}.json`), JSON.stringify(found));
}

async function fresh(context) {
  const page = await context.newPage();
  await openCalculator(page, server.url);
  return page;
}

async function refuse(context, name, text) {
  const page = await fresh(context);
  for (const [id, typed] of kWorkedExample) await page.type(id, typed);
  // Put there as a paste would: the key filter refuses the letter.
  await page.$eval('#editA', (field, text) => { field.value = text; }, text);
  await page.click('#calculateButton');
  await page.waitForSelector('#errorBox[open]');
  const clip = await clientOf(page, '#errorBox', '.title-bar');
  await take(page, name, clip);
  await writeParts(page, name, clip, { icon: '.error-icon', message: { content: '#errorMessage' }, okButton: '#errorOk' });
  await page.close();
}

try {
  const context = await chromium.browser.newContext({ locale: 'ru-RU', viewport: { width: 1600, height: 1200 } });
  let page = await fresh(context);
  await take(page, 'calculator-start', await clientOf(page, '#calculator > .client'));
  for (const [id, typed] of kWorkedExample) await page.type(id, typed);
  await page.click('#calculateButton');
  await take(page, 'calculator-worked', await clientOf(page, '#calculator > .client'));
  await page.click('#helpMenuButton');
  await page.waitForSelector('#helpMenu:not([hidden])');
  // The drop-down as it opens from the mouse: the union of its items.
  const items = { exampleAction: '#exampleItem', helpAction: '#helpItem' };
  const boxes = await Promise.all(Object.values(items).map((selector) => page.locator(selector).boundingBox()));
  const clip = {
    x: Math.min(...boxes.map((box) => box.x)),
    y: Math.min(...boxes.map((box) => box.y)),
  };
  clip.width = Math.max(...boxes.map((box) => box.x + box.width)) - clip.x;
  clip.height = Math.max(...boxes.map((box) => box.y + box.height)) - clip.y;
  await take(page, 'drop-down', clip);
  await writeParts(page, 'drop-down', clip, items);
  await page.keyboard.press('Escape');
  await page.close();

  for (const [name, opener] of [
    ['example', ['#helpMenuButton', '#exampleItem']],
    ['help', ['#helpMenuButton', '#helpItem']],
    ['about', ['#aboutItem']],
  ]) {
    page = await fresh(context);
    for (const selector of opener) await page.click(selector);
    const window = `#${name}Window`;
    await page.waitForSelector(`${window}[data-placed]`);
    // Every picture drawn before the picture is taken.
    await page.$$eval(`${window} img`, (images) => Promise.all(images.map((image) => image.decode())));
    await take(page, name, await clientOf(page, `${window} > .client`));
    await page.close();
  }

  await refuse(context, 'error-short', kShortRefused);
  await refuse(context, 'error-wrapped', kLongRefused);
} finally {
  await chromium.close();
  server.stop();
}
