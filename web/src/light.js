// The light panel: keyframes typed into an editor of their own, read by the module on every
// edit (the faults marked as the source's are, with nimtor-compose's messages) and drawn as
// the target over the chart's lanes; Compose, or Ctrl+Enter, has a worker of its own
// compose them (tens of milliseconds, too long for a keystroke) and puts the program into
// the program editor as one step to undo. Reading and composing are the module's: this
// file only shows what they give.
import { EditorState, Prec } from '@codemirror/state';
import {
  EditorView, highlightActiveLine, highlightSpecialChars, keymap, lineNumbers, placeholder,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, isolateHistory } from '@codemirror/commands';
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { tags } from '@lezer/highlight';
import { offsetAfterBytes } from './assembly.js';
import { el } from './dom.js';
import { marksFromTheStart, marksTheme } from './editor.js';
import { readLight } from './nimtor.js';
import { WorkerClient } from './worker-client.js';

// A light with more faults than this marks and lists the first ones only.
const shownFaults = 1000;
const composeLimitMs = 10000;
// After an edit whose answer took longer than this, the next waits for a pause in the typing.
const slowMs = 30;
const pauseMs = 250;

// The format's words as the source's highlighting shows statements, flags and numbers;
// words are split where the reader splits them.
const lightSyntax = StreamLanguage.define({
  token(stream) {
    if (stream.eatSpace() || stream.eat(',')) return null;
    if (stream.peek() === ';') {
      stream.skipToEnd();
      return 'comment';
    }
    const word = stream.match(/^[^\s,;]+/)[0].toLowerCase();
    if (word === 'leds' || word === 'repeat') return 'keyword';
    if (word === 'forever' || word === 'aux') return 'atom';
    return /^[\d.]/.test(word) ? 'number' : null;
  },
});
const lightStyle = HighlightStyle.define([
  { tag: tags.keyword, color: '#0b4f9c', fontWeight: 'bold' },
  { tag: tags.atom, color: '#005f73' },
  { tag: tags.number, color: '#116329' },
  { tag: tags.comment, color: '#5c6370', fontStyle: 'italic' },
]);

const $ = (id) => document.getElementById(id);

function fileName(text) {
  const name = text.replace(/[^A-Za-z0-9_.-]/g, '_').slice(0, 64);
  return name === '' || /^\.+$/.test(name) ? 'light' : name;
}

// The tolerance field: empty for the default, else a whole number from 0 to 255.
function readTolerance(text) {
  const t = text.trim();
  if (t === '') return { value: null };
  if (/^\d{1,3}$/.test(t) && Number(t) <= 255) return { value: Number(t) };
  return { error: `Tolerance: "${t}" is not a whole number from 0 to 255, or empty for the default` };
}

// Editor ranges for faults at 1-based lines and byte columns; a fault of the whole light
// (line 0) has none.
function faultMarks(text, errors) {
  const lines = text.split('\n');
  const starts = [0];
  for (const line of lines) starts.push(starts[starts.length - 1] + line.length + 1);
  return errors.filter((e) => e.line > 0 && e.line <= lines.length).map((e) => {
    const line = lines[e.line - 1];
    const from = offsetAfterBytes(line, e.column - 1);
    const to = Math.max(offsetAfterBytes(line, e.column - 1 + e.length), from);
    return { from: starts[e.line - 1] + from, to: starts[e.line - 1] + to, severity: 'error', message: e.message };
  });
}

// `module`: the page's; `chart`: the chart the target goes over; `programEditor` and
// `programName`: where a composed program goes; `lights`: the examples; `workerCode`: the
// parts of the worker's script; `onChange`: told of each change to the light or its name.
export function createLightPanel({
  module, facts, chart, programEditor, programName, lights, workerCode, onChange = () => {},
}) {
  const report = $('light-report');
  const faults = $('light-errors');
  let client = null;
  let latest = null; // the compose request whose answer is awaited
  let reading = null; // the last reading: its text, name, span and what the module gave

  const lightFile = () => `${fileName($('light-name').value)}.light`;

  // The light as the module reads it up to tick `until`, read again only when the text,
  // its name or the span changed.
  const read = (until) => {
    const text = view.state.doc.toString();
    const name = lightFile();
    if (reading?.text !== text || reading.name !== name || reading.until !== until) {
      reading = { text, name, until, result: readLight(module, text, name, until, facts.run.rows, shownFaults) };
    }
    return reading.result;
  };
  const blank = () => view.state.doc.toString().trim() === '';
  const target = (until) => {
    if (blank()) return null;
    const r = read(until);
    return r.errors.length > 0 ? null : { outputs: r.outputs, ticks: r.ticks, levels: r.levels };
  };

  // The faults found in `text`, marked while the editor still holds it.
  const showFaults = (errors, text) => {
    const marks = text === view.state.doc.toString() ? faultMarks(text, errors) : [];
    view.dispatch(setDiagnostics(view.state, marks));
  };

  // After each edit: the faults, and the target over the run shown. Reading a light of a
  // megabyte, or drawing a target of a million rows, takes a tenth of a second and more: too
  // long for each keystroke, so after one that took so long the next waits for a pause in
  // the typing.
  let timer = 0;
  let slow = false;
  const update = () => {
    clearTimeout(timer);
    const t0 = performance.now();
    if (blank()) {
      faults.textContent = '';
      showFaults([], view.state.doc.toString());
    } else {
      const r = read(0);
      const more = r.errorCount - r.errors.length;
      faults.textContent = r.errorText + (more > 0 ? `… and ${more} more faults.` : '');
      showFaults(r.errors, reading.text);
    }
    chart.setTargetSource($('light-target').checked ? target : null);
    slow = performance.now() - t0 > slowMs;
    document.dispatchEvent(new CustomEvent('nimtor:light-read', { detail: { text: reading?.text ?? '' } }));
  };
  const changed = () => {
    onChange();
    clearTimeout(timer);
    if (slow) timer = setTimeout(update, pauseMs);
    else update();
  };

  const setReport = (text, failed) => {
    report.textContent = text;
    report.classList.toggle('failed', failed);
  };

  // The program replaces the editor's as one change, so one undo brings the last one back.
  const putProgram = (source, base) => {
    programName.value = base;
    if (source === programEditor.state.doc.toString()) {
      programName.dispatchEvent(new Event('input'));
      return;
    }
    programEditor.dispatch({
      changes: { from: 0, to: programEditor.state.doc.length, insert: source },
      selection: { anchor: 0 },
      effects: EditorView.scrollIntoView(0, { y: 'start', x: 'start' }),
      annotations: isolateHistory.of('full'),
    });
  };

  const done = (request) => {
    latest = null;
    $('compose').disabled = false;
    $('compose').textContent = 'Compose into the editor';
    request.ms = performance.now() - request.sent;
  };

  const onReply = (data, request) => {
    if (request !== latest) return;
    done(request);
    const c = data.composition;
    const ms = `${request.ms.toFixed(0)} ms`;
    if (c.source !== '') {
      putProgram(c.source, request.name.replace(/\.light$/, ''));
      setReport(`${c.text}Composed in ${ms}; the program is in the editor (Ctrl+Z there brings the last one back).`, false);
    } else if (c.text === faults.textContent) {
      setReport('Nothing composed: the light has the faults listed above.', true);
    } else {
      setReport(c.text, true);
      // Faults found only by composing (a light that needs four engines) are marked too.
      if (c.errors.some((e) => e.line > 0)) showFaults(c.errors, request.text);
    }
    document.dispatchEvent(new CustomEvent('nimtor:composed', {
      detail: { ok: c.source !== '', ms: request.ms, report: c.report },
    }));
  };

  const onFailure = (message, request) => {
    if (request !== latest) return;
    done(request);
    setReport(message, true);
    document.dispatchEvent(new CustomEvent('nimtor:composed', { detail: { ok: false, ms: request.ms, report: null } }));
  };

  const compose = () => {
    const tolerance = readTolerance($('light-tolerance').value);
    if (tolerance.error) {
      setReport(`Nothing composed. ${tolerance.error}.`, true);
      document.dispatchEvent(new CustomEvent('nimtor:composed', { detail: { ok: false, report: null } }));
      return true;
    }
    client ??= new WorkerClient(workerCode, onReply, onFailure, {
      limitMs: composeLimitMs,
      tooLong: `Stopped after ${composeLimitMs / 1000} s: composing this light takes too long. ` +
        'Fewer keyframes or fewer blocks compose faster.',
    });
    const text = view.state.doc.toString();
    const name = lightFile();
    latest = { text, name, message: { light: text, name, tolerance: tolerance.value } };
    $('compose').disabled = true;
    $('compose').textContent = 'Composing…';
    setReport('', false);
    client.request(latest);
    return true;
  };

  const view = new EditorView({
    parent: $('light-editor'),
    state: marksFromTheStart(EditorState.create({
      doc: '',
      extensions: [
        EditorState.lineSeparator.of('\n'),
        lineNumbers(),
        lintGutter(),
        marksTheme,
        highlightSpecialChars(),
        highlightActiveLine(),
        history(),
        lightSyntax,
        syntaxHighlighting(lightStyle),
        placeholder('Keyframes, for instance:\nleds 1 2 3\nrepeat forever\n0     0\n0.5   255\n1     0'),
        Prec.high(keymap.of([{ key: 'Mod-Enter', run: compose }])),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.contentAttributes.of({ 'aria-label': 'Light: keyframes' }),
        // After the editor's own update: marking the faults is an update of its own.
        EditorView.updateListener.of((update) => {
          if (update.docChanged) queueMicrotask(changed);
        }),
      ],
    })),
  });

  $('light-name').value = 'light';
  for (const light of lights) {
    $('light-examples').append(el('li', {}, el('button', {
      type: 'button',
      onclick: () => {
        $('light-name').value = light.name;
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: light.text }, selection: { anchor: 0 } });
        view.focus();
      },
    }, `${light.name}.light`)));
  }
  $('light-name').addEventListener('input', changed);
  $('light-target').addEventListener('change', update);
  $('light-tolerance').addEventListener('input', () => {
    const t = readTolerance($('light-tolerance').value);
    $('light-tolerance').setAttribute('aria-invalid', String(t.error !== undefined));
    $('light-tolerance-error').textContent = t.error ? `${t.error}.` : '';
  });
  $('compose').addEventListener('click', compose);
  return view;
}
