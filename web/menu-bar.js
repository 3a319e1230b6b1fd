import { activate, calculator, secondaries, showWindow } from './windows.js';

const byId = (id) => document.getElementById(id);

// The reading order of the browser's language, as the desktop takes its
// locale's: from the language's own text information where the browser
// gives it, else from the script the language is written in.
const rightToLeftScripts = new Set(['Adlm', 'Arab', 'Hebr', 'Mand', 'Nkoo', 'Rohg', 'Samr', 'Syrc', 'Thaa']);
function readsRightToLeft(language) {
  try {
    const locale = new Intl.Locale(language);
    const info = locale.textInfo ?? locale.getTextInfo?.();
    if (info?.direction) return info.direction === 'rtl';
    return rightToLeftScripts.has(locale.maximize().script);
  } catch {
    return false;
  }
}

// The menu bar. As on the desktop it is no Tab stop: F10, or Alt pressed
// alone, takes the focus to it, and on it leaves it; the arrows, Home and
// End move between the items, an item's access key chooses it, Escape and
// Tab leave the menu. While the drop-down is open it takes all input, as a
// desktop menu does. In a language read from right to left the bar alone
// follows it, its items from the right edge and the arrows going the way
// they point; the drop-down reads left to right.
export function setupMenu() {
  const bar = document.querySelector('.menu-bar');
  const followLanguage = () => {
    bar.dir = readsRightToLeft(navigator.language) ? 'rtl' : 'ltr';
  };
  followLanguage();
  globalThis.addEventListener('languagechange', followLanguage);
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
      // A window that stays minimised takes no keyboard: it goes back to the
      // calculator, where it was before the menu took it.
      const focused = document.activeElement;
      if (!focused || focused === document.body || bar.contains(focused)) activate(calculator);
    });
  }
  for (const title of titles) {
    title.addEventListener('keydown', (event) => {
      const at = titles.indexOf(title);
      if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
        const forward = (event.key === 'ArrowRight') === (bar.dir !== 'rtl');
        titles.at((at + (forward ? 1 : -1)) % titles.length).focus();
      } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && title === helpMenuButton) {
        // Either arrow opens the drop-down at its first item, as desktop
        // menu bars (Qt's, GTK's) do.
        openMenuAt(0);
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
      if (titles.includes(document.activeElement)) leaveMenu();
      else helpMenuButton.focus();
    }
  });
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone && calculator.contains(document.activeElement)) {
      event.preventDefault();
      if (titles.includes(document.activeElement)) leaveMenu();
      else helpMenuButton.focus();
    }
    altAlone = false;
  });
}
