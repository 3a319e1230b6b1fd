// The page's driver of the table of what a user sees in the calculator
// window (tests/behaviour/calculator.json), which the desktop's end-to-end
// driver runs too: each row on a freshly loaded page, in Russian.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, openCalculator, resultTexts, test } from './fixtures';

type Control = 'button' | 'A' | 'B' | 'C' | 'OK';
interface Expectation {
  fields?: string[];
  labels?: (string | null)[];
  focus?: Control;
  errorBox?: { caption: string; message: string; drawnAsRefused?: string } | null;
}
interface Step {
  type?: string;
  into?: 'A' | 'B' | 'C';
  press?: string;
  click?: Control;
  paste?: string;
  clear?: 'A' | 'B' | 'C';
  compose?: string;
  expect?: Expectation;
}
interface Row {
  name: string;
  steps: Step[];
}

const table: { rows: Row[] } = JSON.parse(
  readFileSync(new URL('../behaviour/calculator.json', import.meta.url), 'utf8'),
);

const selectors: Record<Control, string> = {
  button: '#calculateButton',
  A: '#editA',
  B: '#editB',
  C: '#editC',
  OK: '#errorOk',
};
// The table's key names in Playwright's.
const keys: Record<string, string> = {
  Tab: 'Tab',
  'Shift+Tab': 'Shift+Tab',
  Enter: 'Enter',
  Space: 'Space',
  Escape: 'Escape',
  Backspace: 'Backspace',
};

// What the calculator shows, in the table's terms.
async function shown(page: Page): Promise<Required<Expectation>> {
  const state = await page.evaluate((ids) => {
    const box = document.getElementById('errorBox') as HTMLDialogElement;
    const focused = Object.entries(ids).find(([, selector]) => document.activeElement?.matches(selector));
    return {
      fields: ['editA', 'editB', 'editC'].map((id) => (document.getElementById(id) as HTMLInputElement).value),
      focus: (focused?.[0] ?? document.activeElement?.id ?? 'nothing') as Control,
      errorBox: box.open
        ? {
            caption: document.getElementById('errorCaption')!.textContent!,
            message: document.getElementById('errorMessage')!.textContent!,
          }
        : null,
    };
  }, selectors);
  return { ...state, labels: await resultTexts(page) };
}

// The error box's message as drawn.
const messagePixels = (page: Page): Promise<Buffer> => page.locator('#errorMessage').screenshot();

// The message as a calculator of its own draws it for that refused text
// (pasted into A, with 1 in B and C), in a page of the same size beside.
async function referenceMessagePixels(page: Page, refused: string): Promise<Buffer> {
  const reference = await page.context().newPage();
  try {
    await openCalculator(reference, page.url());
    await reference.evaluate((text) => navigator.clipboard.writeText(text), refused);
    await reference.click(selectors.A);
    await reference.keyboard.press('Control+V');
    for (const field of [selectors.B, selectors.C]) await reference.type(field, '1');
    await reference.click(selectors.button);
    await reference.waitForSelector('#errorBox[open]');
    return await messagePixels(reference);
  } finally {
    await reference.close();
  }
}

// The expected part of what is shown, the unchecked labels left out.
function picked(actual: Required<Expectation>, expected: Expectation): Expectation {
  const result: Expectation = {};
  if (expected.fields) result.fields = actual.fields;
  if (expected.labels) result.labels = actual.labels.map((text, i) => (expected.labels![i] === null ? null : text));
  if (expected.focus) result.focus = actual.focus;
  if ('errorBox' in expected) result.errorBox = actual.errorBox;
  return result;
}

async function run(page: Page, step: Step): Promise<void> {
  if (step.expect) {
    const { drawnAsRefused, ...box } = step.expect.errorBox ?? {};
    const expected = step.expect.errorBox ? { ...step.expect, errorBox: box as Expectation['errorBox'] } : step.expect;
    await expect.poll(async () => picked(await shown(page), expected), { timeout: 2000 }).toEqual(expected);
    if (drawnAsRefused !== undefined) {
      expect(await messagePixels(page)).toEqual(await referenceMessagePixels(page, drawnAsRefused));
    }
  } else if (step.type !== undefined) {
    if (step.into) {
      await page.click(selectors[step.into]);
      await page.keyboard.press('End');
    }
    await page.keyboard.type(step.type);
  } else if (step.press) {
    if (!(step.press in keys)) throw new Error(`no such key in the table: ${step.press}`);
    await page.keyboard.press(keys[step.press]);
  } else if (step.click) {
    await page.click(selectors[step.click]);
  } else if (step.paste !== undefined && step.into) {
    await page.evaluate((text) => navigator.clipboard.writeText(text), step.paste);
    await page.click(selectors[step.into]);
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Control+V');
  } else if (step.clear) {
    await page.click(selectors[step.clear]);
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
  } else if (step.compose !== undefined && step.into) {
    // Chromium's own composition: the page sees the composition events an
    // input method gives, what is composed shown first, then committed.
    await page.click(selectors[step.into]);
    await page.keyboard.press('End');
    const session = await page.context().newCDPSession(page);
    await session.send('Input.imeSetComposition', {
      text: step.compose,
      selectionStart: step.compose.length,
      selectionEnd: step.compose.length,
    });
    await session.send('Input.insertText', { text: step.compose });
    await session.detach();
  } else {
    throw new Error(`unknown step ${JSON.stringify(step)}`);
  }
}

test.describe('the calculator window as the desktop shows it', () => {
  test.use({ locale: 'ru-RU', permissions: ['clipboard-read', 'clipboard-write'] });

  for (const row of table.rows) {
    test(row.name, async ({ page, server }) => {
      await openCalculator(page, server.url);
      for (const [index, step] of row.steps.entries()) {
        await test.step(`${index + 1}: ${JSON.stringify(step)}`, () => run(page, step));
      }
    });
  }
});
