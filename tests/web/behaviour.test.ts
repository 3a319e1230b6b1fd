// The page's driver of the tables of what a user sees (tests/behaviour/,
// every table there), which the desktop's end-to-end driver runs too: each
// row on a freshly loaded page, in the row's language (Russian unless it
// names another), in the engine of the project (Chromium, Firefox, WebKit).
// The steps are taken in behaviour-steps.ts; a row only a desktop can take,
// or with a step the engine's driver cannot take, is skipped there, with
// the reason printed.
import { behaviourTables, runStep, startPlaces, whyNotRun, type Row } from './behaviour-steps';
import { test } from './fixtures';
import { waitForEngineCalculator } from './engines.mjs';

// The engine's language is set as it starts, so the rows go by language.
// Every row runs on a monitor; on a phone's touch screen, in its layout (the
// `phone` project, Chromium's emulation), the calculator window's rows and
// those that check the layout (the bar's). The other windows fill a phone's
// view, so the rows that drag and place them are the monitor's.
const rows = behaviourTables().flatMap(({ file, rows }) =>
  rows.map((row) => ({ ...row, file, name: `${file}: ${row.name}` })),
);
const locales = [...new Set(rows.map((row) => row.locale ?? 'ru-RU'))];
const screens = [
  { name: 'a 1600×1200 monitor', viewport: { width: 1600, height: 1200 }, touch: false, rows: () => true },
  {
    name: 'a 375×667 phone',
    viewport: { width: 375, height: 667 },
    touch: true,
    rows: (row: Row & { file: string }) =>
      row.file === 'calculator.json' || row.steps.some((step) => step.expect?.bar),
  },
];

for (const locale of locales) for (const screen of screens) {
  test.describe(`what the desktop shows, in ${locale}, on ${screen.name}`, () => {
    test.use({ locale, viewport: screen.viewport, hasTouch: screen.touch, isMobile: screen.touch });

    for (const row of rows.filter((row) => (row.locale ?? 'ru-RU') === locale && screen.rows(row))) {
      test(row.name, async ({ engineName, engineIn, locale, viewport, hasTouch, server }) => {
        const reason = whyNotRun(engineName, row);
        if (reason !== null) console.log(`[${engineName}] skipped "${row.name}": ${reason}`);
        test.skip(reason !== null, reason ?? '');
        // The page only now, so that a skipped row starts no engine.
        const engine = await engineIn(locale!);
        const page = await engine.newPage(viewport!, { touch: hasTouch });
        try {
          await page.goto(server.url);
          await waitForEngineCalculator(page);
          const places = await startPlaces(page);
          for (const [index, step] of row.steps.entries()) {
            await test.step(`${index + 1}: ${JSON.stringify(step)}`, () => runStep(page, step, places));
          }
        } finally {
          await page.close();
        }
      });
    }
  });
}
