// What the browser tests share: the page, the system Chromium, and the command-line
// programs the page is compared with.
import { chromium } from 'playwright-core';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.NIMTOR_PLAYGROUND ?? join(root, 'build/web/playground.html');
export const pageUrl = pathToFileURL(pagePath).href;
export const nimtor = process.env.NIMTOR ?? join(root, 'build/dev/nimtor');
// The reference for the light: the simulator's command line.
export const simulator = process.env.NIMTOR_SIM ?? join(root, 'build/dev/nimtor-sim');

export function examples() {
  return ['blink', 'breathe', 'chaser', 'sync'].map((name) => ({
    name, text: readFileSync(join(root, 'examples', `${name}.src`), 'utf8'),
  }));
}

export function scratchDir() {
  return mkdtempSync(join(tmpdir(), 'web-test-'));
}

export function removeDir(dir) {
  rmSync(dir, { recursive: true, force: true });
}

// Runs `program` in `dir` and gives its standard output (a status above 1 is a failure).
export function runIn(dir, program, args) {
  const r = spawnSync(program, args, { cwd: dir, maxBuffer: 1 << 30 });
  if (r.error || r.status > 1) throw new Error(`${program} ${args.join(' ')}: ${r.error ?? r.stderr}`);
  return r.stdout;
}

export async function launch() {
  const chromiumPath = process.env.CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const profile = scratchDir();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1400, height: 1000 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  // Copy link is tested through the clipboard.
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  return {
    context,
    async close() {
      await context.close();
      removeDir(profile);
    },
  };
}

// Opens the page and waits for its first answer; page errors fail the test that looks.
export async function openPage(context, fragment = '') {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  const updated = page.waitForFunction(() => /Errors: \d+/.test(document.getElementById('summary').textContent));
  await page.goto(pageUrl + fragment);
  await updated;
  return page;
}

// The detail of the page's answer (or failure) to the last change `action` makes: the page
// numbers its changes, so an answer to a change typed before the last is not taken for it.
export async function nextUpdate(page, action, timeout = 30000) {
  await page.evaluate(() => {
    if (!window.nimtorTest) {
      document.addEventListener('nimtor:changed', (event) => {
        window.nimtorTest.lastChange = event.detail.change;
      });
      const done = (event) => {
        window.nimtorTest.answers.set(event.detail.change, { kind: event.type, ...event.detail });
      };
      document.addEventListener('nimtor:updated', done);
      document.addEventListener('nimtor:failed', done);
    }
    window.nimtorTest = { lastChange: window.nimtorTest?.lastChange ?? null, answers: new Map(), before: window.nimtorTest?.lastChange ?? null };
  });
  await action();
  const update = await page.waitForFunction(() => {
    const t = window.nimtorTest;
    return t.lastChange !== t.before && t.answers.get(t.lastChange);
  }, null, { timeout });
  return update.jsonValue();
}

// Replaces the editor's text as a paste from the clipboard does: typing a long text
// key by key into the browser would take minutes.
export async function setSource(page, text, timeout) {
  return nextUpdate(page, async () => {
    await page.click('#editor .cm-content');
    await page.keyboard.press('Control+A');
    await page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document.querySelector('#editor .cm-content')
        .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
  }, timeout);
}

// Sets an input; the page answers only when its value changes.
export async function setField(page, selector, value) {
  if ((await page.inputValue(selector)) === value) return null;
  return nextUpdate(page, () => page.fill(selector, value));
}

// A fresh page for `body`, closed whatever happens.
export async function withPage(context, fragment, body) {
  const page = await openPage(context, fragment);
  try {
    await body(page);
    if (page.errors.length > 0) throw new Error(`errors in the page: ${page.errors.join('; ')}`);
  } finally {
    await page.close();
  }
}

// The bytes of a download the button starts.
export async function downloadBytes(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  const file = await download.path();
  // Headless Chromium was seen to drop the eleventh of downloads started 50 ms apart;
  // no one clicks that fast.
  await page.waitForTimeout(150);
  return { name: download.suggestedFilename(), bytes: readFileSync(file) };
}

// What Copy link puts on the clipboard ('nothing copied' when it copies nothing), once the
// page has said what it did.
export async function copiedLink(page) {
  await page.evaluate(() => {
    document.getElementById('link-note').textContent = '';
    return navigator.clipboard.writeText('nothing copied');
  });
  await page.click('#copy-link');
  await page.waitForFunction(() => /^(Link copied|Nothing copied|Copy the address)/
    .test(document.getElementById('link-note').textContent));
  return page.evaluate(() => navigator.clipboard.readText());
}

export async function shownLevels(page) {
  return page.$$eval('#leds .led .value', (values) => values.map((v) => Number(v.textContent)));
}

// Rows of a CSV text, header left out, each cell as text.
export function csvRows(text) {
  return text.trim().split('\n').slice(1).map((line) => line.split(','));
}
