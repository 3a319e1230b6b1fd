// The page's driver of the tables of what a user sees (tests/behaviour/*.json,
// which the desktop's end-to-end driver runs too): each step as a user takes
// it, through an engine's page (engines.mjs), so that Chromium, Firefox and
// WebKit run the same rows the same way.
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { expect } from '@playwright/test';
import { waitForEngineCalculator, type EnginePage } from './engines.mjs';

export type Control = string;
export type WindowName = 'calculator' | 'example' | 'help' | 'about';
type WindowState = 'shown' | 'minimised' | 'hidden';
type BoxPlace = 'message' | 'icon' | 'caption' | 'beside the box';
interface ErrorBoxShown {
  caption?: string;
  message?: string;
  scrolls?: boolean;
  asWideAsCalculator?: boolean;
  fullLines?: boolean;
  drawnAsRefused?: string;
}
export interface Expectation {
  fields?: string[];
  labels?: (string | null)[];
  clipped?: (boolean | null)[];
  focus?: Control;
  errorBox?: ErrorBoxShown | null;
  dropDown?: boolean;
  dropDownEdge?: string;
  windows?: Partial<Record<WindowName, WindowState>>;
  active?: WindowName | 'nothing';
  unmoved?: WindowName[];
  bar?: { order: string[]; side: 'left' | 'right' };
}
export interface Step {
  type?: string;
  into?: 'A' | 'B' | 'C';
  press?: string;
  click?: Control;
  paste?: string;
  times?: number;
  end?: string;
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
export interface Row {
  name: string;
  locale?: string;
  desktopOnly?: string;
  steps: Step[];
}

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

// Every table in tests/behaviour/, by file name: the files that hold rows,
// and the cases of bidi_isolation.json (the others there are data, as
// layout.json).
export function behaviourTables(): { file: string; rows: Row[] }[] {
  const folder = new URL('../behaviour/', import.meta.url);
  return readdirSync(folder)
    .filter((file) => file.endsWith('.json'))
    .sort()
    .map((file) => {
      const table = JSON.parse(readFileSync(new URL(file, folder), 'utf8')) as { rows?: Row[]; cases?: unknown };
      return { file, rows: file === 'bidi_isolation.json' ? bidiRows(table.cases as Parameters<typeof bidiRows>[0]) : table.rows };
    })
    .filter((table): table is { file: string; rows: Row[] } => table.rows !== undefined);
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
  if (row.desktopOnly !== undefined) return `desktop only: ${row.desktopOnly}`;
  for (const step of row.steps) {
    for (const [kind, reason] of Object.entries(untakeable[engine] ?? {})) {
      if (kind in step) return `${kind} step ${JSON.stringify(step)}: ${reason}`;
    }
  }
  return null;
}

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
const caption = (name: WindowName): string => `${frames[name]} > .title-bar`;
// Where a step clicks the error box besides its OK; beside it is the page's
// corner, which the box never covers.
const boxPlaces: Record<BoxPlace, string | null> = {
  message: '#errorMessage',
  icon: '.error-icon',
  caption: '#errorCaption',
  'beside the box': null,
};
// The points a step clicks that hit no control, in the view: in the targets'
// group below its labels, the calculator's background right of that group
// and under the data group left of the button (where the phone's button runs
// across the view, the gap under the group), the middle of a picture of the help window and of a
// label of the about window.
const noControlPlaces: Record<string, () => [number, number]> = {
  Цели: () => {
    const label = document.getElementById('xopLabel')!.getBoundingClientRect();
    const group = document.getElementById('targetsGroup')!.getBoundingClientRect();
    return [label.left + 5, (label.bottom + group.bottom) / 2];
  },
  'under Данные': () => {
    const field = document.getElementById('editC')!.getBoundingClientRect();
    const button = document.getElementById('calculateButton')!.getBoundingClientRect();
    const group = document.getElementById('dataGroup')!.getBoundingClientRect();
    return field.left - 20 < button.left
      ? [field.left - 20, (button.top + button.bottom) / 2]
      : [field.left - 20, group.bottom + 4];
  },
  'right of Цели': () => {
    const group = document.getElementById('targetsGroup')!.getBoundingClientRect();
    const client = document.querySelector('#calculator > .client')!.getBoundingClientRect();
    return [(group.right + client.right) / 2, (group.top + group.bottom) / 2];
  },
  'help picture': () => {
    const box = document.getElementById('inputPicture')!.getBoundingClientRect();
    return [(box.left + box.right) / 2, (box.top + box.bottom) / 2];
  },
  'about label': () => {
    const box = document.getElementById('versionLabel')!.getBoundingClientRect();
    return [(box.left + box.right) / 2, (box.top + box.bottom) / 2];
  },
};
// The table's key names in Playwright's, which every engine's page takes.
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
  Home: 'Home',
  End: 'End',
  'Shift+Home': 'Shift+Home',
  'Ctrl+A': 'Control+A',
  'Ctrl+C': 'Control+C',
  'Ctrl+V': 'Control+V',
  'Ctrl+X': 'Control+X',
  'Shift+Insert': 'Shift+Insert',
  'Ctrl+Insert': 'Control+Insert',
  'Shift+Delete': 'Shift+Delete',
};

type Place = [number, number];
// Where each window's frame is in the view: moved by a drag or by the page
// scrolling alike.
export type Places = Map<WindowName, Place>;
const placeOf = (page: EnginePage, name: WindowName): Promise<Place> =>
  page.evaluate((selector: string) => {
    const box = document.querySelector(selector)!.getBoundingClientRect();
    return [box.x, box.y];
  }, frames[name]) as Promise<Place>;

// The row's start: the calculator where it first showed.
export async function startPlaces(page: EnginePage): Promise<Places> {
  return new Map([['calculator', await placeOf(page, 'calculator')]]);
}

// What the page shows, in the table's terms; `places` holds where each
// window was left.
async function shown(page: EnginePage, places: Places): Promise<Required<Expectation>> {
  const state = (await page.evaluate(
    ({ ids, windows }: { ids: Record<string, string>; windows: Record<string, string> }) => {
      const box = document.getElementById('errorBox') as HTMLDialogElement;
      const focused = Object.entries(ids).find(([, selector]) => document.activeElement?.matches(selector));
      const stateOf = (frame: HTMLElement) =>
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
        labels: [...document.querySelectorAll('#results output')].map((label) => label.textContent),
        focus: focused?.[0] ?? document.activeElement?.id ?? 'nothing',
        errorBox: box.open
          ? {
              caption: document.getElementById('errorCaption')!.textContent!,
              message: view.textContent!,
              scrolls: getComputedStyle(view).overflowY !== 'hidden' && view.scrollHeight > view.clientHeight,
              // Every line but the last full, the character after it too wide
              // to fit, where a line could break falsely: at the end of each
              // piece of a long message's view but the last, against the
              // widest line. (A character's own box is unreliable next to a
              // wrap in WebKit; a piece's line boxes and the first character
              // of the next piece, which starts a line, are not.)
              fullLines: (() => {
                const pieces = [...view.querySelectorAll('.piece')];
                const range = document.createRange();
                const lineBoxes = (piece: Element) => {
                  range.selectNodeContents(piece);
                  return [...range.getClientRects()].filter((rect) => rect.width > 0);
                };
                const widest = Math.max(...pieces.flatMap((piece) => lineBoxes(piece).map((rect) => rect.right)));
                return pieces.slice(0, -1).every((piece, i) => {
                  const end = Math.max(...lineBoxes(piece).filter((rect, _, all) => rect.top >= all.at(-1)!.top - 1).map((rect) => rect.right));
                  const walker = document.createTreeWalker(pieces[i + 1], NodeFilter.SHOW_TEXT);
                  const first = walker.nextNode()!;
                  range.setStart(first, 0);
                  range.setEnd(first, 1);
                  return end + range.getBoundingClientRect().width > widest;
                });
              })(),
              asWideAsCalculator:
                box.getBoundingClientRect().width >= document.getElementById('calculator')!.getBoundingClientRect().width,
            }
          : null,
        // A label cut at its group's edge, with its whole text as its tooltip.
        clipped: ['copLabel', 'opLabel', 'xopLabel'].map((id) => {
          const label = document.getElementById(id)!;
          return label.scrollWidth > label.clientWidth && label.title === label.textContent;
        }),
        dropDown: !document.getElementById('helpMenu')!.hidden,
        // The edge of its item the open drop-down lines up with, below it.
        dropDownEdge: (() => {
          const item = document.getElementById('helpMenuButton')!.getBoundingClientRect();
          const menu = document.getElementById('helpMenu')!;
          if (menu.hidden) return 'closed';
          const box = menu.getBoundingClientRect();
          if (box.top < item.bottom - 2) return `beside the item at ${box.left}, ${box.top}`;
          if (Math.abs(box.left - item.left) <= 2) return 'left';
          if (Math.abs(box.right - item.right) <= 2) return 'right';
          return `from ${box.left} to ${box.right}, the item from ${item.left} to ${item.right}`;
        })(),
        windows: Object.fromEntries(
          Object.entries(windows).map(([name, selector]) => [name, stateOf(document.querySelector(selector)!)]),
        ),
        active: active?.[0] ?? 'nothing',
        bar: { order: items.map((item) => item.name), side: leftGap <= rightGap ? 'left' : 'right' },
      };
    },
    { ids: selectors, windows: frames },
  )) as Omit<Required<Expectation>, 'unmoved'>;
  const unmoved: WindowName[] = [];
  for (const [name, place] of places) {
    const now = await placeOf(page, name);
    if (now[0] === place[0] && now[1] === place[1]) unmoved.push(name);
  }
  return { ...state, unmoved };
}

// The error box's message as drawn.
const messagePixels = (page: EnginePage): Promise<Buffer> => page.screenshot('#errorMessage');

// As on the desktop: the field's whole text selected from its end, and the
// clipboard's put in its place with Shift+Insert (Ctrl+V does nothing in a
// field).
async function paste(page: EnginePage, into: Control, text: string): Promise<void> {
  await page.setClipboard(text);
  await page.click(selectors[into]);
  await page.press('End');
  await page.press('Shift+Home');
  await page.press('Shift+Insert');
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

// A PNG's pixels as 8-bit RGB, decoded by ImageMagick: the same decoder
// for every engine's pictures.
function rgbOf(png: Buffer): { width: number; height: number; data: Buffer } {
  // The header's first chunk gives the size.
  const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
  const decoded = spawnSync('convert', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 1 << 28 });
  if (decoded.status !== 0) throw new Error(`convert failed: ${decoded.stderr}`);
  if (decoded.stdout.length !== width * height * 3) throw new Error('convert gave a picture of another size');
  return { width, height, data: decoded.stdout };
}

// How many pixels of the two pictures differ by more than half the range
// in a channel. A glyph set a fraction of a pixel apart, where the text
// runs are cut differently, only shades its edges otherwise; a glyph moved
// by a pixel or a word turned around differs by the full contrast. The box
// rounds a message's width up to whole pixels, and the marks around a
// refused text can move that by one: where the widths differ by one, the
// wider picture's last column counts what is drawn in it (what differs from
// the corner's colour). Pictures of other sizes differ in every pixel.
function differingPixels(a: Buffer, b: Buffer): number {
  const [x, y] = [rgbOf(a), rgbOf(b)];
  if (x.height !== y.height || Math.abs(x.width - y.width) > 1) {
    return Math.max(x.width * x.height, y.width * y.height);
  }
  const far = (p: Buffer, i: number, q: Buffer, j: number) =>
    [0, 1, 2].some((channel) => Math.abs(p[i + channel] - q[j + channel]) > 127);
  const width = Math.min(x.width, y.width);
  const wider = x.width > y.width ? x : y;
  let differing = 0;
  for (let row = 0; row < x.height; ++row) {
    for (let column = 0; column < wider.width; ++column) {
      if (column < width) {
        if (far(x.data, (row * x.width + column) * 3, y.data, (row * y.width + column) * 3)) ++differing;
      } else if (far(wider.data, (row * wider.width + column) * 3, wider.data, 0)) {
        ++differing;
      }
    }
  }
  return differing;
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
  if ('dropDownEdge' in expected) result.dropDownEdge = actual.dropDownEdge;
  if (expected.windows) {
    result.windows = Object.fromEntries(Object.keys(expected.windows).map((name) => [name, actual.windows[name as WindowName]]));
  }
  if (expected.active) result.active = actual.active;
  if (expected.unmoved) result.unmoved = expected.unmoved.filter((name) => actual.unmoved.includes(name));
  if (expected.bar) result.bar = actual.bar;
  return result;
}

// A third of the way along the window's caption, half way down it.
async function onCaption(page: EnginePage, name: WindowName): Promise<[number, number]> {
  return (await page.evaluate((selector: string) => {
    const box = document.querySelector(selector)!.getBoundingClientRect();
    return [box.width / 3, box.height / 2];
  }, caption(name))) as [number, number];
}

export async function runStep(page: EnginePage, step: Step, places: Places): Promise<void> {
  if (step.expect) {
    const { drawnAsRefused, ...box } = step.expect.errorBox ?? {};
    const expected = step.expect.errorBox ? { ...step.expect, errorBox: box as Expectation['errorBox'] } : step.expect;
    if (expected.unmoved?.some((name) => !places.has(name))) throw new Error('unmoved names a window never left anywhere');
    await expect.poll(async () => picked(await shown(page, places), expected), { timeout: 2000 }).toEqual(expected);
    if (drawnAsRefused !== undefined) {
      const drawn = await messagePixels(page);
      const reference = await referenceMessagePixels(page, drawnAsRefused);
      expect(differingPixels(drawn, reference)).toBe(0);
    }
  } else if (step.type !== undefined) {
    if (step.into) {
      await page.click(selectors[step.into]);
      await page.press('End');
    }
    await page.type(step.type);
  } else if (step.press) {
    if (!(step.press in keys)) throw new Error(`no such key in the table: ${step.press}`);
    await page.press(keys[step.press]);
  } else if (step.click && step.click in noControlPlaces) {
    await page.clickPoint(await page.evaluate(noControlPlaces[step.click]));
  } else if (step.click && step.click in boxPlaces) {
    const place = boxPlaces[step.click as BoxPlace];
    if (place) await page.click(place);
    else await page.clickPoint([3, 3]);
  } else if (step.click) {
    if (!(step.click in selectors)) throw new Error(`no such control in the table: ${step.click}`);
    await page.click(selectors[step.click]);
  } else if (step.clickCaption) {
    await page.clickAt(caption(step.clickCaption), await onCaption(page, step.clickCaption));
  } else if (step.closeBox) {
    await page.click(`${frames[step.closeBox]} .close`);
  } else if (step.minimise || step.restore) {
    // The same box minimises and restores.
    await page.click(`${frames[(step.minimise ?? step.restore)!]} .minimise`);
  } else if (step.drag && step.by) {
    // By the caption, in small moves as a hand does; where the window ends
    // up is where it was left.
    await page.drag(caption(step.drag), await onCaption(page, step.drag), step.by);
    places.set(step.drag, await placeOf(page, step.drag));
  } else if (step.paste !== undefined && step.into) {
    await paste(page, step.into, step.paste.repeat(step.times ?? 1) + (step.end ?? ''));
  } else if (step.clear) {
    await page.click(selectors[step.clear]);
    await page.press('End');
    await page.press('Shift+Home');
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
