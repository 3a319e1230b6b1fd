import { appendFileSync } from 'node:fs';

// Prints, after each run, what the shared tables' rows did in it: how many
// passed, were skipped (with their reasons) or failed, per project (per
// engine), with the rows' own time and the run's; then the same for all the
// run's tests, which it also appends to the file KL_SUMMARY_FILE names
// (./test.sh's summary of its phases), if any.
export default class RowsReporter {
  onBegin() {
    this.started = Date.now();
    /** @type {Map<string, { passed: number, skipped: Map<string, number>, failed: number, ms: number }>} */
    this.projects = new Map();
    /** @type {Map<string, { passed: number, skipped: string[], failed: string[] }>} */
    this.all = new Map();
  }

  onTestEnd(test, result) {
    const name = test.parent.project()?.name ?? '?';
    if (!this.all.has(name)) this.all.set(name, { passed: 0, skipped: [], failed: [] });
    const tests = this.all.get(name);
    if (result.status === 'passed') ++tests.passed;
    else if (result.status === 'skipped') {
      const why = test.annotations.find((note) => note.type === 'skip')?.description || '(no reason given)';
      tests.skipped.push(`  skipped ${test.title}: ${why}`);
    } else tests.failed.push(`  failed ${test.title}`);
    if (!test.location.file.endsWith('behaviour.test.ts')) return;
    const project = test.parent.project()?.name ?? '?';
    if (!this.projects.has(project)) this.projects.set(project, { passed: 0, skipped: new Map(), failed: 0, ms: 0 });
    const counts = this.projects.get(project);
    counts.ms += result.duration;
    if (result.status === 'passed') ++counts.passed;
    else if (result.status === 'skipped') {
      const reason = test.annotations.find((note) => note.type === 'skip')?.description ?? '';
      counts.skipped.set(reason, (counts.skipped.get(reason) ?? 0) + 1);
    } else ++counts.failed;
  }

  onEnd() {
    const wall = ((Date.now() - this.started) / 1000).toFixed(0);
    for (const [project, counts] of this.projects) {
      const skipped = [...counts.skipped.values()].reduce((sum, n) => sum + n, 0);
      console.log(
        `[${project}] table rows: ${counts.passed} passed, ${skipped} skipped, ${counts.failed} failed; ` +
          `rows ${(counts.ms / 1000).toFixed(0)} s, whole run ${wall} s`,
      );
      for (const [reason, n] of counts.skipped) console.log(`  skipped ${n}: ${reason}`);
    }
    const lines = [];
    for (const [project, tests] of this.all) {
      const total = tests.passed + tests.skipped.length + tests.failed.length;
      lines.push(
        `web ${project}: ${total} tests, ${tests.passed} passed, ${tests.failed.length} failed, ` +
          `${tests.skipped.length} skipped`,
        ...tests.failed,
        ...tests.skipped,
      );
    }
    console.log(lines.join('\n'));
    if (process.env.KL_SUMMARY_FILE) appendFileSync(process.env.KL_SUMMARY_FILE, lines.join('\n') + '\n');
  }

  printsToStdio() {
    return false;
  }
}
