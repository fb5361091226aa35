// Highlighting of engine programs. Tokens are split at commas, spaces and tabs only, as
// the assembler splits them, so a highlight never disagrees with how a line assembles.
// The statements, directives and variables are the assembler's own (the module's facts),
// and the operand that names a label or a segment is read from each statement's usage.
import { StreamLanguage } from '@codemirror/language';

// The flags of `end` and the selector sets of `trigger`, in their first two places.
const flags = { end: /^[ir]+$/, trigger: /^[ws][123e]*$/ };
const number = /^([-+]?(\d|\.\d)|[01]*[bB]|[-+]?(0x)?[0-9a-fA-F]*[hH])/;

// The place (from 0) of each operand a usage names `label` or `name`, in any of its forms:
// "branch n, label, or branch x, label" gives { label: 1 }.
function namedOperands(usage) {
  const places = {};
  for (const form of usage.split(', or ')) {
    const operands = form.split(' ').slice(1).join(' ').split(', ');
    operands.forEach((operand, i) => {
      if (operand === 'label' || operand === 'name') places[operand] = i;
    });
  }
  return places;
}

// The stream parser for CodeMirror: { startState, token } over `facts` (api::factsJson).
export function engineSyntax(facts) {
  const statements = new Set();
  const directives = new Set();
  const named = {};
  for (const s of facts.statements) {
    (s.directive ? directives : statements).add(s.mnemonic);
    named[s.mnemonic] = namedOperands(s.usage);
  }
  const variable = new RegExp(`^[-+]?(${facts.variables.join('|')})$`);

  function operandStyle(mnemonic, index, text) {
    if (named[mnemonic]?.name === index) return 'namespace';
    if (named[mnemonic]?.label === index) return 'labelName';
    if (flags[mnemonic] && index < 2 && flags[mnemonic].test(text)) return 'atom';
    if (variable.test(text)) return 'variableName';
    if (number.test(text)) return 'number';
    return null;
  }

  return {
    name: 'nimtor',
    startState: () => ({ phase: 'first', mnemonic: '', operand: 0 }),
    token(stream, state) {
      if (stream.sol()) Object.assign(state, { phase: 'first', mnemonic: '', operand: 0 });
      if (state.phase === 'dropped') {
        // The rest of a label's token: the assembler drops it.
        stream.eatWhile(/[^ \t,]/);
        state.phase = 'mnemonic';
        return 'invalid';
      }
      if (stream.eatWhile(/[ \t,]/)) return null;
      if (stream.peek() === ';') {
        stream.skipToEnd();
        return 'comment';
      }
      stream.eatWhile(/[^ \t,]/);
      const text = stream.current();
      if (state.phase === 'first' && text.includes(':')) {
        stream.backUp(text.length - text.indexOf(':') - 1);
        state.phase = stream.eol() || /[ \t,]/.test(stream.peek()) ? 'mnemonic' : 'dropped';
        return 'labelName.definition';
      }
      if (state.phase !== 'operands') {
        state.phase = 'operands';
        state.mnemonic = text;
        if (statements.has(text)) return 'keyword';
        return directives.has(text) ? 'processingInstruction' : null;
      }
      return operandStyle(state.mnemonic, state.operand++, text);
    },
    languageData: { commentTokens: { line: ';' } },
  };
}

export function engineLanguage(facts) {
  return StreamLanguage.define(engineSyntax(facts));
}
