// The page: the editor, the worker that assembles and runs on every edit, and the views
// of its answers. A request that takes too long ends its worker, and a new one takes the
// next request; only the latest text is ever waiting, so a slow source never queues work.
import examples from 'virtual:examples';
import workerSource from 'virtual:worker-source';
import { createEditor, createListingView, replaceText, showAssembly } from './editor.js';
import { Chart } from './chart.js';
import { Player } from './player.js';
import { el, hex, secondsText } from './dom.js';
import { fragmentOf, longestLinkedSource, stateOf } from './share.js';

const timeoutMs = 4000;
// Longer listings are shown in part in the page; the download has all of them.
const shownListingBytes = 256 * 1024;
const shownEvents = 500;
const defaults = { name: 'chaser', seconds: 60, rd: 0, triggers: [] };

const $ = (id) => document.getElementById(id);

// One worker at a time, one request in flight, and at most the latest one waiting.
class Assembler {
  constructor(onReply, onFailure) {
    this.url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.onReply = onReply;
    this.onFailure = onFailure;
    this.ids = 0;
    this.current = null;
    this.waiting = null;
    this.start();
  }

  start() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = ({ data }) => {
      if (!this.current || data.id !== this.current.id) return;
      const request = this.current;
      if (data.failure) this.fail(`The assembler stopped: ${data.failure}`);
      else this.finish(() => this.onReply(data, request));
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(`The assembler stopped: ${event.message || 'an error in the worker'}`);
    };
  }

  request(request) {
    if (this.current) this.waiting = request;
    else this.send(request);
  }

  send(request) {
    request.id = ++this.ids;
    request.sent = performance.now();
    this.current = request;
    this.timer = setTimeout(() => this.fail(
      `Stopped after ${timeoutMs / 1000} s: assembling and running this program takes too long. ` +
      'Shorten the run or the source; the next edit starts again.'), timeoutMs);
    const { doc, editedAt, ...message } = request;
    this.worker.postMessage(message);
  }

  finish(apply) {
    clearTimeout(this.timer);
    this.current = null;
    apply();
    if (this.waiting) {
      const next = this.waiting;
      this.waiting = null;
      this.send(next);
    }
  }

  fail(message) {
    this.worker.terminate();
    this.start();
    const request = this.current;
    this.finish(() => this.onFailure(message, request));
  }
}

function sanitizedName(text) {
  const name = text.replace(/[^A-Za-z0-9_.-]/g, '_').slice(0, 64);
  return name === '' || /^\.+$/.test(name) ? 'program' : name;
}

// Run options from the inputs; a field that does not read keeps the last good value.
function readOptions(last) {
  const seconds = Number($('seconds').value);
  const rd = Number($('rd').value);
  const triggers = $('triggers').value.split(/[\s,]+/).filter((t) => t !== '').map(Number);
  const okSeconds = $('seconds').value !== '' && Number.isFinite(seconds) && seconds > 0 && seconds <= 1e6;
  const okRd = Number.isInteger(rd) && rd >= 0 && rd <= 255 && $('rd').value !== '';
  const okTriggers = triggers.every((t) => Number.isFinite(t) && Math.abs(t) <= 1e6);
  $('seconds').setAttribute('aria-invalid', String(!okSeconds));
  $('rd').setAttribute('aria-invalid', String(!okRd));
  $('triggers').setAttribute('aria-invalid', String(!okTriggers));
  return {
    seconds: okSeconds ? seconds : last.seconds,
    rd: okRd ? rd : last.rd,
    triggers: okTriggers ? triggers : last.triggers,
  };
}

function main() {
  const fromLink = stateOf(location.hash);
  const start = examples.find((e) => e.name === defaults.name) ?? examples[0];
  let options = { seconds: defaults.seconds, rd: defaults.rd, triggers: defaults.triggers };
  $('name').value = sanitizedName(fromLink.name ?? (fromLink.source === undefined ? start.name : 'program'));
  $('seconds').value = fromLink.seconds ?? String(defaults.seconds);
  $('rd').value = fromLink.rd ?? String(defaults.rd);
  $('triggers').value = fromLink.triggers ?? '';
  options = readOptions(options);
  if (fromLink.unreadable) $('notice').textContent = 'The link\'s program could not be read; an example is shown instead.';

  let files = null;
  let lastFragment = null;
  const listing = createListingView($('listing'));
  const chart = new Chart($('chart'), $('chart-cursor'), (tick) => player.seek(tick));
  const player = new Player({
    leds: $('leds'), play: $('play'), restart: $('restart'), speed: $('speed'),
    slider: $('slider'), time: $('time'),
  }, chart);
  player.clear();

  const request = () => {
    const doc = editor.state.doc;
    assembler.request({
      doc, editedAt: performance.now(), source: doc.toString(),
      name: `${sanitizedName($('name').value)}.src`, run: options,
    });
  };

  const onReply = (reply, sent) => {
    // An answer for a text the editor no longer holds: the request for the new text waits.
    if (sent.doc !== editor.state.doc) return;
    $('failure').textContent = '';
    files = { base: sent.name.replace(/\.src$/, ''), src: new TextEncoder().encode(sent.source), ...reply.files };
    showSummary(reply);
    showAssembly(editor, reply.cells, reply.diagnostics);
    showListing(listing, reply.files.lst);
    showRun(reply, player);
    for (const b of document.querySelectorAll('[data-file]')) b.disabled = false;
    keepInLink(sent);
    const elapsed = performance.now() - sent.editedAt;
    $('timing').textContent = `Assembled in ${reply.timings.assemble.toFixed(1)} ms, ran in ` +
      `${reply.timings.run.toFixed(1)} ms; shown ${elapsed.toFixed(1)} ms after the edit.`;
    document.dispatchEvent(new CustomEvent('nimtor:updated', { detail: { elapsed, ...reply.timings } }));
  };

  const onFailure = (message, sent) => {
    if (sent && sent.doc !== editor.state.doc) return;
    player.clear();
    // The last files were for another text or other options.
    files = null;
    for (const b of document.querySelectorAll('[data-file]')) b.disabled = true;
    $('failure').textContent = message;
    document.dispatchEvent(new CustomEvent('nimtor:failed', { detail: { message } }));
  };

  const keepInLink = (sent) => {
    const fragment = fragmentOf({ source: sent.source, name: sanitizedName($('name').value), ...options });
    $('link-note').textContent = fragment === null
      ? `The program is longer than ${longestLinkedSource} characters: the link does not hold it.`
      : '';
    if (fragment !== null && fragment !== location.hash) {
      lastFragment = fragment;
      history.replaceState(null, '', fragment);
    }
  };

  const assembler = new Assembler(onReply, onFailure);
  const editor = createEditor($('editor'), {
    text: fromLink.source ?? start.text,
    onChange: request,
  });

  for (const example of examples) {
    $('examples').append(el('li', {}, el('button', {
      type: 'button',
      onclick: () => {
        $('name').value = example.name;
        replaceText(editor, example.text);
        editor.focus();
      },
    }, `${example.name}.src`)));
  }
  $('name').addEventListener('input', request);
  for (const id of ['seconds', 'rd', 'triggers']) {
    $(id).addEventListener('input', () => {
      options = readOptions(options);
      request();
    });
  }
  for (const button of document.querySelectorAll('[data-file]')) {
    button.addEventListener('click', () => {
      if (files) download(`${files.base}.${button.dataset.file}`, files[button.dataset.file]);
    });
  }
  $('copy-link').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(location.href);
      $('link-note').textContent = 'Link copied.';
    } catch {
      $('link-note').textContent = 'Copy the address in the address bar: it holds the program.';
    }
  });
  window.addEventListener('hashchange', () => {
    if (location.hash === lastFragment) return;
    const state = stateOf(location.hash);
    if (state.name !== undefined) $('name').value = sanitizedName(state.name);
    if (state.seconds !== undefined) $('seconds').value = state.seconds;
    if (state.rd !== undefined) $('rd').value = state.rd;
    if (state.triggers !== undefined) $('triggers').value = state.triggers;
    options = readOptions(options);
    if (state.source !== undefined) replaceText(editor, state.source);
    else request();
  });
  request();
}

function showSummary(reply) {
  const s = reply.summary;
  $('summary').textContent = `${s.memory} · Errors: ${s.errors} · Warnings: ${s.warnings}` +
    (s.diagnostics > reply.diagnostics.length
      ? ` · the first ${reply.diagnostics.length} of ${s.diagnostics} messages are marked` : '');
  const body = $('segments');
  body.replaceChildren(...reply.segments.map((seg) => el('tr', {},
    el('td', {}, seg.name), el('td', {}, hex(seg.address)),
    el('td', {}, seg.engine === null ? 'none (only three engines)' : `engine ${seg.engine}`))));
  if (reply.segments.length === 0) body.append(el('tr', {}, el('td', { colspan: '3' }, 'No segment: no engine runs.')));
}

function showListing(view, bytes) {
  const shown = bytes.length > shownListingBytes ? bytes.subarray(0, shownListingBytes) : bytes;
  const text = new TextDecoder().decode(shown);
  // Only the part that changed is replaced, so an edit redraws only the rows it touched.
  const old = view.state.doc.toString();
  let from = 0;
  while (from < old.length && from < text.length && old[from] === text[from]) from++;
  let end = 0;
  while (end < old.length - from && end < text.length - from &&
    old[old.length - 1 - end] === text[text.length - 1 - end]) end++;
  if (from !== old.length || from !== text.length) {
    view.dispatch({ changes: { from, to: old.length - end, insert: text.slice(from, text.length - end) } });
  }
  $('listing-note').textContent = shown === bytes ? ''
    : `The listing has ${bytes.length} bytes: the first ${shownListingBytes} are shown; the download has them all.`;
}

function showRun(reply, player) {
  const run = reply.run;
  $('engines').replaceChildren(...(run ? run.summary.engines : []).map((e, i) => el('li', {},
    `Engine ${i + 1} (${reply.segments[i].name}): ${e.ending}`)));
  // An edit that leaves the run as it was (a comment, a label's name) redraws nothing.
  if (run && player.run && sameRun(run, player.run)) return;
  $('run-note').textContent = reply.runNote;
  const eventList = $('events');
  if (!run) {
    player.clear();
    eventList.replaceChildren();
    $('run-end').textContent = '';
    return;
  }
  const { summary } = run;
  if (summary.cutAt !== null) {
    $('run-note').textContent = `The run was cut off at ${secondsText(summary.cutAt)} s: it changes ` +
      `the outputs more than ${reply.limits.rows} times. The light is shown up to there.`;
  }
  $('run-end').textContent = `The run: ${summary.end}.`;
  const shown = summary.events.slice(0, shownEvents);
  eventList.replaceChildren(...shown.map((e) => el('li', { class: e.error ? 'error' : '' },
    el('button', { type: 'button', onclick: () => player.seek(e.tick) },
      `${secondsText(e.tick)} s`),
    ` ${e.engine === 0 ? 'all engines' : `engine ${e.engine}`}: ${e.event}` +
      (e.address === null ? '' : ` at ${e.address}`) + (e.error ? ' (error)' : ''))));
  if (summary.eventCount > shown.length) {
    eventList.append(el('li', {}, `and ${summary.eventCount - shown.length} more events`));
  }
  if (summary.eventCount === 0) eventList.append(el('li', {}, 'No events.'));
  player.setRun(run);
}

function sameRun(a, b) {
  if (a.ticks.length !== b.ticks.length || JSON.stringify(a.summary) !== JSON.stringify(b.summary)) return false;
  for (let i = 0; i < a.ticks.length; i++) if (a.ticks[i] !== b.ticks[i]) return false;
  for (let i = 0; i < a.levels.length; i++) if (a.levels[i] !== b.levels[i]) return false;
  return true;
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

main();
