// The page's highlighting against the assembler's own statement table, which it reads from
// the WebAssembly module (nimtor_facts): each statement is a keyword, each directive is
// marked as one, and nothing else is either.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { StringStream } from '@codemirror/language';
import { engineSyntax } from '../src/language.js';
import { facts as factsOf } from '../src/nimtor.js';
import { root } from './support.mjs';

const modulePath = process.env.NIMTOR_MODULE ?? join(root, 'build/wasm/nimtor_web.js');
const facts = factsOf(await createRequire(import.meta.url)(modulePath)());
const syntax = engineSyntax(facts);

// Each token of `line` that gets a style, as [text, style].
function styled(line) {
  const state = syntax.startState();
  const stream = new StringStream(line, 8, 8);
  const tokens = [];
  while (!stream.eol()) {
    stream.start = stream.pos;
    const style = syntax.token(stream, state);
    if (style !== null) tokens.push([stream.current(), style]);
  }
  return tokens;
}

test('every statement and directive of the assembler is highlighted as one', () => {
  assert.ok(facts.statements.length > 0);
  for (const { mnemonic, directive } of facts.statements) {
    assert.deepEqual(styled(`  ${mnemonic}`), [[mnemonic, directive ? 'processingInstruction' : 'keyword']], mnemonic);
  }
});

test('words that are no statement are not highlighted as one', () => {
  // Case counts; a word glued to a mnemonic or to a label makes another token.
  for (const word of ['Wait', 'rmp', 'segment', '.Segment', 'mux_sel2', 'DW', 'waits', 'x:wait']) {
    assert.ok(!styled(`  ${word}`).some(([, style]) => style === 'keyword' || style === 'processingInstruction'), word);
  }
});

test('operands: labels and segments where the usage names them, variables, numbers, flags', () => {
  const rows = [
    ['.segment main', [['.segment', 'processingInstruction'], ['main', 'namespace']]],
    ['top: branch 3, top', [['top:', 'labelName.definition'], ['branch', 'keyword'], ['3', 'number'], ['top', 'labelName']]],
    ['  branch rc, top', [['branch', 'keyword'], ['rc', 'variableName'], ['top', 'labelName']]],
    ['  jge ra, rb, done', [['jge', 'keyword'], ['ra', 'variableName'], ['rb', 'variableName'], ['done', 'labelName']]],
    ['  mux_map_addr row ; c', [['mux_map_addr', 'keyword'], ['row', 'labelName'], ['; c', 'comment']]],
    ['  ramp rd, 1, -rb', [['ramp', 'keyword'], ['rd', 'variableName'], ['1', 'number'], ['-rb', 'variableName']]],
    ['  end i r', [['end', 'keyword'], ['i', 'atom'], ['r', 'atom']]],
    ['  trigger w1e, s2', [['trigger', 'keyword'], ['w1e', 'atom'], ['s2', 'atom']]],
    ['  ld re, 80h', [['ld', 'keyword'], ['80h', 'number']]],
  ];
  for (const [line, tokens] of rows) assert.deepEqual(styled(line), tokens, line);
});
