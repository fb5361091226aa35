// What comes into the page besides typing: links (packed, too long, unreadable), files
// opened or dropped, a byte order mark by every way in, the run options' messages, and
// the editor's indentation.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  copiedLink, downloadBytes, launch, nextUpdate, nimtor, openPage, removeDir, runIn, scratchDir,
  setField, setSource, withPage,
} from './support.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The same characters every run, and text that does not pack.
function noise(length) {
  let x = 2463534242;
  let text = '; ';
  while (text.length < length) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    text += String.fromCharCode(33 + (x % 90));
    if (text.length % 70 === 0) text += '\n; ';
  }
  return text;
}

const fragmentOf = (link) => new URL(link).hash;

test('Copy link packs the program, and one too long for a link copies nothing', () => withPage(browser.context, '', async (page) => {
  // Far longer than a link could hold unpacked.
  const long = '.segment a\n  mux_sel 1\n' + '  set_pwm 9 ; the same line again and again\n'.repeat(3000) + '  end\n';
  assert.ok(long.length > 100000);
  await setSource(page, long);
  const link = await copiedLink(page);
  assert.equal(await page.textContent('#link-note'), 'Link copied.');
  assert.ok(link.length < 64 * 1024, `${link.length} characters`);
  await withPage(browser.context, fragmentOf(link), async (opened) => {
    assert.ok((await downloadBytes(opened, '[data-file="src"]')).bytes.equals(Buffer.from(long)));
  });

  // A short program first: its link must not stand in for the long one after it.
  await setSource(page, '.segment a\n  end\n');
  assert.notEqual(await copiedLink(page), 'nothing copied');
  const tooLong = `.segment a\n  end\n${noise(80000)}\n`;
  await setSource(page, tooLong);
  const copied = await copiedLink(page);
  assert.ok(copied === 'nothing copied', `${copied.length} characters were copied`);
  assert.match(await page.textContent('#link-note'),
    /^Nothing copied\. The program is too long for a link: \d+ characters packed, 65536 at most\./);
  assert.equal(new URL(page.url()).hash, '', 'the address still holds an older program');
}));

test('a link that cannot be read says so and opens nothing in its place', async () => {
  let good;
  await withPage(browser.context, '', async (page) => {
    await setSource(page, '; shared\n.segment a\n  mux_sel 1\n  set_pwm 200\n  end\n');
    await setField(page, '#name', 'shared');
    good = new URLSearchParams(fragmentOf(await copiedLink(page)).slice(1));
  });
  const packed = good.get('z');
  const flipped = packed.slice(0, 30) + (packed[30] === 'A' ? 'B' : 'A') + packed.slice(31);
  const cases = [
    ['cut short', { z: packed.slice(0, packed.length - 12), name: 'shared' }],
    ['one character changed', { z: flipped, name: 'shared' }],
    ['not base64', { z: '%%not*base64', name: 'shared' }],
    ['an old link whose bytes are not UTF-8', { src: Buffer.from([0xff, 0xfe, 0x41]).toString('base64url') }],
    ['no program', { name: 'shared', s: '3' }],
  ];
  for (const [what, params] of cases) {
    await withPage(browser.context, `#${new URLSearchParams(params)}`, async (page) => {
      assert.match(await page.textContent('#notice'), /^This link's program could not be read: .*\. Nothing was opened\.$/, what);
      const lines = await page.$$eval('#editor .cm-line', (ls) => ls.map((l) => l.textContent));
      assert.deepEqual(lines, [''], `${what}: the editor holds ${lines.length} lines`);
      assert.equal(await page.inputValue('#name'), params.name ?? 'program', what);
    });
  }
});

// Opens `text` as a file named `name` by `how`, on the page.
const ways = {
  async open(page, name, bytes) {
    await nextUpdate(page, () => page.setInputFiles('#open-file', { name, mimeType: 'text/plain', buffer: bytes }));
  },
  async 'drop on the editor'(page, name, bytes) {
    await drop(page, '#editor .cm-content', name, bytes);
  },
  async 'drop on the page'(page, name, bytes) {
    await drop(page, '#leds', name, bytes);
  },
};

async function drop(page, selector, name, bytes) {
  await nextUpdate(page, async () => {
    const data = await page.evaluateHandle(({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'text/plain' }));
      return transfer;
    }, { name, bytes: [...bytes] });
    await page.dispatchEvent(selector, 'drop', { dataTransfer: data });
  });
}

// Every download equals nimtor's for the same file.
async function assertDownloadsAreNimtors(page, name, bytes, what) {
  const dir = scratchDir();
  try {
    writeFileSync(join(dir, `${name}.src`), bytes);
    const expected = { src: bytes, json: runIn(dir, nimtor, ['--json', '--emit=c', `${name}.src`]) };
    for (const ext of ['hex', 'lst', 'bin', 'h']) expected[ext] = readFileSync(join(dir, `${name}.${ext}`));
    assert.ok(JSON.parse(expected.json).errors > 0, 'nimtor reads the mark as part of the first token');
    for (const [file, want] of Object.entries(expected)) {
      const got = await downloadBytes(page, `[data-file="${file}"]`);
      assert.equal(got.name, `${name}.${file}`, what);
      assert.ok(got.bytes.equals(want), `${what}: ${name}.${file} differs from nimtor's`);
    }
  } finally {
    removeDir(dir);
  }
}

test('a byte order mark reaches the assembler by every way in, as nimtor reads it', () => withPage(browser.context, '', async (page) => {
  const text = '\uFEFF.segment a\n  mux_sel 1\n  set_pwm 9\n  end\n';
  const bytes = Buffer.from(text);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  for (const [how, openFile] of Object.entries(ways)) {
    await setSource(page, '; something else\n');
    await openFile(page, 'marked.src', bytes);
    assert.equal(await page.inputValue('#name'), 'marked', how);
    await assertDownloadsAreNimtors(page, 'marked', bytes, how);
  }
  // Through a link, as it is made now and as links of the first form were.
  const link = fragmentOf(await copiedLink(page));
  const old = `#${new URLSearchParams({ src: bytes.toString('base64url'), name: 'marked' })}`;
  for (const [how, fragment] of [['link', link], ['link of the first form', old]]) {
    const opened = await openPage(browser.context, fragment);
    try {
      await assertDownloadsAreNimtors(opened, 'marked', bytes, how);
    } finally {
      await opened.close();
    }
  }
}));

test('a file that is not UTF-8 is opened with a word that its files differ', () => withPage(browser.context, '', async (page) => {
  await ways.open(page, 'latin.src', Buffer.from('; caf\xe9\n.segment a\n  end\n', 'latin1'));
  assert.match(await page.textContent('#notice'), /^latin\.src is not UTF-8 text/);
  assert.equal(await page.inputValue('#name'), 'latin');
}));

test('run options that do not read say what is wrong, and the run keeps the last good value', () => withPage(browser.context, '', async (page) => {
  const cases = [
    ['#rd', '300', /^rd at start: "300" is not a whole number from 0 to 255\. The run uses 0 meanwhile\.$/],
    ['#rd', '-1', /^rd at start: "-1" is not a whole number/],
    ['#rd', '', /^rd at start: give a whole number from 0 to 255\./],
    ['#triggers', '1,,x', /^External trigger at: a time is missing between two commas; "x" is not a time from 0 to 1000000 seconds\. The run uses no trigger meanwhile\.$/],
    ['#triggers', '2, -1', /^External trigger at: "-1" is not a time from 0 to 1000000 seconds\./],
    ['#seconds', '-5', /^Run for: "-5" is not a time from 0 to 1000000 seconds\. The run uses 60 s meanwhile\.$/],
    ['#seconds', '1e9', /^Run for: "1e9" is not a time/],
    ['#seconds', 'ten', /^Run for: "ten" is not a time/],
  ];
  const slider = await page.getAttribute('#slider', 'max');
  for (const [field, value, message] of cases) {
    await setField(page, field, value);
    assert.equal(await page.getAttribute(field, 'aria-invalid'), 'true', `${field} ${value}`);
    const described = await page.getAttribute(field, 'aria-describedby');
    assert.match(await page.textContent(`#${described}`), message, `${field} ${value}`);
    assert.equal(await page.getAttribute('#slider', 'max'), slider, `${field} ${value}: the run changed`);
    await setField(page, field, { '#rd': '0', '#triggers': '', '#seconds': '60' }[field]);
    assert.equal(await page.textContent(`#${described}`), '', `${field}: the message stays`);
  }
  // What reads is taken: a time with its unit, triggers apart by spaces.
  await setField(page, '#seconds', '2.5 s');
  assert.equal(await page.getAttribute('#slider', 'max'), '5120');
  await setField(page, '#triggers', '1 1.5');
  assert.equal(await page.getAttribute('#triggers', 'aria-invalid'), 'false');
}));

test('the editor indents by eight columns, as the examples do', () => withPage(browser.context, '', async (page) => {
  await setSource(page, '.segment a\nmux_sel 1');
  await nextUpdate(page, () => page.keyboard.press('Control+]'));
  await nextUpdate(page, () => page.keyboard.press('Enter'));
  await nextUpdate(page, () => page.keyboard.type('end'));
  const lines = await page.$$eval('#editor .cm-line', (ls) => ls.map((l) => l.textContent));
  assert.deepEqual(lines.slice(1), [`${' '.repeat(8)}mux_sel 1`, `${' '.repeat(8)}end`]);
  // A tab in a source is eight columns wide, as a terminal shows the listing.
  await setSource(page, 'a\tb\n12345678b\n');
  const [tabbed, counted] = await page.$$eval('#editor .cm-line', (ls) => ls.slice(0, 2).map((line) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    return range.getBoundingClientRect().right;
  }));
  assert.ok(Math.abs(tabbed - counted) < 1, `"b" after a tab ends at ${tabbed}, after eight characters at ${counted}`);
}));
