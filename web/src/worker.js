// Assembly and the run, away from the page: a hostile source or a long run keeps only
// this worker busy, and the page ends it when a request takes too long. The module's
// code (createNimtor) is put before this file's when the page is built.
import { assemble, run } from './nimtor.js';

const limits = { rows: 1_000_000, events: 10_000 };
// An editor with more underlines than this is no help, and each one costs the page.
const shownDiagnostics = 1000;

const ready = self.createNimtor();

// The UTF-16 offset in `line` after `bytes` bytes of its UTF-8 form.
function offsetAfterBytes(line, bytes) {
  let i = 0;
  for (let used = 0; i < line.length && used < bytes; i++) {
    const c = line.codePointAt(i);
    used += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (c >= 0x10000) i++;
  }
  return i;
}

// Document offsets for the diagnostics, whose places are 1-based lines and byte columns.
function editorDiagnostics(doc, source) {
  const lineStarts = [0];
  for (let at = source.indexOf('\n'); at >= 0; at = source.indexOf('\n', at + 1)) {
    lineStarts.push(at + 1);
  }
  return doc.diagnostics.slice(0, shownDiagnostics).map((d) => {
    const index = Math.min(Math.max(d.line, 1), lineStarts.length) - 1;
    const start = lineStarts[index];
    const end = index + 1 < lineStarts.length ? lineStarts[index + 1] - 1 : source.length;
    const line = source.slice(start, end);
    const from = offsetAfterBytes(line, d.column - 1);
    const to = Math.max(offsetAfterBytes(line, d.column - 1 + d.length), from);
    const text = d.details ? `${d.message}: ${d.details}` : d.message;
    return { from: start + from, to: start + to, severity: d.severity, message: text };
  });
}

function handle(module, request) {
  const t0 = performance.now();
  const { json, files } = assemble(module, request.source, request.name);
  const doc = JSON.parse(json);
  const t1 = performance.now();
  const cells = [];
  for (const row of doc.listing) cells[row.line - 1] = row.cell.trimEnd();
  let runResult = null;
  let runNote = '';
  if (doc.errors > 0) {
    runNote = 'Nothing runs while the source has errors.';
  } else if (doc.free === null) {
    runNote = 'Nothing runs: the program needs more than 96 words.';
  } else {
    const starts = doc.segments.slice(0, 3).map((s) => s.address);
    runResult = run(module, doc.words, starts, request.run, limits);
  }
  const t2 = performance.now();
  return {
    summary: {
      memory: doc.memory, errors: doc.errors, warnings: doc.warnings, used: doc.used,
      diagnostics: doc.diagnostics.length,
    },
    segments: doc.segments,
    cells,
    diagnostics: editorDiagnostics(doc, request.source),
    files,
    run: runResult,
    runNote,
    limits,
    timings: { assemble: t1 - t0, run: t2 - t1 },
  };
}

self.onmessage = async ({ data }) => {
  let reply;
  try {
    reply = handle(await ready, data);
  } catch (e) {
    // The module may be left in any state: the page starts a new worker.
    self.postMessage({ id: data.id, failure: String(e && e.message ? e.message : e) });
    return;
  }
  const transfer = Object.values(reply.files).map((f) => f.buffer);
  if (reply.run) transfer.push(reply.run.ticks.buffer, reply.run.levels.buffer);
  self.postMessage({ id: data.id, ...reply }, transfer);
};
