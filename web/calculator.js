// The calculator window's behaviour. The arithmetic, the number texts, the
// error messages and the key filter's answers all come from the core's
// WebAssembly module; this module only moves texts between it and the page.
import { reportError, setupErrorBox } from './error-box.js';
import { activate, calculator, phoneLayout } from './windows.js';

// The separator of the browser's language, as the desktop takes its
// locale's: its first character, '.' where the language gives none. A tag
// that names no language the browser knows ("C" or "POSIX" under WebKit with
// LANG=C.UTF-8, an empty one) takes '.' as the desktop's C locale does,
// rather than the browser's own default or an exception.
// The browser's first number format costs tens of milliseconds, so the
// calculator asks for it when it first needs it, not before it can be used.
function localeSeparator() {
  const language = navigator.language;
  let decimal;
  try {
    if (Intl.NumberFormat.supportedLocalesOf(language).length === 0) return '.';
    decimal = new Intl.NumberFormat(language).formatToParts(0.5).find((part) => part.type === 'decimal')?.value;
  } catch {
    return '.';
  }
  return decimal ? decimal[0] : '.';
}

const byId = (id) => document.getElementById(id);
const fields = [byId('editA'), byId('editB'), byId('editC')];
const labels = [byId('copLabel'), byId('opLabel'), byId('xopLabel')];
const calculateButton = byId('calculateButton');

// Without the core's module the calculator cannot work: its fields and
// button stay refused, and the window says why, for the next load to try
// again.
export function refuseCalculator() {
  byId('coreFailure').hidden = false;
}

export function setupCalculator(core) {
  setupErrorBox(core);
  let knownSeparator = null;
  const separator = () => (knownSeparator ??= localeSeparator());
  // Read again after the user changes the browser's languages.
  globalThis.addEventListener('languagechange', () => {
    knownSeparator = null;
  });

  // Typed and composed text goes through the key filter whole, with the
  // field's text and selection, and the field becomes what typing it key by
  // key would make it, a backspace among it deleting as the key does, in
  // one edit; pasting, dropping and deleting are the field's own and the
  // calculation reports what it cannot read. Enter in a field does nothing:
  // the button is no default button.
  // A filter that fails must not lose what was typed: the field takes the
  // whole text unfiltered, as it takes a paste (the calculation reports what
  // it cannot read), and the failure still reaches the console.
  const insertTyped = (field, text) => {
    let edit;
    try {
      edit = core.typeText(text, field.value, field.selectionStart, field.selectionEnd, separator());
    } catch (error) {
      field.setRangeText(text, field.selectionStart, field.selectionEnd, 'end');
      throw error;
    }
    if (edit !== null && (edit.from !== edit.to || edit.text !== '')) {
      field.setRangeText(edit.text, edit.from, edit.to, 'end');
    }
  };
  for (const field of fields) {
    // As on the desktop, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+A do nothing in a
    // field (the filter drops the characters they stand for there), while
    // Ctrl+Insert, Shift+Insert, Shift+Delete and the context menu copy,
    // paste and cut. The letters as typed, or where a layout types no
    // Latin letter there, the key's place.
    field.addEventListener('keydown', (event) => {
      if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      const letter = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase() : event.code.replace(/^Key/, '').toLowerCase();
      if ('acvx'.includes(letter) && letter.length === 1) event.preventDefault();
    });
    // Text without a key (an on-screen keyboard's word, a correction) too.
    field.addEventListener('beforeinput', (event) => {
      if (event.inputType !== 'insertText' && event.inputType !== 'insertReplacementText') return;
      const text = event.data ?? event.dataTransfer?.getData('text/plain');
      if (text === null || text === undefined || !event.cancelable) return;
      event.preventDefault();
      insertTyped(field, text);
    });
    // A composition cannot be refused while it runs: the field shows what
    // is being composed, underlined, and when it is committed takes back
    // its text from before and receives the composed characters as typed.
    let beforeComposing = null;
    field.addEventListener('compositionstart', () => {
      beforeComposing = { text: field.value, start: field.selectionStart, end: field.selectionEnd };
    });
    field.addEventListener('compositionend', (event) => {
      if (beforeComposing === null) return;
      const { text, start, end } = beforeComposing;
      beforeComposing = null;
      field.value = text;
      field.setSelectionRange(start, end);
      insertTyped(field, event.data ?? '');
    });
  }

  function calculate() {
    const outcome = core.calculate(fields[0].value, fields[1].value, fields[2].value, separator());
    const texts = outcome.texts ?? core.bareTexts();
    texts.forEach((text, i) => {
      labels[i].classList.remove('whole');
      labels[i].textContent = text;
      labels[i].title = labels[i].scrollWidth > labels[i].clientWidth ? text : '';
    });
    if (outcome.error !== undefined) reportError(outcome.error, outcome.quoted);
  }
  calculateButton.addEventListener('click', calculate);
  // A phone shows no tooltip: a tap on a cut level shows its whole text, and
  // another cuts it again.
  for (const label of labels) {
    label.addEventListener('click', () => {
      if (phoneLayout.matches && (label.classList.contains('whole') || label.scrollWidth > label.clientWidth)) {
        label.classList.toggle('whole');
      }
    });
  }

  for (const control of [...fields, calculateButton]) control.disabled = false;
  // The first control in the window's Tab order takes the focus, as on the
  // desktop, unless the user has already put it somewhere.
  if (document.activeElement === document.body) activate(calculator);
  document.documentElement.dataset.ready = 'true';
  // For bench/web: the moment the calculator can be used.
  performance.mark('calculator-usable');
  // Known before the first key in all but the quickest hands.
  (globalThis.requestIdleCallback ?? setTimeout)(() => separator());
}
