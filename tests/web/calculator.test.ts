// The calculator page on the core's WebAssembly module: typing, the key
// filter, the results and the error box, in Russian and in English.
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

interface ErrorBoxState {
  open: boolean;
  caption: string | null;
  message: string | null;
  markup: number;
}

// The error box's caption and message, and where the focus went.
function errorBoxState(page: Page): Promise<ErrorBoxState> {
  return page.evaluate(() => {
    const message = document.getElementById('errorMessage')!;
    return {
      open: (document.getElementById('errorBox') as HTMLDialogElement).open,
      caption: document.getElementById('errorCaption')!.textContent,
      message: message.textContent,
      markup: message.children.length,
    };
  });
}

test.describe('the calculator in Russian', () => {
  test.use({ locale: 'ru-RU' });

  test('shows the worked example typed key by key', async ({ page }) => {
    await typeAndCalculate(page, '0,05', '0,184', '0,074');
    expect(await resultTexts(page)).toEqual(['COP = 0,156', 'OP = 0,208', 'XOP = 0,290']);
  });

  test('shows the start texts and the desktop texts', async ({ page }) => {
    expect(await page.title()).toBe('Расчет уровней Кастерби');
    expect(await resultTexts(page)).toEqual(['СОР =  ', 'ОР =  ', 'ХОР =  ']);
    const texts = await page.$$eval(
      '#calculator .group-title, #calculator .field-label, #calculator button',
      (elements) => elements.map((element) => element.textContent),
    );
    expect(texts).toEqual(['Помощь', 'Пример 1', 'Пример 2', 'О программе', 'Данные', 'A', 'B', 'C', 'Цели', 'Посчитать']);
  });

  test('passes typed keys through the key filter', async ({ page }) => {
    // keys typed into an empty field → the field's text
    const cases: [string, string][] = [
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
      expect(await page.inputValue('#editA'), `typed ${keys}`).toBe(expected);
    }
    await page.fill('#editA', '');
    await page.type('#editA', '12');
    await page.keyboard.press('Backspace');
    expect(await page.inputValue('#editA'), 'Backspace deletes').toBe('1');
  });

  test('reports a pasted text it cannot read, literally, and gives the focus back', async ({ page }) => {
    await page.type('#editA', '1');
    await page.type('#editC', '1');
    await paste(page, '#editB', '<b>12a</b>');
    expect(await page.inputValue('#editB')).toBe('<b>12a</b>');
    await page.focus('#calculateButton');
    await page.keyboard.press('Enter');
    expect(await errorBoxState(page)).toEqual({
      open: true,
      caption: 'Расчет уровней Кастерби',
      message: "'<b>12a</b>' is not a valid floating point value.",
      markup: 0,
    });
    expect(await resultTexts(page)).toEqual(['COP = ', 'OP = ', 'XOP = ']);
    await page.click('#errorOk');
    expect((await errorBoxState(page)).open).toBe(false);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('calculateButton');
  });

  test('reports an overflow and shows levels in scientific form', async ({ page }) => {
    await page.type('#editA', '1');
    await paste(page, '#editB', '1E39');
    await page.type('#editC', '0');
    await page.click('#calculateButton');
    expect((await errorBoxState(page)).message).toBe('Floating point overflow.');
    await page.click('#errorOk');
    await typeAndCalculate(page, '1', '1,0001', '0');
    expect((await resultTexts(page))[0]).toBe('COP = 6,179E-5');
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
    expect((await errorBoxState(page)).message).toBe("'0,05' is not a valid floating point value.");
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
