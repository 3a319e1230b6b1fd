// The page as the desktop on every screen, in every engine (engines.mjs):
// where the windows open, that the page never scrolls sideways and every
// window's close control and buttons are on screen and take a click or a
// tap, their pictures and texts, the menu's keys, and the windows' own keys
// and boxes. What axe-core finds in each
// state of the page, on these screens, is engines.test.ts's.
import { waitForEngineCalculator, type EnginePage } from './engines.mjs';
import { expect, test } from './fixtures';
import { layout } from './layout';
import { picturesOf, picturesShown } from './pictures';

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

// Where the element is in the view, as Playwright's bounding box gives it.
const boxOf = (page: EnginePage, selector: string): Promise<Box> =>
  page.evaluate((chosen: string) => {
    const element = document.querySelector(chosen);
    if (!element) throw new Error(`no ${chosen} in the page`);
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  }, selector);

// Whether the element is drawn: it has a box and is not hidden by a style.
const isVisible = (page: EnginePage, selector: string): Promise<boolean> =>
  page.evaluate((chosen: string) => {
    const element = document.querySelector(chosen)!;
    const box = element.getBoundingClientRect();
    return element.checkVisibility({ visibilityProperty: true }) && box.width > 0 && box.height > 0;
  }, selector);

// How far the page scrolls sideways: nothing, on every screen.
const sidewaysScroll = (page: EnginePage): Promise<number> =>
  page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

// Whether a click or tap at the middle of the element reaches it.
const takesATap = (page: EnginePage, selector: string): Promise<boolean> =>
  page.evaluate((chosen: string) => {
    const element = document.querySelector(chosen)!;
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const inView = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
    return inView && element.contains(document.elementFromPoint(x, y));
  }, selector);

const isShown = (page: EnginePage, id: string): Promise<boolean> =>
  page.evaluate((chosen: string) => !document.getElementById(chosen)!.hidden, id);

async function openCalculator(page: EnginePage, url: string): Promise<void> {
  await page.goto(url);
  await waitForEngineCalculator(page);
}

// The windows' places on the desktop (outer top-left corners) and the
// button each gives the focus to.
const secondaryWindows = [
  { id: 'exampleWindow', place: layout.example.place!, opener: ['#helpMenuButton', '#exampleItem'], button: null },
  { id: 'helpWindow', place: layout.help.place!, opener: ['#helpMenuButton', '#helpItem'], button: '#openExampleButton' },
  { id: 'aboutWindow', place: layout.about.place!, opener: ['#aboutItem'], button: '#closeButton' },
] as const;

// On the phone a click is a finger's tap (engines.mjs taps on a touch page).
const screens = [
  { name: 'a 1600×1200 monitor', viewport: { width: 1600, height: 1200 }, touch: false },
  { name: 'a 1280×720 laptop', viewport: { width: 1280, height: 720 }, touch: false },
  { name: 'a phone of 375×667', viewport: { width: 375, height: 667 }, touch: true },
];

for (const screen of screens) {
  test.describe(`on ${screen.name}`, () => {
    test.use({ viewport: screen.viewport, hasTouch: screen.touch, isMobile: screen.touch });

    test('opens the windows where the desktop does, inside the view, and closes them by their close box', async ({
      enginePage: page,
      server,
    }) => {
      await openCalculator(page, server.url);
      const { width, height } = screen.viewport;
      const calculator = await boxOf(page, '#calculator');
      expect([calculator.x, calculator.y]).toEqual([
        Math.max(0, Math.floor((width - calculator.width) / 2)),
        Math.max(0, Math.floor((height - calculator.height) / 2)),
      ]);
      expect(await sidewaysScroll(page)).toBe(0);
      for (const window of secondaryWindows) {
        for (const opener of window.opener) await page.click(opener);
        const box = await boxOf(page, `#${window.id}`);
        const [x, y] = window.place;
        expect([box.x, box.y], window.id).toEqual([
          Math.max(0, Math.min(x, width - box.width)),
          Math.max(0, Math.min(y, height - box.height)),
        ]);
        expect(box.x + box.width, `${window.id} fits the width`).toBeLessThanOrEqual(width);
        expect(box.y + box.height, `${window.id} fits the height`).toBeLessThanOrEqual(height);
        expect(await sidewaysScroll(page), `${window.id} open`).toBe(0);
        if (window.button) expect(await takesATap(page, window.button), `${window.button} takes a tap`).toBe(true);
        const close = `#${window.id} .close`;
        expect(await takesATap(page, close), `${window.id}'s close box takes a tap`).toBe(true);
        await page.click(close);
        expect(await isShown(page, window.id), `${window.id} closed`).toBe(false);
      }
      // The calculator's results stay on screen.
      for (const label of ['#copLabel', '#opLabel', '#xopLabel']) {
        const box = await boxOf(page, label);
        expect(box.x >= 0 && box.x + box.width <= width, label).toBe(true);
      }
    });
  });
}

test.describe('the secondary windows', () => {
  test('open from the menu and the help window with their pictures and texts', async ({ enginePage: page, server }) => {
    await openCalculator(page, server.url);
    await page.click('#helpMenuButton');
    await page.click('#exampleItem');
    expect(await isShown(page, 'exampleWindow')).toBe(true);
    expect(await page.evaluate(() => document.getElementById('exampleCaption')!.textContent)).toBe(layout.example.caption);
    // Shown from the control's corner and cut as the desktop's picture control cuts it.
    expect(await picturesShown(page, 'exampleWindow')).toEqual(picturesOf(layout.example));
    await page.click('#exampleWindow .close');
    expect(await isShown(page, 'exampleWindow')).toBe(false);

    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    expect(await picturesShown(page, 'helpWindow')).toEqual(picturesOf(layout.help));
    await page.click('#openExampleButton');
    expect(await isShown(page, 'exampleWindow')).toBe(true);

    // The calculator lies under the windows now, as on the desktop.
    await page.click('#exampleWindow .close');
    await page.click('#helpWindow .close');
    await page.click('#aboutItem');
    const about = await page.evaluate(() =>
      [...document.querySelectorAll('#aboutWindow .client > *')].map((element) => element.textContent),
    );
    expect(about).toEqual(layout.about.controls.map((control) => control.text));
    await page.click('#closeButton');
    expect(await isShown(page, 'aboutWindow')).toBe(false);
  });

  // The menu's keys as a run, with those the page's menu takes beyond the
  // desktop's (Home and End in the drop-down, Tab out of it): the keys both
  // editions share are rows of menu.json.
  test('open from the menu with the keys of a desktop menu', async ({ enginePage: page, server }) => {
    await openCalculator(page, server.url);
    // Where the focus is, and whether the menu and which windows are shown.
    const state = (): Promise<string> =>
      page.evaluate(() => {
        const shown = [...document.querySelectorAll<HTMLElement>('.secondary')].filter((window) => !window.hidden);
        const menu = document.getElementById('helpMenu')!.hidden ? 'closed' : 'open';
        const focused = document.activeElement!;
        return [focused.id || focused.className, menu, ...shown.map((window) => window.id)].join(' ');
      });
    // keys pressed one after the other → the state after each
    const steps: [string, string][] = [
      ['F10', 'helpMenuButton closed'],
      ['ArrowDown', 'exampleItem open'],
      ['ArrowDown', 'helpItem open'],
      ['ArrowDown', 'exampleItem open'],
      ['ArrowUp', 'helpItem open'],
      ['Home', 'exampleItem open'],
      ['End', 'helpItem open'],
      ['Escape', 'helpMenuButton closed'],
      ['ArrowUp', 'exampleItem open'],
      ['Tab', 'calculateButton closed'],
      ['F10', 'helpMenuButton closed'],
      ['ArrowRight', 'aboutItem closed'],
      ['ArrowLeft', 'helpMenuButton closed'],
      ['Escape', 'calculateButton closed'],
      ['Alt', 'helpMenuButton closed'],
      ['Enter', 'exampleItem open'],
      ['Alt+2', 'exampleItem open'],
      ['2', 'openExampleButton closed helpWindow'],
    ];
    for (const [key, expected] of steps) {
      await page.press(key);
      expect(await state(), `after ${key}`).toBe(expected);
    }
    await page.click('#helpWindow .close');
    await page.click('#helpMenuButton');
    await page.press('1');
    expect(await isShown(page, 'exampleWindow')).toBe(true);
    // The access keys stand underlined in the items, as on the desktop.
    const underlined = await page.evaluate(() =>
      [...document.querySelectorAll('#helpMenu .access-key')].map(
        (key) => `${key.textContent} ${getComputedStyle(key).textDecorationLine}`,
      ),
    );
    expect(underlined).toEqual(['1 underline', '2 underline']);
  });
});

test.describe('the windows', () => {
  test.use({ viewport: { width: 1600, height: 1200 } });

  test('minimise to their caption, stay minimised when chosen again, and come back', async ({ enginePage: page, server }) => {
    await openCalculator(page, server.url);
    const minimiseBoxes = await page.evaluate(() =>
      [...document.querySelectorAll('.secondary')].map((window) => `${window.id} ${window.querySelector('.minimise') !== null}`),
    );
    expect(minimiseBoxes).toEqual(['exampleWindow true', 'helpWindow true', 'aboutWindow false']);
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    const before = await boxOf(page, '#helpWindow');
    await page.click('#helpWindow .minimise');
    const minimised = await boxOf(page, '#helpWindow');
    expect(await isVisible(page, '#helpCaption')).toBe(true);
    expect(await isVisible(page, '#openExampleButton')).toBe(false);
    expect([minimised.x, minimised.y]).toEqual([before.x, before.y]);
    expect(minimised.height).toBeLessThan(40);
    expect(await page.evaluate(() => document.querySelector('#helpWindow .minimise')!.getAttribute('aria-label'))).toBe(
      'Восстановить',
    );
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    expect(await isVisible(page, '#openExampleButton')).toBe(false);
    await page.click('#helpWindow .minimise');
    expect(await isVisible(page, '#openExampleButton')).toBe(true);
    expect(await boxOf(page, '#helpWindow')).toEqual(before);
  });

  test("underline the about window's headings", async ({ enginePage: page, server }) => {
    await openCalculator(page, server.url);
    await page.click('#aboutItem');
    const underlined = await page.evaluate(() =>
      [...document.querySelectorAll('#aboutWindow .script')]
        .filter((label) => getComputedStyle(label).textDecorationLine === 'underline')
        .map((label) => label.textContent),
    );
    expect(underlined).toEqual(['Сайт программы:', 'Отдел продаж:', 'Техническая поддержка:']);
  });
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });

  test('a caption follows a finger all the way, and the fields bring up a decimal keyboard', async ({
    enginePage: page,
    server,
  }) => {
    await openCalculator(page, server.url);
    const modes = await page.evaluate(() =>
      [...document.querySelectorAll('.field')].map((field) => field.getAttribute('inputmode')),
    );
    expect(modes).toEqual(['decimal', 'decimal', 'decimal']);
    await page.click('#aboutItem');
    await page.click('#closeButton');
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    const before = await boxOf(page, '#helpWindow');
    await page.swipe('#helpCaption', [20, 10], [0, 200]);
    const after = await boxOf(page, '#helpWindow');
    expect([after.x - before.x, after.y - before.y]).toEqual([0, 200]);
  });
});
