// The page's behaviour. The arithmetic, the number texts, the error
// messages and the key filter's answers all come from the core's
// WebAssembly module; this script only moves texts between it and the page.
import { loadCore } from './core.js';

// The separator of the browser's language, as the desktop takes its locale's.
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

function setupCalculator(core, separator) {
  // Typed characters go through the key filter; pasting, dropping and
  // deleting are the field's own and the calculation reports what it cannot
  // read.
  for (const field of fields) {
    field.addEventListener('beforeinput', (event) => {
      if (event.inputType !== 'insertText' || event.data === null) return;
      event.preventDefault();
      for (const key of event.data) {
        const typed = core.filterKey(key, field.value, separator);
        if (typed !== null) field.setRangeText(typed, field.selectionStart, field.selectionEnd, 'end');
      }
    });
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') calculate();
    });
  }

  function calculate() {
    const outcome = core.calculate(fields[0].value, fields[1].value, fields[2].value, separator);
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
  helpMenuButton.addEventListener('click', () => {
    showMenu(helpMenu.hidden);
    if (!helpMenu.hidden) helpMenu.querySelector('button').focus();
  });
  document.addEventListener('click', (event) => {
    if (!helpMenu.hidden && !helpMenuButton.contains(event.target)) showMenu(false);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !helpMenu.hidden) {
      showMenu(false);
      helpMenuButton.focus();
    }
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
setupCalculator(await loadCore(fetch('kasterby_core.wasm')), localeSeparator());

// Works offline after the first visit; http://127.0.0.1 counts as secure.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js');
