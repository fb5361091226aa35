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

function takeParts(module, block) {
  if (!block) throw new Error('out of memory');
  const heap = module.HEAPU8;
  const view = new DataView(heap.buffer, heap.byteOffset);
  const count = view.getUint32(block, true);
  const parts = [];
  let at = block + 4 * (1 + count);
  for (let i = 0; i < count; i++) {
    const size = view.getUint32(block + 4 * (1 + i), true);
    parts.push(heap.slice(at, at + size));
    at += size;
  }
  module._nimtor_free(block);
  return parts;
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
// levels of the outputs, levels[outputs i ..], from that tick on. With `limits.budget`, null
// when the run does not fit it.
export function run(module, words, starts, options, limits) {
  const w = copyIn(module, new Uint8Array(Uint16Array.from(words).buffer));
  const st = copyIn(module, new Uint8Array(Int32Array.from(starts).buffer));
  const tr = copyIn(module, new Uint8Array(Float64Array.from(options.triggers).buffer));
  try {
    const parts = takeParts(module, module._nimtor_run(
      w, words.length, st, starts.length, options.seconds, options.rd, tr, options.triggers.length,
      limits.rows, limits.events, limits.budget ?? 0));
    if (parts.length === 0) return null;
    const [summary, ticks, levels] = parts;
    return {
      summary: JSON.parse(decoder.decode(summary)),
      ticks: new Float64Array(ticks.buffer),
      levels,
    };
  } finally {
    module._free(w);
    module._free(st);
    module._free(tr);
  }
}
