// Makes the page's windows from the desktop's forms, so that a control moved,
// resized, renamed or recoloured in Qt Designer changes on the page with no
// other edit. From app/*_window.ui it writes, into the built page:
//   forms.css    each window's client size and each control's place, size,
//                colours and font, as the form fixes them;
//   index.html   web/index.html with its {{window.control.property}} marks
//                filled: captions, texts, menu items, the windows' places.
// It fails when a mark names nothing in the forms, when a control of a form
// has no element of the same id in the page, or the reverse for a control
// the forms place.
//   node scripts/web-forms.mjs OUT_DIR
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { argv, exit } from 'node:process';

// Where the desktop's style ends a group box's contents: 3 pixels inside
// its frame on the right. A label wider than that is cut there, on both
// editions.
const kGroupContentsMargin = 3;

const root = new URL('..', import.meta.url).pathname;

// Each form and the page's element that stands for its window.
const kForms = [
  { name: 'calculator', file: 'app/calculator_window.ui', page: 'calculator' },
  { name: 'example', file: 'app/example_window.ui', page: 'exampleWindow' },
  { name: 'help', file: 'app/help_window.ui', page: 'helpWindow' },
  { name: 'about', file: 'app/about_window.ui', page: 'aboutWindow' },
];
// The page's stand-ins for faces it may lack, as app/startup.cpp has Qt
// substitute them.
const kFallbacks = {
  'MS Sans Serif': ['sans-serif'],
  'Monotype Corsiva': ['Z003', 'TeX Gyre Chorus', 'URW Chancery L', 'cursive'],
};
// The forms are laid out for 96 pixels per inch.
const pixels = (points) => Math.round((points * 96) / 72);

// ---- The forms as Python's XML parser reads them (scripts/ui-tree.py):
// elements with their attributes, children and text.
const parseForm = (file) =>
  JSON.parse(execFileSync('python3', [join(root, 'scripts/ui-tree.py'), join(root, file)], { encoding: 'utf8' }));

const child = (element, tag) => element.children.find((each) => each.tag === tag);
const childrenNamed = (element, tag) => element.children.filter((each) => each.tag === tag);
const number = (element, tag) => Number(child(element, tag).text);
const property = (widget, name) =>
  childrenNamed(widget, 'property').find((each) => each.attributes.name === name)?.children[0];

// ---- What a form says of a widget.
function rectOf(widget) {
  const rect = property(widget, 'geometry');
  return rect && { x: number(rect, 'x'), y: number(rect, 'y'), width: number(rect, 'width'), height: number(rect, 'height') };
}

function colourOf(widget, role) {
  const palette = property(widget, 'palette');
  const active = palette && child(palette, 'active');
  const entry = active && childrenNamed(active, 'colorrole').find((each) => each.attributes.role === role);
  const colour = entry && child(child(entry, 'brush'), 'color');
  return colour && `rgb(${number(colour, 'red')}, ${number(colour, 'green')}, ${number(colour, 'blue')})`;
}

function fontOf(widget) {
  const font = property(widget, 'font');
  if (!font) return null;
  const family = child(font, 'family')?.text;
  const size = child(font, 'pointsize');
  return {
    family,
    size: size && pixels(Number(size.text)),
    bold: child(font, 'bold')?.text === 'true',
    underline: child(font, 'underline')?.text === 'true',
  };
}

const stringOf = (widget, name) => {
  const value = property(widget, name);
  return value?.tag === 'string' ? value.text : undefined;
};

function cssFont(font) {
  const families = [font.family, ...(kFallbacks[font.family] ?? [])].map((family) =>
    /^[a-z-]+$/.test(family) ? family : `"${family}"`,
  );
  return [
    `font-family: ${families.join(', ')};`,
    `font-size: ${font.size}px;`,
    `font-weight: ${font.bold ? 'bold' : 'normal'};`,
    `text-decoration: ${font.underline ? 'underline' : 'none'};`,
  ].join(' ');
}

// ---- One form: its window and its widgets, each with the font it inherits.
function readForm(form) {
  const window = child(parseForm(form.file), 'widget');
  const windowFont = fontOf(window);
  const controls = [];
  const actions = new Map();
  const visit = (widget, parent, inherited) => {
    for (const each of childrenNamed(widget, 'widget')) {
      const font = { ...inherited, ...Object.fromEntries(Object.entries(fontOf(each) ?? {}).filter(([, v]) => v !== undefined)) };
      const control = { name: each.attributes.name, kind: each.attributes.class, widget: each, parent, font };
      if (control.kind === 'QMenuBar' || control.kind === 'QMenu' || control.kind === 'DropDownMenu') {
        visit(each, parent, font);
      } else if (control.kind === 'QWidget') {
        // The main window's central widget: its client area.
        visit(each, null, font);
      } else {
        controls.push(control);
        visit(each, control, font);
      }
    }
  };
  visit(window, null, windowFont);
  for (const action of childrenNamed(window, 'action')) actions.set(action.attributes.name, action);
  const menus = window.children
    .filter((each) => each.tag === 'widget' && each.attributes.class === 'QMenuBar')
    .flatMap((bar) => childrenNamed(bar, 'widget'));
  for (const menu of menus) actions.set(menu.attributes.name, menu);

  // The client: the central widget's fixed size, or the window's.
  const central = childrenNamed(window, 'widget').find((each) => each.attributes.class === 'QWidget');
  const fixed = central && property(central, 'minimumSize');
  const client = fixed ? { width: number(fixed, 'width'), height: number(fixed, 'height') } : rectOf(window);
  const place = property(window, 'framePosition');
  return {
    ...form,
    caption: stringOf(window, 'windowTitle'),
    client,
    place: place && { x: number(place, 'x'), y: number(place, 'y') },
    background: colourOf(window, 'Window'),
    font: windowFont,
    controls,
    actions,
  };
}

// ---- The style sheet.
function controlRules(form, control) {
  const id = `#${control.name}`;
  const rect = rectOf(control.widget);
  const rules = [];
  const text = stringOf(control.widget, 'text');
  switch (control.kind) {
    case 'QLabel':
    case 'ResultLabel': {
      if (text === undefined) {
        // A picture at its natural size from the control's corner, clipped
        // to the control and to the client.
        const left = Math.max(0, rect.x);
        const top = Math.max(0, rect.y);
        const width = Math.min(rect.x + rect.width, form.client.width) - left;
        const height = Math.min(rect.y + rect.height, form.client.height) - top;
        rules.push(`${id} { left: ${left}px; top: ${top}px; width: ${width}px; height: ${height}px; ` +
          `object-fit: none; object-position: ${rect.x - left}px ${rect.y - top}px; }`);
        break;
      }
      // A label fits its text, keeping its left edge; a text wider than its
      // group is cut at the group's inner edge.
      const limit = control.parent
        ? `max-width: ${rectOf(control.parent.widget).width - kGroupContentsMargin - rect.x}px; `
        : '';
      rules.push(`${id} { left: ${rect.x}px; top: ${rect.y}px; height: ${rect.height}px; line-height: ${rect.height}px; ${limit}${cssFont(control.font)} }`);
      const foreground = colourOf(control.widget, 'WindowText');
      const background = colourOf(control.widget, 'Window');
      if (foreground) rules.push(`${id} { color: ${foreground}; }`);
      if (background) rules.push(`${id} { background: ${background}; }`);
      break;
    }
    case 'QGroupBox':
      rules.push(`${id} { left: ${rect.x}px; top: ${rect.y}px; width: ${rect.width}px; height: ${rect.height}px; }`);
      rules.push(`${id} > .group-title { ${cssFont(control.font)} }`);
      break;
    default:
      rules.push(`${id} { left: ${rect.x}px; top: ${rect.y}px; width: ${rect.width}px; height: ${rect.height}px; ${cssFont(control.font)} }`);
  }
  return rules;
}

function styleSheet(forms) {
  const lines = [
    '/* Written by scripts/web-forms.mjs from app/*_window.ui: the windows\' client',
    '   sizes and colours, and every control\'s place, size, colours and font,',
    '   in client coordinates. Edit the forms, not this. */',
  ];
  for (const form of forms) {
    const window = `#${form.page}`;
    lines.push('', `/* ${form.file} */`);
    lines.push(`${window} { --client-width: ${form.client.width}px; --client-height: ${form.client.height}px; }`);
    // For what other parts of the page size after the window (the error box
    // after the calculator).
    lines.push(`:root { --${form.page}-client-width: ${form.client.width}px; }`);
    lines.push(`${window} > .client { width: ${form.client.width}px; height: ${form.client.height}px; }`);
    if (form.background) lines.push(`${window} { --window-grey: ${form.background}; }`);
    for (const control of form.controls) lines.push(...controlRules(form, control));
  }
  return `${lines.join('\n')}\n`;
}

// ---- The page's marks.
const escapeHtml = (text) => text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// A menu text: '&' marks the access key, which the page underlines.
const menuText = (text) =>
  escapeHtml(text).replace(/&amp;(&amp;|.)/g, (_, key) => (key === '&amp;' ? '&amp;' : `<span class="access-key">${key}</span>`));

function version() {
  const cmake = readFileSync(join(root, 'CMakeLists.txt'), 'utf8');
  return /project\([^)]*VERSION\s+([0-9.]+)/.exec(cmake)[1];
}

function markValue(forms, mark) {
  const [formName, ...path] = mark.split('.');
  const form = forms.find((each) => each.name === formName);
  if (!form) return undefined;
  if (path.length === 1 && path[0] === 'caption') return escapeHtml(form.caption);
  if (path.length === 1 && path[0] === 'place') return form.place && `${form.place.x} ${form.place.y}`;
  const [name, what] = path;
  if (form.actions.has(name)) {
    const action = form.actions.get(name);
    const text = stringOf(action, what === 'title' ? 'title' : 'text');
    return text === undefined ? undefined : menuText(text);
  }
  const control = form.controls.find((each) => each.name === name);
  if (!control) return undefined;
  let text = stringOf(control.widget, what);
  // The about window's version is the program's.
  if (text !== undefined && text.includes('%1')) text = text.replace('%1', version());
  return text === undefined ? undefined : escapeHtml(text);
}

function fillPage(forms, page) {
  const unknown = [];
  const filled = page.replace(/\{\{([\w.]+)\}\}/g, (whole, mark) => {
    const value = markValue(forms, mark);
    if (value === undefined) unknown.push(mark);
    return value ?? whole;
  });
  if (unknown.length) throw new Error(`web/index.html: marks that name nothing in the forms: ${unknown.join(', ')}`);
  // Every control of a form has its element, and every window its place.
  const ids = new Set([...filled.matchAll(/\sid="([^"]+)"/g)].map((match) => match[1]));
  const missing = forms.flatMap((form) => [
    ...(ids.has(form.page) ? [] : [form.page]),
    ...form.controls.map((control) => control.name).filter((name) => !ids.has(name)),
  ]);
  if (missing.length) throw new Error(`web/index.html has no element for ${missing.join(', ')}`);
  return filled;
}

const out = argv[2];
if (!out) {
  console.error('usage: node scripts/web-forms.mjs OUT_DIR');
  exit(2);
}
try {
  const forms = kForms.map(readForm);
  writeFileSync(join(out, 'forms.css'), styleSheet(forms));
  writeFileSync(join(out, 'index.html'), fillPage(forms, readFileSync(join(root, 'web/index.html'), 'utf8')));
  console.log(`forms: ${forms.map((form) => `${form.name} (${form.controls.length})`).join(', ')}`);
} catch (error) {
  console.error(`scripts/web-forms.mjs: ${error.message}`);
  exit(1);
}
