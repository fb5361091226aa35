// The views of an assembly and of a run, apart from the editor, the player and the chart.
import { el, fillList, hex, secondsText, setIfChanged } from './dom.js';

// Longer listings are shown in part in the page; the download has all of them.
const shownListingBytes = 256 * 1024;
const mostEvents = 500;
const listingDecoder = new TextDecoder('utf-8', { ignoreBOM: true });

const $ = (id) => document.getElementById(id);

const setText = (element, text) => setIfChanged(element, 'textContent', text);

let shownSegments = null;

export function showSummary(assembly, facts) {
  const s = assembly.summary;
  setText($('summary'), `${s.memory} · Errors: ${s.errors} · Warnings: ${s.warnings}` +
    (s.diagnostics > assembly.diagnostics.length
      ? ` · the first ${assembly.diagnostics.length} of ${s.diagnostics} messages are marked` : ''));
  const segments = JSON.stringify(assembly.segments);
  if (segments === shownSegments) return;
  shownSegments = segments;
  const body = $('segments');
  body.replaceChildren(...assembly.segments.map((seg) => el('tr', {},
    el('td', {}, seg.name), el('td', {}, hex(seg.address)),
    el('td', {}, seg.engine === null ? `none (only ${facts.engines} engines)` : `engine ${seg.engine}`))));
  if (assembly.segments.length === 0) body.append(el('tr', {}, el('td', { colspan: '3' }, 'No segment: no engine runs.')));
}

export function showListing(view, bytes) {
  const shown = bytes.length > shownListingBytes ? bytes.subarray(0, shownListingBytes) : bytes;
  const text = listingDecoder.decode(shown);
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
  setText($('listing-note'), shown === bytes ? ''
    : `The listing has ${bytes.length} bytes: the first ${shownListingBytes} are shown; the download has them all.`);
}

// Each engine's ending, named by the segments it runs.
export function showEngines(run, segments) {
  const lines = (run ? run.summary.engines : []).map((e, i) => `Engine ${i + 1} (${segments[i]?.name ?? '?'}): ${e.ending}`);
  fillList($('engines'), lines, () => el('li'), (li, line) => setText(li, line));
}

// A row of the events list: the event's time, a button that moves the light there, and what
// happened; a row without a time (the count of those left out, or none) hides its button.
function eventRow() {
  const li = el('li', {}, el('button', { type: 'button' }), document.createTextNode(''));
  li.firstChild.addEventListener('click', () => li.seek?.());
  return li;
}

function fillEventRow(li, { time, text, error, seek }) {
  const [button, rest] = li.childNodes;
  setIfChanged(li, 'className', error ? 'error' : '');
  setIfChanged(button, 'hidden', time === null);
  setText(button, time ?? '');
  setIfChanged(rest, 'data', text);
  li.seek = seek;
}

// The events list, the notes and the end of a run; null for no run, with `note` saying why.
// `facts` are the module's: the tick rate and the bound on rows.
export function showRunText(run, note, facts, seek) {
  const seconds = (tick) => secondsText(tick, facts.ticksPerSecond);
  setText($('run-note'), note);
  const eventList = $('events');
  if (!run) {
    eventList.replaceChildren();
    setText($('run-end'), '');
    return;
  }
  const { summary } = run;
  if (summary.cutAt !== null) {
    $('run-note').textContent = `The run was cut off at ${seconds(summary.cutAt)} s: it changes ` +
      `the outputs more than ${facts.run.rows} times. The light is shown up to there.`;
  }
  setText($('run-end'), `The run: ${summary.end}.`);
  const rows = summary.events.slice(0, mostEvents).map((e) => ({
    time: `${seconds(e.tick)} s`,
    text: ` ${e.engine === 0 ? 'all engines' : `engine ${e.engine}`}: ${e.event}` +
      (e.address === null ? '' : ` at ${e.address}`) + (e.error ? ' (error)' : ''),
    error: e.error,
    seek: () => seek(e.tick),
  }));
  const more = summary.eventCount - rows.length;
  if (more > 0) rows.push({ time: null, text: `and ${more} more events`, error: false });
  if (summary.eventCount === 0) rows.push({ time: null, text: 'No events.', error: false });
  // Most run edits move some events' times and keep the rest: each row is set in place.
  fillList(eventList, rows, eventRow, fillEventRow);
}

export function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
