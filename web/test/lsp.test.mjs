// The language server on the page: hover shows what nimtor-lsp's hover says (the real
// duration of a time, a label's place and uses), F12 and Ctrl-click go to a label, and a
// diagnostic's quick fix changes the text in one undo step.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { launch, nextUpdate, root, setSource, withPage } from './support.mjs';

const serverPath = process.env.NIMTOR_LSP ?? join(root, 'build/dev/nimtor-lsp');

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// nimtor-lsp's hover at a position of `text` (its protocol's lines and UTF-16 characters),
// without its markdown's marks: what the page's tooltip reads.
function serverHover(text, line, character) {
  const messages = [
    { id: 1, method: 'initialize', params: { capabilities: {} } },
    { method: 'initialized', params: {} },
    { method: 'textDocument/didOpen', params: { textDocument: { uri: 'file:///t.src', languageId: 'nimtor', version: 1, text } } },
    { id: 2, method: 'textDocument/hover', params: { textDocument: { uri: 'file:///t.src' }, position: { line, character } } },
    { id: 3, method: 'shutdown' },
    { method: 'exit' },
  ].map((m) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...m }));
    return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]);
  });
  const r = spawnSync(serverPath, [], { input: Buffer.concat(messages) });
  if (r.error || r.status !== 0) throw new Error(`${serverPath}: ${r.error ?? r.stderr}`);
  const out = r.stdout;
  for (let at = 0; at < out.length;) {
    const end = out.indexOf('\r\n\r\n', at);
    const length = Number(/Content-Length: (\d+)/.exec(out.subarray(at, end).toString())[1]);
    const message = JSON.parse(out.subarray(end + 4, end + 4 + length).toString());
    if (message.id === 2) return message.result && message.result.contents.value.replace(/\*\*|`/g, '');
    at = end + 4 + length;
  }
  throw new Error('nimtor-lsp gave no hover');
}

// The middle of the character at `offset` of the editor's text, on the screen.
async function pointAt(page, text, offset) {
  const line = text.slice(0, offset).split('\n').length - 1;
  const column = offset - (text.lastIndexOf('\n', offset - 1) + 1);
  return page.evaluate(([lineIndex, col]) => {
    const lineElement = document.querySelectorAll('#editor .cm-line')[lineIndex];
    const walker = document.createTreeWalker(lineElement, NodeFilter.SHOW_TEXT);
    let left = col;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (left < node.length) {
        const range = document.createRange();
        range.setStart(node, left);
        range.setEnd(node, left + 1);
        const r = range.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }
      left -= node.length;
    }
    throw new Error(`no column ${col} on line ${lineIndex + 1}`);
  }, [line, column]);
}

// The tooltip the page shows with the pointer resting on `text`'s `offset`.
async function hoverAt(page, text, offset) {
  await page.mouse.move(0, 0);
  await page.locator('.cm-server-hover').waitFor({ state: 'detached' });
  const { x, y } = await pointAt(page, text, offset);
  await page.mouse.move(x, y);
  const tooltip = page.locator('.cm-server-hover');
  await tooltip.waitFor();
  return tooltip.textContent();
}

// The editor's selection: its text and the 1-based line it starts on.
function selection(page) {
  return page.evaluate(() => {
    const s = document.getSelection();
    const lines = [...document.querySelectorAll('#editor .cm-line')];
    const node = s.anchorNode.nodeType === 1 ? s.anchorNode : s.anchorNode.parentElement;
    return { text: s.toString(), line: lines.indexOf(node.closest('.cm-line')) + 1 };
  });
}

const program = '.segment main\nup:     ramp    0.3, 100\n        wait    0.25\n        branch  0, up\n';

test('hover shows the server\'s text: a time\'s real duration, a label\'s place and uses', () => withPage(browser.context, '', async (page) => {
  const cases = [
    // The ramp's 0.3 s is 600 ticks in the engine, 2.3 % short.
    { text: program, at: '0.3', lsp: [1, 17], expect: /600 ticks = 0\.29296875 s, 2\.3 % shorter than the ramp's time written/ },
    { text: program, at: 'ramp', lsp: [1, 9], expect: /^00 .* the engine moves the PWM up by 1 at the end of every/ },
    { text: program, at: '0.25', lsp: [2, 17], expect: /512 ticks = 0\.25 s, exactly the time written/ },
    { text: program, at: ' up\n', skip: 1, lsp: [3, 19], expect: /^label up at 00, in segment main, used 1 time\.$/ },
    { text: program, at: 'up:', lsp: [1, 0], expect: /^label up at 00/ },
    // Past a line the protocol breaks at a lone CR, and characters of two UTF-16 units.
    { text: `; \u{1F4A1}\r; x\n${program}`, at: '0.3', lsp: [3, 17], expect: /600 ticks/ },
  ];
  for (const c of cases) {
    await setSource(page, c.text);
    const shown = await hoverAt(page, c.text, c.text.indexOf(c.at) + (c.skip ?? 0));
    assert.match(shown, c.expect, c.at);
    assert.equal(shown, serverHover(c.text, ...c.lsp), c.at);
  }
}));

test('F12 and Ctrl-click go to a label', () => withPage(browser.context, '', async (page) => {
  const text = `.segment main\n        mux_sel 1\n${program.slice('.segment main\n'.length)}`;
  await setSource(page, text);
  const reference = text.lastIndexOf('up');
  let at = await pointAt(page, text, reference);
  await page.mouse.click(at.x, at.y);
  assert.deepEqual(await selection(page), { text: '', line: 5 });
  await page.keyboard.press('F12');
  assert.deepEqual(await selection(page), { text: 'up', line: 3 });
  // Nothing to go to: the cursor stays.
  at = await pointAt(page, text, text.indexOf('mux_sel'));
  await page.mouse.click(at.x, at.y);
  await page.keyboard.press('F12');
  assert.deepEqual(await selection(page), { text: '', line: 2 });
  at = await pointAt(page, text, reference + 1);
  await page.keyboard.down('Control');
  await page.mouse.click(at.x, at.y);
  await page.keyboard.up('Control');
  assert.deepEqual(await selection(page), { text: 'up', line: 3 });
}));

test('a quick fix changes the text, clears the diagnostic, and one undo restores it', () => withPage(browser.context, '', async (page) => {
  const cases = [
    { text: '.segment main\n        ld      ra, 0x80\n        end\n', severity: 'warning', action: 'Write "80h" for "0x80"', wrong: '0x80', fixed: '80h' },
    { text: '.segment main\n        rmp     0.25, 8\n        end\n', severity: 'error', action: 'Write "ramp" for "rmp"', wrong: 'rmp', fixed: 'ramp' },
    { text: '.segment main\nloop:   mux_sel 1\n        branch  0, lop\n', severity: 'error', action: 'Write "loop" for "lop"', wrong: ' lop', fixed: ' loop' },
    { text: '.segment main\n        ramp    0.3, 255\n        end\n', severity: 'warning', action: 'Write "0.2490234375" for "0.3"', wrong: '0.3', fixed: '0.2490234375' },
    { text: '.segment main\n        ld      ra, 0x80\n        end\n', severity: 'warning', action: 'Write "80h" for "0x80"', wrong: '0x80', fixed: '80h', keyboard: 'w' },
  ];
  for (const c of cases) {
    await setSource(page, c.text);
    const mark = `#editor .cm-lintRange-${c.severity}`;
    assert.equal(await page.locator(mark).count(), 1);
    if (c.keyboard) {
      // The list of messages, and the fix's underlined letter.
      await page.keyboard.press('Control+Shift+M');
      const button = page.locator('.cm-panel-lint .cm-diagnosticAction');
      await button.waitFor();
      assert.equal(await button.textContent(), c.action);
      await nextUpdate(page, () => page.keyboard.press(c.keyboard));
      await page.keyboard.press('Escape');
    } else {
      await page.hover(mark);
      const button = page.locator('.cm-tooltip-lint .cm-diagnosticAction');
      await button.waitFor();
      assert.equal(await button.textContent(), c.action);
      await nextUpdate(page, () => button.click());
    }
    const lines = () => page.$$eval('#editor .cm-line', (l) => l.map((e) => e.textContent).join('\n'));
    assert.equal(await lines(), c.text.replace(c.wrong, c.fixed));
    assert.equal(await page.locator(mark).count(), 0);
    assert.match(await page.textContent('#summary'), /Errors: 0 · Warnings: 0/);
    await nextUpdate(page, () => page.keyboard.press('Control+z'));
    assert.equal(await lines(), c.text);
    assert.equal(await page.locator(mark).count(), 1);
  }
}));

test('a fix in the messages\' list still applies after an edit elsewhere', () => withPage(browser.context, '', async (page) => {
  const text = '.segment main\n        ld      ra, 0x80\n        end\n';
  await setSource(page, text);
  await page.keyboard.press('Control+Shift+M');
  const button = page.locator('.cm-panel-lint .cm-diagnosticAction');
  await button.waitFor();
  // Typed after the message: its mark stays where it was, and so does the list.
  await page.click('#editor .cm-content');
  await page.keyboard.press('Control+End');
  await nextUpdate(page, () => page.keyboard.type('; x'));
  await nextUpdate(page, () => button.click());
  const lines = await page.$$eval('#editor .cm-line', (l) => l.map((e) => e.textContent).join('\n'));
  assert.equal(lines, `${text.replace('0x80', '80h')}; x`);
}));
