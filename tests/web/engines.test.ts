// What the page does in every engine besides the behaviour tables, through
// the engine's own driver (engines.mjs): under the language a C locale gives,
// offline, from a module served under each type hosts give it, across a new
// release (its service worker), with no accessibility violation that
// axe-core finds, and with a manifest an installer takes. Run by each
// engine's project.
import { createRequire } from 'node:module';
import { readFileSync, rmSync } from 'node:fs';
import { serve, webRoot } from './browser.mjs';
import { launchEngine, waitForEngineCalculator, type EnginePage } from './engines.mjs';
import { expect, test } from './fixtures';
import { belongs, makeReleases, plain, type Deployed } from './releases';
import { startHost, type Answer, type CachePolicy, type StaticHost } from './static-host';
import { layout } from './layout';
import { workedExample } from './worked-example.mjs';

const results = (page: EnginePage): Promise<string[]> =>
  page.evaluate(() => [...document.querySelectorAll('#results output')].map((label) => label.textContent!));

async function typeInto(page: EnginePage, selector: string, text: string): Promise<void> {
  await page.click(selector);
  await page.press('End');
  await page.type(text);
}

async function typeWorkedExample(page: EnginePage, comma: string): Promise<void> {
  for (const [i, selector] of ['#editA', '#editB', '#editC'].entries()) {
    await typeInto(page, selector, workedExample.fields[i].replace(',', comma));
  }
  await page.click('#calculateButton');
}

// WebKitGTK reports "C" as the language under LANG=C.UTF-8 (servers,
// containers, minimal desktops), a tag no number format takes: the page
// must still take keys, with '.' as the C locale's separator.
test('takes keys and calculates under the language of a C locale', async ({ engineName, server }) => {
  test.skip(
    engineName !== 'webkit',
    'only WebKitGTK takes its language from the C locale; the separator\'s checks below give the others the tag "C"',
  );
  const engine = await launchEngine(engineName, { language: 'C' });
  try {
    const page = await engine.newPage();
    await page.goto(server.url);
    await waitForEngineCalculator(page);
    expect(await page.evaluate(() => navigator.language)).toBe('C');
    await typeWorkedExample(page, ',');
    expect(await page.evaluate(() => [...document.querySelectorAll('input')].map((field) => field.value))).toEqual([
      '0.05',
      '0.184',
      '0.074',
    ]);
    expect(await results(page)).toEqual(['COP = 0.156811997294426', 'OP = 0.208000004291534', 'XOP = 0.29081654548645']);
    await page.close();
  } finally {
    await engine.close();
  }
});

// The calculator's texts, from its form (layout.json): the menu's items on
// the windows' menu paths, the groups' titles, the data group's labels and
// the button's caption, in the page's order.
const calculatorTexts = [
  ...new Set([layout.example, layout.help, layout.about].flatMap((window) => window.opener ?? [])),
  ...layout.calculator.controls
    .filter((control) => control.kind === 'group')
    .flatMap((group) => [
      group.text,
      ...layout.calculator.controls
        .filter((control) => control.parent === group.name && control.kind === 'label' && group.name === 'dataGroup')
        .map((label) => label.text),
    ]),
  ...layout.calculator.controls.filter((control) => control.kind === 'button').map((button) => button.text),
];
const controlText = (name: string) => layout.calculator.controls.find((control) => control.name === name)!.text;

// Empties the field and types the text into it key by key.
async function retype(page: EnginePage, selector: string, text: string): Promise<void> {
  await page.evaluate((chosen: string) => {
    (document.querySelector(chosen) as HTMLInputElement).value = '';
  }, selector);
  await typeInto(page, selector, text);
}

const fieldTexts = (page: EnginePage): Promise<string[]> =>
  page.evaluate(() => [...document.querySelectorAll('.field')].map((field) => (field as HTMLInputElement).value));

// As the browser does when its languages change in its settings.
const changeLanguage = (page: EnginePage, tag: string): Promise<void> =>
  page.evaluate((language: string) => {
    Object.defineProperty(navigator, 'language', { value: language, configurable: true });
    window.dispatchEvent(new Event('languagechange'));
  }, tag);

test.describe('the calculator in Russian', () => {
  test.use({ locale: 'ru-RU' });

  test('shows the start texts and the desktop texts', async ({ enginePage: page, server }) => {
    await page.goto(server.url);
    await waitForEngineCalculator(page);
    expect(await page.evaluate(() => document.title)).toBe(layout.calculator.caption);
    expect(await results(page)).toEqual(['copLabel', 'opLabel', 'xopLabel'].map(controlText));
    const texts = await page.evaluate(() =>
      [...document.querySelectorAll('#calculator .group-title, #calculator .field-label, #calculator button')].map(
        (element) => element.textContent,
      ),
    );
    expect(texts).toEqual(calculatorTexts);
  });
});

test.describe('the calculator in English', () => {
  test.use({ locale: 'en-US' });

  test("uses the '.' separator and the desktop's texts", async ({ enginePage: page, server }) => {
    await page.goto(server.url);
    await waitForEngineCalculator(page);
    for (const [selector, text] of [['#editA', '0,05'], ['#editB', '0.184'], ['#editC', '0.074']]) {
      await typeInto(page, selector, text);
    }
    await page.click('#calculateButton');
    expect(await fieldTexts(page)).toEqual(['0.05', '0.184', '0.074']);
    // The cut after three decimals applies after a comma only, as on the desktop.
    expect(await results(page)).toEqual(['COP = 0.156811997294426', 'OP = 0.208000004291534', 'XOP = 0.29081654548645']);
    // Too long for its group: shown cut with "…", its whole text selectable.
    const [scrollWidth, clientWidth] = await page.evaluate(() => {
      const label = document.getElementById('copLabel')!;
      return [label.scrollWidth, label.clientWidth];
    });
    expect(scrollWidth).toBeGreaterThan(clientWidth);
    expect(await page.evaluate(() => document.getElementById('calculateButton')!.textContent)).toBe(controlText('calculateButton'));
    // Pasted with Shift+Insert (Ctrl+V does nothing in a field, as on the desktop).
    await page.setClipboard('0,05');
    await page.evaluate(() => {
      (document.getElementById('editA') as HTMLInputElement).value = '';
    });
    await page.click('#editA');
    await page.press('Shift+Insert');
    await page.click('#calculateButton');
    await expect
      .poll(() => page.evaluate(() => document.getElementById('errorMessage')!.textContent))
      .toBe("'0,05' is not a valid floating point value.");
  });

  test('takes the separator of the languages the user changes to', async ({ enginePage: page, server }) => {
    await page.goto(server.url);
    await waitForEngineCalculator(page);
    await retype(page, '#editA', '1,5');
    expect((await fieldTexts(page))[0]).toBe('1.5');
    await changeLanguage(page, 'ru-RU');
    await retype(page, '#editA', '2.5');
    expect((await fieldTexts(page))[0]).toBe('2,5');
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
    test(`under "${language}" is "${separator}"`, async ({ enginePage: page, server }) => {
      await page.goto(server.url);
      await waitForEngineCalculator(page);
      await changeLanguage(page, language);
      await retype(page, '#editA', '12,5.');
      expect((await fieldTexts(page))[0]).toBe(`12${separator}5`);
    });
  }
});

// The page's service worker: 'settled' when it is in control, active, and
// nothing installs or waits, else what it is doing.
const settled = (page: EnginePage): Promise<string> =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const state = {
      controlled: navigator.serviceWorker.controller !== null,
      active: registration?.active?.state ?? null,
      installing: registration?.installing?.state ?? null,
      waiting: registration?.waiting?.state ?? null,
    };
    return state.controlled && state.active === 'activated' && !state.installing && !state.waiting
      ? 'settled'
      : JSON.stringify(state);
  });

test('works offline once visited, from its service worker', async ({ enginePage: page }) => {
  const server = await serve();
  try {
    await page.goto(server.url);
    await waitForEngineCalculator(page);
    await expect.poll(() => settled(page), { timeout: 30_000 }).toBe('settled');
  } finally {
    server.stop();
  }
  await expect.poll(() => fetch(server.url).then(() => 'answers', () => 'gone')).toBe('gone');
  await page.goto(server.url);
  await waitForEngineCalculator(page);
  await typeWorkedExample(page, ',');
  expect(await results(page)).toEqual(workedExample.labels);
});

// The core's module as the static hosts people have serve it: as
// application/wasm, as application/octet-stream (older nginx and Apache
// configurations), as text/plain, with a parameter or with no type at all
// (the module's bytes under that type, or none). Each gives a working
// calculator and an installed worker.
const typed =
  (type: string | null): Answer =>
  (file, headers, response) => {
    if (type === null) delete headers['Content-Type'];
    else headers['Content-Type'] = type;
    response.writeHead(200, headers).end(file);
  };

test.describe('a module served', () => {
  for (const type of ['application/wasm', 'application/octet-stream', 'text/plain', 'application/wasm; charset=binary', null]) {
    test(`as ${type ?? 'no type'} gives a working page and worker`, async ({ enginePage: page, engineName }) => {
      const host = await startHost(webRoot, 'no-cache');
      try {
        host.answer(/\.wasm$/, typed(type));
        await page.goto(host.url);
        await waitForEngineCalculator(page);
        await typeWorkedExample(page, ',');
        expect(await results(page)).toEqual(workedExample.labels);
        expect(await page.evaluate(() => document.getElementById('coreFailure')!.checkVisibility())).toBe(false);
        await expect
          .poll(() =>
            page.evaluate(async () => {
              await navigator.serviceWorker.ready;
              return navigator.serviceWorker.controller !== null;
            }),
          )
          .toBe(true);
        console.log(`[${engineName}] module as ${type ?? 'no type'}: the calculator works, the worker controls the page`);
      } finally {
        await host.stop();
      }
    });
  }
});

test.describe('a new release', () => {
  let workDirectory: string;
  let first: Deployed;
  let second: Deployed;
  let halfway: string;
  test.beforeAll(() => {
    ({ workDirectory, first, second, halfway } = makeReleases());
  });
  test.afterAll(() => rmSync(workDirectory, { recursive: true, force: true }));

  // One load as the user sees it: the release every script, style sheet and
  // help picture the page loaded belongs to, and the version text it shows
  // ('mixed' when they are not of one release). The engines' drivers give no
  // bodies of responses, so the page hashes its files itself, fetched
  // through its worker as it loaded them. The help pictures are asked for
  // only as the help window opens: once the new release may have taken over
  // the worker.
  async function load(page: EnginePage, host: StaticHost): Promise<string> {
    const since = host.requests.length;
    await page.goto(host.url);
    await waitForEngineCalculator(page);
    // As a user lingers: the page's look for a new release answered.
    await expect
      .poll(() => host.requests.slice(since).includes('/service-worker.js'), { timeout: 10_000 })
      .toBe(true)
      .catch(() => {});
    await expect.poll(() => settled(page), { timeout: 30_000 }).toBe('settled');
    await page.click('#helpMenuButton');
    await page.click('#helpItem');
    // A broken picture is complete with no size.
    await expect
      .poll(() =>
        page.evaluate(() =>
          [...document.querySelectorAll<HTMLImageElement>('#helpWindow img')].every(
            (picture) => picture.currentSrc !== '' && picture.complete && picture.naturalWidth > 0,
          ),
        ),
      )
      .toBe(true);
    const { version, files } = await page.evaluate(async () => {
      const hex = (bytes: ArrayBuffer) => [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
      const urls = [
        ...[...document.querySelectorAll('script[src]')].map((script) => (script as HTMLScriptElement).src),
        ...[...document.querySelectorAll('link[rel="stylesheet"], link[rel="modulepreload"]')].map((link) => (link as HTMLLinkElement).href),
        ...[...document.querySelectorAll('#helpWindow img')].map((picture) => (picture as HTMLImageElement).currentSrc),
      ];
      const files: Record<string, string> = {};
      for (const url of urls) {
        files[new URL(url).pathname.slice(1)] = hex(await crypto.subtle.digest('SHA-256', await (await fetch(url)).arrayBuffer()));
      }
      return { version: document.getElementById('versionLabel')!.textContent, files };
    });
    expect(Object.keys(files).map(plain)).toEqual(expect.arrayContaining(['app.js', 'style.css', 'pictures/help_input.jpg']));
    const ofRelease = (deployed: Deployed, path: string) => belongs(deployed.release, path, files[path]);
    for (const [label, deployed] of [['1', first], ['2', second]] as const) {
      if (Object.keys(files).every((path) => ofRelease(deployed, path)) && version === deployed.version) return label;
    }
    const releaseOf = (path: string) => (ofRelease(first, path) ? '1' : ofRelease(second, path) ? '2' : '?');
    console.log(`mixed: version ${version === first.version ? '1' : version === second.version ? '2' : '?'}, ` +
      Object.keys(files).map((path) => `${path} ${releaseOf(path)}`).join(', '));
    return 'mixed';
  }

  const policies: CachePolicy[] = ['Last-Modified only', 'max-age=86400', 'no-cache'];
  for (const policy of policies) {
    test(`arrives whole within a visit and two reloads, host sending ${policy}`, async ({ enginePage: page, engineName }) => {
      const host = await startHost(first.root, policy);
      try {
        expect(await load(page, host)).toBe('1');
        host.deploy(second.root);
        const shown = [await load(page, host), await load(page, host), await load(page, host)];
        console.log(`[${engineName}] ${policy}: visit, reload, reload showed releases ${shown.join(', ')}`);
        expect(shown).not.toContain('mixed');
        expect(shown.at(-1)).toBe('2');
        expect(shown.slice(shown.indexOf('2'))).not.toContain('1');
      } finally {
        await host.stop();
      }
    });
  }

  test('caught half way through its deployment is not taken, and whole it is', async ({ enginePage: page, engineName }) => {
    const host = await startHost(first.root, 'no-cache');
    try {
      expect(await load(page, host)).toBe('1');
      host.deploy(halfway);
      const shown = [await load(page, host), await load(page, host)];
      // Then whole: it arrives as any release does, within the load that
      // follows and two more (a look that joined the browser's own, begun
      // while the release was half there, finds nothing new).
      host.deploy(second.root);
      shown.push(await load(page, host), await load(page, host), await load(page, host));
      console.log(`[${engineName}] half way, half way, then whole: visit and reloads showed releases ${shown.join(', ')}`);
      expect(shown.slice(0, 2)).toEqual(['1', '1']);
      expect(shown).not.toContain('mixed');
      expect(shown.at(-1)).toBe('2');
      expect(shown.slice(shown.indexOf('2'))).not.toContain('1');
    } finally {
      await host.stop();
    }
  });

  // A revalidating host, too: then the HTTP cache cannot answer either. The
  // bound is generous, below the worker's own wait for a server when it has
  // no whole copy to open from: this checks that nothing waits on the host
  // at all.
  for (const policy of policies) {
    test(`is not waited for when the host accepts but never answers, host sending ${policy}`, async ({
      enginePage: page,
      engineName,
    }) => {
      const host = await startHost(first.root, policy);
      try {
        expect(await load(page, host)).toBe('1');
        host.hang();
        const started = Date.now();
        await page.goto(host.url);
        await waitForEngineCalculator(page);
        const usable = Date.now() - started;
        console.log(`[${engineName}] silent host sending ${policy}: calculator usable after ${usable} ms`);
        expect(usable).toBeLessThan(3000);
        await typeWorkedExample(page, ',');
        expect(await results(page)).toEqual(workedExample.labels);
      } finally {
        await host.stop();
      }
    });
  }
});

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

// Each violation as its rule and the elements it found, empty when none.
async function axeViolations(page: EnginePage): Promise<string[]> {
  // The page allows no inline script: axe-core runs as the driver's own.
  if (!(await page.evaluate(() => 'axe' in window))) await page.runScript(axeSource);
  type Axe = {
    getRules: (tags: string[]) => unknown[];
    run: (context: Document, options: object) => Promise<{ violations: { id: string; nodes: { target: string[] }[] }[] }>;
  };
  // The rules that ran, so that a rule set that ran nothing cannot pass.
  const ran = await page.evaluate((tags: string[]) => (window as unknown as { axe: Axe }).axe.getRules(tags).length, kAxeTags);
  expect(ran).toBeGreaterThan(50);
  return page.evaluate(
    (tags: string[]) =>
      (window as unknown as { axe: Axe }).axe
        .run(document, { runOnly: { type: 'tag', values: tags } })
        .then((found) => found.violations.map((one) => `${one.id}: ${one.nodes.map((node) => node.target.join(' ')).join(', ')}`)),
    kAxeTags,
  );
}

const secondaryWindows = [
  { id: 'exampleWindow', opener: ['#helpMenuButton', '#exampleItem'] },
  { id: 'helpWindow', opener: ['#helpMenuButton', '#helpItem'] },
  { id: 'aboutWindow', opener: ['#aboutItem'] },
];

// The monitors and laptops the page is laid out for, and a phone's touch
// screen (emulated in Chromium only; the other engines take its size).
const axeScreens = [
  { width: 1600, height: 1200, touch: false },
  { width: 1280, height: 900, touch: false },
  { width: 1280, height: 720, touch: false },
  { width: 375, height: 667, touch: true },
];

for (const screen of axeScreens) {
  test(`shows no accessibility violation at ${screen.width}×${screen.height}: at start, with the menu, the error box or a window open`, async ({
    engineIn,
    engineName,
    server,
  }) => {
    const touch = screen.touch && engineName === 'chromium';
    const engine = await engineIn('ru-RU');
    const page = await engine.newPage({ width: screen.width, height: screen.height }, { touch });
    try {
      await page.goto(server.url);
      await waitForEngineCalculator(page);
      const view = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
      // MiniBrowser's window is 447 pixels wide at the least.
      if (view.width !== screen.width || view.height !== screen.height) {
        console.log(`[${engineName}] checked at ${view.width}×${view.height}`);
      }
      expect(await axeViolations(page), 'at start').toEqual([]);
      await page.click('#helpMenuButton');
      expect(await axeViolations(page), 'with the menu open').toEqual([]);
      await page.press('Escape');
      await page.press('Escape');
      // As a pasted text that the calculation cannot read.
      await page.evaluate(() => {
        document.querySelectorAll('input').forEach((field, i) => {
          field.value = ['12a', '1', '1'][i];
        });
      });
      await page.click('#calculateButton');
      expect(await page.evaluate(() => (document.getElementById('errorBox') as HTMLDialogElement).open)).toBe(true);
      expect(await axeViolations(page), 'with the error box open').toEqual([]);
      await page.press('Enter');
      for (const window of secondaryWindows) {
        for (const opener of window.opener) await page.click(opener);
        expect(await axeViolations(page), `with ${window.id} open`).toEqual([]);
        await page.click(`#${window.id} .close`);
      }
    } finally {
      await page.close();
    }
  });
}

// What the tests read of the web app manifest.
interface Manifest {
  name: string;
  display: string;
  icons: { src: string; sizes: string; type: string; purpose?: string }[];
}

test('declares an installable manifest with the icon', async ({ enginePage: page, server }) => {
  await page.goto(server.url);
  await waitForEngineCalculator(page);
  const manifest = await page.evaluate(
    async (): Promise<Manifest> =>
      (await fetch(document.querySelector<HTMLLinkElement>('link[rel=manifest]')!.href)).json(),
  );
  expect(manifest.name).toBe('Расчет уровней Кастерби');
  expect(manifest.display).toBe('standalone');
  const sizes = await page.evaluate(async (icons) => {
    const decoded: string[] = [];
    for (const icon of icons.filter((each) => each.type === 'image/png')) {
      const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
      decoded.push(`${icon.sizes} ${bitmap.width}x${bitmap.height} ${icon.purpose ?? 'any'}`);
    }
    return decoded;
  }, manifest.icons);
  // The sizes installers on Android and Windows look for, one maskable.
  expect(sizes).toEqual([
    '128x128 128x128 any',
    '192x192 192x192 any',
    '256x256 256x256 any',
    '512x512 512x512 any',
    '512x512 512x512 maskable',
  ]);
  // The maskable icon's ground fills it, and all else lies inside the
  // circle of 40 % of its size that every mask keeps.
  const outside = await page.evaluate(async (src) => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const ground = data.slice(0, 4).join();
    let found = 0;
    let opaque = true;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = (y * width + x) * 4;
        opaque &&= data[at + 3] === 255;
        const inside = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) <= 0.4 * width;
        if (!inside && data.slice(at, at + 4).join() !== ground) ++found;
      }
    }
    return { found, opaque };
  }, manifest.icons.find((icon) => icon.purpose === 'maskable')!.src);
  expect(outside).toEqual({ found: 0, opaque: true });
});

// The windows' captions follow the mouse in every engine (pointer events,
// `touch-action` and capture are each engine's own).
test("a window's caption follows the mouse", async ({ enginePage: page, server }) => {
  await page.goto(server.url);
  await waitForEngineCalculator(page);
  await page.click('#aboutItem');
  const place = () =>
    page.evaluate(() => {
      const box = document.getElementById('aboutWindow')!.getBoundingClientRect();
      return [box.x, box.y];
    });
  const [x, y] = await place();
  await page.drag('#aboutWindow > .title-bar', [60, 10], [40, 100]);
  expect(await place()).toEqual([x + 40, y + 100]);
});
