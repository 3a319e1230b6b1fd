// The page's driver of the tables of what a user sees (tests/behaviour/),
// which the desktop's end-to-end driver runs too: each row on a freshly
// loaded page, in Russian.
import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, openCalculator, resultTexts, test } from './fixtures';

type Control = 'button' | 'A' | 'B' | 'C' | 'OK';
type BoxPlace = 'message' | 'icon' | 'caption' | 'beside the box';
interface ErrorBoxShown {
  caption?: string;
  message?: string;
  scrolls?: boolean;
  drawnAsRefused?: string;
}
interface Expectation {
  fields?: string[];
  labels?: (string | null)[];
  clipped?: (boolean | null)[];
  focus?: Control;
  errorBox?: ErrorBoxShown | null;
}
interface Step {
  type?: string;
  into?: 'A' | 'B' | 'C';
  press?: string;
  click?: Control | BoxPlace;
  paste?: string;
  times?: number;
  clear?: 'A' | 'B' | 'C';
  compose?: string;
  expect?: Expectation;
}
interface Row {
  name: string;
  steps: Step[];
}

const readTable = (name: string) => JSON.parse(readFileSync(new URL(`../behaviour/${name}`, import.meta.url), 'utf8'));
const table: { rows: Row[] } = {
  rows: [
    ...readTable('calculator.json').rows,
    ...readTable('error_box.json').rows,
    ...bidiRows(readTable('bidi_isolation.json').cases),
  ],
};

// The cases of bidi_isolation.json as rows: the refused text pasted into A,
// 1 into B and C, and the box's message drawn as for the plain text. Texts
// of several lines stay out: a field holds one.
function bidiRows(cases: { name: string; refused: string; drawnAs: string; lines?: boolean }[]): Row[] {
  return cases
    .filter((item) => !item.lines)
    .map((item) => ({
      name: `a refused text with ${item.name}`,
      steps: [
        { paste: item.refused, into: 'A' },
        { type: '1', into: 'B' },
        { type: '1', into: 'C' },
        { click: 'button' },
        {
          expect: {
            errorBox: {
              caption: 'Расчет уровней Кастерби',
              message: `'${item.refused}' is not a valid floating point value.`,
              drawnAsRefused: item.drawnAs,
            },
            focus: 'OK',
          },
        },
      ],
    }));
}

// Where a step clicks the error box besides its OK; beside it is the page's
// corner, which the box never covers.
const boxPlaces: Record<BoxPlace, string | null> = {
  message: '#errorMessage',
  icon: '.error-icon',
  caption: '#errorCaption',
  'beside the box': null,
};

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
    const view = document.getElementById('errorMessage')!;
    return {
      fields: ['editA', 'editB', 'editC'].map((id) => (document.getElementById(id) as HTMLInputElement).value),
      focus: (focused?.[0] ?? document.activeElement?.id ?? 'nothing') as Control,
      errorBox: box.open
        ? {
            caption: document.getElementById('errorCaption')!.textContent!,
            message: view.textContent!,
            scrolls: getComputedStyle(view).overflowY !== 'hidden' && view.scrollHeight > view.clientHeight,
          }
        : null,
      // A label cut at its group's edge, with its whole text as its tooltip.
      clipped: ['copLabel', 'opLabel', 'xopLabel'].map((id) => {
        const label = document.getElementById(id)!;
        return label.scrollWidth > label.clientWidth && label.title === label.textContent;
      }),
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

// How many pixels of the two pictures differ by more than half the range
// in a channel (all of them where their sizes differ), counted in a blank
// page of the same browser. A glyph set a fraction of a pixel apart, where
// the text runs are cut differently, only shades its edges otherwise; a
// glyph moved by a pixel or a word turned around differs by the full
// contrast.
async function differingPixels(page: Page, a: Buffer, b: Buffer): Promise<number> {
  const blank = await page.context().newPage();
  try {
    return await blank.evaluate(
      async ([first, second]) => {
        const pixels = async (png: string) => {
          const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext('2d')!;
          context.drawImage(bitmap, 0, 0);
          return context.getImageData(0, 0, bitmap.width, bitmap.height);
        };
        const [x, y] = [await pixels(first), await pixels(second)];
        if (x.width !== y.width || x.height !== y.height) return Math.max(x.data.length, y.data.length) / 4;
        let differing = 0;
        for (let at = 0; at < x.data.length; at += 4) {
          if ([0, 1, 2].some((channel) => Math.abs(x.data[at + channel] - y.data[at + channel]) > 127)) ++differing;
        }
        return differing;
      },
      [a.toString('base64'), b.toString('base64')],
    );
  } finally {
    await blank.close();
  }
}

// The expected part of what is shown, the unchecked labels left out.
function picked(actual: Required<Expectation>, expected: Expectation): Expectation {
  const result: Expectation = {};
  if (expected.fields) result.fields = actual.fields;
  if (expected.labels) result.labels = actual.labels.map((text, i) => (expected.labels![i] === null ? null : text));
  if (expected.clipped) result.clipped = actual.clipped.map((cut, i) => (expected.clipped![i] === null ? null : cut));
  if (expected.focus) result.focus = actual.focus;
  if ('errorBox' in expected) {
    // Only what the expectation names of the box.
    result.errorBox =
      actual.errorBox && expected.errorBox
        ? Object.fromEntries(Object.entries(actual.errorBox).filter(([key]) => key in expected.errorBox!))
        : actual.errorBox;
  }
  return result;
}

async function run(page: Page, step: Step): Promise<void> {
  if (step.expect) {
    const { drawnAsRefused, ...box } = step.expect.errorBox ?? {};
    const expected = step.expect.errorBox ? { ...step.expect, errorBox: box as Expectation['errorBox'] } : step.expect;
    await expect.poll(async () => picked(await shown(page), expected), { timeout: 2000 }).toEqual(expected);
    if (drawnAsRefused !== undefined) {
      const drawn = await messagePixels(page);
      const reference = await referenceMessagePixels(page, drawnAsRefused);
      expect(await differingPixels(page, drawn, reference)).toBe(0);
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
  } else if (step.click && step.click in boxPlaces) {
    const place = boxPlaces[step.click as BoxPlace];
    if (place) await page.click(place);
    else await page.mouse.click(3, 3);
  } else if (step.click) {
    await page.click(selectors[step.click as Control]);
  } else if (step.paste !== undefined && step.into) {
    await page.evaluate((text) => navigator.clipboard.writeText(text), step.paste.repeat(step.times ?? 1));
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
