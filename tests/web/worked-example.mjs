// The worked example as the calculator's table of what a user sees gives it
// (tests/behaviour/calculator.json): the three fields' texts and the labels
// they calculate to, in Russian. The tests and benchmarks that type the
// example read it here rather than keep copies of its figures.
// Plain JavaScript, as engines.mjs, for the scripts that run under Node.
import { readFileSync } from 'node:fs';

const kRow = 'a click on the button shows the worked example';

const table = JSON.parse(readFileSync(new URL('../behaviour/calculator.json', import.meta.url), 'utf8'));
const row = table.rows.find((each) => each.name === kRow);
if (!row) throw new Error(`calculator.json has no row "${kRow}"`);
const typed = Object.fromEntries(row.steps.filter((step) => 'type' in step).map((step) => [step.into, step.type]));
const shown = row.steps.find((step) => step.expect?.labels)?.expect.labels;
if (!typed.A || !typed.B || !typed.C || !shown) throw new Error(`calculator.json's row "${kRow}" types no example`);

/** @type {{ fields: [string, string, string], labels: [string, string, string] }} */
export const workedExample = { fields: [typed.A, typed.B, typed.C], labels: shown };
