// The three browser engines behind one small page interface, so that the
// behaviour table, the offline and accessibility checks and the screenshots
// drive each the same way:
//   chromium  Debian's Chromium through Playwright (the DevTools protocol)
//   firefox   Debian's Firefox ESR through puppeteer-core (WebDriver BiDi)
//   webkit    Debian's WebKitGTK: WebKitWebDriver with its MiniBrowser,
//             through selenium-webdriver (classic WebDriver), on an Xvfb
//             display of its own: MiniBrowser has no headless mode
// Plain JavaScript, as browser.mjs, for the scripts that run under Node.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { Builder, Key } from 'selenium-webdriver';
import { chromiumOptions } from './browser.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

export class Unsupported extends Error {}

/**
 * @typedef {object} EnginePage
 * @property {string} engine
 * @property {(url: string) => Promise<void>} goto
 * @property {() => Promise<string>} url
 * @property {<T>(fn: (arg: any) => T | Promise<T>, arg?: any) => Promise<T>} evaluate
 * @property {(source: string) => Promise<void>} runScript  a script of the driver's own, past the page's policy
 * @property {(selector: string) => Promise<void>} click  a tap on a touch page
 * @property {(selector: string, at: [number, number]) => Promise<void>} clickAt  a click (a tap on a touch page)
 *   `at` pixels from the element's top-left corner
 * @property {(at: [number, number]) => Promise<void>} clickPoint  a click (a tap on a touch page) at a point of the view,
 *   whatever is drawn there
 * @property {(selector: string, from: [number, number], by: [number, number]) => Promise<void>} drag
 *   presses the mouse at `from` (pixels from the element's top-left corner), moves it by `by` in steps, releases it
 * @property {(selector: string, from: [number, number], by: [number, number]) => Promise<void>} swipe
 *   a finger on a touch page, as `drag` moves the mouse (Chromium's touch emulation only)
 * @property {(key: string) => Promise<void>} press  Playwright's names: "Shift+Tab", "Control+V", "End"
 * @property {(text: string) => Promise<void>} type
 * @property {(text: string) => Promise<void>} setClipboard
 * @property {(text: string) => Promise<void>} compose  commits text through the engine's input method
 * @property {(selector?: string) => Promise<Buffer>} screenshot  PNG of the view or of one element
 * @property {(width: number, height: number) => Promise<{ width: number, height: number }>} setViewport
 * @property {() => Promise<EnginePage>} sibling  another page of the same browser and size
 * @property {() => Promise<void>} close
 */

/**
 * @typedef {object} Engine
 * @property {string} name
 * @property {string} version
 * @property {(viewport?: { width: number, height: number }, options?: { touch?: boolean }) => Promise<EnginePage>} newPage
 *   `touch`: a phone's touch screen, Chromium's only
 * @property {() => Promise<void>} close
 */

const splitKey = (key) => {
  const parts = key.split('+');
  return { modifiers: parts.slice(0, -1), main: parts[parts.length - 1] };
};

// ---- Chromium through Playwright.

/** @returns {Promise<Engine>} */
async function launchChromium(language) {
  const browser = await chromium.launch(chromiumOptions);
  const newPage = async (viewport = { width: 1280, height: 900 }, { touch = false } = {}) => {
    const context = await browser.newContext({
      locale: language,
      viewport,
      hasTouch: touch,
      isMobile: touch,
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    return chromiumPage(await context.newPage(), true, touch);
  };
  return { name: 'chromium', version: browser.version(), newPage, close: () => browser.close() };
}

/** @param {import('playwright-core').Page} page */
function chromiumPage(page, ownsContext, touch = false) {
  return {
    engine: 'chromium',
    playwright: page,
    goto: async (url) => void (await page.goto(url)),
    url: async () => page.url(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    runScript: async (source) => void (await page.evaluate(source)),
    // On a touch screen a click is a finger's tap, as its user gives it.
    click: (selector) => (touch ? page.tap(selector) : page.click(selector)),
    clickAt: (selector, [x, y]) =>
      touch ? page.locator(selector).tap({ position: { x, y } }) : page.locator(selector).click({ position: { x, y } }),
    clickPoint: ([x, y]) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    drag: async (selector, [x, y], [dx, dy]) => {
      const box = await page.locator(selector).boundingBox();
      if (!box) throw new Error(`${selector} is not shown`);
      await page.mouse.move(box.x + x, box.y + y);
      await page.mouse.down();
      await page.mouse.move(box.x + x + dx, box.y + y + dy, { steps: 10 });
      await page.mouse.up();
    },
    // The protocol's touch events: Playwright's touchscreen only taps.
    swipe: async (selector, [x, y], [dx, dy]) => {
      if (!touch) throw new Error('a swipe needs a touch page');
      const box = await page.locator(selector).boundingBox();
      if (!box) throw new Error(`${selector} is not shown`);
      const session = await page.context().newCDPSession(page);
      const at = (step) => [{ x: box.x + x + (dx * step) / 10, y: box.y + y + (dy * step) / 10 }];
      await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
      for (let step = 1; step <= 10; ++step) {
        await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(step) });
      }
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await session.detach();
    },
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    setClipboard: (text) => page.evaluate((clip) => navigator.clipboard.writeText(clip), text),
    // Chromium's own composition: what is composed shown first, then committed.
    compose: async (text) => {
      const session = await page.context().newCDPSession(page);
      await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      await session.send('Input.insertText', { text });
      await session.detach();
    },
    screenshot: (selector) => (selector ? page.locator(selector).screenshot() : page.screenshot()),
    setViewport: async (width, height) => {
      await page.setViewportSize({ width, height });
      return { width, height };
    },
    sibling: async () => chromiumPage(await page.context().newPage(), false, touch),
    close: () => (ownsContext ? page.context().close() : page.close()),
  };
}

// ---- Firefox ESR through WebDriver BiDi.

/** @returns {Promise<Engine>} */
async function launchFirefox(language) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    extraPrefsFirefox: {
      'intl.accept_languages': language,
      'intl.locale.requested': language,
      // Scripts' writes to the clipboard without a user's gesture: the
      // driver's evaluation is none.
      'dom.events.testing.asyncClipboard': true,
    },
  });
  const newPage = async (viewport = { width: 1280, height: 900 }, { touch = false } = {}) => {
    if (touch) throw new Unsupported('touch screens are emulated in Chromium only');
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    return firefoxPage(page, context);
  };
  return { name: 'firefox', version: await browser.version(), newPage, close: () => browser.close() };
}

/**
 * @param {import('puppeteer-core').Page} page
 * @param {import('puppeteer-core').BrowserContext | null} context the page's own, closed with it
 */
function firefoxPage(page, context) {
  const element = async (selector) => {
    const found = await page.$(selector);
    if (!found) throw new Error(`no ${selector} in the page`);
    return found;
  };
  // Playwright's "Control+A" as puppeteer's keys.
  const keyName = (name) => (name === 'Space' ? ' ' : name.length === 1 ? name.toLowerCase() : name);
  return {
    engine: 'firefox',
    goto: async (url) => void (await page.goto(url)),
    url: async () => page.url(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    runScript: async (source) => void (await page.evaluate(source)),
    click: (selector) => page.click(selector),
    clickAt: async (selector, [x, y]) => (await element(selector)).click({ offset: { x, y } }),
    clickPoint: ([x, y]) => page.mouse.click(x, y),
    drag: async (selector, [x, y], [dx, dy]) => {
      const box = await (await element(selector)).boundingBox();
      if (!box) throw new Error(`${selector} is not shown`);
      await page.mouse.move(box.x + x, box.y + y);
      await page.mouse.down();
      await page.mouse.move(box.x + x + dx, box.y + y + dy, { steps: 10 });
      await page.mouse.up();
    },
    swipe: async () => {
      throw new Unsupported('touch screens are emulated in Chromium only');
    },
    press: async (key) => {
      const { modifiers, main } = splitKey(key);
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.keyboard.press(keyName(main));
      for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
    },
    type: (text) => page.keyboard.type(text),
    setClipboard: (text) => page.evaluate((clip) => navigator.clipboard.writeText(clip), text),
    compose: async () => {
      throw new Unsupported('WebDriver BiDi has no input method: its input actions send keys only');
    },
    screenshot: async (selector) =>
      Buffer.from(selector ? await (await element(selector)).screenshot() : await page.screenshot()),
    setViewport: async (width, height) => {
      await page.setViewport({ width, height });
      return { width, height };
    },
    sibling: async () => {
      const other = await page.browserContext().newPage();
      const viewport = page.viewport();
      if (viewport) await other.setViewport(viewport);
      return firefoxPage(other, null);
    },
    close: () => (context ? context.close() : page.close()),
  };
}

// ---- WebKitGTK through classic WebDriver.

// The port a process listens on, from the kernel's table of its sockets:
// WebKitWebDriver, told port 0, takes a free one and prints nothing.
function listeningPort(pid) {
  const inodes = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const link = readlinkSync(`/proc/${pid}/fd/${fd}`);
      const inode = /^socket:\[(\d+)\]$/.exec(link)?.[1];
      if (inode) inodes.add(inode);
    } catch {
      // Closed meanwhile.
    }
  }
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    // State 0A: listening.
    if (fields.length > 9 && fields[3] === '0A' && inodes.has(fields[9])) {
      return parseInt(fields[1].split(':')[1], 16);
    }
  }
  return null;
}

async function until(what, condition, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The X server, drivers and clipboard owners this process started end with
// it, also when a test run is cut short.
const started = new Set();
process.on('exit', () => {
  for (const child of started) child.kill();
});
function startProcess(...args) {
  const child = spawn(...args);
  started.add(child);
  child.on('exit', () => started.delete(child));
  return child;
}

// Xvfb on a display number of its own choosing (-displayfd), as the desktop's
// end-to-end tests start it.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    let out = '';
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk;
      if (out.endsWith('\n')) resolve({ display: `:${out.trim()}`, stop: () => xvfb.kill() });
    });
  });
}

// WebKitGTK takes its language from the locale (navigator.language "C"
// under LANG=C.UTF-8, "en-US" for a locale that is not installed), so a
// language other than C is given as a locale compiled for the run.
function localeEnvironment(language, directory) {
  if (language === 'C') return { LANG: 'C.UTF-8' };
  const name = `${language.replace('-', '_')}.UTF-8`;
  const built = spawnSync('localedef', ['-i', language.replace('-', '_'), '-f', 'UTF-8', join(directory, name)], {
    stdio: 'ignore',
  });
  if (built.status !== 0 && built.status !== 1) throw new Error(`localedef ${name} failed`);
  return { LOCPATH: directory, LANG: name };
}

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/** @returns {Promise<Engine>} */
async function launchWebKit(language) {
  const work = mkdtempSync(join(tmpdir(), 'kasterby-webkit-'));
  const xvfb = await startXvfb();
  const env = { ...process.env, DISPLAY: xvfb.display, ...localeEnvironment(language, work) };
  delete env.LANGUAGE;
  delete env.LC_ALL;
  // WebKitWebDriver holds one session at a time, and MiniBrowser opens no
  // second window in one: a page and the page beside it (a reference
  // drawing) each take a driver of their own, started when first needed.
  const drivers = [];
  const driverServer = async (index) => {
    if (drivers[index] === undefined) {
      const driverProcess = startProcess('WebKitWebDriver', ['--port=0'], { env, stdio: 'ignore' });
      drivers[index] = { process: driverProcess, server: null };
      const port = await until('WebKitWebDriver to listen', () => listeningPort(driverProcess.pid));
      drivers[index].server = `http://127.0.0.1:${port}`;
    }
    return drivers[index].server;
  };
  // One X clipboard owner at a time: xclip in the foreground, serving the
  // text until the next one takes over or the engine closes.
  let clipboardOwner = null;
  const setClipboard = async (text) => {
    clipboardOwner?.kill();
    clipboardOwner = startProcess('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
    clipboardOwner.stdin.end(text);
    await until('the clipboard to hold the text', () => {
      const held = spawnSync('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' });
      return held.status === 0 && held.stdout === text;
    });
  };
  // Each page a session of its own: a fresh, ephemeral profile.
  const newPage = async (viewport = { width: 1280, height: 900 }, { touch = false } = {}, driverIndex = 0) => {
    if (touch) throw new Unsupported('touch screens are emulated in Chromium only');
    const driver = await new Builder()
      .usingServer(await driverServer(driverIndex))
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] },
      })
      .build();
    // A key as the X server delivers it, to this page's own browser window.
    const xKey = (key) => {
      const browser = spawnSync('pgrep', ['-P', String(drivers[driverIndex].process.pid), '-x', 'MiniBrowser'], { encoding: 'utf8' });
      const window = spawnSync('xdotool', ['search', '--pid', browser.stdout.trim(), '--onlyvisible'], { env, encoding: 'utf8' });
      const xdotool = spawnSync('xdotool', ['windowfocus', '--sync', window.stdout.trim().split('\n').at(-1), 'key', key], { env });
      if (xdotool.status !== 0) throw new Error(`xdotool key ${key} failed: ${xdotool.stderr}`);
    };
    const page = webkitPage(driver, setClipboard, (size) => newPage(size, {}, driverIndex + 1), xKey);
    await page.setViewport(viewport.width, viewport.height);
    return page;
  };
  const probe = await newPage();
  const version = await probe.browserVersion();
  await probe.close();
  return {
    name: 'webkit',
    version: `WebKitGTK ${version}`,
    newPage,
    close: async () => {
      clipboardOwner?.kill();
      for (const driver of drivers) driver.process.kill();
      xvfb.stop();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

const webdriverKeys = {
  Tab: Key.TAB,
  Shift: Key.SHIFT,
  Control: Key.CONTROL,
  Alt: Key.ALT,
  Enter: Key.ENTER,
  Space: ' ',
  Escape: Key.ESCAPE,
  Backspace: Key.BACK_SPACE,
  Delete: Key.DELETE,
  Insert: Key.INSERT,
  End: Key.END,
  Home: Key.HOME,
  ArrowUp: Key.ARROW_UP,
  ArrowDown: Key.ARROW_DOWN,
  ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT,
  F10: Key.F10,
};
const webdriverKey = (name) => {
  if (name in webdriverKeys) return webdriverKeys[name];
  if (name.length === 1) return name.toLowerCase();
  throw new Error(`no WebDriver key for ${name}`);
};

/**
 * @param {import('selenium-webdriver').WebDriver} driver the page's own session
 * @param {(text: string) => Promise<void>} setClipboard
 * @param {(viewport: { width: number, height: number }) => Promise<EnginePage>} newPage
 * @param {(key: string) => void} xKey  a key in xdotool's names, through the X server
 */
// WebKit's automation turns Ctrl+V into its paste, but not Shift+Insert,
// Ctrl+Insert and Shift+Delete, which a user's keys on the X server do
// paste, copy and cut: these go through the X server.
const xKeys = { 'Shift+Insert': 'shift+Insert', 'Control+Insert': 'ctrl+Insert', 'Shift+Delete': 'shift+Delete' };

function webkitPage(driver, setClipboard, newPage, xKey) {
  const evaluate = async (fn, arg) => {
    const source = fn.toString();
    const outcome = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${source})(arguments[0]))
         .then((value) => done({ value: value === undefined ? null : value }),
               (error) => done({ error: String((error && error.stack) || error) }));`,
      arg ?? null,
    );
    if (outcome.error !== undefined) throw new Error(outcome.error);
    return outcome.value;
  };
  const page = {
    engine: 'webkit',
    goto: async (url) => {
      await driver.get(url);
    },
    url: async () => {
      return driver.getCurrentUrl();
    },
    evaluate,
    runScript: async (source) => void (await driver.executeScript(source)),
    browserVersion: async () => (await driver.getCapabilities()).get('browserVersion'),
    click: async (selector) => {
      await (await driver.findElement({ css: selector })).click();
    },
    // From the view's corner, as the drag below.
    clickAt: async (selector, [x, y]) => {
      const box = await (await driver.findElement({ css: selector })).getRect();
      await driver
        .actions()
        .move({ origin: 'viewport', x: Math.round(box.x + x), y: Math.round(box.y + y) })
        .click()
        .perform();
    },
    // From the view's corner: the element moves as it is dragged.
    clickPoint: async ([x, y]) => {
      await driver.actions().move({ origin: 'viewport', x, y }).click().perform();
    },
    drag: async (selector, [x, y], [dx, dy]) => {
      const box = await (await driver.findElement({ css: selector })).getRect();
      const at = (step) => ({
        origin: 'viewport',
        x: Math.round(box.x + x + (dx * step) / 10),
        y: Math.round(box.y + y + (dy * step) / 10),
      });
      let actions = driver.actions().move(at(0)).press();
      for (let step = 1; step <= 10; ++step) actions = actions.move({ ...at(step), duration: 10 });
      await actions.release().perform();
    },
    swipe: async () => {
      throw new Unsupported('touch screens are emulated in Chromium only');
    },
    press: async (key) => {
      if (key in xKeys) return xKey(xKeys[key]);
      const { modifiers, main } = splitKey(key);
      let actions = driver.actions();
      for (const modifier of modifiers) actions = actions.keyDown(webdriverKey(modifier));
      actions = actions.keyDown(webdriverKey(main)).keyUp(webdriverKey(main));
      for (const modifier of modifiers.reverse()) actions = actions.keyUp(webdriverKey(modifier));
      await actions.perform();
    },
    type: async (text) => {
      await driver.actions().sendKeys(text).perform();
    },
    // The X clipboard of the engine's own display, which the browser pastes
    // from: scripts may not write it without a user's gesture.
    setClipboard,
    compose: async () => {
      throw new Unsupported('classic WebDriver has no input method: its key actions send keys only');
    },
    // An element's picture is the view's, cut to the element's box:
    // WebKitWebDriver's own element screenshot takes the wrong part of the
    // view for an element of a modal dialog (the top layer).
    // The driver's snapshot can be a frame from before the last change
    // drawn: the picture is taken after two frames of the page and again
    // until two pictures in a row agree.
    screenshot: async (selector) => {
      let view = null;
      for (let attempt = 0; attempt < 10; ++attempt) {
        await evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
        const next = Buffer.from(await driver.takeScreenshot(), 'base64');
        const same = view !== null && next.equals(view);
        view = next;
        if (same) break;
      }
      if (!selector) return view;
      const [x, y, width, height] = await evaluate((chosen) => {
        const box = document.querySelector(chosen).getBoundingClientRect();
        const [left, top] = [Math.floor(box.left * devicePixelRatio), Math.floor(box.top * devicePixelRatio)];
        return [left, top, Math.ceil(box.right * devicePixelRatio) - left, Math.ceil(box.bottom * devicePixelRatio) - top];
      }, selector);
      const cut = spawnSync('convert', ['png:-', '-crop', `${width}x${height}+${x}+${y}`, '+repage', 'png:-'], {
        input: view,
        maxBuffer: 1 << 28,
      });
      if (cut.status !== 0) throw new Error(`convert failed: ${cut.stderr}`);
      return cut.stdout;
    },
    // The window's outer size is set; the view is what is left of it. The
    // window is 447 pixels wide at the least (MiniBrowser's own limit).
    setViewport: async (width, height) => {
      let inner = { width: 0, height: 0 };
      for (let attempt = 0; attempt < 3; ++attempt) {
        const outer = await driver.manage().window().getRect();
        inner = await evaluate(() => ({ width: innerWidth, height: innerHeight }));
        if (inner.width === width && inner.height === height) break;
        await driver
          .manage()
          .window()
          .setRect({ width: outer.width + width - inner.width, height: outer.height + height - inner.height });
      }
      return evaluate(() => ({ width: innerWidth, height: innerHeight }));
    },
    sibling: async () => newPage(await evaluate(() => ({ width: innerWidth, height: innerHeight }))),
    close: () => driver.quit(),
  };
  return page;
}

/**
 * Starts the engine with the browser's language set as a user sets it
 * (Chromium's and Firefox's preferences, WebKitGTK's locale).
 * @param {string} name chromium, firefox or webkit
 * @param {{ language?: string }} [options]
 * @returns {Promise<Engine>}
 */
export function launchEngine(name, { language = 'ru-RU' } = {}) {
  if (name === 'chromium') return launchChromium(language);
  if (name === 'firefox') return launchFirefox(language);
  if (name === 'webkit') return launchWebKit(language);
  throw new Error(`no engine ${name}`);
}

// Waits until the calculator in the page can be used.
/** @param {EnginePage} page */
export async function waitForEngineCalculator(page) {
  await until('the calculator', () => page.evaluate(() => document.documentElement.dataset.ready === 'true'));
}
