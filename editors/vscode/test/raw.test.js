// What no well-behaved client sends, written to the server as bytes: each gets the protocol's
// error answer, and the server goes on answering the requests after it.
const assert = require('node:assert/strict');
const { describe, it, before, after } = require('node:test');
const { startServer } = require('./lsp.js');

const PARSE_ERROR = -32700;
const INVALID_REQUEST = -32600;
const METHOD_NOT_FOUND = -32601;
const INVALID_PARAMS = -32602;
const SERVER_NOT_INITIALIZED = -32002;
const REQUEST_FAILED = -32803;

// A server and the messages it writes, read off its output by their Content-Length headers.
function rawServer() {
  const { child, exited } = startServer();
  let buffer = Buffer.alloc(0);
  const messages = [];
  let wake = () => {};
  child.stdout.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end === -1) break;
      const header = buffer.subarray(0, end).toString('ascii');
      const length = /^Content-Length: (\d+)$/m.exec(header);
      assert.ok(length, `the server wrote a header without Content-Length: ${header}`);
      const size = Number(length[1]);
      if (buffer.length < end + 4 + size) break;
      messages.push(JSON.parse(buffer.subarray(end + 4, end + 4 + size).toString('utf8')));
      buffer = buffer.subarray(end + 4 + size);
    }
    wake();
  });
  child.stdin.on('error', () => {}); // a write after the server exited is the test's to report

  const write = (bytes) => child.stdin.write(bytes);
  const frame = (body) => {
    const bytes = Buffer.from(body, 'utf8');
    return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
  };
  const send = (message) => write(frame(JSON.stringify({ jsonrpc: '2.0', ...message })));

  // The first message not taken yet that `match` accepts; the ones before it are dropped.
  function next(match, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no answer: ${what}`)), 20000);
      const look = () => {
        while (messages.length > 0) {
          const m = messages.shift();
          if (match(m)) {
            clearTimeout(timer);
            wake = () => {};
            resolve(m);
            return;
          }
        }
      };
      wake = look;
      look();
    });
  }
  const answer = (id) => next((m) => 'id' in m && m.id === id && !('method' in m), `id ${id}`);
  const diagnostics = (uri) => next(
    (m) => m.method === 'textDocument/publishDiagnostics' && m.params.uri === uri,
    `diagnostics of ${uri}`,
  );
  return { child, exited, write, frame, send, answer, diagnostics };
}

describe('nimtor-lsp given bad bytes', () => {
  let server;

  before(async () => {
    server = rawServer();
    server.send({ id: 0, method: 'textDocument/hover', params: {} });
    assert.equal((await server.answer(0)).error.code, SERVER_NOT_INITIALIZED);
    server.send({ id: 1, method: 'initialize', params: { capabilities: {} } });
    assert.ok((await server.answer(1)).result.capabilities);
    server.send({ method: 'initialized', params: {} });
  });

  after(() => {
    if (server.child.exitCode === null) server.child.kill();
  });

  it('answers each unreadable or unknown message with its error, by id where it has one', async () => {
    const rows = [
      ['not JSON', server.frame('{"jsonrpc": "2.0", "id": 2, "method":'), null, PARSE_ERROR],
      ['no Content-Length', Buffer.from('Content-Type: text/plain\r\n\r\n'), null, PARSE_ERROR],
      ['JSON but no message', server.frame('[1, 2]'), null, INVALID_REQUEST],
      ['no jsonrpc version', server.frame('{"id": 3, "method": "shutdown"}'), 3, INVALID_REQUEST],
      ['an unknown method',
        server.frame('{"jsonrpc": "2.0", "id": 4, "method": "nimtor/launch"}'), 4,
        METHOD_NOT_FOUND],
      ['a request about a document not open',
        server.frame('{"jsonrpc": "2.0", "id": "five", "method": "textDocument/hover", ' +
          '"params": {"textDocument": {"uri": "file:///none.src"}, ' +
          '"position": {"line": 0, "character": 0}}}'),
        'five', INVALID_PARAMS],
    ];
    for (const [why, bytes, id, code] of rows) {
      server.write(bytes);
      const reply = await server.answer(id);
      assert.equal(reply.error?.code, code, why);
      assert.equal(typeof reply.error.message, 'string', why);
    }
    // An unknown notification gets no answer: the next answer is that of the next request.
    server.send({ method: 'nimtor/unknownNotification', params: {} });
    server.send({ id: 6, method: 'nimtor/launch' });
    assert.equal((await server.answer(6)).error.code, METHOD_NOT_FOUND);
  });

  it('refuses a position past the end of the document, and takes a character past its line as the line\'s end', async () => {
    const uri = 'file:///short.src';
    server.send({ method: 'textDocument/didOpen',
      params: { textDocument: { uri, languageId: 'nimtor', version: 1, text: 'end\n' } } });
    assert.deepEqual((await server.diagnostics(uri)).params.diagnostics, []);
    const hover = (id, line, character) => server.send({ id, method: 'textDocument/hover',
      params: { textDocument: { uri }, position: { line, character } } });
    hover(7, 5, 0);
    const past = await server.answer(7);
    assert.equal(past.error.code, INVALID_PARAMS);
    assert.equal(past.error.message, 'the position lies past the end of the document');
    // Line 0 is 3 characters long: column 99 is its end, the end of the token end.
    hover(8, 0, 99);
    assert.equal((await server.answer(8)).result.contents.value,
      '**00** `C000` the engine stops.');
  });

  it('reads past a 50 MB document, answers with a parse error and goes on', async () => {
    const uri = 'file:///huge.src';
    const text = '        set_pwm 1\n'.repeat(3_000_000); // 54 000 000 bytes
    const body = JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/didOpen',
      params: { textDocument: { uri, languageId: 'nimtor', version: 1, text } } });
    server.write(server.frame(body));
    const refused = await server.answer(null);
    assert.equal(refused.error.code, PARSE_ERROR);
    assert.equal(refused.error.message,
      `a message of ${Buffer.byteLength(body)} bytes is larger than the server reads`);
    server.send({ id: 9, method: 'textDocument/hover',
      params: { textDocument: { uri }, position: { line: 0, character: 9 } } });
    const hover = await server.answer(9);
    assert.equal(hover.error.code, INVALID_PARAMS);
    assert.equal(hover.error.message, `${uri} is not open`);
  });

  it('opens a 5 MiB document without analysing it, and says so', async () => {
    const uri = 'file:///large.src';
    const text = '        set_pwm 1\n'.repeat(300_000); // 5 400 000 bytes
    server.send({ method: 'textDocument/didOpen',
      params: { textDocument: { uri, languageId: 'nimtor', version: 1, text } } });
    const { params } = await server.diagnostics(uri);
    assert.deepEqual(params.diagnostics.map((d) => [d.severity, d.message]), [[1,
      'the document holds more than 4 MiB: no engine program is that long, and it is not analysed']]);
    server.send({ id: 10, method: 'textDocument/hover',
      params: { textDocument: { uri }, position: { line: 0, character: 9 } } });
    assert.equal((await server.answer(10)).error.code, REQUEST_FAILED);
  });

  it('still shuts down and exits with status 0 after all that', async () => {
    server.send({ id: 11, method: 'shutdown' });
    assert.equal((await server.answer(11)).result, null);
    server.send({ method: 'exit' });
    const { code, stderr } = await server.exited;
    assert.equal(code, 0, stderr);
  });
});

describe('nimtor-lsp losing its client', () => {
  const rows = [
    ['the input closes without shutdown and exit', (s) => s.child.stdin.end()],
    ['exit comes without shutdown', (s) => s.send({ method: 'exit' })],
    ['the input stops inside a message', (s) => {
      s.write('Content-Length: 100\r\n\r\n{"jsonrpc"');
      s.child.stdin.end();
    }],
  ];
  for (const [why, lose] of rows) {
    it(`exits with status 1 when ${why}`, async () => {
      const server = rawServer();
      server.send({ id: 1, method: 'initialize', params: { capabilities: {} } });
      await server.answer(1);
      lose(server);
      const { code, signal } = await server.exited;
      assert.deepEqual({ code, signal }, { code: 1, signal: null });
    });
  }
});
