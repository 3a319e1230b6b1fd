// The calculator page on the core's WebAssembly module: its texts, and the
// '.' separator of English. What it shows as the desktop window does (keys,
// focus, the key filter, the results, the error box) is a row of
// tests/behaviour/calculator.json, run by behaviour.test.ts.
import type { Page } from '@playwright/test';
import { expect, openCalculator, resultTexts, test, typeAndCalculate } from './fixtures';

test.use({ permissions: ['clipboard-read', 'clipboard-write'] });

test.beforeEach(async ({ page, server }) => {
  await openCalculator(page, server.url);
});

// Pastes the text into the field with Ctrl+V, replacing what it held.
async function paste(page: Page, selector: string, text: string): Promise<void> {
  await page.evaluate((clip) => navigator.clipboard.writeText(clip), text);
  await page.fill(selector, '');
  await page.focus(selector);
  await page.keyboard.press('Control+V');
}

// The error box's message.
function errorMessage(page: Page): Promise<string | null> {
  return page.textContent('#errorMessage');
}

test.describe('the calculator in Russian', () => {
  test.use({ locale: 'ru-RU' });

  test('shows the start texts and the desktop texts', async ({ page }) => {
    expect(await page.title()).toBe('Расчет уровней Кастерби');
    expect(await resultTexts(page)).toEqual(['СОР =  ', 'ОР =  ', 'ХОР =  ']);
    const texts = await page.$$eval(
      '#calculator .group-title, #calculator .field-label, #calculator button',
      (elements) => elements.map((element) => element.textContent),
    );
    expect(texts).toEqual(['Помощь', 'Пример 1', 'Пример 2', 'О программе', 'Данные', 'A', 'B', 'C', 'Цели', 'Посчитать']);
  });
});

test.describe('the calculator in English', () => {
  test.use({ locale: 'en-US' });

  test("uses the '.' separator and the desktop's texts", async ({ page }) => {
    await typeAndCalculate(page, '0,05', '0.184', '0.074');
    expect(
      await page.$$eval('.field', (fields: HTMLInputElement[]) => fields.map((field) => field.value)),
    ).toEqual(['0.05', '0.184', '0.074']);
    // The cut after three decimals applies after a comma only, as on the desktop.
    expect(await resultTexts(page)).toEqual([
      'COP = 0.156811997294426',
      'OP = 0.208000004291534',
      'XOP = 0.29081654548645',
    ]);
    // Too long for its group: shown cut with "…", its whole text selectable.
    const [scrollWidth, clientWidth] = await page.$eval('#copLabel', (label) => [label.scrollWidth, label.clientWidth]);
    expect(scrollWidth).toBeGreaterThan(clientWidth);
    expect(await page.textContent('#calculateButton')).toBe('Посчитать');
    await paste(page, '#editA', '0,05');
    await page.click('#calculateButton');
    expect(await errorMessage(page)).toBe("'0,05' is not a valid floating point value.");
  });

  test('takes the separator of the languages the user changes to', async ({ page }) => {
    await page.fill('#editA', '');
    await page.type('#editA', '1,5');
    expect(await page.inputValue('#editA')).toBe('1.5');
    // As the browser does when its languages change in its settings.
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'language', { value: 'ru-RU', configurable: true });
      window.dispatchEvent(new Event('languagechange'));
    });
    await page.fill('#editA', '');
    await page.type('#editA', '2.5');
    expect(await page.inputValue('#editA')).toBe('2,5');
  });
});

// The comma key types the separator of the browser's language, as the
// desktop's types its locale's; a tag that no number format takes ("C" is
// what WebKit reports under LANG=C.UTF-8) falls back to '.', as the C locale
// does, and never leaves the fields refusing every key.
test.describe('the separator of each language', () => {
  const cases: [string, string][] = [
    ['ru-RU', ','],
    ['de-DE', ','],
    ['en-US', '.'],
    ['fa-IR', '\u066B'],
    ['ar-EG', '\u066B'],
    ['C', '.'],
    ['POSIX', '.'],
    ['', '.'],
    ['x-unknown', '.'],
  ];
  for (const [language, separator] of cases) {
    test(`under "${language}" is "${separator}"`, async ({ page }) => {
      await page.evaluate((tag) => {
        Object.defineProperty(navigator, 'language', { value: tag, configurable: true });
        window.dispatchEvent(new Event('languagechange'));
      }, language);
      await page.fill('#editA', '');
      await page.type('#editA', '12,5.');
      expect(await page.inputValue('#editA')).toBe(`12${separator}5`);
    });
  }
});

// A key filter that fails (a fault in the core, its memory exhausted) must
// not swallow what the user typed: the field takes the text unfiltered, as
// it takes a paste, the calculation reports what it cannot read, and the
// failure reaches the console. The page is served a core whose filter
// throws while the test asks it to (no service worker, which would answer
// from its own copy).
test.describe('a key filter that throws', () => {
  test.use({ locale: 'ru-RU', serviceWorkers: 'block' });

  test.beforeEach(async ({ page, server }) => {
    await page.route(`${server.url}core.js`, async (route) => {
      const source = await (await route.fetch()).text();
      const exports = 'const core = instance.exports;';
      if (!source.includes(exports)) throw new Error("core.js no longer takes the module's exports in one line");
      const failing = `const core = Object.fromEntries(Object.entries(instance.exports).map(([name, value]) => [
        name,
        name.startsWith('kl_filter')
          ? (...args) => { if (globalThis.failFilter) throw new RangeError('the filter failed'); return value(...args); }
          : value,
      ]));`;
      await route.fulfill({ body: source.replace(exports, failing), contentType: 'text/javascript' });
    });
    await openCalculator(page, server.url);
  });

  test('leaves typed and composed text in the field and reports the failure', async ({ page }) => {
    const failures: string[] = [];
    page.on('pageerror', (error) => failures.push(error.message));
    await page.click('#editA');
    await page.keyboard.type('1.5');
    expect(await page.inputValue('#editA')).toBe('1,5');
    await page.evaluate(() => ((globalThis as { failFilter?: boolean }).failFilter = true));
    await page.keyboard.type('2x');
    expect(await page.inputValue('#editA')).toBe('1,52x');
    // A composition, committed while the filter fails, arrives whole, once.
    await page.click('#editB');
    const session = await page.context().newCDPSession(page);
    await session.send('Input.imeSetComposition', { text: '7e', selectionStart: 2, selectionEnd: 2 });
    await session.send('Input.insertText', { text: '7e' });
    await session.detach();
    expect(await page.inputValue('#editB')).toBe('7e');
    expect(failures).toEqual(['the filter failed', 'the filter failed', 'the filter failed']);
    // The filter answers again, and the calculation reports the text it
    // cannot read (B's 7e3 it can).
    await page.evaluate(() => ((globalThis as { failFilter?: boolean }).failFilter = false));
    await page.keyboard.type('x3');
    expect(await page.inputValue('#editB')).toBe('7e3');
    await page.click('#editC');
    await page.keyboard.type('1');
    await page.click('#calculateButton');
    expect(await errorMessage(page)).toBe("'1,52x' is not a valid floating point value.");
  });
});
