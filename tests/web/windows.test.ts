// The page as the desktop on every screen: where the windows open, that the
// page never scrolls sideways and every window's close control and buttons
// are on screen and take a click or a tap, and the windows' own keys and
// boxes. What axe-core finds in each state of the page, on these screens,
// is every engine's (engines.test.ts).
import type { Page } from '@playwright/test';
import { expect, openCalculator, test } from './fixtures';
import { layout } from './layout';

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function boxOf(page: Page, selector: string): Promise<Box> {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  return box;
}

// How far the page scrolls sideways: nothing, on every screen.
const sidewaysScroll = (page: Page): Promise<number> =>
  page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

// Whether a click or tap at the middle of the element reaches it.
const takesATap = (page: Page, selector: string): Promise<boolean> =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const inView = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
    return inView && element.contains(document.elementFromPoint(x, y));
  });

const isShown = (page: Page, id: string): Promise<boolean> =>
  page.$eval(`#${id}`, (element: HTMLElement) => !element.hidden);

// The windows' places on the desktop (outer top-left corners) and the
// button each gives the focus to.
const secondaryWindows = [
  { id: 'exampleWindow', place: layout.example.place!, opener: ['#helpMenuButton', '#exampleItem'], button: null },
  { id: 'helpWindow', place: layout.help.place!, opener: ['#helpMenuButton', '#helpItem'], button: '#openExampleButton' },
  { id: 'aboutWindow', place: layout.about.place!, opener: ['#aboutItem'], button: '#closeButton' },
] as const;

const screens = [
  { name: 'a 1600×1200 monitor', viewport: { width: 1600, height: 1200 }, touch: false },
  { name: 'a 1280×720 laptop', viewport: { width: 1280, height: 720 }, touch: false },
  { name: 'a phone of 375×667', viewport: { width: 375, height: 667 }, touch: true },
];

for (const screen of screens) {
  test.describe(`on ${screen.name}`, () => {
    test.use({ viewport: screen.viewport, hasTouch: screen.touch, isMobile: screen.touch });

    // A click with the mouse, or a tap with a finger on the phone.
    const press = (page: Page, selector: string): Promise<void> =>
      screen.touch ? page.tap(selector) : page.click(selector);

    test('opens the windows where the desktop does, inside the view, and closes them by their close box', async ({ page, server }) => {
      await openCalculator(page, server.url);
      const { width, height } = screen.viewport;
      const calculator = await boxOf(page, '#calculator');
      expect([calculator.x, calculator.y]).toEqual([
        Math.max(0, Math.floor((width - calculator.width) / 2)),
        Math.max(0, Math.floor((height - calculator.height) / 2)),
      ]);
      expect(await sidewaysScroll(page)).toBe(0);
      for (const window of secondaryWindows) {
        for (const opener of window.opener) await press(page, opener);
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
        await press(page, close);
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

test.describe('the windows', () => {
  test.use({ viewport: { width: 1600, height: 1200 } });

  test('minimise to their caption, stay minimised when chosen again, and come back', async ({ page, server }) => {
    await openCalculator(page, server.url);
    const minimiseBoxes = await page.$$eval('.secondary', (windows) =>
      windows.map((window) => `${window.id} ${window.querySelector('.minimise') !== null}`),
    );
    expect(minimiseBoxes).toEqual(['exampleWindow true', 'helpWindow true', 'aboutWindow false']);
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    const before = await boxOf(page, '#helpWindow');
    await page.click('#helpWindow .minimise');
    const minimised = await boxOf(page, '#helpWindow');
    expect(await page.isVisible('#helpCaption')).toBe(true);
    expect(await page.isVisible('#openExampleButton')).toBe(false);
    expect([minimised.x, minimised.y]).toEqual([before.x, before.y]);
    expect(minimised.height).toBeLessThan(40);
    expect(await page.getAttribute('#helpWindow .minimise', 'aria-label')).toBe('Восстановить');
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    expect(await page.isVisible('#openExampleButton')).toBe(false);
    await page.click('#helpWindow .minimise');
    expect(await page.isVisible('#openExampleButton')).toBe(true);
    expect(await boxOf(page, '#helpWindow')).toEqual(before);
  });

  test("underline the about window's headings", async ({ page, server }) => {
    await openCalculator(page, server.url);
    await page.click('#aboutItem');
    const underlined = await page.$$eval('#aboutWindow .script', (labels) =>
      labels.filter((label) => getComputedStyle(label).textDecorationLine === 'underline').map((label) => label.textContent),
    );
    expect(underlined).toEqual(['Сайт программы:', 'Отдел продаж:', 'Техническая поддержка:']);
  });
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });

  test('a caption follows a finger all the way, and the fields bring up a decimal keyboard', async ({ page, server }) => {
    await openCalculator(page, server.url);
    const modes = await page.$$eval('.field', (fields) => fields.map((field) => field.getAttribute('inputmode')));
    expect(modes).toEqual(['decimal', 'decimal', 'decimal']);
    await page.tap('#aboutItem');
    await page.tap('#closeButton');
    await page.tap('#helpMenuButton');
    await page.tap('#helpItem');
    const before = await boxOf(page, '#helpWindow');
    const caption = await boxOf(page, '#helpCaption');
    const session = await page.context().newCDPSession(page);
    const at = (x: number, y: number) => [{ x: caption.x + 20 + x, y: caption.y + 10 + y }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0, 0) });
    for (let step = 1; step <= 10; ++step) {
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(0, step * 20) });
    }
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const after = await boxOf(page, '#helpWindow');
    expect([after.x - before.x, after.y - before.y]).toEqual([0, 200]);
  });
});
