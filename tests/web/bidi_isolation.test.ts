// The table tests/behaviour/bidi_isolation.json, which the desktop's window
// test reads too: the page's own module (build/web-files/kasterby_core.wasm,
// before the release names it by its content) gives each refused text the
// marks the desktop draws, and the page draws them where the module says,
// leaving the message's text itself.
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { expect, openCalculator, test } from './fixtures';
import { loadCore } from '../../web/core.js';

interface Case {
  name: string;
  refused: string;
  isolated: string;
  drawnAs: string;
  lines?: boolean;
}
const cases: Case[] = JSON.parse(
  readFileSync(new URL('../behaviour/bidi_isolation.json', import.meta.url), 'utf8'),
).cases;
const message = (refused: string) => `'${refused}' is not a valid floating point value.`;

test.describe('the marks that isolate a refused text', () => {
  for (const item of cases) {
    test(item.name, async () => {
      const core = await loadCore(await readFile(new URL('../../build/web-files/kasterby_core.wasm', import.meta.url)));
      const text = message(item.refused);
      let drawn = '';
      let at = 0;
      for (const part of core.isolation(text, 1, item.refused.length)) {
        drawn += text.slice(at, part.start) + part.opening + text.slice(part.start, part.end) + part.closing;
        at = part.end;
      }
      expect(drawn + text.slice(at)).toBe(message(item.isolated));
    });
  }

  test("the page draws them, and the message's text stays the message", async ({ page, server }) => {
    await openCalculator(page, server.url);
    const [item] = cases;
    await page.evaluate((text) => {
      const [a, b, c] = ['editA', 'editB', 'editC'].map((id) => document.getElementById(id) as HTMLInputElement);
      a.value = text;
      b.value = '1';
      c.value = '1';
      document.getElementById('calculateButton')!.click();
    }, item.refused);
    await expect(page.locator('#errorBox')).toBeVisible();
    const drawn = await page.$eval('#errorMessage bdi', (isolated) => ({
      text: isolated.textContent,
      before: getComputedStyle(isolated, '::before').content,
      after: getComputedStyle(isolated, '::after').content,
    }));
    // The style sheet's attr() as computed: the marks, in quotes, and no
    // alternative text for a screen reader.
    expect(drawn).toEqual({
      text: item.refused,
      before: `"${item.isolated.slice(0, item.isolated.indexOf(item.refused))}" / ""`,
      after: `"${item.isolated.slice(item.isolated.indexOf(item.refused) + item.refused.length)}" / ""`,
    });
    expect(await page.textContent('#errorMessage')).toBe(message(item.refused));
  });
});
