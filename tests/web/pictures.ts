// The pictures of a window as a page shows them, and as the window's form
// says they must be shown (layout.json), for the windows' checks in every
// engine and the offline check in Chromium.
import { expect } from '@playwright/test';
import { shownRect, type WindowLayout } from './layout';

export interface PictureShown {
  id: string;
  // Where the element lies in the client, and how it draws its picture.
  rect: [number, number, number, number];
  fit: string;
  position: string;
  // What a screen reader says of it: the desktop's description too.
  description?: string;
}

// Playwright's page or an engine's (engines.mjs): a script run in the page.
interface Evaluating {
  evaluate<T, A>(fn: (arg: A) => T | Promise<T>, arg: A): Promise<T>;
}

// Each picture of a window, once decoded: where it lies and how it draws.
// Decoding before the browser has chosen a picture's source, which is empty
// until then, fails; so does a picture that failed to load.
export async function picturesShown(page: Evaluating, windowId: string): Promise<PictureShown[]> {
  await expect
    .poll(() =>
      page.evaluate(
        (id: string) =>
          [...document.querySelectorAll<HTMLImageElement>(`#${id} img`)].every(
            (picture) => picture.currentSrc !== '' && picture.complete,
          ),
        windowId,
      ),
    )
    .toBe(true);
  return page.evaluate(async (id: string) => {
    const pictures = [...document.querySelectorAll<HTMLImageElement>(`#${id} img`)];
    await Promise.all(pictures.map((picture) => picture.decode()));
    return pictures.map((picture): PictureShown => {
      const style = getComputedStyle(picture);
      return {
        id: picture.id,
        rect: [picture.offsetLeft, picture.offsetTop, picture.width, picture.height],
        fit: style.objectFit,
        position: style.objectPosition,
        description: picture.alt,
      };
    });
  }, windowId);
}

// What the window's picture controls should show: each picture at its
// natural size from the control's corner, the control cut by the client.
export const picturesOf = (window: WindowLayout): PictureShown[] =>
  window.controls
    .filter((control) => control.kind === 'picture')
    .map((control) => {
      const rect = shownRect(window, control);
      return {
        id: control.name,
        rect,
        fit: 'none',
        position: `${control.rect[0] - rect[0]}px ${control.rect[1] - rect[1]}px`,
        description: control.description,
      };
    });
