// Runs, and assembles long sources, away from the page: a hostile source or a long run
// keeps only this worker busy, and the page ends it when a request takes too long. The
// module's code (createNimtor) is put before this file's when the page is built.
//
// A request holds a source to assemble (and to run when it can), a program to run, or a
// light to compose.
// A source's run is left out when its key is `skipKey`: the page shows that run already.
import { assembleForPage, runForPage, runKey } from './assembly.js';
import { composeLight, facts as factsOf } from './nimtor.js';

const ready = self.createNimtor().then((module) => ({ module, facts: factsOf(module) }));

function handle({ module, facts }, request) {
  const reply = {};
  let { program } = request;
  if (request.source !== undefined) {
    reply.assembly = assembleForPage(module, request.source, request.name);
    program = reply.assembly.program;
    reply.key = runKey(program, request.options);
    if (reply.key === request.skipKey) program = null;
  }
  if (program) reply.run = runForPage(module, facts, program, request.options);
  if (request.light !== undefined) reply.composition = composeLight(module, request.light, request.name, request.tolerance);
  return reply;
}

// Wall-clock times, comparable with the page's.
const now = () => performance.timeOrigin + performance.now();

self.onmessage = async ({ data }) => {
  const received = now();
  let reply;
  try {
    reply = handle(await ready, data);
  } catch (e) {
    // The module may be left in any state: the page starts a new worker.
    self.postMessage({ id: data.id, failure: String(e && e.message ? e.message : e) });
    return;
  }
  const transfer = reply.assembly ? Object.values(reply.assembly.files).map((f) => f.buffer) : [];
  if (reply.run) transfer.push(reply.run.ticks.buffer, reply.run.levels.buffer);
  reply.worker = { received, replied: now() };
  self.postMessage({ id: data.id, ...reply }, transfer);
};
