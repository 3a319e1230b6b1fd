// The page is the desktop and these are its windows: the calculator centred
// in the view when it first shows, each other window at its own place,
// every one pulled back inside the view where it would reach past its right
// or bottom edge (never past its top-left corner), moved by its caption,
// raised when touched, and shown again where it was left.
const byId = (id) => document.getElementById(id);
const calculateButton = byId('calculateButton');
const fields = [byId('editA'), byId('editB'), byId('editC')];

export const calculator = byId('calculator');
// The phone's layout, by the rule that links its style sheet (index.html).
export const phoneLayout = matchMedia(byId('phoneStyle').media);
export const secondaries = [...document.querySelectorAll('.secondary')];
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

export function activate(frame) {
  raise(frame);
  const remembered = lastFocus.get(frame);
  const target = remembered?.checkVisibility() && !remembered.disabled ? remembered : firstFocus.get(frame);
  // A window reaching past the view's edge is raised where it is: the page
  // never scrolls to show its control.
  target.focus({ preventScroll: true });
}

export function showWindow(frame) {
  if (frame.hidden) {
    frame.hidden = false;
    if (frame.dataset.placed) keepInView(frame);
    else placeWindow(frame, ...frame.dataset.place.split(' ').map(Number));
  }
  // A minimised window stays minimised; it comes to the front, and the
  // keyboard stays where it was, as on the desktop.
  if (frame.classList.contains('minimised')) {
    raise(frame);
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

// A press that hits no control (a caption, a group, a picture, a label, a
// window's background or the page's) leaves the keyboard where it is, as on
// the desktop, where only controls take it; a press in a window that does
// not have it activates that window. A control pressed takes the keyboard
// itself. A finger's tap arrives as the same press.
const kControls = 'button, input, [tabindex="0"]';
function keepFocusOffControls() {
  document.addEventListener('mousedown', (event) => {
    if (event.target.closest(kControls)) return;
    event.preventDefault();
    const frame = event.target.closest('.window');
    if (frame && !frame.contains(document.activeElement)) activate(frame);
  });
  // A field's label is no control either: a click on it leaves the field.
  for (const label of document.querySelectorAll('label')) {
    label.addEventListener('click', (event) => event.preventDefault());
  }
}

export function setupWindows() {
  keepFocusOffControls();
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
  const centreCalculator = () => {
    const [width, height] = viewSize();
    placeWindow(calculator, centred(width, calculator.offsetWidth), centred(height, calculator.offsetHeight));
  };
  centreCalculator();
  // A phone turned into a tablet's view, or back: the calculator changes size.
  phoneLayout.addEventListener('change', centreCalculator);
  globalThis.addEventListener('resize', () => {
    for (const frame of [calculator, ...secondaries]) if (!frame.hidden) keepInView(frame);
  });
}
