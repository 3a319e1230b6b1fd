// Two releases of the page as a host deploys them, for the update tests:
// release 1 is the build, its files a month old; release 2 is the same build
// with a new version text, a changed script, style sheet and pictures,
// written by the build's own step, the files it shares with release 1 as old
// as theirs.
import { appendFileSync, cpSync, mkdtempSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { webFiles } from './browser.mjs';
import { writeRelease } from '../../scripts/web-release.mjs';

// Each file of a release, named after its content but index.html, with the
// first digits of its SHA-256, as the build wrote them into the worker.
export interface Release {
  files: Record<string, string>;
}

// Whether a file's content is the one a release lists for the path it was
// asked for by: the build lists the SHA-256 of each, or its first digits.
export const belongs = (release: Release, path: string, hash: string): boolean =>
  Object.hasOwn(release.files, path) && hash.startsWith(release.files[path]);

// A path without the content's hash its name may carry.
export const plain = (path: string): string => path.replace(/\.[0-9a-f]{16}(?=\.[^./]+$)/, '');

export interface Deployed {
  root: string;
  release: Release;
  version: string;
}

// Both releases in a new folder (removed by the caller), and `halfway`:
// release 2's worker and page beside release 1's other files, a host caught
// half way through a deployment.
export function makeReleases(): { workDirectory: string; first: Deployed; second: Deployed; halfway: string } {
  const workDirectory = mkdtempSync(join(tmpdir(), 'kasterby-releases-'));
  const files1 = join(workDirectory, 'files-1');
  const files2 = join(workDirectory, 'files-2');
  cpSync(webFiles, files1, { recursive: true });
  cpSync(webFiles, files2, { recursive: true });

  const versionLabel = /(<p[^>]* id="versionLabel"[^>]*>)([^<]*)</;
  const html = readFileSync(join(files2, 'index.html'), 'utf8');
  const version1 = versionLabel.exec(html)?.[2];
  if (!version1) throw new Error('the page has no version text');
  const version2 = `${version1}.1`;
  writeFileSync(join(files2, 'index.html'), html.replace(versionLabel, (_, start) => `${start}${version2}<`));
  appendFileSync(join(files2, 'app.js'), '// Release 2.\n');
  appendFileSync(join(files2, 'style.css'), '/* Release 2. */\n');
  // Bytes after a JPEG's end are ignored by decoders.
  for (const picture of ['help_input.jpg', 'help_input@2x.jpg', 'example_chart.jpg', 'example_chart@2x.jpg']) {
    appendFileSync(join(files2, 'pictures', picture), 'release 2');
  }

  const root1 = join(workDirectory, 'release-1');
  const root2 = join(workDirectory, 'release-2');
  const release1: Release = writeRelease(files1, root1);
  const release2: Release = writeRelease(files2, root2);
  const monthAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000);
  for (const path of [...Object.keys(release1.files), 'service-worker.js']) {
    utimesSync(join(root1, path), monthAgo, monthAgo);
    // The same name is the same content.
    if (path !== 'index.html' && Object.hasOwn(release2.files, path)) utimesSync(join(root2, path), monthAgo, monthAgo);
  }

  const halfway = join(workDirectory, 'halfway');
  cpSync(root1, halfway, { recursive: true, preserveTimestamps: true });
  for (const path of ['service-worker.js', 'index.html']) cpSync(join(root2, path), join(halfway, path));

  return {
    workDirectory,
    first: { root: root1, release: release1, version: version1 },
    second: { root: root2, release: release2, version: version2 },
    halfway,
  };
}
