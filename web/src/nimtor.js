// The WebAssembly module's two calls (src/api/c_api.h), from JavaScript: bytes in, each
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

// What `nimtor --json --emit=c NAME` gives for `source`: the JSON as text, and the files
// with the JSON's own bytes.
export function assemble(module, source, name) {
  const text = encoder.encode(source);
  const nameBytes = encoder.encode(name);
  const s = copyIn(module, text);
  const n = copyIn(module, nameBytes);
  try {
    const [json, hex, lst, bin, h] =
      takeParts(module, module._nimtor_assemble(s, text.length, n, nameBytes.length));
    return { json: decoder.decode(json), files: { hex, lst, bin, h, json } };
  } finally {
    module._free(s);
    module._free(n);
  }
}

// Runs 96 words from the engines' start addresses. The rows: ticks[i] and the ten levels
// levels[10 i ..] from that tick on.
export function run(module, words, starts, options, limits) {
  const w = copyIn(module, new Uint8Array(Uint16Array.from(words.slice(0, 96)).buffer));
  const st = copyIn(module, new Uint8Array(Int32Array.from(starts).buffer));
  const tr = copyIn(module, new Uint8Array(Float64Array.from(options.triggers).buffer));
  try {
    const [summary, ticks, levels] = takeParts(module, module._nimtor_run(
      w, st, starts.length, options.seconds, options.rd, tr, options.triggers.length,
      limits.rows, limits.events));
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
