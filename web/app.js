// The page's start: its windows and menu work at once; the calculator once
// the core's module is compiled; the service worker last, once the page has
// all of its release: a page that cannot have the core installs nothing.
import { refuseCalculator, setupCalculator } from './calculator.js';
import { loadCore } from './core.js';
import { setupMenu } from './menu-bar.js';
import { setupWindows } from './windows.js';
import { registerWorker } from './worker-registration.js';

setupWindows();
setupMenu();
let core;
try {
  core = await loadCore();
} catch (error) {
  refuseCalculator();
  throw error;
}
setupCalculator(core);
registerWorker();
