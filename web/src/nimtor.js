// The WebAssembly module's calls (src/api/c_api.h), from JavaScript: bytes in, each
// result block copied out and freed at once, so nothing points into memory that a later
// call may grow and move.
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function copyIn(module, bytes) {
  const at = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, at);
  return at;
}

// `use(parts)` gets the block's parts as views into the module's memory, and copies what
// it keeps: the block is freed when it returns.
function withParts(module, block, use) {
  if (!block) throw new Error('out of memory');
  try {
    const heap = module.HEAPU8;
    const view = new DataView(heap.buffer, heap.byteOffset);
    const count = view.getUint32(block, true);
    const parts = [];
    let at = block + 4 * (1 + count);
    for (let i = 0; i < count; i++) {
      const size = view.getUint32(block + 4 * (1 + i), true);
      parts.push(heap.subarray(at, at + size));
      at += size;
    }
    return use(parts);
  } finally {
    module._nimtor_free(block);
  }
}

const takeParts = (module, block) => withParts(module, block, (parts) => parts.map((p) => p.slice()));

// The buffers of runs no longer shown, which the next run's rows are copied into: in
// Chromium a new buffer of a megabyte cost the page 5 ms and more (its memory is mapped
// as it is first written), a reused one a tenth of a millisecond.
const spare = [];
const mostSpare = 4;

// A copy of `bytes` in one of the spare buffers, or in one of `free` (buffers whose rows are
// to be replaced by these), the smallest that holds them; else in a new buffer.
function copyOut(bytes, free) {
  const candidates = [...free, ...spare];
  let best = null;
  for (const b of candidates) {
    if (b.byteLength >= bytes.length && (best === null || b.byteLength < best.byteLength)) best = b;
  }
  for (const list of best === null ? [] : [spare, free]) {
    const at = list.indexOf(best);
    if (at >= 0) list.splice(at, 1);
  }
  const copy = new Uint8Array(best ?? new ArrayBuffer(bytes.length), 0, bytes.length);
  copy.set(bytes);
  return copy;
}

const buffersOf = (result) => (result ? [result.ticks.buffer, result.levels.buffer] : []);

// Hands back the rows of a run that nothing shows any more (apart from those `kept`, the
// run that replaced it, uses), for the next run to reuse.
export function recycle(result, kept = null) {
  const inUse = buffersOf(kept);
  for (const buffer of buffersOf(result)) {
    if (buffer.byteLength > 0 && !spare.includes(buffer) && !inUse.includes(buffer)) spare.push(buffer);
  }
  spare.splice(0, Math.max(0, spare.length - mostSpare));
}

// The chip's numbers, the outputs, the statements and the run's bounds (api::factsJson).
export function facts(module) {
  const [json] = takeParts(module, module._nimtor_facts());
  return JSON.parse(decoder.decode(json));
}

// What `nimtor --json --emit=c NAME` gives for `source`: the JSON as text, and the files
// with the JSON's own bytes; and whether it runs ({ runs, reason, starts }).
export function assemble(module, source, name) {
  const text = encoder.encode(source);
  const nameBytes = encoder.encode(name);
  const s = copyIn(module, text);
  const n = copyIn(module, nameBytes);
  try {
    const [json, hex, lst, bin, h, run] =
      takeParts(module, module._nimtor_assemble(s, text.length, n, nameBytes.length));
    return { json: decoder.decode(json), files: { hex, lst, bin, h, json }, run: JSON.parse(decoder.decode(run)) };
  } finally {
    module._free(s);
    module._free(n);
  }
}

// Runs the program words from the engines' start addresses. The rows: ticks[i] and the
// levels of the outputs, levels[outputs i ..], from that tick on; `lit`, the outputs above 0
// in some row. With `limits.budget`, null when the run does not fit it. `limits.replacing`:
// the run this one is to replace as soon as it is made, whose buffers its rows may take.
export function run(module, words, starts, options, limits) {
  const w = copyIn(module, new Uint8Array(Uint16Array.from(words).buffer));
  const st = copyIn(module, new Uint8Array(Int32Array.from(starts).buffer));
  const tr = copyIn(module, new Uint8Array(Float64Array.from(options.triggers).buffer));
  try {
    const block = module._nimtor_run(
      w, words.length, st, starts.length, options.seconds, options.rd, tr, options.triggers.length,
      limits.rows, limits.events, limits.budget ?? 0);
    return withParts(module, block, (parts) => {
      if (parts.length === 0) return null;
      const [summary, ticks, levels, lit] = parts;
      const free = buffersOf(limits.replacing);
      return {
        summary: JSON.parse(decoder.decode(summary)),
        ticks: new Float64Array(copyOut(ticks, free).buffer, 0, ticks.length / 8),
        levels: copyOut(levels, free),
        lit: [...lit.keys()].filter((output) => lit[output] === 1),
      };
    });
  } finally {
    module._free(w);
    module._free(st);
    module._free(tr);
  }
}

// nimtor-lsp's answer to a request about `source` (src/api/lsp_api.hpp): the result's JSON,
// null where there is none. `from` and `to` are the protocol's positions ({ line, character }).
export function language(module, source, method, from, to) {
  const text = encoder.encode(source);
  const methodBytes = encoder.encode(method);
  const s = copyIn(module, text);
  const m = copyIn(module, methodBytes);
  try {
    const [answer] = takeParts(module, module._nimtor_language(
      s, text.length, m, methodBytes.length, from.line, from.character, to.line, to.character));
    return JSON.parse(decoder.decode(answer));
  } finally {
    module._free(s);
    module._free(m);
  }
}

// The light panel's calls (src/api/compose_api.hpp). `readLight`: the light's first
// `maxErrors` faults ({ line, column, length, message }, byte columns), their count
// (`errorCount`) and what nimtor-compose prints for them, and its target from tick 0 to
// `until`: rows as a run's, for `outputs`, the outputs it names.
export function readLight(module, text, name, until, maxRows, maxErrors) {
  const bytes = encoder.encode(text);
  const nameBytes = encoder.encode(name);
  const t = copyIn(module, bytes);
  const n = copyIn(module, nameBytes);
  try {
    const [json, ticks, levels] =
      takeParts(module, module._nimtor_light(t, bytes.length, n, nameBytes.length, until, maxRows, maxErrors));
    const reading = JSON.parse(decoder.decode(json));
    return { ...reading, ticks: new Float64Array(ticks.buffer, 0, ticks.length / 8), levels };
  } finally {
    module._free(t);
    module._free(n);
  }
}

// As `nimtor-compose [--tolerance N] -o - NAME`: the source (empty when none), the report
// as --json gives it (parsed), the text it prints, and the faults with their places.
// `tolerance` null: the default.
export function composeLight(module, text, name, tolerance) {
  const bytes = encoder.encode(text);
  const nameBytes = encoder.encode(name);
  const t = copyIn(module, bytes);
  const n = copyIn(module, nameBytes);
  try {
    const [source, report, printed, errors] = takeParts(module,
      module._nimtor_compose(t, bytes.length, n, nameBytes.length, tolerance ?? -1));
    return {
      source: decoder.decode(source), report: JSON.parse(decoder.decode(report)),
      text: decoder.decode(printed), errors: JSON.parse(decoder.decode(errors)),
    };
  } finally {
    module._free(t);
    module._free(n);
  }
}
