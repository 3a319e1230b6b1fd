// Checks the page's own WebAssembly module (build/web-files/kasterby_core.wasm),
// through the page's own loader, on the vectors the release build wrote from
// MPFR: every reading, general text and set of label texts must match.
// Prints the first mismatches and "N passed, M failed"; exits 1 on any.
//   node tests/web/run-vectors.mjs MODULE.wasm VECTORS
import { readFile } from 'node:fs/promises';
import { argv, exit } from 'node:process';
import { loadCore } from '../../web/core.js';

const kMaxShown = 10;
const [modulePath, vectorsPath] = argv.slice(2);
const core = await loadCore(await readFile(modulePath));

// What the core gives for one case, spelled as the vectors spell it; null for
// a malformed line.
function actual(fields) {
  const [kind, separator] = fields;
  if (separator?.length !== 1) return null;
  if (kind === 'P' && fields.length === 4) {
    const reading = core.parseBits(fields[2], separator);
    return reading.error ? `ConversionError: ${reading.error}` : `=${reading.bits}`;
  }
  if (kind === 'F' && fields.length === 4 && /^[0-9a-f]{20}$/.test(fields[2])) {
    return core.formatBits(fields[2], separator);
  }
  if (kind === 'T' && fields.length === 6) {
    const outcome = core.calculate(fields[2], fields[3], fields[4], separator);
    if (outcome.texts) return outcome.texts.join('|');
    // The module gives the box's message; the vectors name the error.
    if (outcome.error.startsWith('Floating point overflow')) return 'OverflowError';
    return `ConversionError: ${outcome.error.replace(/\.$/, '')}`;
  }
  return null;
}

const lines = (await readFile(vectorsPath, 'latin1')).split('\n');
if (lines.at(-1) === '') lines.pop();
let passed = 0;
let failed = 0;
lines.forEach((line, index) => {
  const fields = line.split('\t');
  const got = actual(fields);
  if (got !== null && got === fields.at(-1)) {
    ++passed;
  } else if (++failed <= kMaxShown) {
    console.log(`line ${index + 1}: ${line}\n  got ${got ?? '(malformed line)'}`);
  }
});
console.log(`${passed} passed, ${failed} failed`);
exit(failed === 0 && passed > 0 ? 0 : 1);
