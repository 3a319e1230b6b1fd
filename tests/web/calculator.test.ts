// The calculator page on the core's WebAssembly module, in what Chromium's
// protocol lets a test do (a core served with a failing filter, its calls
// counted, text inserted and composed in one piece). Its texts and each
// language's separator are every engine's (engines.test.ts); what it shows
// as the desktop window does (keys, focus, the key filter, the results, the
// error box) is a row of tests/behaviour/calculator.json, run by
// behaviour.test.ts.
import type { Page } from '@playwright/test';
import { expect, openCalculator, test, waitForCalculator } from './fixtures';

test.use({ permissions: ['clipboard-read', 'clipboard-write'] });

test.beforeEach(async ({ page, server }) => {
  await openCalculator(page, server.url);
});

// The error box's message.
function errorMessage(page: Page): Promise<string | null> {
  return page.textContent('#errorMessage');
}

// A key filter that fails (a fault in the core, its memory exhausted) must
// not swallow what the user typed: the field takes the text unfiltered, as
// it takes a paste, the calculation reports what it cannot read, and the
// failure reaches the console. The page is served a core whose filter
// throws while the test asks it to (no service worker, which would answer
// from its own copy).
test.describe('a key filter that throws', () => {
  test.use({ locale: 'ru-RU', serviceWorkers: 'block' });

  test.beforeEach(async ({ page, server }) => {
    // Named by its content: core.<hash>.js.
    await page.route(/\/core\.[0-9a-f]+\.js$/, async (route) => {
      const source = await (await route.fetch()).text();
      const exports = 'const core = instance.exports;';
      if (!source.includes(exports)) throw new Error("core.js no longer takes the module's exports in one line");
      const failing = `const core = Object.fromEntries(Object.entries(instance.exports).map(([name, value]) => [
        name,
        name === 'kl_type_text'
          ? (...args) => { if (globalThis.failFilter) throw new RangeError('the filter failed'); return value(...args); }
          : value,
      ]));`;
      await route.fulfill({ body: source.replace(exports, failing), contentType: 'text/javascript' });
    });
    await openCalculator(page, server.url);
  });

  test('leaves typed and composed text in the field and reports the failure', async ({ page }) => {
    const failures: string[] = [];
    page.on('pageerror', (error) => failures.push(error.message));
    await page.click('#editA');
    await page.keyboard.type('1.5');
    expect(await page.inputValue('#editA')).toBe('1,5');
    await page.evaluate(() => ((globalThis as { failFilter?: boolean }).failFilter = true));
    await page.keyboard.type('2x');
    expect(await page.inputValue('#editA')).toBe('1,52x');
    // A composition, committed while the filter fails, arrives whole, once.
    await page.click('#editB');
    const session = await page.context().newCDPSession(page);
    await session.send('Input.imeSetComposition', { text: '7e', selectionStart: 2, selectionEnd: 2 });
    await session.send('Input.insertText', { text: '7e' });
    await session.detach();
    expect(await page.inputValue('#editB')).toBe('7e');
    expect(failures).toEqual(['the filter failed', 'the filter failed', 'the filter failed']);
    // The filter answers again, and the calculation reports the text it
    // cannot read (B's 7e3 it can).
    await page.evaluate(() => ((globalThis as { failFilter?: boolean }).failFilter = false));
    await page.keyboard.type('x3');
    expect(await page.inputValue('#editB')).toBe('7e3');
    await page.click('#editC');
    await page.keyboard.type('1');
    await page.click('#calculateButton');
    expect(await errorMessage(page)).toBe("'1,52x' is not a valid floating point value.");
  });
});

interface CoreWatch {
  coreCalls?: Record<string, number>;
  coreMemory?: WebAssembly.Memory;
}

// Counts each call of the core's exports, and keeps its memory at hand,
// from before the page's script runs.
async function countCoreCalls(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const calls: Record<string, number> = {};
    (window as Window & CoreWatch).coreCalls = calls;
    const instantiate = WebAssembly.instantiate;
    // The page instantiates a compiled module, which gives the instance alone.
    WebAssembly.instantiate = (async (module: WebAssembly.Module, imports?: WebAssembly.Imports) => {
      const instance = await instantiate(module, imports);
      (window as Window & CoreWatch).coreMemory = instance.exports.memory as WebAssembly.Memory;
      const exports: Record<string, unknown> = {};
      for (const [name, value] of Object.entries(instance.exports)) {
        exports[name] =
          typeof value === 'function'
            ? (...args: unknown[]) => {
                calls[name] = (calls[name] ?? 0) + 1;
                return value(...args);
              }
            : value;
      }
      return { exports };
    }) as typeof WebAssembly.instantiate;
  });
  await page.reload();
  await waitForCalculator(page);
}

const takeCoreCalls = (page: Page): Promise<Record<string, number>> =>
  page.evaluate(() => {
    const calls = (window as Window & CoreWatch).coreCalls!;
    const taken = { ...calls };
    for (const name of Object.keys(calls)) delete calls[name];
    return taken;
  });

// Text that arrives in one piece goes through the key filter whole, in one
// call, the field's text handed to the core once: a call per character,
// each with the whole field, took 45 s for 20,000 digits.
test.describe('text that arrives in one piece', () => {
  test.use({ locale: 'ru-RU' });

  const ways: [string, (page: Page, text: string) => Promise<void>][] = [
    ['typed (insertText)', (page, text) => page.keyboard.insertText(text)],
    [
      'committed by an input method',
      async (page, text) => {
        const session = await page.context().newCDPSession(page);
        await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
        await session.send('Input.insertText', { text });
        await session.detach();
      },
    ],
    [
      'a correction (insertReplacementText)',
      (page, text) =>
        page.$eval(
          '#editA',
          (field, replacement) => {
            const dataTransfer = new DataTransfer();
            dataTransfer.setData('text/plain', replacement);
            const event = new InputEvent('beforeinput', {
              inputType: 'insertReplacementText',
              dataTransfer,
              cancelable: true,
              bubbles: true,
            });
            field.dispatchEvent(event);
          },
          text,
        ),
    ],
  ];
  for (const [way, insert] of ways) {
    test(`${way} crosses into the core once, whole`, async ({ page }) => {
      await countCoreCalls(page);
      const callsFor: Record<string, number>[] = [];
      // Chromium's own composition takes seconds for thousands of characters.
      for (const repeats of [1, 300]) {
        await page.fill('#editA', '');
        await page.fill('#editA', '7');
        await page.focus('#editA');
        await page.keyboard.press('End');
        await takeCoreCalls(page);
        // Kept: the digits and the first comma, as the separator.
        await insert(page, `${'1a-'.repeat(repeats)},${'+5,'.repeat(repeats)}`);
        expect(await page.inputValue('#editA')).toBe(`7${'1'.repeat(repeats)},${'5'.repeat(repeats)}`);
        callsFor.push(await takeCoreCalls(page));
      }
      // The field's text and the arriving text go in once.
      expect(callsFor[1].kl_input).toBe(1);
      // As many calls for 901 characters as for 7.
      expect(callsFor[1]).toEqual(callsFor[0]);
    });
  }
});

// The field as a user sees it: its text and its selection.
async function fieldState(page: Page, selector: string): Promise<[string, number, number]> {
  return page.$eval(selector, (field: HTMLInputElement) => [field.value, field.selectionStart!, field.selectionEnd!]);
}

// Gives the field the text and the selection [anchor, cursor), the focus in it.
async function setField(page: Page, selector: string, text: string, anchor: number, cursor: number): Promise<void> {
  await page.focus(selector);
  await page.$eval(
    selector,
    (field: HTMLInputElement, [text, anchor, cursor]) => {
      field.value = text as string;
      const [start, end] = [Math.min(+anchor, +cursor), Math.max(+anchor, +cursor)];
      field.setSelectionRange(start, end, +cursor < +anchor ? 'backward' : 'forward');
    },
    [text, anchor, cursor] as const,
  );
}

// Types the text key by key: Backspace as the key, the characters a key
// gives by that key (Enter for a carriage return), the others one at a time
// as the keyboard's typed characters.
async function typeKeys(page: Page, text: string): Promise<void> {
  for (const character of text) {
    if (character === '\b') await page.keyboard.press('Backspace');
    else if (character === '\r') await page.keyboard.press('Enter');
    else if (/^[0-9a-zA-Z,. -]$/.test(character)) await page.keyboard.press(character);
    else await page.keyboard.insertText(character);
  }
}

// A commit, one piece of text that may hold backspaces, makes the field
// what typing its characters one key at a time makes it, from any text,
// cursor and selection, composed first or not: one field takes the keys,
// another the commit.
test.describe('a commit with backspaces', () => {
  const visible = (text: string) => JSON.stringify(text);
  for (const [locale, separator] of [['ru-RU', ','], ['en-US', '.']] as const) {
    test.describe(`in ${locale}`, () => {
      test.use({ locale });

      test('gives the named cases what the keys give', async ({ page }) => {
        const cases: [string, string, string][] = [
          // [field, cursor at its end; commit; the field after]
          ['1,5', '\b\b,7', '1,7'],
          ['1,', '\b,', '1,'],
          ['1', ',\b,', '1,'],
        ];
        for (const [start, committed, after] of cases) {
          const [field, expected] = [start, after].map((text) => text.replaceAll(',', separator));
          await setField(page, '#editA', field, field.length, field.length);
          await typeKeys(page, committed);
          await setField(page, '#editB', field, field.length, field.length);
          await page.keyboard.insertText(committed);
          const shown = [await fieldState(page, '#editA'), await fieldState(page, '#editB')];
          const want: [string, number, number] = [expected, expected.length, expected.length];
          expect(shown, `${visible(field)} + ${visible(committed)}`).toEqual([want, want]);
        }
      });

      test('gives what the keys give on random texts', async ({ page }) => {
        // About 1,500 keys, one protocol round trip each: 10 to 13 s on a
        // quiet machine, past the default 30 s on a loaded one.
        test.slow();
        const seed = locale === 'ru-RU' ? 0x37c0ffee : 0x37beef01;
        const cases = 250;
        console.log(`${locale}: seed ${seed}, ${cases} cases`);
        // mulberry32: small, seeded, the same on every run.
        let state = seed;
        const random = () => {
          state = (state + 0x6d2b79f5) | 0;
          let t = Math.imul(state ^ (state >>> 15), 1 | state);
          t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
          return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
        const below = (bound: number) => Math.floor(random() * bound);
        const keys = '0123456789,.\b\b\baбE- \r\t\x16\x1b\u066b';
        // A field's value holds no line breaks and no backspace a key could type.
        const fieldCharacters = keys.replace(/[\b\r]/g, '');
        const text = (alphabet: string, longest: number) =>
          Array.from({ length: below(longest + 1) }, () => alphabet[below(alphabet.length)]).join('');
        const session = await page.context().newCDPSession(page);
        for (let i = 0; i < cases; ++i) {
          const start = text(fieldCharacters, 6);
          const committed = text(keys, 12);
          const anchor = below(start.length + 1);
          const cursor = below(3) === 0 ? anchor : below(start.length + 1);
          await setField(page, '#editA', start, anchor, cursor);
          await typeKeys(page, committed);
          await setField(page, '#editB', start, anchor, cursor);
          // Every other commit ends a composition that showed it first (an
          // empty one is none: Chromium's would delete the selection).
          if (i % 2 === 1 && committed !== '') {
            await session.send('Input.imeSetComposition', {
              text: committed,
              selectionStart: committed.length,
              selectionEnd: committed.length,
            });
          }
          await page.keyboard.insertText(committed);
          const [byKeys, byCommit] = [await fieldState(page, '#editA'), await fieldState(page, '#editB')];
          expect(
            byCommit,
            `seed ${seed}, case ${i}: field ${visible(start)}, anchor ${anchor}, cursor ${cursor}, commit ${visible(committed)}`,
          ).toEqual(byKeys);
        }
      });
    });
  }
});

// A pasted field of megabytes that cannot be read: its text goes into the
// core once and the message quotes it unit for unit, but the core does not
// write the message out whole. It did, in four copies: 136 MB of memory for
// a field of 10 MB, and seconds to read back.
test.describe('a long refused text', () => {
  test.use({ locale: 'ru-RU' });

  test('is quoted whole without the core copying it', async ({ page }) => {
    await countCoreCalls(page);
    const units = 8 << 20;
    const refused = await page.evaluate((length) => {
      const memory = (window as Window & CoreWatch).coreMemory!;
      const [a, b, c] = ['editA', 'editB', 'editC'].map((id) => document.getElementById(id) as HTMLInputElement);
      a.value = '1'.repeat(length - 1) + '\u202e';
      b.value = '1';
      c.value = '1';
      const before = memory.buffer.byteLength;
      document.getElementById('calculateButton')!.click();
      const message = document.getElementById('errorMessage')!.textContent!;
      return { grown: memory.buffer.byteLength - before, message: message === `'${a.value}' is not a valid floating point value.` };
    }, units);
    expect(refused.message).toBe(true);
    // The three fields in UTF-16, and room to spare.
    expect(refused.grown).toBeLessThan(3 * units);
  });
});
