// Writes a release of the page: every file of the assembled page's directory
// but index.html (the address users open) and the service worker (the address
// browsers check for updates) is written under a name that carries the start
// of its content's SHA-256, "app.3f09c2d1a0b4e5f6.js", with every reference
// to it in the other files rewritten to match. A page can then only ever ask
// for its own release's files, and a file can be kept for as long as anyone
// wants it: no later release writes other bytes under its name. The list of
// the release's files with their hashes goes into the worker, which keeps
// exactly these files and checks each against its hash; a changed file
// changes the worker's bytes, which is how browsers learn that a new release
// is out.
//   node scripts/web-release.mjs FILES RELEASE   (build/web-files build/web)
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, posix } from 'node:path';
import { pathToFileURL } from 'node:url';

const kWorker = 'service-worker.js';
const kEntry = 'index.html';
// The one line of the worker that the release replaces.
const kPlaceholder = /^const kRelease = .*;$/m;
// Hex digits of the SHA-256 that name a file: 64 bits, plenty to tell
// releases apart and to catch a damaged copy.
export const kHashDigits = 16;
// Files whose text may name others.
const kText = /\.(html|js|css|webmanifest)$/;
// A quoted string on one line: references stand in attributes, import
// specifiers, new URL(...) and the manifest's fields. A string may hold a
// list (srcset), so each of its words is looked at.
const kQuoted = /(["'])([^"'\n]*)\1/g;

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

/** @param {Buffer | string} bytes */
const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, kHashDigits);

// "pictures/a@2x.jpg" with its hash: "pictures/a@2x.<hash>.jpg".
/**
 * @param {string} path
 * @param {string} hash
 */
function revisioned(path, hash) {
  const dot = path.lastIndexOf('.');
  return dot > path.lastIndexOf('/') ? `${path.slice(0, dot)}.${hash}${path.slice(dot)}` : `${path}.${hash}`;
}

/**
 * @param {string} from the assembled page, files under their own names
 * @param {string} to where the release is written (emptied first)
 * @returns {{ files: Record<string, string> }} each path of the release with its hash
 */
export function writeRelease(from, to) {
  const sources = filesUnder(from).filter((path) => path !== kWorker);
  if (!sources.includes(kEntry)) throw new Error(`${from} has no ${kEntry}`);
  const known = new Set(sources);
  /** @type {Map<string, { path: string, bytes: Buffer | string, hash: string }>} */
  const written = new Map();
  const visiting = new Set();

  // A file's release path and bytes, the files it names written first: their
  // names are part of its content.
  /** @param {string} source */
  function write(source) {
    const done = written.get(source);
    if (done) return done;
    if (visiting.has(source)) throw new Error(`${source} names itself through the files it names`);
    visiting.add(source);
    /** @type {Buffer | string} */
    let bytes = readFileSync(join(from, source));
    if (kText.test(source)) {
      const directory = posix.dirname(source);
      bytes = bytes.toString('utf8').replace(kQuoted, (quoted, quote, text) => {
        const words = text.replace(/[^\s,]+/g, (/** @type {string} */ word) => {
          const target = posix.normalize(posix.join(directory, word));
          if (!known.has(target) || target === source) return word;
          const named = posix.relative(directory, write(target).path);
          return word.startsWith('./') ? `./${named}` : named;
        });
        return `${quote}${words}${quote}`;
      });
    }
    const hash = hashOf(bytes);
    const result = { path: source === kEntry ? kEntry : revisioned(source, hash), bytes, hash };
    visiting.delete(source);
    written.set(source, result);
    return result;
  }

  rmSync(to, { recursive: true, force: true });
  /** @type {Record<string, string>} */
  const files = {};
  for (const source of sources.sort()) {
    const { path, bytes, hash } = write(source);
    files[path] = hash;
    mkdirSync(dirname(join(to, path)), { recursive: true });
    writeFileSync(join(to, path), bytes);
  }
  const worker = readFileSync(join(from, kWorker), 'utf8');
  if (!kPlaceholder.test(worker)) throw new Error(`${kWorker} has no line "const kRelease = …;" to write the release in`);
  // As a function, so that no "$" in the text is taken for a pattern.
  writeFileSync(join(to, kWorker), worker.replace(kPlaceholder, () => `const kRelease = ${JSON.stringify(files)};`));
  return { files };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (process.argv.length !== 4) {
    console.error('usage: node scripts/web-release.mjs FILES RELEASE');
    process.exit(2);
  }
  const { files } = writeRelease(process.argv[2], process.argv[3]);
  console.log(`release of ${Object.keys(files).length} files, index.html ${files[kEntry]}`);
}
