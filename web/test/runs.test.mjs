// The page's runs in Node.js, on the WebAssembly module: a run that is to replace the one
// shown takes that run's buffers for its rows when they fit, and no buffer is ever shared by
// two runs still in use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { assemble, facts as factsOf, recycle, run } from '../src/nimtor.js';
import { examples, root } from './support.mjs';

const modulePath = process.env.NIMTOR_MODULE ?? join(root, 'build/wasm/nimtor_web.js');
const module = await createRequire(import.meta.url)(modulePath)();
const facts = factsOf(module);
const options = { seconds: 60, rd: 0, triggers: [] };

function programOf(name, change = (text) => text) {
  const text = change(examples().find((e) => e.name === name).text);
  const assembled = assemble(module, text, `${name}.src`);
  return { words: JSON.parse(assembled.json).words, starts: assembled.run.starts };
}

const runOf = (program, replacing = null) => run(module, program.words, program.starts, options,
  { rows: facts.run.rows, events: facts.run.events, replacing });
const buffers = (r) => [r.ticks.buffer, r.levels.buffer];
const rowsOf = (r) => ({ ticks: [...r.ticks], levels: [...r.levels] });

// First, while no run has handed back its buffers.
test('a run too large for the buffers it replaces gets new ones', () => {
  const small = runOf(programOf('blink'));
  const sync = programOf('sync');
  const large = runOf(sync, small);
  assert.ok(large.levels.length > small.levels.buffer.byteLength);
  assert.ok(!buffers(large).some((b) => buffers(small).includes(b)));
  assert.deepEqual(rowsOf(large), rowsOf(runOf(sync)));
});

test('a run takes the buffers of the run it replaces, and its rows are a fresh run\'s', () => {
  const sync = programOf('sync');
  const slower = programOf('sync', (text) => text.replace('ramp    0.12, 255', 'ramp    0.22, 255'));
  const shown = runOf(sync);
  const next = runOf(slower, shown);
  assert.ok(buffers(next).every((b) => buffers(shown).includes(b)), 'the shown run\'s buffers are reused');
  assert.notEqual(next.ticks.buffer, next.levels.buffer);
  assert.deepEqual(rowsOf(next), rowsOf(runOf(slower)));

  // Once it is shown, the run it replaced is recycled; the buffers the new one took stay
  // out of the spares, so a later run cannot write over the rows on show.
  recycle(shown, next);
  const expected = rowsOf(next);
  const later = runOf(sync);
  assert.ok(!buffers(later).some((b) => buffers(next).includes(b)));
  assert.deepEqual(rowsOf(next), expected);
  recycle(later);

  // A much smaller run fits in either of the buffers it may take: it takes two all the same.
  const breathe = programOf('breathe');
  const small = runOf(breathe, next);
  assert.notEqual(small.ticks.buffer, small.levels.buffer);
  assert.deepEqual(rowsOf(small), rowsOf(runOf(breathe)));
});
