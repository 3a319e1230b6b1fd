// Two releases of the page as a host deploys them, for the update tests:
// release 1 is the build, its files a month old; release 2 is the same build
// with a new version text, a changed script, style sheet and picture,
// written as a deployment writes them, and its release listed again by the
// build's own step.
import { appendFileSync, cpSync, mkdtempSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { webRoot } from './browser.mjs';
import { writeRelease } from '../../scripts/web-release.mjs';

export interface Release {
  name: string;
  files: Record<string, string>;
}

export interface Deployed {
  root: string;
  release: Release;
  version: string;
}

// What the build wrote into the worker.
export function releaseIn(directory: string): Release {
  const worker = readFileSync(join(directory, 'service-worker.js'), 'utf8');
  const line = /^const kRelease = (.*);$/m.exec(worker);
  if (!line) throw new Error(`no release in ${directory}`);
  return JSON.parse(line[1]);
}

// Both releases in a new folder (removed by the caller), and `halfway`:
// release 2's worker and page beside release 1's other files, a host caught
// half way through a deployment.
export function makeReleases(): { workDirectory: string; first: Deployed; second: Deployed; halfway: string } {
  const workDirectory = mkdtempSync(join(tmpdir(), 'kasterby-releases-'));
  const root1 = join(workDirectory, 'release-1');
  const root2 = join(workDirectory, 'release-2');
  cpSync(webRoot, root1, { recursive: true });
  const monthAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000);
  for (const path of [...Object.keys(releaseIn(root1).files), 'service-worker.js']) {
    utimesSync(join(root1, path), monthAgo, monthAgo);
  }
  cpSync(root1, root2, { recursive: true, preserveTimestamps: true });

  const versionLabel = /(<p[^>]* id="versionLabel"[^>]*>)([^<]*)</;
  const html = readFileSync(join(root2, 'index.html'), 'utf8');
  const version1 = versionLabel.exec(html)?.[2];
  if (!version1) throw new Error('the page has no version text');
  const version2 = `${version1}.1`;
  writeFileSync(join(root2, 'index.html'), html.replace(versionLabel, (_, start) => `${start}${version2}<`));
  appendFileSync(join(root2, 'app.js'), '// Release 2.\n');
  appendFileSync(join(root2, 'style.css'), '/* Release 2. */\n');
  // Bytes after a JPEG's end are ignored by decoders.
  for (const picture of ['help_input.jpg', 'help_input@2x.jpg']) appendFileSync(join(root2, 'pictures', picture), 'release 2');
  const release2: Release = writeRelease(root2);

  const halfway = join(workDirectory, 'halfway');
  cpSync(root1, halfway, { recursive: true, preserveTimestamps: true });
  for (const path of ['service-worker.js', 'index.html']) cpSync(join(root2, path), join(halfway, path));

  return {
    workDirectory,
    first: { root: root1, release: releaseIn(root1), version: version1 },
    second: { root: root2, release: release2, version: version2 },
    halfway,
  };
}
