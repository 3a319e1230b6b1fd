// The page on a phone's touch screen, upright and on its side: the phone's
// layout, its text sizes (fields 16 px, so no browser zooms in on a tap;
// all else 14 px or more), its targets (44 × 44 px or more), nothing that
// scrolls sideways with any window open, every window filling the view
// with its close box under a thumb, the levels readable whole, and the
// pictures panned and pinch-zoomed at their own resolution. A tablet, or
// a narrow window on a desktop, keeps the desktop's windows. That the
// calculator behaves as on the desktop is the shared table
// (behaviour.test.ts), which the "phone" project runs at 375×667 with touch.
import type { Page } from '@playwright/test';
import { expect, openCalculator, test } from './fixtures';

const kFieldText = 16;
const kOtherText = 14;
const kTarget = 44;

const phones = [
  { width: 320, height: 568 },
  { width: 375, height: 667 },
  { width: 412, height: 915 },
];
const views = phones.flatMap((phone) => [
  { name: `${phone.width}×${phone.height} upright`, viewport: phone },
  { name: `${phone.height}×${phone.width} on its side`, viewport: { width: phone.height, height: phone.width } },
]);

// What the user can see in the page now, as measured: every shown piece of
// text with its font size, every shown target with its size, and how far
// the page and the calculator's client scroll sideways.
interface Measured {
  texts: { text: string; size: number; field: boolean }[];
  targets: { target: string; width: number; height: number }[];
  pageSideways: number;
  calculatorSideways: number;
}
function measure(page: Page): Promise<Measured> {
  return page.evaluate(() => {
    const shown = (element: Element) =>
      element.checkVisibility({ visibilityProperty: true } as CheckVisibilityOptions) &&
      !element.closest('[hidden], .secondary[hidden]') &&
      (!element.closest('dialog') || (element.closest('dialog') as HTMLDialogElement).open);
    const name = (element: Element) =>
      element.id
        ? `#${element.id}`
        : `${element.tagName.toLowerCase()}.${[...element.classList].join('.')} in #${element.closest('[id]')?.id}`;
    const texts: Measured['texts'] = [];
    for (const element of document.body.querySelectorAll('*')) {
      if (!shown(element)) continue;
      const field = element instanceof HTMLInputElement;
      const ownText = [...element.childNodes]
        .filter((node) => node.nodeType === Node.TEXT_NODE)
        .map((node) => node.textContent!.trim())
        .join(' ')
        .trim();
      if (ownText || field) {
        texts.push({ text: field ? name(element) : ownText, size: parseFloat(getComputedStyle(element).fontSize), field });
      }
    }
    const targets = [
      ...document.querySelectorAll('button, input, label[for], [role="menuitem"], .client[tabindex="0"], output.whole'),
    ]
      .filter(shown)
      .map((element) => {
        const box = element.getBoundingClientRect();
        return { target: name(element), width: box.width, height: box.height };
      });
    // A cut level is a target too: a tap shows its whole text.
    for (const label of document.querySelectorAll('output')) {
      if (label.scrollWidth > label.clientWidth) {
        const box = label.getBoundingClientRect();
        targets.push({ target: name(label), width: box.width, height: box.height });
      }
    }
    const root = document.documentElement;
    const client = document.querySelector('#calculator > .client')!;
    return {
      texts,
      targets,
      pageSideways: root.scrollWidth - root.clientWidth,
      calculatorSideways: client.scrollWidth - client.clientWidth,
    };
  });
}

// What falls short in the state the page is in, empty when nothing does.
async function shortfalls(page: Page): Promise<string[]> {
  const measured = await measure(page);
  const found: string[] = [];
  for (const { text, size, field } of measured.texts) {
    const least = field ? kFieldText : kOtherText;
    if (size < least) found.push(`text "${text}" at ${size} px, under ${least}`);
  }
  for (const { target, width, height } of measured.targets) {
    if (width < kTarget || height < kTarget) found.push(`target ${target} of ${width} × ${height} px`);
  }
  if (measured.pageSideways !== 0) found.push(`the page scrolls sideways by ${measured.pageSideways} px`);
  if (measured.calculatorSideways !== 0) found.push(`the calculator scrolls sideways by ${measured.calculatorSideways} px`);
  // Something to measure, so that a page that shows nothing cannot pass.
  expect(measured.texts.length).toBeGreaterThan(5);
  expect(measured.targets.length).toBeGreaterThan(3);
  return found;
}

async function boxOf(page: Page, selector: string) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  return box;
}

// Whether a tap at the middle of the element reaches it.
const takesATap = (page: Page, selector: string): Promise<boolean> =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const inView = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
    return inView && element.contains(document.elementFromPoint(x, y));
  });

const secondaryWindows = [
  { id: 'exampleWindow', opener: ['#helpMenuButton', '#exampleItem'] },
  { id: 'helpWindow', opener: ['#helpMenuButton', '#helpItem'] },
  { id: 'aboutWindow', opener: ['#aboutItem'] },
];

for (const view of views) {
  test.describe(`on a phone ${view.name}`, () => {
    test.use({ viewport: view.viewport, hasTouch: true, isMobile: true, locale: 'ru-RU' });

    test('shows every window legible, thumb-sized and inside the view', async ({ page, server }) => {
      const { width, height } = view.viewport;
      await openCalculator(page, server.url);
      const phoneRule = () => matchMedia((document.getElementById('phoneStyle') as HTMLLinkElement).media).matches;
      expect(await page.evaluate(phoneRule)).toBe(true);
      expect(await boxOf(page, '#calculator')).toEqual({ x: 0, y: 0, width, height });
      expect(await shortfalls(page), 'at start').toEqual([]);
      // The controls in the desktop's order: the data, then the targets,
      // then the button; upright one above the other, on its side the data
      // beside the targets and the button under the targets.
      const data = await boxOf(page, '#dataGroup');
      const targets = await boxOf(page, '#targetsGroup');
      const button = await boxOf(page, '#calculateButton');
      if (width < height) {
        expect(targets.y).toBeGreaterThanOrEqual(data.y + data.height);
        expect(button.y).toBeGreaterThanOrEqual(targets.y + targets.height);
      } else {
        expect(targets.x).toBeGreaterThanOrEqual(data.x + data.width);
        expect(button.y).toBeGreaterThanOrEqual(targets.y + targets.height);
      }
      // All of the calculator within the view, the button at its foot too.
      expect(button.y + button.height).toBeLessThanOrEqual(height);

      for (const id of ['#editA', '#editB', '#editC']) {
        await page.tap(id);
        await page.keyboard.type('1');
      }
      await page.tap('#calculateButton');
      expect(await shortfalls(page), 'after a calculation').toEqual([]);

      await page.tap('#helpMenuButton');
      expect(await shortfalls(page), 'with the menu open').toEqual([]);
      await page.tap('#helpMenuButton');

      for (const window of secondaryWindows) {
        for (const opener of window.opener) await page.tap(opener);
        expect(await boxOf(page, `#${window.id}`), `${window.id} fills the view`).toEqual({ x: 0, y: 0, width, height });
        expect(await shortfalls(page), `with ${window.id} open`).toEqual([]);
        expect(await takesATap(page, `#${window.id} .close`), `${window.id}'s close box takes a tap`).toBe(true);
        await page.tap(`#${window.id} .close`);
        expect(await page.isVisible(`#${window.id}`)).toBe(false);
      }

      // A short message, and a long one (a whole pasted field) in the
      // scrolled box of the widest size.
      for (const refused of ['12a', `${'1'.repeat(3000)}x`]) {
        await page.$eval(
          '#editB',
          (field: HTMLInputElement, text) => {
            field.value = text;
          },
          refused,
        );
        await page.tap('#calculateButton');
        await page.waitForSelector('#errorBox[open]');
        const what = `the error box for ${refused.length} characters`;
        expect(await shortfalls(page), what).toEqual([]);
        const box = await boxOf(page, '#errorBox');
        const fits = box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
        expect(fits, `${what} fits the view`).toBe(true);
        expect(await takesATap(page, '#errorOk'), `${what}: OK takes a tap`).toBe(true);
        await page.tap('#errorOk');
        expect(await page.$eval('#errorBox', (dialog: HTMLDialogElement) => dialog.open)).toBe(false);
      }
    });
  });
}

test.describe('a window minimised on a phone', () => {
  test.use({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });

  test('is its caption across the top of the view, and comes back filling it', async ({ page, server }) => {
    await openCalculator(page, server.url);
    for (const window of secondaryWindows.filter(({ id }) => id !== 'aboutWindow')) {
      for (const opener of window.opener) await page.tap(opener);
      await page.tap(`#${window.id} .minimise`);
      expect(await boxOf(page, `#${window.id}`), `${window.id} minimised`).toEqual({ x: 0, y: 0, width: 375, height: 44 });
      expect(await page.isVisible(`#${window.id} > .client`)).toBe(false);
      // The calculator's menu and fields, under it, still take a tap.
      expect(await takesATap(page, '#helpMenuButton')).toBe(true);
      await page.tap(`#${window.id} .minimise`);
      expect(await boxOf(page, `#${window.id}`), `${window.id} restored`).toEqual({ x: 0, y: 0, width: 375, height: 667 });
      await page.tap(`#${window.id} .close`);
    }
  });
});

test.describe('a level too long for its group on a phone', () => {
  test.use({ viewport: { width: 568, height: 320 }, hasTouch: true, isMobile: true, locale: 'en-US' });

  test('is cut at the group as on the desktop, and a tap shows it whole', async ({ page, server }) => {
    await openCalculator(page, server.url);
    // Under '.' the levels are not cut after three decimals; a pasted
    // exponent makes the longest texts, which the narrower group of a
    // phone on its side cuts.
    await page.$$eval('.field', (fields: HTMLInputElement[]) => {
      ['0', '-1.23456789e-30', '0'].forEach((text, i) => {
        fields[i].value = text;
      });
    });
    await page.tap('#calculateButton');
    const state = () =>
      page.$eval('#xopLabel', (label) => ({
        cut: label.scrollWidth > label.clientWidth || label.scrollHeight > label.clientHeight,
        right: label.getBoundingClientRect().right,
        groupRight: document.getElementById('targetsGroup')!.getBoundingClientRect().right,
        text: label.textContent,
      }));
    const cut = await state();
    expect(cut.cut, `"${cut.text}" is cut`).toBe(true);
    expect(cut.right).toBeLessThanOrEqual(cut.groupRight);
    await page.tap('#xopLabel');
    const whole = await state();
    expect(whole.cut, 'shown whole').toBe(false);
    expect(whole.right).toBeLessThanOrEqual(whole.groupRight);
    expect(whole.text).toBe(cut.text);
    await page.tap('#xopLabel');
    expect((await state()).cut, 'cut again').toBe(true);
    // A level that fits takes no tap.
    await page.tap('#opLabel');
    expect(await page.$eval('#opLabel', (label) => label.classList.contains('whole'))).toBe(false);
  });
});

test.describe('the pictures on a phone', () => {
  for (const density of [1, 2]) {
    test.describe(`with ${density} device pixel${density > 1 ? 's' : ''} to the CSS pixel`, () => {
      test.use({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true, deviceScaleFactor: density });

      test('are drawn at their own resolution, pan under a finger and zoom with a pinch', async ({ page, server }) => {
        await openCalculator(page, server.url);
        await page.tap('#helpMenuButton');
        await page.tap('#exampleItem');
        const picture = () =>
          page.$eval('#chartPicture', (image: HTMLImageElement) => ({
            // Empty until the browser has chosen which of the sources to load.
            source: image.currentSrc ? new URL(image.currentSrc).pathname : '',
            complete: image.complete,
            width: image.getBoundingClientRect().width,
            naturalWidth: image.naturalWidth,
          }));
        await expect.poll(async () => { const now = await picture(); return now.complete && now.source !== ''; }).toBe(true);
        const drawn = await picture();
        // Named by its content, as every file of a release is.
        expect(drawn.source).toMatch(density > 1 ? /^\/pictures\/example_chart@2x\.[0-9a-f]{16}\.jpg$/ : /^\/pictures\/example_chart\.[0-9a-f]{16}\.jpg$/);
        // One picture pixel to a device pixel: the picture's CSS size is its
        // natural size in its own density.
        expect(drawn.width).toBe(905);
        expect(drawn.naturalWidth).toBe(918);

        // A finger drawn up and to the left, then two drawn apart, as the
        // touch screen reports them.
        const client = await boxOf(page, '#exampleWindow > .client');
        const session = await page.context().newCDPSession(page);
        const x = client.x + client.width / 2;
        const y = client.y + client.height / 2;
        const touch = async (path: (step: number) => { x: number; y: number; id: number }[]) => {
          await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: path(0) });
          for (let step = 1; step <= 10; ++step) {
            await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: path(step) });
          }
          await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        };
        await touch((step) => [{ x: x - step * 15, y: y - step * 15, id: 0 }]);
        const panned = () => page.$eval('#exampleWindow > .client', (element) => [element.scrollLeft, element.scrollTop]);
        await expect.poll(async () => Math.min(...(await panned())), 'panned sideways and down').toBeGreaterThan(40);
        expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBe(0);

        await touch((step) => [
          { x: x - 20 - step * 10, y, id: 0 },
          { x: x + 20 + step * 10, y, id: 1 },
        ]);
        await expect.poll(() => page.evaluate(() => visualViewport!.scale), 'zoomed').toBeGreaterThan(2);
        await session.detach();
      });
    });
  }
});

// Where the phone's layout stops: a tablet's touch screen, and a narrow
// window under a mouse, keep the desktop's calculator of 281 pixels.
const desktops = [
  { name: 'a 768×1024 tablet', viewport: { width: 768, height: 1024 }, touch: true },
  { name: 'a 1024×768 tablet on its side', viewport: { width: 1024, height: 768 }, touch: true },
  { name: 'a 375×667 window under a mouse', viewport: { width: 375, height: 667 }, touch: false },
];
for (const screen of desktops) {
  test.describe(`on ${screen.name}`, () => {
    test.use({ viewport: screen.viewport, hasTouch: screen.touch, isMobile: screen.touch });

    test("shows the desktop's calculator", async ({ page, server }) => {
      await openCalculator(page, server.url);
      const calculator = await boxOf(page, '#calculator');
      expect(calculator.width).toBe(281);
      expect(await page.$eval('#editA', (field) => getComputedStyle(field).fontSize)).toBe('11px');
    });
  });
}
