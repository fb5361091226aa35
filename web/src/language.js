// Highlighting of engine programs. Tokens are split at commas, spaces and tabs only, as
// the assembler splits them, so a highlight never disagrees with how a line assembles.
import { StreamLanguage } from '@codemirror/language';

const statements = new Set([
  'ramp', 'wait', 'set_pwm', 'rst', 'end', 'branch', 'jne', 'je', 'jl', 'jge', 'trigger',
  'ld', 'add', 'sub', 'int', 'mux_ld_start', 'mux_ld_end', 'mux_sel', 'mux_clr',
  'mux_ld_next', 'mux_ld_prev', 'mux_ld_addr', 'mux_map_start', 'mux_map_next',
  'mux_map_prev', 'mux_map_addr',
]);
const directives = new Set(['.segment', 'ds', 'dw']);

// The operand (from 0) that names a label.
const labelOperand = {
  branch: 1, jne: 2, je: 2, jl: 2, jge: 2,
  mux_ld_start: 0, mux_ld_end: 0, mux_ld_addr: 0, mux_map_start: 0, mux_map_addr: 0,
};
// The flags of `end` and the selector sets of `trigger`, in their first two places.
const flags = { end: /^[ir]+$/, trigger: /^[ws][123e]*$/ };

const variable = /^[-+]?r[a-d]$/;
const number = /^([-+]?(\d|\.\d)|[01]*[bB]|[-+]?(0x)?[0-9a-fA-F]*[hH])/;

function operandStyle(mnemonic, index, text) {
  if (mnemonic === '.segment' && index === 0) return 'namespace';
  if (labelOperand[mnemonic] === index) return 'labelName';
  if (flags[mnemonic] && index < 2 && flags[mnemonic].test(text)) return 'atom';
  if (variable.test(text)) return 'variableName';
  if (number.test(text)) return 'number';
  return null;
}

export const engineLanguage = StreamLanguage.define({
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
});
