// The modal error box: the message of what the calculation refused, its
// quoted text isolated from the words around it, and OK. It keeps the
// keyboard on OK until it is closed, as the desktop's box does.
const byId = (id) => document.getElementById(id);
const errorBox = byId('errorBox');
const view = byId('errorMessage');
const ok = byId('errorOk');

// The core: where a quoted text needs isolation marks, and the layout's
// numbers the desktop uses too.
let core = null;
export function setupErrorBox(calculatorCore) {
  core = calculatorCore;
  errorBox.style.setProperty('--widest-message', `${core.messageLayout.widest}px`);
}

// The modal error box; OK, Enter, Space or Escape close it and give the
// focus back to where it was.
let focusBeforeError = null;
let shownMessage = '';
export function reportError(message, quoted) {
  focusBeforeError = document.activeElement;
  shownMessage = message;
  const long = message.length > core.messageLayout.longestMeasured;
  errorBox.classList.toggle('long', long);
  view.classList.remove('scrolls');
  view.replaceChildren();
  errorBox.showModal();
  showMessage(message, quoted, long);
  placeOnWholePixels();
  ok.focus();
}

// The box centred as the browser centres it, moved by less than a pixel
// onto whole pixels, as a window is placed: a box of an odd width stood
// half a pixel off, its text and edges smeared.
function placeOnWholePixels() {
  errorBox.style.translate = '';
  const { left, top } = errorBox.getBoundingClientRect();
  errorBox.style.translate = `${Math.round(left) - left}px ${Math.round(top) - top}px`;
}
globalThis.addEventListener('resize', () => {
  if (errorBox.open) placeOnWholePixels();
});
errorBox.addEventListener('close', () => focusBeforeError?.focus());

// A click on the message, the icon, the caption or beside the box leaves
// the focus on OK, where Enter and Space press it; Tab and Shift+Tab stay
// on it, the box's one control.
errorBox.addEventListener('focusout', (event) => {
  if (errorBox.open && event.relatedTarget !== ok) setTimeout(() => errorBox.open && ok.focus());
});
errorBox.addEventListener('keydown', (event) => {
  if (event.key !== 'Tab') return;
  event.preventDefault();
  ok.focus();
});

// Copying copies the message itself: the selected part, unit for unit, or,
// with nothing selected, all of it, as the desktop's box does.
errorBox.addEventListener('copy', (event) => {
  const selection = getSelection();
  const selected = selection.rangeCount > 0 && !selection.isCollapsed ? selection.getRangeAt(0).toString() : '';
  event.clipboardData.setData('text/plain', selected || shownMessage);
  event.preventDefault();
});

// Where a piece of at most `units` units from `start` ends: on a character
// (grapheme) boundary, found in the few units around the cut; inside a
// character longer than those (a letter with hundreds of marks), between
// two of its code points.
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
const kBoundaryWindow = 64;
function pieceEnd(text, start, units) {
  let end = start + units;
  if (end >= text.length) return text.length;
  const from = Math.max(start, end - kBoundaryWindow);
  const { index } = graphemes.segment(text.slice(from, end + kBoundaryWindow)).containing(end - from);
  if (index > 0) return from + index;
  if (/[\uDC00-\uDFFF]/.test(text[end]) && /[\uD800-\uDBFF]/.test(text[end - 1])) --end;
  return end;
}

// How many of the text's first units (at most `most`) one line `width`
// pixels wide holds, as measured in the view's font.
function unitsOnFirstLine(text, measure, width, most) {
  let [fits, over] = [1, Math.min(most, text.length) + 1];
  while (over - fits > 1) {
    const middle = Math.floor((fits + over) / 2);
    if (measure.measureText(text.slice(0, middle)).width <= width) fits = middle;
    else over = middle;
  }
  return fits;
}

// The text of message[start, end) as the box draws it: each part of the
// quoted text that needs them between its isolation marks, drawn by the
// style sheet, so that the text, what is copied and what a screen reader
// reads stay the message itself.
function drawnPiece(message, start, end, quoted) {
  const from = Math.min(Math.max(quoted.start - start, 0), end - start);
  const to = Math.min(Math.max(quoted.start + quoted.length - start, 0), end - start);
  const text = message.slice(start, end);
  const nodes = [];
  let at = 0;
  for (const part of from < to ? core.isolation(text, from, to - from) : []) {
    const isolated = document.createElement('bdi');
    isolated.textContent = text.slice(part.start, part.end);
    isolated.dataset.opening = part.opening;
    isolated.dataset.closing = part.closing;
    nodes.push(text.slice(at, part.start), isolated);
    at = part.end;
  }
  nodes.push(text.slice(at));
  return nodes;
}

// A message the box can show whole is one paragraph, wrapped, and the box
// grows with it; only a message taller than the box can be scrolls. A
// longer one (a whole pasted field) is shown in pieces of a whole number of
// lines that the browser lays out only when they scroll into view: laid out
// at once, 32,766 combining marks hold the page for seconds.
function showMessage(message, quoted, long) {
  const range = quoted ?? { start: 0, length: 0 };
  view.style.width = '';
  if (!long) {
    view.append(...drawnPiece(message, 0, message.length, range));
    // In whole pixels, as the desktop's label is wide, so that the box has
    // the desktop's width and OK its place.
    const width = view.getBoundingClientRect().width;
    if (!Number.isInteger(width)) view.style.width = `${Math.ceil(width)}px`;
    return;
  }
  const style = getComputedStyle(view);
  const lineHeight = parseFloat(style.lineHeight);
  const measure = document.createElement('canvas').getContext('2d');
  measure.font = style.font;
  const digitWidth = measure.measureText('0').width;
  // The box at its tallest; the message's share of it.
  const room = innerHeight - 16 - (errorBox.offsetHeight - view.offsetHeight);
  let unitsPerLine = Math.max(1, Math.floor(view.clientWidth / digitWidth));
  if (Math.ceil(message.length / unitsPerLine) * lineHeight > room) {
    view.classList.add('scrolls');
    unitsPerLine = Math.max(1, Math.floor(view.clientWidth / digitWidth));
  }
  const unitsPerPiece = unitsPerLine * core.messageLayout.linesPerPiece;
  // The first line starts with the message's quote, narrower than a digit:
  // the first piece takes as many units as that line holds, so that it too
  // ends where its last line is full.
  const firstLine = unitsOnFirstLine(message, measure, view.clientWidth, 2 * unitsPerLine);
  const pieces = [];
  for (let start = 0; start < message.length; ) {
    const end = pieceEnd(message, start, start === 0 ? unitsPerPiece - unitsPerLine + firstLine : unitsPerPiece);
    const piece = document.createElement('div');
    piece.className = 'piece';
    piece.append(...drawnPiece(message, start, end, range));
    const lines = Math.ceil((end - start) / unitsPerLine);
    piece.style.containIntrinsicBlockSize = `auto ${lines * lineHeight}px`;
    pieces.push(piece);
    start = end;
  }
  view.append(...pieces);
}
