// What the windows' forms must say, as every edition's tests read it: the
// windows' captions, client sizes, places, menu paths and controls
// (tests/behaviour/layout.json).
import { readFileSync } from 'node:fs';

export interface ControlLayout {
  name: string;
  kind: 'button' | 'group' | 'label' | 'field' | 'picture';
  parent?: string;
  // Left, top, width, height in the client (or the parent group); a label's
  // is its size at design, before it fits its text.
  rect: [number, number, number, number];
  text?: string;
  picture?: string;
  // A picture's short description: its alternative text, and on the desktop
  // its accessible name.
  description?: string;
}

export interface WindowLayout {
  form: string;
  caption: string;
  client: [number, number];
  place?: [number, number];
  opener?: string[];
  controls: ControlLayout[];
}

export const layout: Record<'calculator' | 'example' | 'help' | 'about', WindowLayout> = JSON.parse(
  readFileSync(new URL('../behaviour/layout.json', import.meta.url), 'utf8'),
).windows;

// The part of a control that the client shows: left, top, width, height.
export function shownRect(window: WindowLayout, control: ControlLayout): [number, number, number, number] {
  const [x, y, width, height] = control.rect;
  const left = Math.max(0, x);
  const top = Math.max(0, y);
  return [left, top, Math.min(x + width, window.client[0]) - left, Math.min(y + height, window.client[1]) - top];
}
