// The page as a web app: the example, help and about windows with their
// pictures, the work offline after a first visit, the Content-Security-Policy,
// no request to another origin, and what screen readers are told.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, openCalculator, serve } from './browser.mjs';

let server;
let chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

async function withCalculator(run, options) {
  const { context, page } = await openCalculator(chromium.browser, server.url, 'ru-RU', options);
  try {
    await run(page, context);
  } finally {
    await context.close();
  }
}

// Each picture of a window, once decoded: its natural and shown sizes.
function pictureSizes(page, windowId) {
  return page.$$eval(`#${windowId} img`, async (pictures) => {
    await Promise.all(pictures.map((picture) => picture.decode()));
    return pictures.map((picture) => ({
      natural: [picture.naturalWidth, picture.naturalHeight],
      shown: [picture.width, picture.height],
    }));
  });
}

const isShown = (page, id) => page.$eval(`#${id}`, (element) => !element.hidden);

describe('the secondary windows', () => {
  test('open from the menu and the help window with their pictures and texts', () =>
    withCalculator(async (page) => {
      await page.click('#helpMenuButton');
      await page.click('#exampleItem');
      assert.ok(await isShown(page, 'exampleWindow'));
      assert.equal(await page.textContent('#exampleCaption'), 'Пример расчёта уровней Кастерби на недельном графике ФСК');
      assert.deepEqual(await pictureSizes(page, 'exampleWindow'), [{ natural: [918, 718], shown: [918, 718] }]);
      await page.click('#exampleWindow .close');
      assert.ok(!(await isShown(page, 'exampleWindow')));

      await page.click('#helpMenuButton');
      await page.click('#helpItem');
      assert.deepEqual(await pictureSizes(page, 'helpWindow'), [
        { natural: [287, 233], shown: [287, 233] },
        { natural: [287, 233], shown: [287, 233] },
      ]);
      await page.click('#openExampleButton');
      assert.ok(await isShown(page, 'exampleWindow'));

      await page.click('#aboutItem');
      const about = await page.$$eval('#aboutWindow .client > *', (elements) =>
        elements.map((element) => element.textContent),
      );
      assert.deepEqual(about, [
        'Версия программы: 3.3',
        'Сайт программы:',
        'https://kasterby.example.org',
        'Отдел продаж:',
        'Техническая поддержка:',
        'E-mail:',
        'sales@example.org',
        'E-mail:',
        'support@example.org',
        'ICQ:',
        '123-456-789',
        'ICQ:',
        '987-654-321',
        'Закрыть',
      ]);
      await page.click('#closeButton');
      assert.ok(!(await isShown(page, 'aboutWindow')));
    }));

  test('come back where they were when opened again', () =>
    withCalculator(async (page) => {
      await page.click('#aboutItem');
      const caption = await page.$('#aboutCaption');
      const box = await caption.boundingBox();
      await page.mouse.move(box.x + 40, box.y + 10);
      await page.mouse.down();
      await page.mouse.move(box.x + 140, box.y + 70, { steps: 5 });
      await page.mouse.up();
      const moved = await caption.boundingBox();
      assert.deepEqual([moved.x - box.x, moved.y - box.y], [100, 60]);
      await page.click('#closeButton');
      await page.click('#aboutItem');
      assert.deepEqual(await caption.boundingBox(), moved);
    }));
});

describe('the web app', () => {
  test('works offline after the first visit', () =>
    withCalculator(async (page, context) => {
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        // Every file is kept once the worker has installed.
        if (!navigator.serviceWorker.controller) {
          await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
        }
      });
      await context.setOffline(true);
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      await page.type('#editA', '0,05');
      await page.type('#editB', '0,184');
      await page.type('#editC', '0,074');
      await page.click('#calculateButton');
      assert.equal(await page.textContent('#copLabel'), 'COP = 0,156');
      await page.click('#helpMenuButton');
      await page.click('#helpItem');
      assert.equal((await pictureSizes(page, 'helpWindow')).length, 2);
    }));

  test('refuses an injected inline script', () => {
    const violations = [];
    // The page's HTML with an inline script added on the way; no service
    // worker, which would answer the request before the route sees it.
    const prepare = async (page) => {
      page.on('console', (message) => {
        if (message.text().includes('Content Security Policy')) violations.push(message.text());
      });
      await page.route(server.url, async (route) => {
        const response = await route.fetch();
        const html = (await response.text()).replace('</body>', '<script>window.injected = true;</script></body>');
        await route.fulfill({ response, body: html });
      });
    };
    return withCalculator(
      async (page) => {
        assert.equal(await page.evaluate(() => window.injected), undefined);
        assert.ok(violations.some((text) => text.includes('inline script')), violations.join('\n'));
        // The page's own script still runs.
        assert.equal(await page.getAttribute('html', 'data-ready'), 'true');
      },
      { prepare, serviceWorkers: 'block' },
    );
  });

  test('asks nothing of another origin and stores nothing typed', () =>
    withCalculator(async (page, context) => {
      const requests = [];
      context.on('request', (request) => requests.push(request.url()));
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      await page.type('#editA', '12345');
      await page.click('#calculateButton');
      await page.click('#aboutItem');
      await page.click('#helpMenuButton');
      await page.click('#exampleItem');
      await page.waitForLoadState('networkidle');
      assert.ok(requests.length > 0);
      assert.deepEqual(requests.filter((url) => !url.startsWith(server.url)), []);
      const stored = await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]);
      assert.deepEqual(stored, [0, 0, '']);
    }));

  test('names the fields A, B and C and announces the results', () =>
    withCalculator(async (page) => {
      const snapshot = await page.accessibility.snapshot();
      const names = [];
      const walk = (node) => {
        if (node.role === 'textbox') names.push(node.name);
        node.children?.forEach(walk);
      };
      walk(snapshot);
      assert.deepEqual(names, ['A', 'B', 'C']);
      assert.equal(await page.getAttribute('#results', 'aria-live'), 'polite');
    }));

  test('declares an installable manifest with the icon', () =>
    withCalculator(async (page) => {
      const manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=manifest]').href)).json(),
      );
      assert.equal(manifest.name, 'Расчет уровней Кастерби');
      assert.equal(manifest.display, 'standalone');
      const sizes = await page.evaluate(async (icons) => {
        const decoded = [];
        for (const icon of icons.filter((each) => each.type === 'image/png')) {
          const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
          decoded.push([icon.sizes, `${bitmap.width}x${bitmap.height}`]);
        }
        return decoded;
      }, manifest.icons);
      assert.deepEqual(sizes, [['128x128', '128x128'], ['256x256', '256x256']]);
    }));
});
