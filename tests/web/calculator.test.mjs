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

// Opens the page, runs the test on it, and closes its context.
async function withCalculator(locale, run) {
  const { context, page } = await openCalculator(chromium.browser, server.url, locale);
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  try {
    await run(page, context);
  } finally {
    await context.close();
  }
}

// Pastes the text into the field with Ctrl+V, replacing what it held.
async function paste(page, selector, text) {
  await page.evaluate((clip) => navigator.clipboard.writeText(clip), text);
  await page.fill(selector, '');
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

// The error box's caption and message, and where the focus went.
async function errorBoxState(page) {
  return page.evaluate(() => ({
    open: document.getElementById('errorBox').open,
    caption: document.getElementById('errorCaption').textContent,
    message: document.getElementById('errorMessage').textContent,
    markup: document.getElementById('errorMessage').children.length,
  }));
}

describe('the calculator in Russian', () => {
  test('shows the worked example typed key by key', () =>
    withCalculator('ru-RU', async (page) => {
      await typeAndCalculate(page, '0,05', '0,184', '0,074');
      assert.deepEqual(await resultTexts(page), ['COP = 0,156', 'OP = 0,208', 'XOP = 0,290']);
    }));

  test('shows the start texts and the desktop texts', () =>
    withCalculator('ru-RU', async (page) => {
      assert.equal(await page.title(), 'Расчет уровней Кастерби');
      assert.deepEqual(await resultTexts(page), ['СОР =  ', 'ОР =  ', 'ХОР =  ']);
      const texts = await page.$$eval(
        '#calculator .group-title, #calculator .field-label, #calculator button',
        (elements) => elements.map((element) => element.textContent),
      );
      assert.deepEqual(texts, ['Помощь', 'Пример 1', 'Пример 2', 'О программе', 'Данные', 'A', 'B', 'C', 'Цели', 'Посчитать']);
    }));

  test('passes typed keys through the key filter', () =>
    withCalculator('ru-RU', async (page) => {
      // keys typed into an empty field → the field's text
      const cases = [
        ['0123456789', '0123456789'],
        ['1,5', '1,5'],
        ['1.5', '1,5'],
        ['1,,5', '1,5'],
        ['1,5.2', '1,52'],
        ['.5', ',5'],
        ['-1', '1'],
        ['+1E5', '15'],
        ['a b;x', ''],
        ['1 234', '1234'],
      ];
      for (const [keys, expected] of cases) {
        await page.fill('#editA', '');
        await page.type('#editA', keys);
        assert.equal(await page.inputValue('#editA'), expected, `typed ${keys}`);
      }
      await page.fill('#editA', '');
      await page.type('#editA', '12');
      await page.keyboard.press('Backspace');
      assert.equal(await page.inputValue('#editA'), '1', 'Backspace deletes');
    }));

  test('reports a pasted text it cannot read, literally, and gives the focus back', () =>
    withCalculator('ru-RU', async (page) => {
      await page.type('#editA', '1');
      await page.type('#editC', '1');
      await paste(page, '#editB', '<b>12a</b>');
      assert.equal(await page.inputValue('#editB'), '<b>12a</b>');
      await page.focus('#calculateButton');
      await page.keyboard.press('Enter');
      assert.deepEqual(await errorBoxState(page), {
        open: true,
        caption: 'Расчет уровней Кастерби',
        message: "'<b>12a</b>' is not a valid floating point value.",
        markup: 0,
      });
      assert.deepEqual(await resultTexts(page), ['COP = ', 'OP = ', 'XOP = ']);
      await page.click('#errorOk');
      assert.equal((await errorBoxState(page)).open, false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'calculateButton');
    }));

  test('reports an overflow and shows levels in scientific form', () =>
    withCalculator('ru-RU', async (page) => {
      await page.type('#editA', '1');
      await paste(page, '#editB', '1E39');
      await page.type('#editC', '0');
      await page.click('#calculateButton');
      assert.equal((await errorBoxState(page)).message, 'Floating point overflow.');
      await page.click('#errorOk');
      await typeAndCalculate(page, '1', '1,0001', '0');
      assert.equal((await resultTexts(page))[0], 'COP = 6,179E-5');
    }));
});

describe('the calculator in English', () => {
  test("uses the '.' separator and the desktop's texts", () =>
    withCalculator('en-US', async (page) => {
      await typeAndCalculate(page, '0,05', '0.184', '0.074');
      assert.deepEqual(
        await page.$$eval('.field', (fields) => fields.map((field) => field.value)),
        ['0.05', '0.184', '0.074'],
      );
      // The cut after three decimals applies after a comma only, as on the desktop.
      assert.deepEqual(await resultTexts(page), [
        'COP = 0.156811997294426',
        'OP = 0.208000004291534',
        'XOP = 0.29081654548645',
      ]);
      // Too long for its group: shown cut with "…", its whole text selectable.
      assert.ok(await page.$eval('#copLabel', (label) => label.scrollWidth > label.clientWidth));
      assert.equal(await page.textContent('#calculateButton'), 'Посчитать');
      await paste(page, '#editA', '0,05');
      await page.click('#calculateButton');
      assert.equal((await errorBoxState(page)).message, "'0,05' is not a valid floating point value.");
    }));
});
