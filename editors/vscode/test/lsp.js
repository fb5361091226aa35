// What the tests share: the server program, a client connection over the protocol library,
// and the edits a client applies to its copy of a document.
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {
  createProtocolConnection,
  StreamMessageReader,
  StreamMessageWriter,
  InitializeRequest,
  InitializedNotification,
  PublishDiagnosticsNotification,
} = require('vscode-languageserver-protocol/node');

// The server under test: $NIMTOR_LSP, else the dev build of this checkout.
const serverPath =
  process.env.NIMTOR_LSP || path.resolve(__dirname, '../../../build/dev/nimtor-lsp');

function startServer() {
  assert.ok(
    fs.existsSync(serverPath),
    `no server at ${serverPath}: build it (cmake --workflow --preset dev) or set NIMTOR_LSP`,
  );
  const child = spawn(serverPath, ['--stdio'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal, stderr }));
  });
  return { child, exited };
}

// A server with a client connection, initialized; diagnostics are collected per document.
async function startClient(capabilities = {}) {
  const { child, exited } = startServer();
  const connection = createProtocolConnection(
    new StreamMessageReader(child.stdout),
    new StreamMessageWriter(child.stdin),
  );
  const published = new Map(); // uri -> every publishDiagnostics params, in order
  const waiting = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    if (!published.has(params.uri)) published.set(params.uri, []);
    published.get(params.uri).push(params);
    for (const w of waiting.splice(0)) {
      if (!w.settle(params)) waiting.push(w);
    }
  });
  connection.listen();
  const initialized = await connection.sendRequest(InitializeRequest.type, {
    processId: process.pid,
    rootUri: null,
    capabilities,
  });
  connection.sendNotification(InitializedNotification.type, {});

  // The diagnostics published for `uri` at `version` (or the next ones, without a version).
  function diagnostics(uri, version) {
    const done = (p) => p.uri === uri && (version === undefined || p.version === version);
    const seen = (published.get(uri) || []).find(done);
    if (seen && version !== undefined) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`no diagnostics for ${uri} version ${version}`)),
        10000,
      );
      waiting.push({
        settle(p) {
          if (!done(p)) return false;
          clearTimeout(timer);
          resolve(p);
          return true;
        },
      });
    });
  }
  return { child, exited, connection, initialized, diagnostics };
}

// Offsets in a JS string are UTF-16 code units, as the protocol's positions are by default.
function offsetAt(text, { line, character }) {
  let at = 0;
  for (let l = 0; l < line; ++l) {
    const next = text.indexOf('\n', at);
    assert.notEqual(next, -1, `line ${line} is past the end`);
    at = next + 1;
  }
  const end = text.indexOf('\n', at);
  return Math.min(at + character, end === -1 ? text.length : end);
}

// Applies TextEdits as a client does: all ranges refer to the text before any edit.
function applyEdits(text, edits) {
  const placed = edits
    .map((e) => ({ from: offsetAt(text, e.range.start), to: offsetAt(text, e.range.end), e }))
    .sort((a, b) => b.from - a.from);
  for (let i = 1; i < placed.length; ++i) {
    assert.ok(placed[i].to <= placed[i - 1].from, 'edits overlap');
  }
  for (const { from, to, e } of placed) text = text.slice(0, from) + e.newText + text.slice(to);
  return text;
}

function range(line, from, to, endLine = line) {
  return { start: { line, character: from }, end: { line: endLine, character: to } };
}

module.exports = { serverPath, startServer, startClient, applyEdits, range };
