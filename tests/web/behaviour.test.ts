// The page's driver of the tables of what a user sees (tests/behaviour/*.json),
// which the desktop's end-to-end driver runs too: each row on a freshly loaded
// page, in Russian, in the engine of the project (Chromium, Firefox, WebKit).
// The steps are taken in behaviour-steps.ts; a row with a step the engine's
// driver cannot take is skipped there, with the reason printed.
import { behaviourTables, runStep, whyNotRun } from './behaviour-steps';
import { test } from './fixtures';
import { waitForEngineCalculator } from './engines.mjs';

for (const { file, rows } of behaviourTables()) {
  test.describe(`${file}: the calculator window as the desktop shows it`, () => {
    for (const row of rows) {
      test(row.name, async ({ enginePage, engineName, server }) => {
        const reason = whyNotRun(engineName, row);
        if (reason !== null) console.log(`[${engineName}] skipped "${row.name}": ${reason}`);
        test.skip(reason !== null, reason ?? '');
        await enginePage.goto(server.url);
        await waitForEngineCalculator(enginePage);
        for (const [index, step] of row.steps.entries()) {
          await test.step(`${index + 1}: ${JSON.stringify(step)}`, () => runStep(enginePage, step));
        }
      });
    }
  });
}
