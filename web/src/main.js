// The page: the editor and, on every change, the assembly and the run of what it holds.
// A short source is assembled here, within the change, and so is a run that fits the
// page's budget of work, so that the marks, listing, summary and light reach the screen in
// the frame that shows the keystroke: a worker's answer comes a frame later at best, as
// the browser draws before it hands the answer over. Longer sources and runs go to the
// worker, which the page ends when it takes too long. A run is made only when the program
// or the options changed. The chip's numbers and the rules of a run are the module's.
import examples from 'virtual:examples';
import lights from 'virtual:lights';
import moduleSource from 'virtual:module-source';
import workerSource from 'virtual:worker-source';
import { assembleForPage, runForPage, runKey } from './assembly.js';
import { createEditor, createListingView, replaceText, showAssembly } from './editor.js';
import { LanguageClient } from './language-server.js';
import { Chart } from './chart.js';
import { createLightPanel } from './light.js';
import { Player } from './player.js';
import { el, setIfChanged } from './dom.js';
import { facts as factsOf, recycle } from './nimtor.js';
import { runFields } from './options.js';
import { fragmentOf, longestFragment, stateOf } from './share.js';
import { download, showEngines, showListing, showRunText, showSummary } from './views.js';
import { WorkerClient } from './worker-client.js';

// Assembly time grows with the source (a 64 KiB one of errors takes tens of ms): longer
// ones would make typing stutter, so they go to the worker.
const longestSourceHere = 16 * 1024;
const defaults = { name: 'chaser', seconds: 60, rd: 0, triggers: [] };
const linkDelayMs = 300;
const listingDelayMs = 300;
// Larger files are no program for 96 words; reading them would only stall the page.
const largestFile = 16 * 1024 * 1024;

const encoder = new TextEncoder();
// A byte order mark stays in the text, as nimtor reads it: part of the first token.
const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

const $ = (id) => document.getElementById(id);

// The module on the page, started at once; everything the page draws waits for its facts.
const startHere = new Function(`${moduleSource}\nreturn createNimtor;`)()();

function sanitizedName(text) {
  const name = text.replace(/[^A-Za-z0-9_.-]/g, '_').slice(0, 64);
  return name === '' || /^\.+$/.test(name) ? 'program' : name;
}

// Run options from the fields; a field that does not read keeps the last good value and
// says what is wrong with it.
function readOptions(fields, last) {
  const options = {};
  for (const field of fields) {
    const result = field.read($(field.id).value);
    const bad = result.error !== undefined;
    options[field.id] = bad ? last[field.id] : result.value;
    $(field.id).setAttribute('aria-invalid', String(bad));
    $(`${field.id}-error`).textContent = bad
      ? `${field.label}: ${result.error}. The run uses ${field.shown(last[field.id])} meanwhile.` : '';
  }
  return options;
}

// The time from an edit to the frame that shows its answer: a task posted from the next
// animation frame runs once that frame has been drawn.
function afterNextFrame(then) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => then(performance.now());
    channel.port2.postMessage(null);
  });
}

// Where a worker's request spent its time: both clocks as wall time, as the worker's
// starts at its own origin.
function workerTimes(request, reply) {
  return {
    toWorker: reply.worker.received - (performance.timeOrigin + request.sent),
    inWorker: reply.worker.replied - reply.worker.received,
    fromWorker: performance.timeOrigin + request.received - reply.worker.replied,
  };
}

async function main() {
  let here;
  try {
    here = await startHere;
  } catch (e) {
    $('failure').textContent = `The assembler could not start: ${e?.message ?? e}`;
    return;
  }
  const facts = factsOf(here);
  const fields = runFields(facts);
  const fromLink = await stateOf(location.hash);
  const start = examples.find((e) => e.name === defaults.name) ?? examples[0];
  let options = { seconds: defaults.seconds, rd: defaults.rd, triggers: defaults.triggers };
  const linked = fromLink.source !== undefined || fromLink.unreadable !== undefined;
  $('name').value = sanitizedName(fromLink.name ?? (linked ? 'program' : start.name));
  $('seconds').value = fromLink.seconds ?? String(defaults.seconds);
  $('rd').value = fromLink.rd ?? String(defaults.rd);
  $('triggers').value = fromLink.triggers ?? '';
  options = readOptions(fields, options);
  // A link whose program is lost opens nothing in its place: an example would pass for it.
  setNotice(linkNotice(fromLink, 'Nothing was opened.'));

  const listing = createListingView($('listing'));
  // The listing is brought up to date at once while it is in view. Out of view, it waits
  // until it comes into view or the typing pauses: an editor that changes is measured in
  // the next frame, which an edit's picture waits for, and below the fold that is time
  // spent on nothing anyone sees.
  let listingInView = false;
  let listingDue = null; // the bytes it is to show
  let listingTimer = 0;
  const showListingDue = () => {
    clearTimeout(listingTimer);
    if (listingDue) showListing(listing, listingDue);
    listingDue = null;
  };
  const updateListing = (bytes) => {
    listingDue = bytes;
    if (listingInView) {
      showListingDue();
    } else {
      clearTimeout(listingTimer);
      listingTimer = setTimeout(showListingDue, listingDelayMs);
    }
  };
  new IntersectionObserver((entries) => {
    listingInView = entries[entries.length - 1].isIntersecting;
    if (listingInView) showListingDue();
  }).observe($('listing'));
  const chart = new Chart($('chart'), $('chart-cursor'), facts, {
    onSeek: (tick) => player.seek(tick),
    onView: (view) => showChartSpan(view, chart),
  });
  $('zoom-in').addEventListener('click', () => chart.zoom(0.5));
  $('zoom-out').addEventListener('click', () => chart.zoom(2));
  $('zoom-whole').addEventListener('click', () => chart.wholeRun());
  const player = new Player({
    leds: $('leds'), play: $('play'), restart: $('restart'), speed: $('speed'),
    slider: $('slider'), time: $('time'),
  }, chart, facts);
  player.clear();

  let current = null; // the latest change: its text, name and options
  let files = null; // the downloads, for the text of `current` only
  let segments = []; // those of the assembly shown: they name the engines
  let shownRun = null;
  let shownKey = null;
  let wantedKey = null;
  let failedKey = null; // a run that took too long: asked for again only after a change to it
  let lastFragment = location.hash;

  const setDownloads = (value) => {
    files = value;
    for (const b of document.querySelectorAll('[data-file]')) b.disabled = files === null;
  };

  // The page is up to date with `update`: say so once the frame that shows it is drawn.
  const settled = (update) => {
    if (update !== current || update.settled) return;
    update.settled = true;
    afterNextFrame((shown) => {
      if (update !== current) return;
      const elapsed = shown - update.editedAt;
      performance.measure('nimtor: edit to picture', { start: update.editedAt, end: shown });
      const t = update.timings;
      $('timing').textContent = `Assembled in ${t.assemble.toFixed(1)} ms` +
        (t.run === undefined ? ', the run unchanged'
          : `, ran ${t.runWhere === 'page' ? 'here' : 'in the worker'} in ${t.run.toFixed(1)} ms`) +
        `; shown ${elapsed.toFixed(1)} ms after the edit.`;
      document.dispatchEvent(new CustomEvent('nimtor:updated', { detail: { change: update.change, elapsed, ...t } }));
    });
  };

  // The run the page shows, `run` or none: the one it replaces is no longer drawn, and its
  // buffers take the next run's rows.
  const setShownRun = (run) => {
    if (run === null) player.clear();
    else player.setRun(run);
    if (shownRun !== run) recycle(shownRun, run);
    shownRun = run;
  };

  const failed = (message) => {
    setShownRun(null);
    shownKey = null;
    showEngines(null, segments);
    $('failure').textContent = message;
    failedEvent();
  };
  const failedEvent = () => document.dispatchEvent(new CustomEvent('nimtor:failed', {
    detail: { change: current.change, message: $('failure').textContent },
  }));

  const showRun = (key, run) => {
    shownKey = key;
    setShownRun(run);
    if ($('failure').textContent !== '') $('failure').textContent = '';
    showEngines(run, segments);
    showRunText(run, '', facts, (tick) => player.seek(tick));
  };


  let worker;
  // After an assembly: the run it needs, unless the page shows it already or `run` is it.
  // A run that fits the page's budget is made here, within the change; one that does not
  // goes to the worker, having cost the page no more than the budget.
  const toRun = (update, assembly, run) => {
    const key = runKey(assembly.program, update.options);
    update.key = key;
    wantedKey = key;
    if (key !== failedKey && $('failure').textContent !== '') $('failure').textContent = '';
    if (key === null) {
      shownKey = null;
      setShownRun(null);
      showEngines(null, segments);
      showRunText(null, assembly.runNote, facts);
      settled(update);
    } else if (run) {
      const t0 = performance.now();
      showRun(key, run);
      Object.assign(update.timings, { run: run.ms, runWhere: 'worker', showRun: performance.now() - t0 });
      settled(update);
    } else if (key === shownKey) {
      settled(update);
    } else if (key === failedKey) {
      failedEvent();
    } else if (!worker.pending.some((r) => r.key === key)) {
      // The run shown is replaced as soon as this one is made: its rows' buffers take the new
      // rows when they fit, rather than new memory.
      const ran = runForPage(here, facts, assembly.program, update.options, facts.run.pageBudget, shownRun);
      if (ran) {
        const t0 = performance.now();
        showRun(key, ran);
        Object.assign(update.timings, { run: ran.ms, runWhere: 'page', showRun: performance.now() - t0 });
        settled(update);
      } else {
        worker.request({ key, message: { program: assembly.program, options: update.options } });
      }
    }
  };

  // An assembly and its run on the page. The editor's marks and the listing first: a
  // change to either editor makes it read the page's layout there and then, which costs
  // least while the rest of the page is as it was drawn. `marksShown`: the assembly's marks
  // went in with the change that made it.
  const showAnswer = (update, assembly, run, marksShown = false) => {
    const t0 = performance.now();
    segments = assembly.segments;
    if (!marksShown) showAssembly(editor, assembly.cells, assembly.diagnostics);
    updateListing(assembly.files.lst);
    const t1 = performance.now();
    toRun(update, assembly, run);
    const t2 = performance.now();
    setDownloads({ base: update.name.replace(/\.src$/, ''), src: encoder.encode(update.text), ...assembly.files });
    showSummary(assembly, facts);
    showEngines(shownRun, segments);
    Object.assign(update.timings, {
      assemble: assembly.timings.assemble, views: assembly.timings.views,
      show: t1 - t0 + performance.now() - t2,
    });
  };

  // The assembly the editor asked for within the change that made `doc` (its marks went in
  // with the change), with the time it was asked for: that change's own time.
  let madeInChange = null;
  const assembleNow = (doc) => {
    if (doc.length > longestSourceHere) return null;
    const at = performance.now();
    const name = `${sanitizedName($('name').value)}.src`;
    const text = doc.toString();
    madeInChange = { doc, text, name, at, assembly: assembleForPage(here, text, name) };
    return madeInChange.assembly;
  };
  // The same text, not the same object: marks added to a change make the editor build the
  // change again, and its document anew.
  const madeFor = (doc, name) => {
    const made = madeInChange;
    return made && made.doc.eq(doc) && (name === undefined || made.name === name) ? made : null;
  };

  const assembleHere = (update) => {
    if (update !== current) return;
    update.timings.where = 'page';
    const made = madeFor(update.doc, update.name);
    madeInChange = null;
    // Whether the answer is the assembly whose marks went in with the change: then the
    // text was assembled once, and the edit's time counts from the change.
    update.timings.inChange = made !== null;
    showAnswer(update, made?.assembly ?? assembleForPage(here, update.text, update.name), null, made !== null);
  };

  const onReply = (reply, request) => {
    if (request.update) {
      // An answer for a text the editor no longer holds: the newer change has its own.
      if (request.update !== current) return;
      const update = current;
      Object.assign(update.timings, { where: 'worker', ...workerTimes(request, reply) });
      showAnswer(update, reply.assembly, reply.run ?? null);
    } else if (request.key === wantedKey) {
      const t0 = performance.now();
      showRun(request.key, reply.run);
      // The latest change waits for this run unless its own assembly is still to come.
      if (current.key === request.key && !current.settled) {
        Object.assign(current.timings, {
          run: reply.run.ms, runWhere: 'worker', ...workerTimes(request, reply), showRun: performance.now() - t0,
        });
        settled(current);
      }
    }
  };

  const onFailure = (message, request) => {
    if (request.update) {
      if (request.update !== current) return;
      setDownloads(null);
      failed(message);
    } else if (request.key === wantedKey) {
      failedKey = request.key;
      failed(message);
    }
  };

  worker = new WorkerClient([moduleSource, ';\n', workerSource], onReply, onFailure);

  let changes = 0;
  const change = () => {
    const doc = editor.state.doc;
    const made = madeFor(doc);
    const update = {
      change: ++changes, doc, text: made?.text ?? doc.toString(), name: `${sanitizedName($('name').value)}.src`,
      options, editedAt: made?.at ?? performance.now(), timings: {},
    };
    current = update;
    // Each change is numbered, and the events that answer it carry its number.
    document.dispatchEvent(new CustomEvent('nimtor:changed', { detail: { change: update.change } }));
    if (update.text.length <= longestSourceHere) {
      // After the editor's own update (which assembled the text for its marks), within the
      // same task: the same frame shows both.
      queueMicrotask(() => assembleHere(update));
    } else {
      worker.request({
        update,
        message: { source: update.text, name: update.name, options, skipKey: shownKey },
      });
    }
  };

  let lightView = null;
  const currentState = () => ({
    source: editor.state.doc.toString(), name: sanitizedName($('name').value), ...options,
    light: lightView?.state.doc.toString() ?? '', lightName: $('light-name').value,
  });
  // A link's light, when it has one; a link without keeps the light the panel has.
  const openLight = (state) => {
    if (state.light === undefined) return;
    $('light-name').value = state.lightName ?? 'light';
    lightView.dispatch({ changes: { from: 0, to: lightView.state.doc.length, insert: state.light } });
  };

  // The address follows the program a moment after the last change, so typing does not
  // compress and rewrite it at every key.
  let linkTimer = 0;
  let linkRequests = 0;
  const tooLongNote = (length) => `The program is too long for a link: ${length} characters packed, ` +
    `${longestFragment} at most. Download the .src to share it.`;
  const updateLink = async () => {
    clearTimeout(linkTimer);
    const mine = ++linkRequests;
    const link = await fragmentOf(currentState());
    if (mine !== linkRequests) return null;
    // A program that does not fit leaves no older one in the address to be shared for it.
    lastFragment = link.fragment ?? '';
    if (location.hash !== lastFragment) {
      history.replaceState(null, '', link.fragment ?? location.pathname + location.search);
    }
    $('link-note').textContent = link.tooLong ? tooLongNote(link.tooLong) : '';
    return link;
  };
  const linkLater = () => {
    clearTimeout(linkTimer);
    linkTimer = setTimeout(updateLink, linkDelayMs);
  };
  const changed = () => {
    change();
    linkLater();
  };

  const open = async (file) => {
    if (file.size > largestFile) {
      setNotice(`${file.name} has ${file.size} bytes: the page opens files of up to ${largestFile} bytes.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    let text;
    try {
      text = strictDecoder.decode(bytes);
      setNotice('');
    } catch {
      text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
      setNotice(`${file.name} is not UTF-8 text: its bytes that are not show as \u{FFFD} and are saved as ` +
        'UTF-8, so the files here differ from what nimtor writes for it.');
    }
    $('name').value = sanitizedName(file.name.replace(/\.src$/i, ''));
    if (text === editor.state.doc.toString()) changed();
    else replaceText(editor, text);
  };

  const editor = createEditor($('editor'), {
    text: fromLink.source ?? (linked ? '' : start.text),
    onChange: changed,
    onDropFiles: (list) => open(list[0]),
    facts,
    language: new LanguageClient(here),
    assembleNow,
  });

  for (const example of examples) {
    $('examples').append(el('li', {}, el('button', {
      type: 'button',
      onclick: () => {
        setNotice('');
        $('name').value = example.name;
        replaceText(editor, example.text);
        editor.focus();
      },
    }, `${example.name}.src`)));
  }
  lightView = createLightPanel({
    module: here, facts, chart, programEditor: editor, programName: $('name'), lights,
    workerCode: [moduleSource, ';\n', workerSource], onChange: linkLater,
  });
  openLight(fromLink);
  $('name').addEventListener('input', changed);
  for (const field of fields) {
    $(field.id).addEventListener('input', () => {
      options = readOptions(fields, options);
      changed();
    });
  }
  for (const button of document.querySelectorAll('[data-file]')) {
    button.addEventListener('click', () => {
      if (files) download(`${files.base}.${button.dataset.file}`, files[button.dataset.file]);
    });
  }
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', () => {
    const [file] = $('open-file').files;
    $('open-file').value = '';
    if (file) open(file);
  });
  // A file dropped anywhere on the page is opened; the editor hands over its own drops.
  window.addEventListener('dragover', (event) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
  });
  window.addEventListener('drop', (event) => {
    if (event.defaultPrevented || !event.dataTransfer?.files.length) return;
    event.preventDefault();
    open(event.dataTransfer.files[0]);
  });
  $('copy-link').addEventListener('click', async () => {
    const link = await updateLink();
    if (!link) return;
    if (link.tooLong) {
      $('link-note').textContent = `Nothing copied. ${tooLongNote(link.tooLong)}`;
      return;
    }
    try {
      await navigator.clipboard.writeText(location.href);
      $('link-note').textContent = 'Link copied.';
    } catch {
      $('link-note').textContent = 'Copy the address in the address bar: it holds the program.';
    }
  });
  window.addEventListener('hashchange', async () => {
    if (location.hash === lastFragment) return;
    lastFragment = location.hash;
    const state = await stateOf(location.hash);
    if (state.name !== undefined) $('name').value = sanitizedName(state.name);
    for (const field of fields) if (state[field.id] !== undefined) $(field.id).value = state[field.id];
    options = readOptions(fields, options);
    setNotice(linkNotice(state, 'The editor keeps its program.'));
    openLight(state);
    if (state.source !== undefined && state.source !== editor.state.doc.toString()) replaceText(editor, state.source);
    else changed();
  });
  change();
}


function showChartSpan(view, chart) {
  const seconds = (tick) => `${(tick / chart.ticksPerSecond).toFixed(3)} s`;
  const running = chart.run !== null;
  setIfChanged($('chart-span'), 'textContent', !running ? ''
    : view.whole ? `The whole run, ${seconds(chart.endTick)}.`
      : `Showing ${seconds(view.from)} to ${seconds(view.to)} of ${seconds(chart.endTick)}.`);
  setIfChanged($('zoom-in'), 'disabled', !running || view.to - view.from <= 16);
  setIfChanged($('zoom-out'), 'disabled', !running || view.whole);
  setIfChanged($('zoom-whole'), 'disabled', !running || view.whole);
}

// What a link that could not be read in full says of its program (and `instead`, what the
// page does in its place) and of its light.
function linkNotice(state, instead) {
  return [
    state.unreadable ? `This link's program could not be read: ${state.unreadable}. ${instead}` : '',
    state.lightUnreadable ? `This link's light could not be read: ${state.lightUnreadable}.` : '',
  ].filter((part) => part !== '').join(' ');
}

function setNotice(text) {
  $('notice').textContent = text;
}

main();
