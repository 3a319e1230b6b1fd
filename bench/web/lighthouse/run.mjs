// Lighthouse on the built page (build/web, scripts/web.sh --build), driving
// Debian's Chromium with the browser tests' arguments: RUNS runs with each
// profile, its default mobile one (a mid-range phone, 4× CPU slowdown, slow
// 4G, simulated) and its desktop one, and the median score of each category
// with the median of each of the performance score's metrics.
// Prints a table of the medians and each run's scores, and what each run
// found short of full marks. Needs tests/web's packages and this folder's
// (npm ci in both).
//   node bench/web/lighthouse/run.mjs [RUNS [ROOT]]   (3, build/web)
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argv } from 'node:process';
import lighthouse, { desktopConfig } from 'lighthouse';
import { chromiumOptions, serve } from '../../../tests/web/browser.mjs';

const runs = Number(argv[2] ?? 3);
// Another build of the page, such as an older release's, to compare with.
const root = argv[3];
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const profiles = [
  { name: 'mobile', config: undefined },
  { name: 'desktop', config: desktopConfig },
];
// The performance score's metrics, as Lighthouse displays them.
const metrics = [
  ['first-contentful-paint', 'FCP'],
  ['largest-contentful-paint', 'LCP'],
  ['total-blocking-time', 'TBT'],
  ['cumulative-layout-shift', 'CLS'],
  ['speed-index', 'SI'],
];
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];

// A fresh browser and profile for each run, its DevTools on a free port that
// it names on its standard error.
async function startChromium() {
  const profile = await mkdtemp(join(tmpdir(), 'kl-lighthouse-'));
  const browser = spawn(
    chromiumOptions.executablePath,
    [...chromiumOptions.args, '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const port = await new Promise((resolve, reject) => {
    const deadline = setTimeout(() => reject(new Error('Chromium named no DevTools port within 30 s')), 30_000);
    let said = '';
    browser.stderr.on('data', (chunk) => {
      said += chunk.toString();
      const found = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(said)?.[1];
      if (found) {
        clearTimeout(deadline);
        resolve(Number(found));
      }
    });
    browser.on('exit', (code) => reject(new Error(`Chromium ended (${code}) before naming its port`)));
  });
  const stop = async () => {
    const ended = new Promise((resolve) => browser.once('exit', resolve));
    browser.kill();
    await ended;
    await rm(profile, { recursive: true, force: true });
  };
  return { port, stop };
}

const server = await serve(root);
const scores = Object.fromEntries(profiles.map(({ name }) => [name, []]));
try {
  for (const profile of profiles) {
    for (let run = 0; run < runs; ++run) {
      const chromium = await startChromium();
      try {
        const result = await lighthouse(
          server.url,
          { port: chromium.port, logLevel: 'error', onlyCategories: categories, locale: 'en-US' },
          profile.config,
        );
        const { lhr } = result;
        if (lhr.runtimeError) throw new Error(`${profile.name}: ${lhr.runtimeError.message}`);
        const row = categories.map((category) => Math.round(lhr.categories[category].score * 100));
        const measured = metrics.map(([id]) => lhr.audits[id].numericValue);
        scores[profile.name].push({ row, measured });
        const shown = metrics.map(([id, short]) => `${short} ${lhr.audits[id].displayValue}`).join(', ');
        console.log(`${profile.name} run ${run + 1}: ${row.join(' ')} (${shown})`);
        // What fell short, by audit, so a score under 100 says why; the
        // unweighted audits (diagnostics) too, marked so.
        for (const category of categories) {
          for (const ref of lhr.categories[category].auditRefs) {
            const audit = lhr.audits[ref.id];
            const short = audit.scoreDisplayMode === 'metricSavings' ? audit.score < 1 : audit.score !== null && audit.score < 1;
            if (short) {
              const unweighted = ref.weight > 0 ? '' : ' (unweighted)';
              console.log(`  ${category}: ${audit.id} ${audit.score}${unweighted} ${audit.displayValue ?? ''}`);
            }
          }
        }
      } finally {
        await chromium.stop();
      }
    }
  }
} finally {
  server.stop();
}

// Times in seconds to a tenth, as Lighthouse shows them; the layout shift bare.
function metricText(id, value) {
  if (id === 'cumulative-layout-shift') return value.toFixed(3);
  if (id === 'total-blocking-time') return `${Math.round(value)} ms`;
  return `${(value / 1000).toFixed(1)} s`;
}
const heads = [...categories, ...metrics.map(([, short]) => short)];
console.log(`\n| Profile | ${heads.join(' | ')} |`);
console.log(`| --- |${' --- |'.repeat(heads.length)}`);
for (const { name } of profiles) {
  const runsOf = scores[name];
  const medians = categories.map((_, i) => median(runsOf.map(({ row }) => row[i])));
  const times = metrics.map(([id], i) => metricText(id, median(runsOf.map(({ measured }) => measured[i]))));
  console.log(`| ${name} | ${[...medians, ...times].join(' | ')} |`);
}
