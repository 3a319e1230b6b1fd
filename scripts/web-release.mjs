// Writes the release of a built page into its service worker: every file of
// the page's directory (all but the worker itself) with the SHA-256 of its
// content, and the release's name, drawn from those hashes. The worker keeps
// exactly these files, checked against these hashes, as one release; and a
// changed file changes the worker's bytes, which is how browsers learn that
// a new release is out.
//   node scripts/web-release.mjs build/web
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const kWorker = 'service-worker.js';
// The one line of the worker that the release replaces.
const kPlaceholder = /^const kRelease = .*;$/m;

// Every file under the directory, as a path relative to it with '/'.
/**
 * @param {string} directory
 * @param {string} [prefix]
 * @returns {string[]}
 */
function filesUnder(directory, prefix = '') {
  return readdirSync(join(directory, prefix), { withFileTypes: true }).flatMap((entry) => {
    const path = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isDirectory()) return filesUnder(directory, path);
    return entry.isFile() ? [path] : [];
  });
}

/** @param {Buffer} bytes */
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

/**
 * @param {string} directory
 * @returns {{ name: string, files: Record<string, string> }}
 */
export function writeRelease(directory) {
  /** @type {Record<string, string>} */
  const files = {};
  for (const path of filesUnder(directory).sort()) {
    if (path !== kWorker) files[path] = sha256(readFileSync(join(directory, path)));
  }
  const name = sha256(JSON.stringify(files)).slice(0, 16);
  const worker = join(directory, kWorker);
  const source = readFileSync(worker, 'utf8');
  if (!kPlaceholder.test(source)) throw new Error(`${worker} has no line "const kRelease = …;" to write the release in`);
  // As a function, so that no "$" in the text is taken for a pattern.
  writeFileSync(worker, source.replace(kPlaceholder, () => `const kRelease = ${JSON.stringify({ name, files })};`));
  return { name, files };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (process.argv.length !== 3) {
    console.error('usage: node scripts/web-release.mjs DIRECTORY');
    process.exit(2);
  }
  const { name, files } = writeRelease(process.argv[2]);
  console.log(`release ${name}: ${Object.keys(files).length} files`);
}
