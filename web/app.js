// The page's start: its windows and menu work at once; the calculator once
// the core's module is compiled; the service worker last.
import { setupCalculator } from './calculator.js';
import { loadCore } from './core.js';
import { setupMenu } from './menu-bar.js';
import { setupWindows } from './windows.js';
import { registerWorker } from './worker-registration.js';

setupWindows();
setupMenu();
setupCalculator(await loadCore());
registerWorker();
