// What the page shows of an assembly and a run, made from the module's answers: the same
// code in the worker and on the page itself.
import { assemble, run } from './nimtor.js';

// An editor with more underlines than this is no help, and each one costs the page.
const shownDiagnostics = 1000;

// The UTF-16 offset in `line` after `bytes` bytes of its UTF-8 form.
export function offsetAfterBytes(line, bytes) {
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

// The assembly's views, and `program` (the words and the engines' starts) when it runs;
// the module says whether it does, and why not.
export function assembleForPage(module, source, name) {
  const t0 = performance.now();
  const { json, files, run: runs } = assemble(module, source, name);
  const t1 = performance.now();
  const doc = JSON.parse(json);
  const cells = [];
  for (const row of doc.listing) cells[row.line - 1] = row.cell.trimEnd();
  const program = runs.runs ? { words: doc.words, starts: runs.starts } : null;
  const runNote = runs.runs ? '' : `Nothing runs: ${runs.reason}.`;
  return {
    summary: {
      memory: doc.memory, errors: doc.errors, warnings: doc.warnings, used: doc.used,
      diagnostics: doc.diagnostics.length,
    },
    segments: doc.segments,
    cells,
    diagnostics: editorDiagnostics(doc, source),
    files,
    program,
    runNote,
    timings: { assemble: t1 - t0, views: performance.now() - t1 },
  };
}

// Equal keys, equal runs: an edit that keeps the key (a comment, a label's name) needs none.
export function runKey(program, options) {
  return program === null ? null : JSON.stringify([program.words, program.starts, options]);
}

// The run, with the outputs that ever lit (the chart's lanes). With a `budget` (the page's
// own run, within a keystroke), null when the run does not fit it; `replacing`, the run it is
// shown in place of at once, whose buffers it may take.
export function runForPage(module, facts, program, options, budget, replacing = null) {
  const t0 = performance.now();
  const { rows, events } = facts.run;
  const result = run(module, program.words, program.starts, options, { rows, events, budget, replacing });
  if (result !== null) result.ms = performance.now() - t0;
  return result;
}
