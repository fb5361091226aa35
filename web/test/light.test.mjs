// The light panel in a real browser: the keyframe format's faults marked where
// nimtor-compose finds them and with its words, the composed program equal to
// nimtor-compose's and undone in one step, the target drawn over the lanes, and lights
// that fit no program. A screenshot of the panel at work goes to build/web/light.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import {
  copiedLink, downloadBytes, examples, launch, nextUpdate, pagePath, removeDir, root, scratchDir, setField,
  withPage,
} from './support.mjs';

const composer = process.env.NIMTOR_COMPOSE ?? join(root, 'build/dev/nimtor-compose');

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// nimtor-compose's standard output and error for `args`, in `dir`.
function compose(dir, args) {
  const r = spawnSync(composer, args, { cwd: dir });
  if (r.error || r.status > 1) throw new Error(`nimtor-compose ${args.join(' ')}: ${r.error ?? r.stderr}`);
  return { out: r.stdout.toString(), err: r.stderr.toString(), status: r.status };
}

// What nimtor-compose gives for `text` saved as NAME.light.
function composeText(name, text, args = []) {
  const dir = scratchDir();
  try {
    writeFileSync(join(dir, `${name}.light`), text);
    return compose(dir, [...args, '-o', '-', `${name}.light`]);
  } finally {
    removeDir(dir);
  }
}

// Replaces the light editor's text as a paste does, and waits for the page's answer to it
// (after a pause in the typing when the last answer was slow).
async function setLight(page, name, text) {
  await page.fill('#light-name', name);
  await page.click('#light-editor .cm-content');
  await page.keyboard.press('Control+A');
  await page.evaluate((t) => new Promise((resolve) => {
    document.addEventListener('nimtor:light-read', function read(event) {
      if (event.detail.text !== t) return;
      document.removeEventListener('nimtor:light-read', read);
      resolve();
    });
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.querySelector('#light-editor .cm-content')
      .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }), text);
}

// The underlined faults of the light editor: their text, line and column (1-based).
function lightMarks(page) {
  return page.$$eval('#light-editor .cm-lintRange-error', (elements) => elements.map((e) => {
    const line = e.closest('.cm-line');
    const before = document.createRange();
    before.setStart(line, 0);
    before.setEnd(e, 0);
    return {
      text: e.textContent,
      line: [...document.querySelectorAll('#light-editor .cm-line')].indexOf(line) + 1,
      column: before.toString().length + 1,
    };
  }));
}

// Clicks the element and waits for the page's `nimtor:composed` answer.
async function composed(page, action) {
  const answer = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('nimtor:composed', (e) => resolve(e.detail), { once: true });
  }));
  await action();
  return answer;
}

// The light editor's text, line by line as it shows it; an empty editor shows its example
// keyframes as a placeholder.
const lightText = (page) => page.$$eval('#light-editor .cm-line', (lines) => lines
  .map((l) => [...l.childNodes].filter((n) => !n.classList?.contains('cm-placeholder')).map((n) => n.textContent).join(''))
  .join('\n'));

const programText = async (page) => (await downloadBytes(page, '[data-file="src"]')).bytes.toString();

test('a faulty light is marked where nimtor-compose finds each fault, with its words', () => withPage(browser.context, '', async (page) => {
  const text = 'leds 1 2 x\nrepat forever\n0 0\n0.5 300 ; too bright\n0.75 9\n0.6 9\n1 0 9\n';
  await setLight(page, 'bad', text);
  assert.deepEqual(await lightMarks(page), [
    { text: 'x', line: 1, column: 10 },
    { text: 'repat', line: 2, column: 1 },
    { text: '300', line: 4, column: 5 },
    { text: '0.6', line: 6, column: 1 },
    { text: '9', line: 7, column: 5 },
  ]);
  const expected = composeText('bad', text);
  assert.equal(expected.status, 1);
  assert.equal(await page.textContent('#light-errors'), expected.err);
  assert.match(expected.err, /^bad\.light:2:1: error: unknown word "repat": did you mean repeat\?$/m);
  await page.hover('#light-editor .cm-lintRange-error >> nth=1');
  const tooltip = page.locator('.cm-tooltip-lint');
  await tooltip.waitFor();
  assert.equal(await tooltip.textContent(), 'unknown word "repat": did you mean repeat?');
  // Composing it names no fault twice.
  assert.equal((await composed(page, () => page.click('#compose'))).ok, false);
  assert.equal(await page.textContent('#light-report'), 'Nothing composed: the light has the faults listed above.');
  // Nothing is drawn for a light with faults; once mended, its target is.
  assert.equal(await page.evaluate(() => document.getElementById('chart').drawnTarget), null);
  await setLight(page, 'bad', 'leds 1 2\nrepeat forever\n0 0\n0.5 200\n1 0\n');
  assert.deepEqual(await lightMarks(page), []);
  assert.equal(await page.textContent('#light-errors'), '');
  await page.waitForFunction(() => document.getElementById('chart').drawnTarget !== null);
  assert.deepEqual(await page.evaluate(() => document.getElementById('chart').drawnTarget.map((t) => t.output)), [0, 1]);
}));

test('a light with a fault on each of 100 000 lines lists the first thousand and says how many more', () => withPage(browser.context, '', async (page) => {
  const text = `leds 1\n${'0 0 x\n'.repeat(100000)}`;
  await setLight(page, 'many', text);
  await page.waitForFunction(() => document.getElementById('light-errors').textContent !== '');
  const lines = (await page.textContent('#light-errors')).split('\n');
  assert.equal(lines.length, 1001);
  assert.equal(lines[0], 'many.light:2:5: error: unknown word "x": a keyframe is a time and a level');
  assert.equal(lines[999], 'many.light:1001:5: error: unknown word "x": a keyframe is a time and a level');
  assert.equal(lines[1000], '… and 99000 more faults.');
  // Marked as listed: the first thousand only.
  await page.keyboard.press('Control+Home');
  await page.waitForFunction(() => document.querySelector('#light-editor .cm-lintRange-error') !== null);
  assert.deepEqual((await lightMarks(page))[0], { text: 'x', line: 2, column: 5 });
  await page.keyboard.press('Control+End');
  await page.waitForTimeout(200);
  assert.deepEqual(await lightMarks(page), []);
}));

test('composing puts nimtor-compose\'s program into the editor, and one undo takes it out', () => withPage(browser.context, '', async (page) => {
  const before = await programText(page);
  assert.equal(before, examples().find((e) => e.name === 'chaser').text);
  await page.click('#light-examples button:text-is("heartbeat.light")');
  assert.equal(await page.inputValue('#light-name'), 'heartbeat');
  const update = await nextUpdate(page, async () => {
    const answer = await composed(page, () => page.click('#compose'));
    assert.ok(answer.ok);
    assert.equal(answer.report.words, 19);
  });
  assert.equal(update.kind, 'nimtor:updated');
  const expected = compose(root, ['examples/heartbeat.light', '-o', '-']);
  const got = await downloadBytes(page, '[data-file="src"]');
  assert.equal(got.name, 'heartbeat.src');
  assert.equal(got.bytes.toString(), expected.out);
  // The report is nimtor-compose's, for the light's name as the panel gives it.
  const report = compose(join(root, 'examples'), ['-o', '-', 'heartbeat.light']).err;
  assert.ok((await page.textContent('#light-report')).startsWith(report));
  assert.match(await page.textContent('#summary'), /Free memory: 77 · Errors: 0 · Warnings: 0/);

  await page.click('#editor .cm-content');
  await nextUpdate(page, () => page.keyboard.press('Control+z'));
  assert.equal(await programText(page), before);
  await page.click('#editor .cm-content');
  await nextUpdate(page, () => page.keyboard.press('Control+Shift+z'));
  assert.equal(await programText(page), expected.out);

  // Ctrl+Enter in the light composes too.
  await page.click('#light-examples button:text-is("sunrise.light")');
  await nextUpdate(page, async () => {
    await composed(page, () => page.keyboard.press('Control+Enter'));
  });
  assert.equal(await programText(page), compose(root, ['examples/sunrise.light', '-o', '-']).out);
}));

// heartbeat.light's keyframes on ticks (a time times 2048, to the nearest): 0 at 0, 255 at
// 307 (0.15 s), 0 at 614, 200 at 819, 0 at 1229, and the next play from 2458 (1.2 s). The
// level at tick k is the straight line there, to the nearest level, a half up.
function heartbeatLevel(k) {
  const line = (t0, l0, t1, l1) => Math.floor(l0 + ((l1 - l0) * (k - t0)) / (t1 - t0) + 0.5);
  if (k < 307) return line(0, 0, 307, 255);
  if (k < 614) return line(307, 255, 614, 0);
  if (k < 819) return line(614, 0, 819, 200);
  if (k < 1229) return line(819, 200, 1229, 0);
  return k < 2458 ? 0 : heartbeatLevel(k - 2458);
}

test('the chart draws the light\'s target over the lanes of its outputs', () => withPage(browser.context, '', async (page) => {
  await setField(page, '#seconds', '2');
  await page.click('#light-examples button:text-is("heartbeat.light")');
  await page.waitForFunction(() => document.getElementById('chart').drawnTarget !== null);
  // Over chaser.src's run: LEDs 1 to 3 have their lanes already, and the target is drawn on them.
  const drawn = await page.evaluate(() => document.getElementById('chart').drawnTarget);
  assert.deepEqual(drawn.map((t) => t.output), [0, 1, 2]);
  assert.match(await page.getAttribute('#chart', 'aria-label'), /with the light's target over LED 1, LED 2, LED 3$/);
  let checked = 0;
  for (const { output, columns } of drawn) {
    assert.equal(columns[0].from, 0, `LED ${output + 1}`);
    assert.ok(columns.at(-1).to >= 4096, `LED ${output + 1} is drawn to the end of the run`);
    for (const c of columns) {
      // The level in force as the column starts, and every level within it.
      assert.equal(c.first, heartbeatLevel(Math.floor(c.from)), `LED ${output + 1} at tick ${c.from}`);
      for (let k = Math.ceil(c.from); k < c.to; k++) {
        const level = heartbeatLevel(k);
        assert.ok(c.lo <= level && level <= c.hi, `LED ${output + 1}: ${level} at tick ${k} within ${c.lo} to ${c.hi}`);
        checked++;
      }
    }
  }
  assert.ok(checked > 3 * 4000);
  const peaks = drawn[0].columns.filter((c) => c.hi === 255).map((c) => Math.floor(c.from));
  assert.ok(peaks.some((t) => t <= 307 && 307 - t < 8) && peaks.some((t) => t >= 2458), peaks.join(' '));

  // Each output the light names has a lane, lit by the run or not: sunrise.light drives
  // every LED but aux from 0 to 255 over 60 s (tick 122880).
  await page.click('#light-examples button:text-is("sunrise.light")');
  await page.waitForFunction(() => document.getElementById('chart').drawnTarget?.length === 9);
  const sunrise = await page.evaluate(() => document.getElementById('chart').drawnTarget);
  assert.deepEqual(sunrise.map((t) => t.output), [0, 1, 2, 3, 4, 5, 6, 7, 8]);
  for (const { output, columns } of sunrise) {
    for (const c of columns) assert.equal(c.first, Math.floor((255 * Math.floor(c.from)) / 122880 + 0.5), `LED ${output + 1}`);
  }
  assert.match(await page.getAttribute('#chart', 'aria-label'), /of LED 1, LED 2, LED 3, LED 4, LED 5, LED 6, LED 7, LED 8, LED 9, with/);
  // Unticked, the chart is the run's alone.
  await page.click('#light-target');
  assert.equal(await page.evaluate(() => document.getElementById('chart').drawnTarget), null);
  assert.doesNotMatch(await page.getAttribute('#chart', 'aria-label'), /target/);
}));

const longLight = 'leds 1\n0 0\n0.5 255\n1 0\n1.5 200\n2 0\n2.5 150\n3 0\n3.5 100\n4 0\n4.5 50\n5 0\n';
const fourEngines = 'leds 1\n0 10\nleds 2\n0 60\nleds 3\n0 110\nleds 4\n0 160\n';

test('a light that no program fits says why, and the editor keeps its program', () => withPage(browser.context, '', async (page) => {
  const before = await programText(page);
  await setLight(page, 'long', longLight);
  await page.fill('#light-tolerance', '0');
  const answer = await composed(page, () => page.click('#compose'));
  assert.equal(answer.ok, false);
  const expected = composeText('long', longLight, ['--tolerance', '0']);
  assert.equal(expected.status, 1);
  assert.match(expected.err, /no program within the tolerance fits: the shortest found needs \d+ words of the 96/);
  assert.equal(await page.textContent('#light-report'), expected.err);
  assert.deepEqual(await lightMarks(page), []);

  // A fault only composing finds is marked at its line.
  await page.fill('#light-tolerance', '');
  await setLight(page, 'four', fourEngines);
  assert.equal(await page.textContent('#light-errors'), '');
  assert.equal((await composed(page, () => page.click('#compose'))).ok, false);
  assert.equal(await page.textContent('#light-report'), composeText('four', fourEngines).err);
  assert.deepEqual(await lightMarks(page), [{ text: 'leds', line: 7, column: 1 }]);

  // A tolerance that does not read composes nothing and says so.
  await page.fill('#light-tolerance', '300');
  assert.equal(await page.getAttribute('#light-tolerance', 'aria-invalid'), 'true');
  assert.equal((await composed(page, () => page.click('#compose'))).ok, false);
  assert.equal(await page.textContent('#light-report'),
    'Nothing composed. Tolerance: "300" is not a whole number from 0 to 255, or empty for the default.');
  assert.equal(await programText(page), before);
}));

test('a link restores the light and its name; a link without one, or with a broken one, leaves the panel empty', async () => {
  const heartbeat = readFileSync(join(root, 'examples/heartbeat.light'), 'utf8').replace(/\n$/, '');
  let link;
  await withPage(browser.context, '', async (page) => {
    await setLight(page, 'beat', heartbeat);
    link = new URL(await copiedLink(page)).hash;
  });
  const params = new URLSearchParams(link.slice(1));
  assert.ok(params.has('l') && params.get('ln') === 'beat', link);
  await withPage(browser.context, link, async (page) => {
    await page.waitForFunction(() => document.querySelector('#light-editor .cm-line')?.textContent !== '');
    assert.equal(await lightText(page), heartbeat);
    assert.equal(await page.inputValue('#light-name'), 'beat');
    assert.equal(await page.textContent('#notice'), '');
  });
  const withoutLight = new URLSearchParams(params);
  withoutLight.delete('l');
  withoutLight.delete('ln');
  const broken = new URLSearchParams(params);
  broken.set('l', params.get('l').slice(0, 20));
  for (const [fragment, notice] of [[withoutLight, ''],
    [broken, "This link's light could not be read: the link is cut short or was changed on the way."]]) {
    await withPage(browser.context, `#${fragment}`, async (page) => {
      assert.equal(await lightText(page), '');
      assert.equal(await page.inputValue('#light-name'), 'light');
      assert.equal(await page.textContent('#notice'), notice);
      // The program comes with either link.
      assert.match(await page.textContent('#summary'), /Errors: 0/);
    });
  }
});

test('a screenshot of the light panel and the target over the light', () => withPage(browser.context, '', async (page) => {
  await setField(page, '#seconds', '3');
  await page.click('#light-examples button:text-is("heartbeat.light")');
  await nextUpdate(page, () => composed(page, () => page.click('#compose')));
  await page.fill('#slider', '300');
  const shot = join(dirname(pagePath), 'light.png');
  await page.screenshot({ path: shot, fullPage: true });
  assert.ok(readFileSync(shot).length > 0);
}));
