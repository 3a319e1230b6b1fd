// The page's driver of the tables of what a user sees (tests/behaviour/*.json,
// which the desktop's end-to-end driver runs too): each step as a user takes
// it, through an engine's page (engines.mjs), so that Chromium, Firefox and
// WebKit run the same rows the same way.
import { readdirSync, readFileSync } from 'node:fs';
import { expect } from '@playwright/test';
import { waitForEngineCalculator, type EnginePage } from './engines.mjs';

export type Control = 'button' | 'A' | 'B' | 'C' | 'OK';
export interface Expectation {
  fields?: string[];
  labels?: (string | null)[];
  focus?: Control;
  errorBox?: { caption: string; message: string; drawnAsRefused?: string } | null;
}
export interface Step {
  type?: string;
  into?: 'A' | 'B' | 'C';
  press?: string;
  click?: Control;
  paste?: string;
  clear?: 'A' | 'B' | 'C';
  compose?: string;
  expect?: Expectation;
}
export interface Row {
  name: string;
  steps: Step[];
}

// Every table in tests/behaviour/, by file name.
export function behaviourTables(): { file: string; rows: Row[] }[] {
  const folder = new URL('../behaviour/', import.meta.url);
  return readdirSync(folder)
    .filter((file) => file.endsWith('.json'))
    .sort()
    .map((file) => ({ file, rows: JSON.parse(readFileSync(new URL(file, folder), 'utf8')).rows }));
}

// The steps an engine's driver cannot take, and why; a row with one is
// skipped there, and says so.
const untakeable: Record<string, Partial<Record<keyof Step, string>>> = {
  chromium: {},
  firefox: {
    compose: 'WebDriver BiDi has no input method: its input actions send keys, never a composition',
  },
  webkit: {
    compose: 'classic WebDriver has no input method: its key actions send keys, never a composition',
  },
};

// Why the engine cannot run the row, or null.
export function whyNotRun(engine: string, row: Row): string | null {
  for (const step of row.steps) {
    for (const [kind, reason] of Object.entries(untakeable[engine] ?? {})) {
      if (kind in step) return `${kind} step ${JSON.stringify(step)}: ${reason}`;
    }
  }
  return null;
}

const selectors: Record<Control, string> = {
  button: '#calculateButton',
  A: '#editA',
  B: '#editB',
  C: '#editC',
  OK: '#errorOk',
};
const keys = new Set(['Tab', 'Shift+Tab', 'Enter', 'Space', 'Escape', 'Backspace']);

// What the calculator shows, in the table's terms.
async function shown(page: EnginePage): Promise<Required<Expectation>> {
  return page.evaluate((ids: Record<string, string>) => {
    const box = document.getElementById('errorBox') as HTMLDialogElement;
    const focused = Object.entries(ids).find(([, selector]) => document.activeElement?.matches(selector));
    return {
      fields: ['editA', 'editB', 'editC'].map((id) => (document.getElementById(id) as HTMLInputElement).value),
      labels: [...document.querySelectorAll('#results output')].map((label) => label.textContent),
      focus: focused?.[0] ?? document.activeElement?.id ?? 'nothing',
      errorBox: box.open
        ? {
            caption: document.getElementById('errorCaption')!.textContent!,
            message: document.getElementById('errorMessage')!.textContent!,
          }
        : null,
    };
  }, selectors) as Promise<Required<Expectation>>;
}

// The error box's message as drawn.
const messagePixels = (page: EnginePage): Promise<Buffer> => page.screenshot('#errorMessage');

async function paste(page: EnginePage, into: Control, text: string): Promise<void> {
  await page.setClipboard(text);
  await page.click(selectors[into]);
  await page.press('Control+A');
  await page.press('Control+V');
}

// The message as a calculator of its own draws it for that refused text
// (pasted into A, with 1 in B and C), in a page of the same size beside.
async function referenceMessagePixels(page: EnginePage, refused: string): Promise<Buffer> {
  const reference = await page.sibling();
  try {
    await reference.goto(await page.url());
    await waitForEngineCalculator(reference);
    await paste(reference, 'A', refused);
    for (const field of ['B', 'C'] as const) {
      await reference.click(selectors[field]);
      await reference.type('1');
    }
    await reference.click(selectors.button);
    await expect.poll(() => reference.evaluate(() => (document.getElementById('errorBox') as HTMLDialogElement).open)).toBe(true);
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

export async function runStep(page: EnginePage, step: Step): Promise<void> {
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
      await page.press('End');
    }
    await page.type(step.type);
  } else if (step.press) {
    if (!keys.has(step.press)) throw new Error(`no such key in the table: ${step.press}`);
    await page.press(step.press);
  } else if (step.click) {
    await page.click(selectors[step.click]);
  } else if (step.paste !== undefined && step.into) {
    await paste(page, step.into, step.paste);
  } else if (step.clear) {
    await page.click(selectors[step.clear]);
    await page.press('Control+A');
    await page.press('Backspace');
  } else if (step.compose !== undefined && step.into) {
    // The engine's own composition: the page sees the composition events an
    // input method gives, what is composed shown first, then committed.
    await page.click(selectors[step.into]);
    await page.press('End');
    await page.compose(step.compose);
  } else {
    throw new Error(`unknown step ${JSON.stringify(step)}`);
  }
}
