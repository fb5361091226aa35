// The page's side of nimtor-lsp's answers in the module (src/api/lsp_api.hpp): hover, go to
// a label and the quick fixes of the diagnostics are the server's own results, as an editor
// gets them. Each is asked only when the user wants it (a pointer resting, F12, a
// diagnostic's tooltip), of the text the editor holds then, so typing costs nothing more.
import { EditorSelection } from '@codemirror/state';
import { EditorView, hoverTooltip, keymap } from '@codemirror/view';
import { isolateHistory } from '@codemirror/commands';
import { forEachDiagnostic, lintKeymap } from '@codemirror/lint';
import { language } from './nimtor.js';

// The analysis of a source of this length takes a few milliseconds on the page; a longer
// one (the page hands its assembly to the worker) gets no answers rather than hold the
// page up while the pointer rests.
export const largestAnalysed = 64 * 1024;

// Where each line starts, as the protocol breaks lines: at LF, CR LF and a lone CR. The
// editor breaks them at LF only, so positions go through document offsets.
function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 13 && text.charCodeAt(i + 1) === 10) i++;
    if (c === 10 || c === 13) starts.push(i + 1);
  }
  return starts;
}

export class LanguageClient {
  constructor(module) {
    this.module = module;
    this.doc = null; // the editor's text the lines below are of
  }

  // Takes `doc` (an editor's Text) as the text asked about; false for one too long.
  sync(doc) {
    if (doc.length > largestAnalysed) return false;
    if (doc === this.doc) return true;
    this.doc = doc;
    this.text = doc.toString();
    this.lines = lineStarts(this.text);
    return true;
  }

  // The server's result for `method` about `doc` at `from` (to `to`), null for none.
  request(doc, method, from, to = from) {
    if (!this.sync(doc)) return null;
    return language(this.module, this.text, method, this.position(from), this.position(to));
  }

  position(offset) {
    let low = 0;
    let high = this.lines.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.lines[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return { line: low, character: offset - this.lines[low] };
  }

  offset({ line, character }) {
    if (line >= this.lines.length) return this.text.length;
    const end = line + 1 < this.lines.length ? this.lines[line + 1] : this.text.length;
    return Math.min(this.lines[line] + character, end);
  }

  // The server's quick fixes for the diagnostic at `from`..`to` of `doc`: each a title and
  // the changes (document offsets) it makes.
  fixes(doc, from, to) {
    const actions = this.request(doc, 'textDocument/codeAction', from, to) ?? [];
    const same = (r) => this.offset(r.start) === from && this.offset(r.end) === to;
    return actions
      .filter((a) => a.edit?.changes && (a.diagnostics ?? []).some((d) => same(d.range)))
      .map((a) => ({
        title: a.title,
        changes: Object.values(a.edit.changes).flat().map((e) => ({
          from: this.offset(e.range.start), to: this.offset(e.range.end), insert: e.newText,
        })),
      }));
  }
}

// The server's markdown as text nodes: **bold** and `code` are all it writes.
function renderMarkdown(text) {
  const dom = document.createElement('div');
  dom.className = 'cm-server-hover';
  for (const part of text.split(/(\*\*[^*]+\*\*|`[^`]*`)/)) {
    if (part === '') continue;
    const bold = part.startsWith('**') && part.endsWith('**') && part.length > 4;
    const code = !bold && part.length > 1 && part.startsWith('`') && part.endsWith('`');
    if (bold || code) {
      const e = document.createElement(bold ? 'strong' : 'code');
      e.textContent = bold ? part.slice(2, -2) : part.slice(1, -1);
      dom.append(e);
    } else {
      dom.append(document.createTextNode(part));
    }
  }
  return dom;
}

function hoverText(result) {
  const { contents } = result;
  if (typeof contents === 'string') return contents;
  if (Array.isArray(contents)) return contents.map((c) => (typeof c === 'string' ? c : c.value)).join('\n\n');
  return contents.value;
}

// Moves the cursor to the definition of the label or segment at `offset`: its name selected.
function goToDefinition(view, client, offset) {
  let result = client.request(view.state.doc, 'textDocument/definition', offset);
  if (Array.isArray(result)) [result] = result;
  if (!result?.range) return false;
  const from = client.offset(result.range.start);
  const to = client.offset(result.range.end);
  view.dispatch({ selection: EditorSelection.single(from, to), scrollIntoView: true, userEvent: 'select' });
  view.focus();
  return true;
}

// The editor's extensions for hover and go to a label (F12, or Ctrl-click on a name).
export function languageFeatures(client) {
  return [
    hoverTooltip((view, pos) => {
      const result = client.request(view.state.doc, 'textDocument/hover', pos);
      if (!result) return null;
      return { pos, above: true, create: () => ({ dom: renderMarkdown(hoverText(result)) }) };
    }),
    keymap.of([
      { key: 'F12', run: (view) => goToDefinition(view, client, view.state.selection.main.head) },
      ...lintKeymap,
    ]),
    EditorView.domEventHandlers({
      mousedown(event, view) {
        if (!(event.ctrlKey || event.metaKey) || event.button !== 0) return false;
        const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
        if (pos === null || !goToDefinition(view, client, pos)) return false;
        event.preventDefault();
        return true;
      },
    }),
    EditorView.baseTheme({
      // The hover and a message's tooltip share one box, which the longest message would widen.
      '.cm-tooltip-hover': { maxWidth: 'min(44em, 90vw)' },
      '.cm-server-hover': { padding: '3px 8px', maxWidth: '40em', fontFamily: 'system-ui, sans-serif', fontSize: '13px' },
      '.cm-server-hover code': { fontFamily: "ui-monospace, 'DejaVu Sans Mono', monospace" },
    }),
  ];
}

// Gives each diagnostic the server's quick fixes as its actions, asked when a tooltip or the
// messages' list shows it: the lint package reads `actions` only then. A fix is one change
// to the text and one undo step.
export function withQuickFixes(diagnostics, view, client) {
  // The diagnostic's fixes for the text as it is now, where its mark is now.
  const fixesOf = (d) => {
    let { from, to } = d;
    forEachDiagnostic(view.state, (shown, f, t) => {
      if (shown === d) [from, to] = [f, t];
    });
    return client.fixes(view.state.doc, from, to);
  };
  for (const d of diagnostics) {
    let asked = null; // { doc, actions }
    Object.defineProperty(d, 'actions', {
      enumerable: true,
      get() {
        const { doc } = view.state;
        if (asked?.doc !== doc) {
          const actions = fixesOf(d).map((fix) => ({
            name: fix.title,
            apply(target) {
              // A list shown before an edit elsewhere: the same fix, where the text now has it.
              const now = target.state.doc === doc ? fix : fixesOf(d).find((f) => f.title === fix.title);
              if (now) target.dispatch({ changes: now.changes, annotations: isolateHistory.of('full'), userEvent: 'input.fix' });
            },
          }));
          asked = { doc, actions };
        }
        return asked.actions;
      },
    });
  }
  return diagnostics;
}
