// The page in a real browser, opened from the file: the editor, the downloads against
// nimtor, the light against the simulator's outputs file, links, hostile sources, the
// time limit, and a screenshot and the timings for bench/README.md.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import {
  copiedLink, csvRows, downloadBytes, examples, launch, nextUpdate, nimtor, openPage, pagePath, removeDir,
  runIn, scratchDir, setField, setSource, shownLevels, simulator, withPage,
} from './support.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const exampleButton = (name) => `#examples button:text-is("${name}.src")`;

test('typing updates the listing and marks an error where it is', () => withPage(browser.context, '', async (page) => {
  await setSource(page, '.segment main\n  mux_sel 1\n');
  // Enter keeps the line's indentation, as in most editors.
  await nextUpdate(page, () => page.keyboard.type('  set_pwm 255\nwait 9\n'));
  const cells = await page.$$eval('#editor .cm-listing-gutter .cm-gutterElement',
    (elements) => elements.map((e) => e.textContent));
  assert.deepEqual(cells.filter((c) => c !== '').slice(1), ['00', '00 9D01', '01 40FF', '02 0000']);
  assert.match(await page.textContent('#summary'), /Free memory: 93 · Errors: 1 · Warnings: 0/);
  // "wait 9" is too long: the time, line 4 column 8, is underlined.
  const marks = await page.$$eval('#editor .cm-lintRange-error', (elements) => elements.map((e) => {
    const line = e.closest('.cm-line');
    const before = document.createRange();
    before.setStart(line, 0);
    before.setEnd(e, 0);
    return {
      text: e.textContent,
      line: [...document.querySelectorAll('#editor .cm-line')].indexOf(line) + 1,
      column: before.toString().length + 1,
    };
  }));
  assert.deepEqual(marks, [{ text: '9', line: 4, column: 8 }]);
  await page.hover('#editor .cm-lintRange-error');
  const tooltip = page.locator('.cm-tooltip-lint');
  await tooltip.waitFor();
  assert.match(await tooltip.textContent(), /too long time/);
  // The listing, below the fold, is brought up to date as it comes into view (or once the
  // typing pauses).
  await page.locator('#listing').scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.querySelector('#listing .cm-content').textContent.includes('wait 9'));
  const listing = await page.$$eval('#listing .cm-line', (lines) => lines.map((l) => l.textContent));
  assert.equal(listing[3], '  4 02 0000      wait 9');
  assert.match(listing[4], /^error {26}\^\^\^too long time$/);
}));

// The marks in the editor as text, place and kind; a mark drawn in pieces (the highlighting
// splits it) is read as one.
function editorMarks(page) {
  return page.$$eval('#editor [class*="cm-lintRange-"]', (elements) => {
    const lines = [...document.querySelectorAll('#editor .cm-line')];
    const marks = [];
    for (const e of elements) {
      const line = e.closest('.cm-line');
      const before = document.createRange();
      before.setStart(line, 0);
      before.setEnd(e, 0);
      const mark = {
        severity: /cm-lintRange-(\w+)/.exec(e.className)[1], line: lines.indexOf(line) + 1,
        column: before.toString().length + 1, text: e.textContent,
      };
      const last = marks[marks.length - 1];
      if (last && last.line === mark.line && last.severity === mark.severity &&
        last.column + last.text.length === mark.column) last.text += mark.text;
      else marks.push(mark);
    }
    return marks;
  });
}

// The marks go in with the keystroke that changes them, moved through it from where they
// were: after each edit they are those of the same text opened afresh.
test('the marks follow each edit as the text opened afresh has them', async () => {
  const [edited, fresh] = [await openPage(browser.context, ''), await openPage(browser.context, '')];
  try {
    const text = '.segment main\n        ramp    0.5\n        wait    9\n        ld      ra, 0x80\n' +
      '        ramp    0.12, 255\n        end\n';
    await setSource(edited, text);
    const edits = [
      // Typed at the end of a mark, then the marked text deleted, then a good value.
      { at: text.indexOf('9\n'), keys: ['9'] },
      { keys: ['Backspace', 'Backspace'] },
      { keys: ['0', '.', '2', '5'] },
      // Typed where a mark begins, and within one.
      { at: text.indexOf('0x80') - 1, keys: ['1'] },
      { at: text.indexOf('0x80') + 1, keys: ['Delete'] },
      // A time that draws a warning (0.22 s) and one that does not, in turn.
      { at: text.indexOf('0.12') + 2, keys: ['Shift+ArrowLeft', '2'] },
      { keys: ['Shift+ArrowLeft', '1'] },
      // The increment the ramp lacked, typed after the marked time; then all undone.
      { at: text.indexOf('0.5') + 2, keys: [',', ' ', '8'] },
      { undo: true },
    ];
    const textOf = (page) => page.$$eval('#editor .cm-line', (lines) => lines.map((l) => l.textContent).join('\n'));
    let marks = [];
    const answers = [];
    for (const [i, edit] of edits.entries()) {
      // A page in the background draws no frames, and the page answers once it has drawn.
      await edited.bringToFront();
      if (edit.at !== undefined) await cursorAfter(edited, text, edit.at);
      for (const key of edit.keys ?? []) {
        // Keys that leave the text as it is (selecting) are not waited for.
        if (key.startsWith('Shift+')) await edited.keyboard.press(key);
        else answers.push(await nextUpdate(edited, () => edited.keyboard.press(key)));
      }
      for (let undone = 0; edit.undo && await textOf(edited) !== text && undone < 20; undone++) {
        answers.push(await nextUpdate(edited, () => edited.keyboard.press('Control+z')));
      }
      const now = await textOf(edited);
      await fresh.bringToFront();
      await setSource(fresh, now);
      marks = await editorMarks(edited);
      assert.deepEqual(marks, await editorMarks(fresh), `edit ${i}: ${now}`);
      const cells = (page) => page.$$eval('#editor .cm-listing-gutter .cm-gutterElement',
        (elements) => elements.map((e) => e.textContent).filter((c) => c !== ''));
      assert.deepEqual(await cells(edited), await cells(fresh), `edit ${i}: the listing's cells`);
    }
    // Undone back to the text it began with, and its marks.
    assert.deepEqual(marks.map((m) => [m.line, m.text]), [[2, '0.5'], [3, '9'], [4, '0x80']]);
    // Each answer is the assembly made within its change, marks new or not: the text is
    // assembled once, and the edit's time counts from the change.
    assert.deepEqual(answers.map((a) => a.inChange), answers.map(() => true));
    assert.equal(edited.errors.length + fresh.errors.length, 0, [...edited.errors, ...fresh.errors].join('; '));
  } finally {
    await edited.close();
    await fresh.close();
  }
});

// Sources with faults of several kinds, beside the examples.
const faultySources = [
  { name: 'faults', text: '.segment a\nlop: ramp 0.5, 100\n  rmp 1, 2\n  branch 3, loop\n  ld ra, 300 ; too large\n  dw 1 2\r\n  int\0x\n  wait 0.1\rint' },
  { name: 'too_long', text: '.segment z\n  ds 95\n  int\n  int\n  end i\n' },
  { name: 'unicode.v2', text: '; ünïcödé — 💡\n.segment ï\n  ld ra, 1\n  jne ra, rb, nowhere ; 💡\n' },
  // nimtor reads a byte order mark as part of the first token.
  { name: 'bom', text: '\uFEFF.segment a\n  mux_sel 1\n  set_pwm 9\n  end\n' },
];

test('downloads are what nimtor writes, byte for byte', () => withPage(browser.context, '', async (page) => {
  for (const { name, text } of [...examples(), ...faultySources]) {
    if (examples().some((e) => e.name === name)) {
      await nextUpdate(page, () => page.click(exampleButton(name)));
    } else {
      await setField(page, '#name', name);
      await setSource(page, text);
    }
    const dir = scratchDir();
    try {
      writeFileSync(join(dir, `${name}.src`), text);
      const json = runIn(dir, nimtor, ['--json', '--emit=c', `${name}.src`]);
      const expected = { src: Buffer.from(text), json };
      for (const ext of ['hex', 'lst', 'bin', 'h']) expected[ext] = readFileSync(join(dir, `${name}.${ext}`));
      for (const [file, bytes] of Object.entries(expected)) {
        const got = await downloadBytes(page, `[data-file="${file}"]`);
        assert.equal(got.name, `${name}.${file}`);
        assert.ok(got.bytes.equals(bytes), `${name}.${file} differs from nimtor's`);
      }
    } finally {
      removeDir(dir);
    }
  }
}));

// Ticks at which the page's LEDs are read: edges, the middle of ramps, past the end.
const readTicks = [0, 1, 100, 307, 1000, 2047, 2048, 3333, 8191, 12345, 40000, 99999, 122880];
const errorEvents = ['no-instruction', 'past-end', 'spins', 'deadlock'];

test('the light the page shows is the simulator\'s outputs file', () => withPage(browser.context, '', async (page) => {
  const cases = [
    ...examples().map((e) => ({ ...e, seconds: 60, rd: 0, triggers: [] })),
    // An error event, then no events at all, between runs with events.
    { name: 'spins', seconds: 5, rd: 0, triggers: [], text: '.segment a\n  mux_sel 1\n  set_pwm 9\n' },
    { name: 'no events', seconds: 5, rd: 0, triggers: [], text: '.segment a\n  mux_sel 1\nL: wait 0.1\n  branch 0, L\n' },
    { name: 'options', seconds: 5, rd: 99, triggers: [0.5, 2.25],
      text: '.segment a\n  mux_sel 16\nL: trigger we\n  set_pwm rd\n  trigger we\n  set_pwm 0\n  branch 0, L\n' },
  ];
  for (const c of cases) {
    await setField(page, '#seconds', String(c.seconds));
    await setField(page, '#rd', String(c.rd));
    await setField(page, '#triggers', c.triggers.join(', '));
    await setSource(page, c.text);
    const dir = scratchDir();
    let rows;
    let events;
    try {
      writeFileSync(join(dir, 'p.src'), c.text);
      const args = ['--seconds', String(c.seconds), '--rd', String(c.rd)];
      if (c.triggers.length > 0) args.push('--trigger-at', c.triggers.join(','));
      runIn(dir, simulator, [...args, '--csv', 'p.csv', '--events', 'p.events', 'p.src']);
      rows = csvRows(readFileSync(join(dir, 'p.csv'), 'utf8')).map((r) => r.map(Number));
      events = csvRows(readFileSync(join(dir, 'p.events'), 'utf8'));
    } finally {
      removeDir(dir);
    }
    const end = Number(await page.getAttribute('#slider', 'max'));
    for (const tick of readTicks) {
      const at = Math.min(tick, end);
      await page.fill('#slider', String(at));
      const row = rows.findLast((r) => r[0] <= at);
      assert.deepEqual(await shownLevels(page), row.slice(1), `${c.name} at tick ${at}`);
    }
    // The list is set row by row in place of the last run's: each row as its own, red where
    // it is an error, and a button only where it has a time.
    const shown = await page.$$eval('#events li', (items) => items.map((i) => ({
      text: i.textContent, red: i.classList.contains('error'), button: i.querySelector('button:not([hidden])') !== null,
    })));
    const expected = events.map(([tick, engine, event, address]) => ({
      text: `${(Number(tick) / 2048).toFixed(4)} s ${engine === '0' ? 'all engines' : `engine ${engine}`}: ${event}` +
        (address === '' ? '' : ` at ${address}`) + (errorEvents.includes(event) ? ' (error)' : ''),
      red: errorEvents.includes(event), button: true,
    }));
    assert.deepEqual(shown, expected.length > 0 ? expected : [{ text: 'No events.', red: false, button: false }], c.name);
  }
}));

test('a link restores the program, and program text never becomes markup', async () => {
  const text = '; a shared program\n.segment main\n  mux_sel 2\n  set_pwm 200\n  end\n';
  let link;
  await withPage(browser.context, '', async (page) => {
    await setField(page, '#name', 'shared');
    await setField(page, '#seconds', '3');
    await setSource(page, text);
    link = new URL(await copiedLink(page)).hash;
  });
  await withPage(browser.context, link, async (page) => {
    assert.ok((await downloadBytes(page, '[data-file="src"]')).bytes.equals(Buffer.from(text)));
    assert.equal(await page.inputValue('#name'), 'shared');
    assert.equal(await page.inputValue('#seconds'), '3');
    assert.deepEqual(await shownLevels(page), [0, 200, 0, 0, 0, 0, 0, 0, 0, 0]);
  });

  const hostile = '<img src=x onerror="window.owned=1">\n<script>window.owned=2</script>\n' +
    '.segment <b id=bold>x</b>\n<svg onload="window.owned=3">:\n  mux_sel <i>1</i>\n  end\n';
  const fragment = '#' + new URLSearchParams({
    src: Buffer.from(hostile).toString('base64url'), name: '<img src=y onerror="window.owned=4">',
    t: '<script>window.owned=5</script>',
  });
  await withPage(browser.context, fragment, async (page) => {
    await page.hover('#editor .cm-lintRange-error >> nth=0');
    await page.locator('.cm-tooltip-lint').waitFor();
    assert.equal(await page.evaluate(() => window.owned), undefined);
    assert.equal(await page.evaluate(() => document.querySelectorAll('[onerror], [onload], #bold, svg').length), 0);
    assert.equal(await page.evaluate(() => document.scripts.length), 1);
    const lines = await page.$$eval('#editor .cm-line', (ls) => ls.map((l) => l.textContent));
    assert.deepEqual(lines.slice(0, 6), hostile.split('\n').slice(0, 6));
    assert.equal(await page.textContent('#segments td'), '<b');
    assert.match(await page.textContent('#summary'), /Errors: 4 · Warnings: 1/);
    assert.match(await page.textContent('.cm-tooltip-lint'), /"<img" is no statement/);
    assert.equal(await page.inputValue('#name'), '_img_src_y_onerror__window.owned_4__');
    assert.equal(await page.getAttribute('#triggers', 'aria-invalid'), 'true');
  });
});

test('the light plays in real time at the chosen speed', () => withPage(browser.context, '', async (page) => {
  await nextUpdate(page, () => page.click(exampleButton('breathe')));
  for (const speed of ['0.25', '4']) {
    await page.selectOption('#speed', speed);
    // Chip time follows the wall clock times the speed, at most a frame or so behind it.
    const { wall, tick } = await page.evaluate(() => new Promise((resolve) => {
      document.getElementById('restart').click();
      const t0 = performance.now();
      setTimeout(() => resolve({
        wall: performance.now() - t0, tick: Number(document.getElementById('slider').value),
      }), 1000);
    }));
    const expected = (wall / 1000) * 2048 * Number(speed);
    assert.ok(tick <= expected + 20 && tick >= expected - 2048 * 0.3 * Number(speed),
      `at ${speed}×: tick ${tick} after ${wall} ms, about ${expected} expected`);
  }
  await page.click('#play');
  assert.equal(await page.getAttribute('#play', 'aria-pressed'), 'false');
  const paused = await page.inputValue('#slider');
  await page.waitForTimeout(300);
  assert.equal(await page.inputValue('#slider'), paused);
}));

// Presses Tab until `selector` has the focus; false when it never does.
async function tabTo(page, selector) {
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return true;
  }
  return false;
}

test('the page works from the keyboard', () => withPage(browser.context, '', async (page) => {
  await page.focus('body');
  assert.ok(await tabTo(page, '#examples li:first-child button'));
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'blink.src');
  await nextUpdate(page, () => page.keyboard.press('Enter'));
  assert.equal(await page.inputValue('#name'), 'blink');
  assert.ok(await tabTo(page, '#editor .cm-content'));
  await nextUpdate(page, () => page.keyboard.type('; typed\n'));
  // Tab leaves the editor rather than indenting: the keyboard is never trapped in it.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.file), 'src');
  assert.ok(await tabTo(page, '#slider'));
  await page.keyboard.press('End');
  assert.equal(await page.inputValue('#slider'), await page.getAttribute('#slider', 'max'));
  await page.keyboard.press('Home');
  assert.deepEqual(await shownLevels(page), [255, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.textContent('#time'), '0.0005 s');
  assert.ok(await tabTo(page, '#events li button'));
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#time'), '5.0000 s'); // blink.src ends at tick 10240
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.ok(await tabTo(page, '#play'));
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('#play', 'aria-pressed'), 'true');
}));

test('text is readable: at least 4.5:1 against its background', () => withPage(browser.context, '', async (page) => {
  // A program with errors and warnings, so that their texts and marks are on the page.
  await setSource(page, '.segment a\n  mux_sel 1\n  set_pwm 300 ; bad\n  dw 1 2\n  end\n');
  const failures = await page.evaluate(() => {
    const rgba = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const over = (top, below) => top.slice(0, 3).map((c, i) => c * (top[3] ?? 1) + below[i] * (1 - (top[3] ?? 1)));
    const background = (element) => {
      const layers = [];
      for (let e = element; e; e = e.parentElement) {
        const c = rgba(getComputedStyle(e).backgroundColor);
        if ((c[3] ?? 1) > 0) layers.push(c);
        if ((c[3] ?? 1) === 1) break;
      }
      return layers.reduceRight((below, top) => over(top, below), [255, 255, 255]);
    };
    const luminance = (c) => {
      const [r, g, b] = c.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const found = [];
    for (const e of document.querySelectorAll('body *')) {
      const text = [...e.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim();
      if (!text || e.closest('[disabled], .visually-hidden') || e.getClientRects().length === 0) continue;
      const fg = over(rgba(getComputedStyle(e).color), background(e));
      const [l1, l2] = [luminance(fg), luminance(background(e))].sort((a, b) => b - a);
      const ratio = (l1 + 0.05) / (l2 + 0.05);
      if (ratio < 4.5) found.push(`${e.tagName}.${e.className} "${text.slice(0, 20)}": ${ratio.toFixed(2)}`);
    }
    return found;
  });
  assert.deepEqual(failures, []);
}));

// The longest the page's main thread went without running a timer while `action` ran
// and the page answered: what a user feels as a frozen tab.
async function longestStall(page, action) {
  await page.evaluate(() => {
    window.stall = { longest: 0, last: performance.now() };
    window.stall.timer = setInterval(() => {
      const now = performance.now();
      window.stall.longest = Math.max(window.stall.longest, now - window.stall.last);
      window.stall.last = now;
    }, 10);
  });
  const update = await action();
  await page.waitForTimeout(100);
  const longest = await page.evaluate(() => {
    clearInterval(window.stall.timer);
    return window.stall.longest;
  });
  return { update, longest };
}

const stalls = {};

test('hostile sources keep the page responsive', () => withPage(browser.context, '', async (page) => {
  const sources = [
    ['a 2 MB line', `.segment a\n  dw 1 ${'x'.repeat(2 * 1024 * 1024)}\n  end\n`,
      /Free memory: 94 · Errors: 0 · Warnings: 1/],
    ['NUL bytes', '.segment a\0b\n  int\0\0\n\0\n  end\n'.repeat(200),
      /Not enough memory · Errors: 400 · Warnings: 1/],
    ['100 000 lines', '  rmp 1, 2\n'.repeat(100000),
      /Free memory: 96 · Errors: 100000 · Warnings: 0 · the first 1000 of 100000 messages are marked/],
  ];
  for (const [what, text, summary] of sources) {
    const { update, longest } = await longestStall(page, () => setSource(page, text, 60000));
    stalls[what] = { longestStallMs: Math.round(longest), editToUpdateMs: Math.round(update.elapsed) };
    assert.equal(update.kind, 'nimtor:updated', what);
    assert.ok(longest < 2000, `${what}: the page stood still for ${longest} ms`);
    assert.match(await page.textContent('#summary'), summary, what);
    // After the answer the page is at the user's service again at once.
    const t0 = Date.now();
    await page.click('#name');
    assert.ok(Date.now() - t0 < 1000, `${what}: a click took ${Date.now() - t0} ms`);
  }
  console.log('# hostile sources:', JSON.stringify(stalls));
}));

test('a run that takes too long is cut off with a message', () => withPage(browser.context, '', async (page) => {
  // A square wave that counts its rounds in ra and rb: it comes round only after 65 536 of
  // them, too late to be made once round and copied.
  await setSource(page, '.segment a\n  mux_sel 1\nL: set_pwm 255\n  wait 0.0005\n  set_pwm 0\n  add ra, 1\n' +
    '  jne ra, rc, N\n  add rb, 1\nN: wait 0.0005\n  branch 0, L\n');
  const { update, longest } = await longestStall(page, () => setField(page, '#seconds', '1000000'));
  assert.equal(update.kind, 'nimtor:failed');
  assert.match(await page.textContent('#failure'), /^Stopped after 4 s: assembling and running this program takes too long/);
  assert.ok(longest < 1000, `the page stood still for ${longest} ms`);
  assert.equal(await page.isDisabled('#play'), true);
  // The source assembled: its files stay to be had, only the run is missing.
  assert.equal(await page.isDisabled('[data-file="hex"]'), false);
  // A new worker takes the next request.
  assert.equal((await setField(page, '#seconds', '1')).kind, 'nimtor:updated');
  assert.equal(await page.textContent('#failure'), '');
  assert.equal(await page.getAttribute('#slider', 'max'), '2048');
  // A run that changes the outputs on every tick is cut at the bound on rows instead.
  assert.equal((await setField(page, '#seconds', '600')).kind, 'nimtor:updated');
  assert.match(await page.textContent('#run-note'),
    /^The run was cut off at 488\.2813 s: it changes the outputs more than 1000000 times/);
  assert.equal(await page.getAttribute('#slider', 'max'), '999999');
  // The plain square wave comes round every two ticks: its million seconds are answered.
  await setSource(page, '.segment a\n  mux_sel 1\nL: set_pwm 255\n  wait 0.0005\n  set_pwm 0\n  wait 0.0005\n  branch 0, L\n');
  assert.equal((await setField(page, '#seconds', '1000000')).kind, 'nimtor:updated');
  assert.match(await page.textContent('#run-note'),
    /^The run was cut off at 488\.2813 s: it changes the outputs more than 1000000 times/);
  assert.match(await page.textContent('#run-end'), /time ran out at 1000000\.0000 s/);
}));

// The chart's geometry: its plot starts 56 pixels in and ends 14 before the right edge.
const plotLeft = 56;
const plotRight = 14;

// What the chart shows: the span's ends in seconds, from the words beside it.
async function chartSpan(page) {
  const text = await page.textContent('#chart-span');
  const whole = /^The whole run, (\d+\.\d+) s\.$/.exec(text);
  if (whole) return { from: 0, to: Number(whole[1]) + 1 / 2048, whole: true };
  const [, from, to] = /^Showing (\d+\.\d+) s to (\d+\.\d+) s of \d+\.\d+ s\.$/.exec(text);
  return { from: Number(from), to: Number(to), whole: false };
}

// The chart's lane names, and its times with the seconds their places on the axis stand for.
async function chartLabels(page, span, plot) {
  const labels = await page.$$eval('.chart-labels span', (spans) => spans.map((s) => ({
    text: s.textContent, lane: s.classList.contains('lane'), left: Number.parseFloat(s.style.left),
  })));
  return {
    lanes: labels.filter((l) => l.lane).map((l) => l.text),
    times: labels.filter((l) => !l.lane).map((l) => ({
      text: l.text, at: span.from + ((l.left + 3 - plotLeft) / plot) * (span.to - span.from),
    })),
  };
}

// Each time written where it stands, in order, the first with its unit. The span's ends are
// read to the millisecond, so the places are too.
function assertAxis(times, span) {
  const near = 0.002;
  assert.ok(times.length >= 2 && times[0].text.endsWith(' s'), JSON.stringify(times));
  for (const [i, { text, at }] of times.entries()) {
    const value = Number.parseFloat(text);
    assert.ok(Math.abs(value - at) < near && value >= span.from - near && value <= span.to + near &&
      (i === 0 || value > Number.parseFloat(times[i - 1].text)), JSON.stringify({ times, span }));
  }
}

// The columns of the chart's overlay that something is drawn in, 20 pixels down.
function overlayColumns(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('chart-cursor');
    const pixels = canvas.getContext('2d').getImageData(0, 20, canvas.width, 1).data;
    const columns = [];
    for (let x = 0; x < canvas.width; x++) if (pixels[4 * x + 3] > 0) columns.push(x);
    return columns;
  });
}

// The overlay is drawn again only when what it shows changes: the cursor stays through
// edits that keep it where it was, and moves with the time, the run's end and the width.
test('the chart\'s cursor is drawn at the time shown, through edits and a new width', () => withPage(browser.context, '', async (page) => {
  await setField(page, '#seconds', '10');
  await nextUpdate(page, () => page.click(exampleButton('blink')));
  const cursorAt = async (tick) => {
    const end = Number(await page.getAttribute('#slider', 'max'));
    const plot = (await page.locator('#chart-cursor').boundingBox()).width - plotLeft - plotRight;
    const x = plotLeft + (tick / (end + 1)) * plot;
    return [Math.floor(x - 1), Math.ceil(x + 1) - 1];
  };
  const drawn = async () => {
    const columns = await overlayColumns(page);
    return [columns[0], columns[columns.length - 1]];
  };
  await page.fill('#slider', '4000');
  assert.deepEqual(await drawn(), await cursorAt(4000));
  // A run edit that keeps the run's end, then one that moves it (and so the cursor).
  const text = examples().find((e) => e.name === 'blink').text;
  assert.ok((await setSource(page, text.replace('set_pwm 255', 'set_pwm 128'))).run !== undefined);
  assert.equal(await page.getAttribute('#slider', 'max'), '10240');
  assert.deepEqual(await drawn(), await cursorAt(4000));
  await setSource(page, text.replace(/wait {4}0\.25/, 'wait    0.125'));
  assert.notEqual(await page.getAttribute('#slider', 'max'), '10240');
  assert.deepEqual(await drawn(), await cursorAt(4000));
  // A narrower page gives the canvas a new width, which clears it.
  await page.setViewportSize({ width: 1000, height: 1000 });
  // Once the chart has its new width (the page may lay itself out more than once meanwhile).
  await page.waitForFunction(() => {
    const canvas = document.getElementById('chart-cursor');
    return canvas.width < 900 && canvas.width === Math.floor(canvas.parentElement.getBoundingClientRect().width);
  });
  assert.deepEqual(await drawn(), await cursorAt(4000));
}));

test('the chart zooms to a span of time, by mouse and by keyboard, and back to the whole run', () => withPage(browser.context, '', async (page) => {
  await setField(page, '#seconds', '60');
  await nextUpdate(page, () => page.click(exampleButton('sync')));
  const dir = scratchDir();
  let rows;
  try {
    writeFileSync(join(dir, 'p.src'), examples().find((e) => e.name === 'sync').text);
    runIn(dir, simulator, ['--seconds', '60', '--csv', 'p.csv', 'p.src']);
    rows = csvRows(readFileSync(join(dir, 'p.csv'), 'utf8')).map((r) => r.map(Number));
  } finally {
    removeDir(dir);
  }
  const box = await page.locator('#chart-cursor').boundingBox();
  const plot = box.width - plotLeft - plotRight;
  const xOf = (seconds, span) => box.x + plotLeft + ((seconds - span.from) / (span.to - span.from)) * plot;
  const y = box.y + 20;

  // LED 3 flashes for 1/16 s now and then: drag across one of them.
  const flash = rows.find((r) => r[3] > 0)[0] / 2048;
  let span = await chartSpan(page);
  assert.ok(span.whole);
  const whole = await chartLabels(page, span, plot);
  assert.deepEqual(whole.lanes, ['LED 1', 'LED 2', 'LED 3']);
  assertAxis(whole.times, span);
  assert.equal(whole.times[0].text, '0 s');
  await page.mouse.move(xOf(flash - 0.5, span), y);
  await page.mouse.down();
  await page.mouse.move(xOf(flash + 1, span), y, { steps: 5 });
  await page.mouse.up();
  span = await chartSpan(page);
  assert.ok(!span.whole && Math.abs(span.from - (flash - 0.5)) < 0.2 && Math.abs(span.to - (flash + 1)) < 0.2,
    `${JSON.stringify(span)} after a drag from ${flash - 0.5} s to ${flash + 1} s`);
  assert.equal(await page.getAttribute('#chart', 'aria-label'),
    `Brightness from ${span.from.toFixed(3)} s to ${span.to.toFixed(3)} s of LED 1, LED 2, LED 3`);
  // The names stay; the times are those of the span.
  const shown = await chartLabels(page, span, plot);
  assert.deepEqual(shown.lanes, whole.lanes);
  assertAxis(shown.times, span);

  // LED 3's lane (the third) is coloured where the light was on in the span, and only there.
  const lit = await page.evaluate(({ left, width }) => {
    const g = document.getElementById('chart').getContext('2d');
    const middle = 8 + 2 * 40 + 17;
    const pixels = g.getImageData(left, middle, width, 1).data;
    let count = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] !== 244 || pixels[i + 1] !== 244) count++;
    return count;
  }, { left: plotLeft, width: Math.floor(plot) });
  let onTicks = 0;
  let intervals = 0;
  const [from, to] = [span.from * 2048, span.to * 2048];
  rows.forEach((r, i) => {
    const end = i + 1 < rows.length ? rows[i + 1][0] : 122881;
    const overlap = Math.min(end, to) - Math.max(r[0], from);
    if (r[3] > 0 && overlap > 0) {
      onTicks += overlap;
      if (i === 0 || rows[i - 1][3] === 0 || r[0] <= from) intervals++;
    }
  });
  const expected = (onTicks / (to - from)) * plot;
  assert.ok(intervals > 0 && Math.abs(lit - expected) <= 2 * intervals + 1,
    `LED 3 lit in ${lit} columns of the span, ${expected.toFixed(1)} expected`);

  // A click moves the time to where it is in the span, not in the whole run.
  await page.mouse.click(xOf((span.from + span.to) / 2, span), y);
  const time = Number((await page.textContent('#time')).replace(' s', ''));
  assert.ok(Math.abs(time - (span.from + span.to) / 2) < 0.02, `the time went to ${time} s`);

  // Ctrl and the wheel zoom in about the pointer: the time under it stays put.
  const at = span.from + 0.75 * (span.to - span.from);
  await page.mouse.move(xOf(at, span), y);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -300);
  await page.keyboard.up('Control');
  await page.waitForFunction((old) => !document.getElementById('chart-span').textContent.includes(old),
    `${span.from.toFixed(3)} s to`);
  const zoomed = await chartSpan(page);
  assert.ok(zoomed.to - zoomed.from < (span.to - span.from) * 0.75, JSON.stringify(zoomed));
  assert.ok(Math.abs(zoomed.from + 0.75 * (zoomed.to - zoomed.from) - at) < 0.01, JSON.stringify(zoomed));

  // From the keyboard: Whole run, then Zoom in about the time shown.
  assert.ok(await tabTo(page, '#zoom-whole'));
  await page.keyboard.press('Enter');
  assert.ok((await chartSpan(page)).whole);
  assert.equal(await page.isDisabled('#zoom-whole'), true);
  await page.focus('#zoom-in');
  await page.keyboard.press('Enter');
  const half = await chartSpan(page);
  assert.ok(Math.abs(half.to - half.from - 30) < 0.01 && half.from <= time && time <= half.to, JSON.stringify(half));
  // The time moved out of the span brings the span along.
  await page.focus('#slider');
  await page.keyboard.press('End');
  const last = await chartSpan(page);
  assert.ok(last.to > 59.9 && Math.abs(last.to - last.from - 30) < 0.01, JSON.stringify(last));
}));

// Edits that change the run: one digit of a time, between two values that assemble.
const runEdits = {
  blink: { at: /wait {4}0\.(2)5/, digits: ['3', '2'] },
  breathe: { at: /wait {4}0\.(3)/, digits: ['2', '3'] },
  chaser: { at: /wait {4}0\.(1)25/, digits: ['2', '1'] },
  sync: { at: /ramp {4}0\.(1)2, 255/, digits: ['2', '1'] },
};

// Puts the cursor after the character at `index` of the text, on its line.
async function cursorAfter(page, text, index) {
  const line = text.slice(0, index).split('\n').length - 1;
  const lineText = text.split('\n')[line];
  const column = index - (text.lastIndexOf('\n', index - 1) + 1);
  await page.click(`#editor .cm-line >> nth=${line}`);
  await page.keyboard.press('End');
  for (let i = lineText.length; i > column + 1; i--) await page.keyboard.press('ArrowLeft');
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (ms) => (ms === undefined ? null : Number(ms.toFixed(2)));

// Nothing is asserted on time: the figures go to build/web/timings.json and the log.
test('timings, and a screenshot of an example running', () => withPage(browser.context, '', async (page) => {
  const figures = [];
  const edits = 30;
  await setField(page, '#seconds', '60');
  // The frames drawn from the keystroke to the answer's: a count the machine's load does
  // not change, where the milliseconds grow with it.
  await page.evaluate(() => {
    const frame = () => {
      window.framesSinceKey++;
      if (window.counting) requestAnimationFrame(frame);
    };
    document.addEventListener('keydown', () => {
      window.framesSinceKey = 0;
      if (!window.counting) requestAnimationFrame(frame);
      window.counting = true;
    }, true);
    document.addEventListener('nimtor:updated', () => {
      window.framesToAnswer = window.framesSinceKey;
      window.counting = false;
    });
  });
  for (const { name, text } of examples()) {
    await nextUpdate(page, () => page.click(exampleButton(name)));
    const edit = runEdits[name];
    const match = edit.at.exec(text);
    const kinds = [
      // The last character of the first line, a comment: the run stays as it was.
      { kind: 'comment', index: text.indexOf('\n') - 1, characters: ['!', '?'] },
      { kind: 'run', index: match.index + match[0].indexOf('.') + 1, characters: edit.digits },
    ];
    for (const { kind, index, characters } of kinds) {
      await cursorAfter(page, text, index);
      const updates = [];
      const frames = [];
      for (let i = 0; i < edits; i++) {
        await page.keyboard.press('Shift+ArrowLeft');
        updates.push(await nextUpdate(page, () => page.keyboard.type(characters[i % 2])));
        frames.push(await page.evaluate(() => window.framesToAnswer));
      }
      // The edits did what they are for: the comment's kept the run, the digit's ran anew.
      assert.ok(updates.every((u) => u.kind === 'nimtor:updated' && (u.run === undefined) === (kind === 'comment')),
        `${name}: ${kind} edits`);
      const measured = await page.evaluate((n) => performance.getEntriesByName('nimtor: edit to picture')
        .slice(-n).map((e) => e.duration), edits);
      const phase = (key) => round(median(updates.map((u) => u[key]).filter((v) => v !== undefined)));
      figures.push({
        example: name, edit: kind, medianMs: round(median(measured)), worstMs: round(Math.max(...measured)),
        medianFrames: median(frames), mostFrames: Math.max(...frames),
        assembleMs: phase('assemble'), showMs: phase('show'),
        ...(kind === 'run' ? {
          runsOnThePage: updates.filter((u) => u.runWhere === 'page').length,
          runMs: phase('run'), toWorkerMs: phase('toWorker'), inWorkerMs: phase('inWorker'),
          fromWorkerMs: phase('fromWorker'), showRunMs: phase('showRun'),
        } : {}),
      });
    }
  }
  await nextUpdate(page, () => page.click(exampleButton('chaser')));
  await page.click('#play');
  await page.waitForTimeout(2300);
  const shot = process.env.NIMTOR_SCREENSHOT ?? join(dirname(pagePath), 'playground.png');
  mkdirSync(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot, fullPage: true });
  const report = {
    measured: new Date().toISOString(), pageBytes: statSync(pagePath).size, editToPicture: figures, hostile: stalls,
  };
  writeFileSync(join(dirname(pagePath), 'timings.json'), JSON.stringify(report, null, 2) + '\n');
  console.log('# timings:', JSON.stringify(report));
}));
