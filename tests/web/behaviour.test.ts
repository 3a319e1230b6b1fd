// The page's driver of the tables of what a user sees (tests/behaviour/,
// every table there), which the desktop's end-to-end driver runs too: each
// row on a freshly loaded page, in the row's language (Russian unless it
// names another). Rows only a desktop can take are listed, skipped, with
// the table's reason.
import { readdirSync, readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, openCalculator, resultTexts, test } from './fixtures';

type Control = string;
type WindowName = 'calculator' | 'example' | 'help' | 'about';
type WindowState = 'shown' | 'minimised' | 'hidden';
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
  dropDown?: boolean;
  windows?: Partial<Record<WindowName, WindowState>>;
  active?: WindowName | 'nothing';
  unmoved?: WindowName[];
  bar?: { order: string[]; side: 'left' | 'right' };
}
interface Step {
  type?: string;
  into?: 'A' | 'B' | 'C';
  press?: string;
  click?: Control;
  paste?: string;
  times?: number;
  clear?: 'A' | 'B' | 'C';
  compose?: string;
  clickCaption?: WindowName;
  closeBox?: WindowName;
  minimise?: WindowName;
  restore?: WindowName;
  drag?: WindowName;
  by?: [number, number];
  expect?: Expectation;
}
interface Row {
  name: string;
  locale?: string;
  desktopOnly?: string;
  steps: Step[];
}

const tablesFolder = new URL('../behaviour/', import.meta.url);
const tables = readdirSync(tablesFolder)
  .filter((file) => file.endsWith('.json'))
  .sort()
  .map((file) => ({
    file,
    rows: (JSON.parse(readFileSync(new URL(file, tablesFolder), 'utf8')) as { rows?: Row[] }).rows,
  }))
  // A file of rows is a table; the others here are data (layout.json).
  .filter((table): table is { file: string; rows: Row[] } => table.rows !== undefined);

// The cases of bidi_isolation.json, the window test's data, as rows: the
// refused text pasted into A, 1 into B and C, and the box's message drawn
// as for the plain text. Texts of several lines stay out: a field holds one.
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
tables.push({
  file: 'bidi_isolation.json',
  rows: bidiRows(JSON.parse(readFileSync(new URL('bidi_isolation.json', tablesFolder), 'utf8')).cases),
});

// Where a step clicks the error box besides its OK; beside it is the page's
// corner, which the box never covers.
const boxPlaces: Record<BoxPlace, string | null> = {
  message: '#errorMessage',
  icon: '.error-icon',
  caption: '#errorCaption',
  'beside the box': null,
};

// The controls by the table's names: the calculator's, the error box's, the
// menu's items and the other windows' buttons by their texts.
const selectors: Record<Control, string> = {
  button: '#calculateButton',
  A: '#editA',
  B: '#editB',
  C: '#editC',
  OK: '#errorOk',
  Помощь: '#helpMenuButton',
  'О программе': '#aboutItem',
  'Пример 1': '#exampleItem',
  'Пример 2': '#helpItem',
  'Открыть пример': '#openExampleButton',
  Закрыть: '#closeButton',
};
const frames: Record<WindowName, string> = {
  calculator: '#calculator',
  example: '#exampleWindow',
  help: '#helpWindow',
  about: '#aboutWindow',
};
// The table's key names in Playwright's.
const keys: Record<string, string> = {
  Tab: 'Tab',
  'Shift+Tab': 'Shift+Tab',
  Enter: 'Enter',
  Space: 'Space',
  Escape: 'Escape',
  Backspace: 'Backspace',
  F10: 'F10',
  Alt: 'Alt',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  '1': '1',
  '2': '2',
};

type Place = [number, number];
// Where each window's frame is in the view: moved by a drag or by the page
// scrolling alike.
const placeOf = (page: Page, name: WindowName): Promise<Place> =>
  page.$eval(frames[name], (frame) => {
    const box = frame.getBoundingClientRect();
    return [box.x, box.y] as Place;
  });

// What the page shows, in the table's terms; `places` holds where each
// window was left.
async function shown(page: Page, places: Map<WindowName, Place>): Promise<Required<Expectation>> {
  const state = await page.evaluate(
    ({ ids, windows }) => {
      const box = document.getElementById('errorBox') as HTMLDialogElement;
      const focused = Object.entries(ids).find(([, selector]) => document.activeElement?.matches(selector));
      const stateOf = (frame: HTMLElement): WindowState =>
        frame.hidden ? 'hidden' : frame.classList.contains('minimised') ? 'minimised' : 'shown';
      const active = Object.entries(windows).find(([, selector]) =>
        document.querySelector(selector)!.contains(document.activeElement),
      );
      const bar = document.querySelector('.menu-bar')!.getBoundingClientRect();
      const items = ['helpMenuButton', 'aboutItem']
        .map((id) => document.getElementById(id)!)
        .map((item) => ({ name: item.textContent!.trim(), box: item.getBoundingClientRect() }))
        .sort((a, b) => a.box.x - b.box.x);
      const view = document.getElementById('errorMessage')!;
      const leftGap = items[0].box.left - bar.left;
      const rightGap = bar.right - items[items.length - 1].box.right;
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
        dropDown: !document.getElementById('helpMenu')!.hidden,
        windows: Object.fromEntries(
          Object.entries(windows).map(([name, selector]) => [name, stateOf(document.querySelector(selector)!)]),
        ) as Record<WindowName, WindowState>,
        active: (active?.[0] ?? 'nothing') as WindowName | 'nothing',
        bar: { order: items.map((item) => item.name), side: (leftGap <= rightGap ? 'left' : 'right') as 'left' | 'right' },
      };
    },
    { ids: selectors, windows: frames },
  );
  const unmoved: WindowName[] = [];
  for (const [name, place] of places) {
    const now = await placeOf(page, name);
    if (now[0] === place[0] && now[1] === place[1]) unmoved.push(name);
  }
  return { ...state, unmoved, labels: await resultTexts(page) };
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
  if ('dropDown' in expected) result.dropDown = actual.dropDown;
  if (expected.windows) {
    result.windows = Object.fromEntries(Object.keys(expected.windows).map((name) => [name, actual.windows[name as WindowName]]));
  }
  if (expected.active) result.active = actual.active;
  if (expected.unmoved) result.unmoved = expected.unmoved.filter((name) => actual.unmoved.includes(name));
  if (expected.bar) result.bar = actual.bar;
  return result;
}

// Drags the window by its caption, a third of the way along it, in small
// moves as a hand does; notes where it ends up.
async function drag(page: Page, name: WindowName, by: [number, number], places: Map<WindowName, Place>): Promise<void> {
  const caption = page.locator(`${frames[name]} > .title-bar`);
  const box = (await caption.boundingBox())!;
  const [x, y] = [box.x + box.width / 3, box.y + box.height / 2];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + by[0], y + by[1], { steps: 8 });
  await page.mouse.up();
  places.set(name, await placeOf(page, name));
}

async function run(page: Page, step: Step, places: Map<WindowName, Place>): Promise<void> {
  if (step.expect) {
    const { drawnAsRefused, ...box } = step.expect.errorBox ?? {};
    const expected = step.expect.errorBox ? { ...step.expect, errorBox: box as Expectation['errorBox'] } : step.expect;
    if (expected.unmoved?.some((name) => !places.has(name))) throw new Error('unmoved names a window never left anywhere');
    await expect.poll(async () => picked(await shown(page, places), expected), { timeout: 2000 }).toEqual(expected);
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
    if (!(step.click in selectors)) throw new Error(`no such control in the table: ${step.click}`);
    await page.click(selectors[step.click]);
  } else if (step.clickCaption) {
    const caption = page.locator(`${frames[step.clickCaption]} > .title-bar`);
    const box = (await caption.boundingBox())!;
    await caption.click({ position: { x: box.width / 3, y: box.height / 2 } });
  } else if (step.closeBox) {
    await page.click(`${frames[step.closeBox]} .close`);
  } else if (step.minimise || step.restore) {
    // The same box minimises and restores.
    await page.click(`${frames[(step.minimise ?? step.restore)!]} .minimise`);
  } else if (step.drag && step.by) {
    await drag(page, step.drag, step.by, places);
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

// The browser's language is its context's, so the rows go by language.
// The desktop project runs every row on a monitor; the phone project runs
// on a phone's touch screen, in its layout, the calculator window's rows and
// those that check the layout (the bar's). The other windows fill a phone's
// view, so the rows that drag and place them are the monitor's.
const rows = tables.flatMap(({ file, rows }) =>
  rows.map((row) => ({ ...row, file, name: `${file}: ${row.name}` })),
);
const locales = [...new Set(rows.map((row) => row.locale ?? 'ru-RU'))];
const screens = [
  {
    name: 'a 1600×1200 monitor',
    project: 'desktop',
    viewport: { width: 1600, height: 1200 },
    touch: false,
    rows: () => true,
  },
  {
    name: 'a 375×667 phone',
    project: 'phone',
    viewport: { width: 375, height: 667 },
    touch: true,
    rows: (row: Row & { file: string }) =>
      row.file === 'calculator.json' || row.steps.some((step) => step.expect?.bar),
  },
];

for (const locale of locales) for (const screen of screens) {
  test.describe(`what the desktop shows, in ${locale}, on ${screen.name}`, () => {
    test.use({
      locale,
      viewport: screen.viewport,
      hasTouch: screen.touch,
      isMobile: screen.touch,
      permissions: ['clipboard-read', 'clipboard-write'],
    });

    for (const row of rows.filter((row) => (row.locale ?? 'ru-RU') === locale && screen.rows(row))) {
      test(row.name, async ({ page, server }) => {
        test.skip(test.info().project.name !== screen.project, `the ${screen.project} project's`);
        test.skip(row.desktopOnly !== undefined, `desktop only: ${row.desktopOnly}`);
        await openCalculator(page, server.url);
        const places = new Map<WindowName, Place>([['calculator', await placeOf(page, 'calculator')]]);
        for (const [index, step] of row.steps.entries()) {
          await test.step(`${index + 1}: ${JSON.stringify(step)}`, () => run(page, step, places));
        }
      });
    }
  });
}
