// The page's behaviour. The arithmetic, the number texts, the error
// messages and the key filter's answers all come from the core's
// WebAssembly module; this script only moves texts between it and the page.
import { loadCore } from './core.js';

// The separator of the browser's language, as the desktop takes its locale's.
// The browser's first number format costs tens of milliseconds, so the
// calculator asks for it when it first needs it, not before it can be used.
function localeSeparator() {
  const parts = new Intl.NumberFormat(navigator.language).formatToParts(0.5);
  return parts.find((part) => part.type === 'decimal')?.value === ',' ? ',' : '.';
}

const byId = (id) => document.getElementById(id);
const fields = [byId('editA'), byId('editB'), byId('editC')];
const labels = [byId('copLabel'), byId('opLabel'), byId('xopLabel')];
const calculateButton = byId('calculateButton');
const errorBox = byId('errorBox');

// The modal error box; OK gives the focus back to where it was.
let focusBeforeError = null;
function reportError(message) {
  focusBeforeError = document.activeElement;
  byId('errorMessage').textContent = message;
  errorBox.showModal();
  byId('errorOk').focus();
}
errorBox.addEventListener('close', () => focusBeforeError?.focus());

function setupCalculator(core) {
  let knownSeparator = null;
  const separator = () => (knownSeparator ??= localeSeparator());
  // Read again after the user changes the browser's languages.
  globalThis.addEventListener('languagechange', () => {
    knownSeparator = null;
  });

  // Typed characters go through the key filter; pasting, dropping and
  // deleting are the field's own and the calculation reports what it cannot
  // read.
  for (const field of fields) {
    field.addEventListener('beforeinput', (event) => {
      if (event.inputType !== 'insertText' || event.data === null) return;
      event.preventDefault();
      for (const key of event.data) {
        const typed = core.filterKey(key, field.value, separator());
        if (typed !== null) field.setRangeText(typed, field.selectionStart, field.selectionEnd, 'end');
      }
    });
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') calculate();
    });
  }

  function calculate() {
    const outcome = core.calculate(fields[0].value, fields[1].value, fields[2].value, separator());
    const texts = outcome.texts ?? core.bareTexts();
    texts.forEach((text, i) => {
      labels[i].textContent = text;
      labels[i].title = labels[i].scrollWidth > labels[i].clientWidth ? text : '';
    });
    if (outcome.error !== undefined) reportError(outcome.error);
  }
  calculateButton.addEventListener('click', calculate);

  for (const control of [...fields, calculateButton]) control.disabled = false;
  document.documentElement.dataset.ready = 'true';
  // For bench/web: the moment the calculator can be used.
  performance.mark('calculator-usable');
  // Known before the first key in all but the quickest hands.
  (globalThis.requestIdleCallback ?? setTimeout)(() => separator());
}

// The secondary windows: shown beside the calculator the first time; hidden
// when closed, so that each comes back where it was.
function setupWindows() {
  const helpMenuButton = byId('helpMenuButton');
  const helpMenu = byId('helpMenu');
  const showMenu = (shown) => {
    helpMenu.hidden = !shown;
    helpMenuButton.setAttribute('aria-expanded', String(shown));
  };
  const items = [...helpMenu.querySelectorAll('[role="menuitem"]')];
  const openMenuAt = (index) => {
    showMenu(true);
    items.at(index).focus();
  };
  helpMenuButton.addEventListener('click', () => {
    if (helpMenu.hidden) openMenuAt(0);
    else showMenu(false);
  });
  helpMenuButton.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      openMenuAt(event.key === 'ArrowDown' ? 0 : -1);
    }
  });
  // The keys of a desktop menu: the arrows, Home and End move between the
  // items, an item's access key chooses it, Escape and Tab leave the menu.
  helpMenu.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const at = items.indexOf(document.activeElement);
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: -1 };
    const chosen = items.find((item) => item.getAttribute('aria-keyshortcuts') === event.key);
    if (event.key in moves) {
      items.at(moves[event.key] % items.length).focus();
    } else if (chosen) {
      chosen.click();
    } else if (event.key === 'Escape') {
      showMenu(false);
      helpMenuButton.focus();
    } else if (event.key === 'Tab') {
      showMenu(false);
      return;
    } else {
      return;
    }
    event.preventDefault();
  });
  document.addEventListener('click', (event) => {
    if (!helpMenu.hidden && !helpMenuButton.contains(event.target)) showMenu(false);
  });

  let topmost = 1;
  const raise = (window) => {
    window.style.zIndex = String(++topmost);
  };
  for (const opener of document.querySelectorAll('[data-opens]')) {
    opener.addEventListener('click', () => {
      const window = byId(opener.dataset.opens);
      window.hidden = false;
      raise(window);
      window.querySelector('.close').focus();
    });
  }
  for (const window of document.querySelectorAll('.secondary')) {
    const close = () => {
      window.hidden = true;
      calculateButton.focus();
    };
    window.querySelector('.close').addEventListener('click', close);
    window.addEventListener('pointerdown', () => raise(window));
    dragByCaption(window);
  }
  byId('closeButton').addEventListener('click', () => byId('aboutWindow').querySelector('.close').click());
}

// Moves a window with its caption, as a desktop window moves.
function dragByCaption(window) {
  const caption = window.querySelector('.caption');
  caption.addEventListener('pointerdown', (event) => {
    if (event.target !== caption) return;
    const startX = event.clientX - window.offsetLeft;
    const startY = event.clientY - window.offsetTop;
    caption.setPointerCapture(event.pointerId);
    const move = (moved) => {
      window.style.left = `${moved.clientX - startX}px`;
      window.style.top = `${Math.max(0, moved.clientY - startY)}px`;
    };
    caption.addEventListener('pointermove', move);
    caption.addEventListener('pointerup', () => caption.removeEventListener('pointermove', move), {
      once: true,
    });
  });
}

setupWindows();
setupCalculator(await loadCore());

// Works offline after the first visit; http://127.0.0.1 counts as secure.
// Each visit looks for a new release at once, in the background: browsers
// look on their own only once the page has been quiet for a while.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('service-worker.js').then((registration) => registration.update().catch(() => {}));
}
