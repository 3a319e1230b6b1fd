// The modal error box: the message of what the calculation refused, its
// quoted text isolated from the words around it, and OK.
const byId = (id) => document.getElementById(id);
const errorBox = byId('errorBox');

// The modal error box; OK gives the focus back to where it was.
let focusBeforeError = null;
let shownMessage = '';
export function reportError(message, quoted) {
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
