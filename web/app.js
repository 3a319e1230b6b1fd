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
let shownMessage = '';
function reportError(message, quoted) {
  focusBeforeError = document.activeElement;
  shownMessage = message;
  const long = message.length > kLongestWholeMessage;
  errorBox.classList.toggle('long', long);
  errorBox.showModal();
  showMessage(message, quoted, long);
  byId('errorOk').focus();
}
errorBox.addEventListener('close', () => focusBeforeError?.focus());
// Copying copies the message itself: the selected part, unit for unit, or,
// with nothing selected, all of it, as the desktop's box does.
errorBox.addEventListener('copy', (event) => {
  const selection = getSelection();
  const selected = selection.rangeCount > 0 && !selection.isCollapsed ? selection.getRangeAt(0).toString() : '';
  event.clipboardData.setData('text/plain', selected || shownMessage);
  event.preventDefault();
});

// Longer messages (a whole pasted field) are shown in a box of the widest
// size, in pieces of a whole number of lines that the browser lays out only
// when they scroll into view: laid out at once, 32,766 combining marks hold
// the page for seconds.
const kLongestWholeMessage = 2000;
const kLinesPerPiece = 16;

// The message as the box shows it, in pieces. The quoted refused text is in
// a <bdi>: whatever direction marks it holds stay inside it, and the words
// around it read left to right, while the text, what is copied and what a
// screen reader reads stay the message itself, with no marks added.
function showMessage(message, quoted, long) {
  const view = byId('errorMessage');
  view.replaceChildren();
  let unitsPerPiece = message.length;
  let lineHeight = 0;
  let unitsPerLine = 1;
  if (long) {
    const style = getComputedStyle(view);
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = style.font;
    unitsPerLine = Math.max(1, Math.floor(view.clientWidth / measure.measureText('0').width));
    unitsPerPiece = unitsPerLine * kLinesPerPiece;
    lineHeight = parseFloat(style.lineHeight);
  }
  const from = quoted?.start ?? 0;
  const to = from + (quoted?.length ?? 0);
  const pieces = [];
  for (let start = 0; start < message.length; ) {
    let end = Math.min(start + unitsPerPiece, message.length);
    // Never between the halves of a character.
    if (end < message.length && /[\uD800-\uDBFF]/.test(message[end - 1])) --end;
    const piece = document.createElement('div');
    const quoteStart = Math.min(Math.max(from, start), end);
    const quoteEnd = Math.min(Math.max(to, start), end);
    if (quoteStart < quoteEnd) {
      const isolated = document.createElement('bdi');
      isolated.textContent = message.slice(quoteStart, quoteEnd);
      piece.append(message.slice(start, quoteStart), isolated, message.slice(quoteEnd, end));
    } else {
      piece.textContent = message.slice(start, end);
    }
    if (long) {
      piece.className = 'piece';
      const lines = Math.ceil((end - start) / unitsPerLine);
      piece.style.containIntrinsicBlockSize = `auto ${lines * lineHeight}px`;
    }
    pieces.push(piece);
    start = end;
  }
  view.append(...pieces);
}

function setupCalculator(core) {
  let knownSeparator = null;
  const separator = () => (knownSeparator ??= localeSeparator());
  // Read again after the user changes the browser's languages.
  globalThis.addEventListener('languagechange', () => {
    knownSeparator = null;
  });

  // Typed and composed characters go through the key filter, each composed
  // character as one typed; pasting, dropping and deleting are the field's
  // own and the calculation reports what it cannot read. Enter in a field
  // does nothing: the button is no default button.
  const insertTyped = (field, text) => {
    for (const key of text) {
      const typed = core.filterKey(key, field.value, separator());
      if (typed !== null) field.setRangeText(typed, field.selectionStart, field.selectionEnd, 'end');
    }
  };
  for (const field of fields) {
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
      labels[i].textContent = text;
      labels[i].title = labels[i].scrollWidth > labels[i].clientWidth ? text : '';
    });
    if (outcome.error !== undefined) reportError(outcome.error, outcome.quoted);
  }
  calculateButton.addEventListener('click', calculate);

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

// The page is the desktop and these are its windows: the calculator centred
// in the view when it first shows, each other window at its own place,
// every one pulled back inside the view where it would reach past its right
// or bottom edge (never past its top-left corner), moved by its caption,
// raised when touched, and shown again where it was left.
const calculator = byId('calculator');
const secondaries = [...document.querySelectorAll('.secondary')];
// The control each window gives the focus to when it is activated.
const firstFocus = new Map([
  [calculator, calculateButton],
  [byId('exampleWindow'), byId('exampleWindow')],
  [byId('helpWindow'), byId('openExampleButton')],
  [byId('aboutWindow'), byId('closeButton')],
]);
const lastFocus = new Map();

const viewSize = () => [document.documentElement.clientWidth, document.documentElement.clientHeight];

function placeWindow(frame, x, y) {
  const [width, height] = viewSize();
  frame.style.left = `${Math.max(0, Math.min(x, width - frame.offsetWidth))}px`;
  frame.style.top = `${Math.max(0, Math.min(y, height - frame.offsetHeight))}px`;
  frame.dataset.placed = 'true';
  // A client larger than the view pans inside its window; the keyboard
  // can pan it too once it takes the focus.
  const client = frame.querySelector('.client');
  const pans = client.scrollWidth > client.clientWidth || client.scrollHeight > client.clientHeight;
  if (pans) client.tabIndex = 0;
  else client.removeAttribute('tabindex');
}
const keepInView = (frame) => placeWindow(frame, frame.offsetLeft, frame.offsetTop);

let topmost = 1;
const raise = (frame) => {
  frame.style.zIndex = String(++topmost);
};

function activate(frame) {
  raise(frame);
  const remembered = lastFocus.get(frame);
  const target = remembered?.checkVisibility() && !remembered.disabled ? remembered : firstFocus.get(frame);
  target.focus({ preventScroll: false });
}

function showWindow(frame) {
  if (frame.hidden) {
    frame.hidden = false;
    if (frame.dataset.placed) keepInView(frame);
    else placeWindow(frame, ...frame.dataset.place.split(' ').map(Number));
  }
  // A minimised window stays minimised; it comes to the front.
  if (frame.classList.contains('minimised')) {
    raise(frame);
    frame.querySelector('.minimise').focus();
  } else {
    lastFocus.delete(frame);
    activate(frame);
  }
}

// The window in front of the others after one closes.
function frontWindow() {
  const shown = [calculator, ...secondaries.filter((frame) => !frame.hidden)];
  return shown.reduce((front, frame) => (Number(frame.style.zIndex) > Number(front.style.zIndex) ? frame : front));
}

function closeWindow(frame) {
  frame.hidden = true;
  activate(frontWindow());
}

function setMinimised(frame, minimised) {
  frame.classList.toggle('minimised', minimised);
  const box = frame.querySelector('.minimise');
  box.setAttribute('aria-label', minimised ? 'Восстановить' : 'Свернуть');
  box.focus();
  keepInView(frame);
}

// Each window's Tab cycle, as on the desktop: the calculator's runs from its
// button through A, B and C, the menu bar being no stop; another window's
// through its controls, then its caption buttons, which a page has no other
// key to reach.
function tabCycle(frame) {
  const cycle =
    frame === calculator
      ? [calculateButton, ...fields]
      : [...frame.querySelectorAll('.client button, .client[tabindex="0"], .title-bar button')];
  return cycle.filter((control) => !control.disabled && control.checkVisibility());
}

function handleTab(frame, event) {
  const cycle = tabCycle(frame);
  event.preventDefault();
  if (cycle.length === 0) return;
  const at = cycle.indexOf(document.activeElement);
  const step = event.shiftKey ? -1 : 1;
  const next = at === -1 ? cycle.at(event.shiftKey ? -1 : 0) : cycle.at((at + step) % cycle.length);
  next.focus();
  // Entering a field by the keyboard selects its whole text.
  if (next instanceof HTMLInputElement) next.select();
}

// Moves a window with its caption, by mouse, pen or finger, as a desktop
// window moves; its caption stays within reach.
function dragByCaption(frame) {
  const bar = frame.querySelector('.title-bar');
  bar.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button') || event.button !== 0) return;
    const startX = event.clientX - frame.offsetLeft;
    const startY = event.clientY - frame.offsetTop;
    bar.setPointerCapture(event.pointerId);
    const move = (moved) => {
      const [width, height] = viewSize();
      const grip = 48;
      const x = Math.min(Math.max(moved.clientX - startX, grip - frame.offsetWidth), width - grip);
      const y = Math.min(Math.max(moved.clientY - startY, 0), height - bar.offsetHeight);
      frame.style.left = `${x}px`;
      frame.style.top = `${y}px`;
    };
    const stop = () => {
      bar.removeEventListener('pointermove', move);
      bar.removeEventListener('pointerup', stop);
      bar.removeEventListener('pointercancel', stop);
    };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
  });
}

function setupWindows() {
  for (const frame of [calculator, ...secondaries]) {
    if (frame !== calculator) frame.tabIndex = -1;
    frame.addEventListener('pointerdown', () => raise(frame), { capture: true });
    frame.addEventListener('focusin', (event) => {
      raise(frame);
      if (frame === calculator ? tabCycle(frame).includes(event.target) : event.target !== frame) {
        lastFocus.set(frame, event.target);
      }
    });
    frame.addEventListener('keydown', (event) => {
      if (event.key === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) handleTab(frame, event);
    });
    dragByCaption(frame);
  }
  for (const frame of secondaries) {
    frame.querySelector('.close').addEventListener('click', () => closeWindow(frame));
    frame.querySelector('.minimise')?.addEventListener('click', () => {
      setMinimised(frame, !frame.classList.contains('minimised'));
    });
  }
  byId('closeButton').addEventListener('click', () => closeWindow(byId('aboutWindow')));
  const centred = (length, size) => Math.floor((length - size) / 2);
  const [width, height] = viewSize();
  placeWindow(calculator, centred(width, calculator.offsetWidth), centred(height, calculator.offsetHeight));
  globalThis.addEventListener('resize', () => {
    for (const frame of [calculator, ...secondaries]) if (!frame.hidden) keepInView(frame);
  });
  setupMenu();
}

// The menu bar. As on the desktop it is no Tab stop: F10, or Alt pressed
// alone, takes the focus to it; the arrows, Home and End move between the
// items, an item's access key chooses it, Escape and Tab leave the menu.
// While the drop-down is open it takes all input, as a desktop menu does.
function setupMenu() {
  const helpMenuButton = byId('helpMenuButton');
  const aboutItem = byId('aboutItem');
  const helpMenu = byId('helpMenu');
  const titles = [helpMenuButton, aboutItem];
  const showMenu = (shown) => {
    helpMenu.hidden = !shown;
    helpMenuButton.setAttribute('aria-expanded', String(shown));
    for (const part of [calculator.querySelector('.client'), ...secondaries]) part.inert = shown;
  };
  const leaveMenu = () => {
    showMenu(false);
    activate(calculator);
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
  for (const opener of document.querySelectorAll('[data-opens]')) {
    opener.addEventListener('click', () => {
      showMenu(false);
      showWindow(byId(opener.dataset.opens));
    });
  }
  for (const title of titles) {
    title.addEventListener('keydown', (event) => {
      const at = titles.indexOf(title);
      if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
        titles.at((at + (event.key === 'ArrowRight' ? 1 : -1)) % titles.length).focus();
      } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && title === helpMenuButton) {
        openMenuAt(event.key === 'ArrowDown' ? 0 : -1);
      } else if (event.key === 'Escape' || event.key === 'Tab') {
        leaveMenu();
      } else {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
  }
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
      leaveMenu();
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
  document.addEventListener('click', (event) => {
    if (helpMenu.hidden) return;
    if (event.target.closest('.menu-bar')) {
      if (!helpMenuButton.contains(event.target)) showMenu(false);
    } else {
      leaveMenu();
    }
  });
  // Alt pressed and released alone, or F10, as a desktop menu bar takes them.
  let altAlone = false;
  document.addEventListener('keydown', (event) => {
    altAlone = event.key === 'Alt';
    if (event.key === 'F10' && !event.shiftKey && !event.altKey && !event.ctrlKey && calculator.contains(document.activeElement)) {
      event.preventDefault();
      helpMenuButton.focus();
    }
  });
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone && calculator.contains(document.activeElement)) {
      event.preventDefault();
      helpMenuButton.focus();
    }
    altAlone = false;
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
