// The source editor: highlighting, the listing's cells in a gutter beside each line, and
// the last assembly's diagnostics underlined with their text on hover. Lines end at LF
// only, as the assembler reads them, so line numbers and columns match its reports.
import { ChangeSet, EditorState, StateEffect, StateField } from '@codemirror/state';
import {
  EditorView, GutterMarker, gutter, highlightActiveLine,
  highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { HighlightStyle, indentUnit, syntaxHighlighting } from '@codemirror/language';
import { forEachDiagnostic, lintGutter, setDiagnostics } from '@codemirror/lint';
import { tags } from '@lezer/highlight';
import { engineLanguage } from './language.js';
import { languageFeatures, withQuickFixes } from './language-server.js';

// Colours keep at least 4.5:1 against the white editor background.
const engineStyle = HighlightStyle.define([
  { tag: tags.keyword, color: '#0b4f9c', fontWeight: 'bold' },
  { tag: tags.processingInstruction, color: '#7a2e8e', fontWeight: 'bold' },
  { tag: tags.variableName, color: '#8a4b00' },
  { tag: tags.number, color: '#116329' },
  { tag: tags.definition(tags.labelName), color: '#9b1c31', fontWeight: 'bold' },
  { tag: tags.labelName, color: '#9b1c31' },
  { tag: tags.namespace, color: '#7a2e8e' },
  { tag: tags.atom, color: '#005f73' },
  { tag: tags.comment, color: '#5c6370', fontStyle: 'italic' },
  { tag: tags.invalid, color: '#b00020', textDecoration: 'line-through' },
]);

class CellMarker extends GutterMarker {
  constructor(text) {
    super();
    this.text = text;
  }
  eq(other) {
    return other.text === this.text;
  }
  toDOM() {
    return document.createTextNode(this.text);
  }
}

// The listing cells by line number (index 0 is line 1), from the last assembly.
const setCells = StateEffect.define();
const cellsField = StateField.define({
  create: () => [],
  update(cells, tr) {
    for (const e of tr.effects) if (e.is(setCells)) return e.value;
    return cells;
  },
});

const listingGutter = gutter({
  class: 'cm-listing-gutter',
  lineMarker(view, line) {
    const cell = view.state.field(cellsField)[view.state.doc.lineAt(line.from).number - 1];
    return cell ? new CellMarker(cell) : null;
  },
  lineMarkerChange: (update) => update.transactions.some((tr) => tr.effects.some((e) => e.is(setCells))),
  initialSpacer: () => new CellMarker('00 0000'),
});

// The examples indent by eight columns; a tab is eight wide, as a terminal shows the listing.
const columns = [EditorState.tabSize.of(8), indentUnit.of(' '.repeat(8))];

// The marks drawn with plain styles. The stock ones are SVG images: the first one on the
// page cost the browser 10 to 15 ms of style work, within the keystroke that made it.
const severityColours = { error: '#d50000', warning: '#b35900', info: '#5c6370', hint: '#5c5cd6' };
const markShapes = {
  error: 'circle(45%)', warning: 'polygon(50% 5%, 95% 90%, 5% 90%)', info: 'inset(10%)',
};
export const marksTheme = EditorView.theme(Object.fromEntries([
  ...Object.entries(severityColours).map(([severity, colour]) => [`.cm-lintRange-${severity}`, {
    backgroundImage: 'none', textDecoration: `underline wavy ${colour}`, textDecorationSkipInk: 'none',
    textUnderlineOffset: '2px',
  }]),
  ...Object.entries(markShapes).map(([severity, shape]) => [`.cm-lint-marker-${severity}`, {
    content: 'normal', backgroundColor: severityColours[severity], clipPath: shape,
  }]),
]));

// `state` with the marks' extension already on. The first marks would switch it on, which
// reconfigures the editor within the keystroke that made them (about 6 ms).
export function marksFromTheStart(state) {
  return state.update(setDiagnostics(state, [])).state;
}

// The language server's client of each editor that has one: hover, go to a label, quick fixes.
const clients = new WeakMap();

// `onDropFiles` takes files dropped on the editor: they are opened, not pasted in; `facts`
// are the module's, which the highlighting reads the statements from; `language`, a
// LanguageClient (language-server.js), when the editor is to ask the server.
// `assembleNow(doc)`: the cells and diagnostics of the text a change makes, assembled within
// that change, or null for a text assembled later (in the worker). The marks then go in with
// the change itself: a second update for them costs the editor its whole round again, the
// cursor set anew and the page's style worked out for it (about 2 ms a keystroke).
export function createEditor(parent, { text, onChange, onDropFiles, facts, language, assembleNow }) {
  let view = null;
  const marksWithTheChange = EditorState.transactionExtender.of((tr) => {
    const assembly = tr.docChanged && view ? assembleNow?.(tr.newDoc) : null;
    if (!assembly) return null;
    const effects = assemblyEffects(view, tr.startState, assembly.cells, assembly.diagnostics, tr.changes);
    return effects.length > 0 ? { effects } : null;
  });
  view = new EditorView({
    parent,
    state: marksFromTheStart(EditorState.create({
      doc: text,
      extensions: [
        EditorState.lineSeparator.of('\n'),
        marksWithTheChange,
        columns,
        lineNumbers(),
        listingGutter,
        cellsField,
        lintGutter(),
        marksTheme,
        highlightSpecialChars(),
        highlightActiveLine(),
        highlightActiveLineGutter(),
        history(),
        // The browser's own caret and selection: drawn ones cost each keystroke 1 to 3 ms, the
        // cursor placed anew in a layer and its blinking started again.
        engineLanguage(facts),
        syntaxHighlighting(engineStyle),
        language ? languageFeatures(language) : [],
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.contentAttributes.of({ 'aria-label': 'Program source' }),
        EditorView.domEventHandlers({
          drop(event) {
            if (!event.dataTransfer?.files.length) return false;
            event.preventDefault();
            onDropFiles(event.dataTransfer.files);
            return true;
          },
        }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) onChange(update.state.doc);
        }),
      ],
    })),
  });
  if (language) clients.set(view, language);
  return view;
}

// Whether `state` marks `diagnostics` already, once its marks are mapped through `changes`.
// In any order: the marks come in the order they end, and overlapping ones would otherwise
// never read as the same, and be set again at each edit.
function sameDiagnostics(state, diagnostics, changes) {
  const shown = [];
  let kept = true;
  forEachDiagnostic(state, (d, oldFrom, oldTo) => {
    const from = changes.mapPos(oldFrom, 1);
    const to = changes.mapPos(oldTo, -1);
    // A mark whose text the change deletes is dropped; at a point where it inserts text, a
    // mark of no width could go either way.
    kept &&= oldFrom === oldTo ? from === to : from < to;
    shown.push({ from, to, severity: d.severity, message: d.message });
  });
  if (!kept || shown.length !== diagnostics.length) return false;
  const compare = (x, y) => (x < y ? -1 : x > y ? 1 : 0);
  const order = (a, b) => a.from - b.from || a.to - b.to || compare(a.severity, b.severity) ||
    compare(a.message, b.message);
  const wanted = [...diagnostics].sort(order);
  return shown.sort(order).every((d, i) => {
    const n = wanted[i];
    return n.from === d.from && n.to === d.to && n.severity === d.severity && n.message === d.message;
  });
}

function sameCells(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The effects that bring `state`, after `changes`, to an assembly's cells and diagnostics;
// none for what it shows already (the marks move with the text by themselves).
function assemblyEffects(view, state, cells, diagnostics, changes = ChangeSet.empty(state.doc.length)) {
  const effects = [];
  if (!sameDiagnostics(state, diagnostics, changes)) {
    const client = clients.get(view);
    if (client) withQuickFixes(diagnostics, view, client);
    effects.push(...[setDiagnostics(state, diagnostics).effects].flat());
  }
  if (!sameCells(state.field(cellsField), cells)) effects.push(setCells.of(cells));
  return effects;
}

// Shows an assembly's cells and diagnostics; `diagnostics` hold document offsets. Most
// edits leave both as they were, and then the editor is left alone.
export function showAssembly(view, cells, diagnostics) {
  const effects = assemblyEffects(view, view.state, cells, diagnostics);
  if (effects.length > 0) view.dispatch({ effects });
}

// A new program (an example, a link) starts at its top left, wherever the last one was.
export function replaceText(view, text) {
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: text },
    selection: { anchor: 0 },
    effects: EditorView.scrollIntoView(0, { y: 'start', x: 'start' }),
  });
}

// A read-only view of the listing file.
export function createListingView(parent) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: '',
      extensions: [
        EditorState.readOnly.of(true),
        EditorState.tabSize.of(8),
        EditorView.editable.of(false),
        highlightSpecialChars(),
        EditorView.contentAttributes.of({ 'aria-label': 'Listing', tabindex: '0' }),
      ],
    }),
  });
}

