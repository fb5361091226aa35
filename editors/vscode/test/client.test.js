// nimtor-lsp as an editor's client sees it: one server, talked to through the protocol
// library that the extension's client is built on. The expected words, addresses and times
// are worked out from the language's tables, not copied from the server.
const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const {
  DidOpenTextDocumentNotification,
  DidChangeTextDocumentNotification,
  HoverRequest,
  DefinitionRequest,
  ReferencesRequest,
  DocumentHighlightRequest,
  PrepareRenameRequest,
  RenameRequest,
  CompletionRequest,
  DocumentSymbolRequest,
  InlayHintRequest,
  DocumentFormattingRequest,
  CodeActionRequest,
  ShutdownRequest,
  ExitNotification,
  ErrorCodes,
  LSPErrorCodes,
} = require('vscode-languageserver-protocol/node');
const { startClient, applyEdits, range } = require('./lsp.js');

// Columns are UTF-16 code units: the é of line 8 is one unit and two bytes, so every column
// after it tells whether the server counts as the client does.
const SOURCE = [
  '; blink, with faults to mend', //   0
  '.segment main', //                  1
  '        mux_sel 1', //              2  00 9D01
  'loop:   set_pwm 0x80', //           3  01 4000: 0x80 reads as 0
  '        ramp    0.1, 255', //       4  02 02FF: 1 tick a step, 255 ticks
  '        wait    0.02', //           5  03 4200: 1 step of 1/64 s
  '   set_pwm 0     ;off', //          6  04 4000
  '        branch  9, lop', //         7  05 A480: no label lop
  'état:   branch  0, loop', //        8  06 A001
  '',
].join('\n');

const STATEMENTS = [
  '.segment', 'ds', 'dw', 'wait', 'ramp', 'set_pwm', 'ld', 'add', 'sub', 'rst', 'int', 'end',
  'trigger', 'branch', 'jne', 'je', 'jl', 'jge', 'mux_sel', 'mux_ld_start', 'mux_ld_end',
  'mux_ld_addr', 'mux_map_start', 'mux_map_addr', 'mux_clr', 'mux_ld_next', 'mux_ld_prev',
  'mux_map_next', 'mux_map_prev',
];

describe('nimtor-lsp through vscode-languageserver-protocol', () => {
  let client;
  let connection;
  let opened = 0;

  // Opens `text` under a fresh URI; the URI and the diagnostics first published for it.
  async function open(text, name = 'doc') {
    const uri = `file:///work/${name}-${++opened}.src`;
    connection.sendNotification(DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'nimtor', version: 1, text },
    });
    return { uri, published: await client.diagnostics(uri, 1) };
  }

  const at = (uri, line, character) => ({ textDocument: { uri }, position: { line, character } });

  async function hoverText(uri, line, character) {
    const hover = await connection.sendRequest(HoverRequest.type, at(uri, line, character));
    return hover === null ? null : hover.contents.value;
  }

  before(async () => {
    client = await startClient({});
    connection = client.connection;
  });

  after(() => {
    if (client.child.exitCode === null) client.child.kill();
  });

  it('announces what it serves, in UTF-16 positions when the client offers nothing else', () => {
    const { capabilities, serverInfo } = client.initialized;
    assert.equal(serverInfo.name, 'nimtor-lsp');
    assert.equal(capabilities.positionEncoding, 'utf-16');
    assert.deepEqual(capabilities.textDocumentSync, { openClose: true, change: 2 });
    for (const provider of [
      'hoverProvider', 'definitionProvider', 'referencesProvider', 'renameProvider',
      'completionProvider', 'documentSymbolProvider', 'inlayHintProvider',
      'documentFormattingProvider', 'codeActionProvider',
    ]) {
      assert.ok(capabilities[provider], provider);
    }
  });

  it('publishes the assembler\'s errors and warnings on open, each on its token', async () => {
    const { published } = await open(SOURCE);
    assert.equal(published.version, 1);
    assert.deepEqual(
      published.diagnostics.map((d) => [d.range, d.severity, d.source, d.message]),
      [
        [range(3, 16, 20), 2, 'nimtor',
          '"0x80" reads as 0: the language writes hexadecimal numbers with an h, as 80h'],
        [range(4, 16, 19), 2, 'nimtor',
          'ramp    0.1, 255 runs 0.1245 s: steps of 1/2048 s; 255 steps never take less than ' +
          '0.12451171875 s, and 0.1 s holds at most 204 (ramp 0.1, 204)'],
        [range(5, 16, 20), 2, 'nimtor',
          'wait    0.02 runs 0.01562 s: steps of 1/64 s; the nearest times it runs exactly are ' +
          '0.015625 s and 0.03125 s'],
        [range(7, 19, 22), 1, 'nimtor', 'label not found: no label "lop"; did you mean "loop"?'],
      ],
    );
  });

  it('points a label defined twice at its first definition', async () => {
    const { uri, published } = await open('a:      rst\nb:      rst\nA:      end\n');
    assert.equal(published.diagnostics.length, 1);
    const [twice] = published.diagnostics;
    assert.deepEqual(twice.range, range(2, 0, 1));
    assert.deepEqual(twice.relatedInformation, [
      { location: { uri, range: range(0, 0, 1) }, message: 'the first definition' },
    ]);
    assert.equal(await hoverText(uri, 2, 9), '**02** `C000` the engine stops.');
  });

  it('follows incremental edits, several in one notification, and a full replacement', async () => {
    const { uri } = await open(SOURCE, 'edit');
    const change = async (version, contentChanges) => {
      connection.sendNotification(DidChangeTextDocumentNotification.type, {
        textDocument: { uri, version },
        contentChanges,
      });
      const published = await client.diagnostics(uri, version);
      return published.diagnostics.map((d) => [d.range.start.line, d.severity]);
    };

    // lop -> loop: the error goes, and the branch now reaches loop at 01 (A480 + 1).
    assert.deepEqual(await change(2, [{ range: range(7, 19, 22), text: 'loop' }]),
      [[3, 2], [4, 2], [5, 2]]);
    assert.equal(await hoverText(uri, 7, 9),
      '**05** `A481` the engine jumps back to 01 9 times, so the loop runs 10 times, then goes on.');

    // The second change is placed in the text the first one left: a line more on top.
    assert.deepEqual(await change(3, [
      { range: range(0, 0, 0), text: '; one more line\n' },
      { range: range(4, 16, 20), text: '80h' },
    ]), [[5, 2], [6, 2]]);
    assert.equal(await hoverText(uri, 4, 9), '**01** `4080` the engine sets the PWM to 128.');

    // A range over two line ends: the ramp and the wait go, and the branch moves up to 03.
    assert.deepEqual(await change(4, [{ range: range(5, 0, 0, 7), text: '' }]), []);
    assert.equal(await hoverText(uri, 6, 9),
      '**03** `A481` the engine jumps back to 01 9 times, so the loop runs 10 times, then goes on.');

    // Without a range the text is replaced whole: line 6 is gone.
    assert.deepEqual(await change(5, [{ text: '        wait 0.5\n' }]), [[0, 1]]);
    await assert.rejects(hoverText(uri, 6, 9), { code: ErrorCodes.InvalidParams });
  });

  it('hovers over statements, times, numbers, labels and segments', async () => {
    const { uri } = await open(SOURCE);
    const rows = [
      [1, 10, 'segment `main` at 00: engine 1 runs it (engine k runs the k-th segment by name)'],
      [2, 9, '**00** `9D01` the engine drives LED 1 alone.'],
      [3, 1, 'label `loop` at 01, in segment `main`, used 1 time.'],
      [3, 9, '**01** `4000` the engine sets the PWM to 0.'],
      [4, 9, '**02** `02FF` the engine moves the PWM up by 1 at the end of every 1 tick, 255 ' +
        'times: 0.12451171875 s in all (it stops at 0 and 255).'],
      // 255 steps of 1/2048 s, where 0.1 s was written: 24.5 % more.
      [4, 17, '`0.1`: the engine runs 255 ticks = 0.12451171875 s, 24.5 % longer than the ' +
        'ramp\'s time written.'],
      [4, 22, '`255`: 255 steps up.'],
      // One step of 1/64 s, 32 ticks, where 0.02 s was written.
      [5, 17, '`0.02`: the engine runs 32 ticks = 0.015625 s, 21.9 % shorter than the wait\'s ' +
        'time written.'],
      [6, 5, '**04** `4000` the engine sets the PWM to 0.'],
      [7, 16, '`9` = 9 = 09h = 00001001b'],
      [8, 1, 'label `état` at 06, in segment `main`, never used.'],
      // Column 8 is the b of branch in UTF-16, and a space in bytes.
      [8, 8, '**06** `A001` the engine jumps to 01 for ever.'],
      [4, 14, null], // between two operands
      [0, 5, null], // a comment
    ];
    for (const [line, character, expected] of rows) {
      assert.equal(await hoverText(uri, line, character), expected, `${line}:${character}`);
    }
  });

  it('finds a label\'s definition, references and highlights', async () => {
    const { uri } = await open(SOURCE);
    // Column 19 is the l of the second "loop" in UTF-16, the space before it in bytes.
    assert.deepEqual(await connection.sendRequest(DefinitionRequest.type, at(uri, 8, 19)),
      { uri, range: range(3, 0, 4) });
    assert.equal(await connection.sendRequest(DefinitionRequest.type, at(uri, 7, 20)), null);
    const references = async (includeDeclaration) =>
      connection.sendRequest(ReferencesRequest.type,
        { ...at(uri, 8, 21), context: { includeDeclaration } });
    assert.deepEqual(await references(true),
      [{ uri, range: range(3, 0, 4) }, { uri, range: range(8, 19, 23) }]);
    assert.deepEqual(await references(false), [{ uri, range: range(8, 19, 23) }]);
    assert.deepEqual(await connection.sendRequest(DocumentHighlightRequest.type, at(uri, 3, 2)),
      [{ range: range(3, 0, 4), kind: 3 }, { range: range(8, 19, 23), kind: 2 }]);
  });

  it('renames a label everywhere, and refuses a name that is taken', async () => {
    const { uri } = await open(SOURCE);
    assert.deepEqual(await connection.sendRequest(PrepareRenameRequest.type, at(uri, 8, 21)),
      { range: range(8, 19, 23), placeholder: 'loop' });
    const edit = await connection.sendRequest(RenameRequest.type,
      { ...at(uri, 3, 1), newName: 'blink' });
    assert.deepEqual(edit, { changes: { [uri]: [
      { range: range(3, 0, 4), newText: 'blink' },
      { range: range(8, 19, 23), newText: 'blink' },
    ] } });
    const refused = [
      ['LOOP', 'label "loop" exists already; names do not tell case apart'],
      ['two words', 'a name holds no space, tab, comma or colon, and does not start with ;'],
    ];
    for (const [newName, message] of refused) {
      await assert.rejects(
        connection.sendRequest(RenameRequest.type, { ...at(uri, 8, 1), newName }),
        { code: LSPErrorCodes.RequestFailed, message },
      );
    }
  });

  it('completes statements with snippets, reachable labels and variables', async () => {
    const { uri } = await open(SOURCE);
    const complete = (line, character) =>
      connection.sendRequest(CompletionRequest.type, at(uri, line, character));
    const statements = await complete(2, 0);
    assert.deepEqual(statements.map((i) => i.label).sort(), [...STATEMENTS].sort());
    const ramp = statements.find((i) => i.label === 'ramp');
    assert.equal(ramp.insertText, 'ramp ${1:t}, ${2:i}');
    assert.equal(ramp.insertTextFormat, 2);
    // A branch counts from its segment's start: both labels of main are in reach.
    assert.deepEqual((await complete(7, 19)).map((i) => [i.label, i.detail]),
      [['loop', 'label at 01'], ['état', 'label at 06']]);
    assert.deepEqual((await complete(6, 11)).map((i) => i.label), ['ra', 'rb', 'rc', 'rd']);
  });

  it('lists the segments with their labels as symbols', async () => {
    const { uri } = await open(SOURCE);
    const symbols = await connection.sendRequest(DocumentSymbolRequest.type,
      { textDocument: { uri } });
    assert.deepEqual(symbols, [{
      name: 'main',
      detail: 'segment at 00',
      kind: 3,
      range: range(1, 0, 23, 8),
      selectionRange: range(1, 9, 13),
      children: [
        { name: 'loop', detail: 'label at 01', kind: 12, range: range(3, 0, 20),
          selectionRange: range(3, 0, 4) },
        { name: 'état', detail: 'label at 06', kind: 12, range: range(8, 0, 23),
          selectionRange: range(8, 0, 4) },
      ],
    }]);
  });

  it('hints each statement\'s address and word, and each time as the engine runs it', async () => {
    const { uri } = await open(SOURCE);
    const hints = await connection.sendRequest(InlayHintRequest.type,
      { textDocument: { uri }, range: range(3, 0, 0, 6) });
    assert.deepEqual(hints.map((h) => [h.position.line, h.position.character, h.label]), [
      [3, 20, '01 4000'],
      [4, 19, '= 0.12451171875 s'],
      [4, 24, '02 02FF'],
      [5, 20, '= 0.015625 s'],
      [5, 20, '03 4200'],
    ]);
  });

  it('formats to the examples\' layout without changing a word, and only once', async () => {
    const { uri } = await open(SOURCE);
    const format = (u) => connection.sendRequest(DocumentFormattingRequest.type,
      { textDocument: { uri: u }, options: { tabSize: 8, insertSpaces: true } });
    const words = async (u) => (await connection.sendRequest(InlayHintRequest.type,
      { textDocument: { uri: u }, range: range(0, 0, 0, 9) })).map((h) => h.label);
    const edits = await format(uri);
    // Only line 6 is out of place; é counts as one column, so line 8 is in place.
    assert.deepEqual(edits,
      [{ range: range(6, 0, 21), newText: '        set_pwm 0               ;off' }]);
    const formatted = await open(applyEdits(SOURCE, edits), 'formatted');
    assert.deepEqual(await words(formatted.uri), await words(uri));
    assert.deepEqual(await format(formatted.uri), []);
  });

  it('offers one quick fix a fault, and the fixes leave nothing to report', async () => {
    const { uri, published } = await open(SOURCE, 'fix');
    const actions = await connection.sendRequest(CodeActionRequest.type, {
      textDocument: { uri },
      range: range(0, 0, 0, 9),
      context: { diagnostics: published.diagnostics },
    });
    const edits = actions.map((a) => {
      assert.equal(a.kind, 'quickfix');
      assert.equal(a.edit.changes[uri].length, 1);
      return [a.title, a.edit.changes[uri][0]];
    });
    assert.deepEqual(edits, [
      ['Write "80h" for "0x80"', { range: range(3, 16, 20), newText: '80h' }],
      // The nearest time that 255 steps of a whole tick run exactly.
      ['Write "0.12451171875" for "0.1"', { range: range(4, 16, 19), newText: '0.12451171875' }],
      ['Write "0.015625" for "0.02"', { range: range(5, 16, 20), newText: '0.015625' }],
      ['Write "loop" for "lop"', { range: range(7, 19, 22), newText: 'loop' }],
    ]);
    // Applied as an editor does, last first so that the earlier ranges stay where they are.
    const contentChanges = edits.map(([, e]) => ({ range: e.range, text: e.newText })).reverse();
    connection.sendNotification(DidChangeTextDocumentNotification.type,
      { textDocument: { uri, version: 2 }, contentChanges });
    assert.deepEqual((await client.diagnostics(uri, 2)).diagnostics, []);
    assert.equal(await hoverText(uri, 3, 9), '**01** `4080` the engine sets the PWM to 128.');
    assert.deepEqual(await connection.sendRequest(CodeActionRequest.type, {
      textDocument: { uri }, range: range(0, 0, 0, 9), context: { diagnostics: [] },
    }), []);
  });

  it('shuts down, refuses requests after that, and exits with status 0', async () => {
    assert.equal(await connection.sendRequest(ShutdownRequest.type), null);
    await assert.rejects(connection.sendRequest(HoverRequest.type, at('file:///x.src', 0, 0)),
      { code: ErrorCodes.InvalidRequest });
    connection.sendNotification(ExitNotification.type);
    const { code, signal } = await client.exited;
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
    connection.dispose();
  });
});
