import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
const [page, example, kind] = process.argv.slice(2);
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const p = await b.newPage({ viewport: { width: 1400, height: 1000 } });
p.on('pageerror', (e) => console.log('PAGEERROR', e.message));
await p.goto('file://' + page);
await p.waitForFunction(() => /Errors: \d+/.test(document.getElementById('summary').textContent));
await p.click(`#examples button:text-is("${example}.src")`);
await p.waitForTimeout(500);
const text = readFileSync(`../examples/${example}.src`, 'utf8');
const edits = { blink: /wait 0\.(2)5/, breathe: /wait {4}0\.(3)/, chaser: /wait {4}0\.(1)25/, sync: /ramp {4}0\.(1)2, 255/ };
const m = edits[example].exec(text);
const index = kind === 'comment' ? text.indexOf('\n') - 1 : m.index + m[0].indexOf('.') + 1;
const digits = kind === 'comment' ? ['!', '?'] : { blink: ['3', '2'], breathe: ['2', '3'], chaser: ['2', '1'], sync: ['2', '1'] }[example];
const line = text.slice(0, index).split('\n').length - 1;
const lineText = text.split('\n')[line];
const column = index - (text.lastIndexOf('\n', index - 1) + 1);
await p.click(`#editor .cm-line >> nth=${line}`);
await p.keyboard.press('End');
for (let i = lineText.length; i > column + 1; i--) await p.keyboard.press('ArrowLeft');
for (let i = 0; i < 6; i++) { await p.keyboard.press('Shift+ArrowLeft'); await p.keyboard.type(digits[i%2]); await p.waitForTimeout(100); }
const cdp = await p.context().newCDPSession(p);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
await cdp.send('Profiler.start');
const N = 30;
for (let i = 0; i < N; i++) { await p.keyboard.press('Shift+ArrowLeft'); await p.keyboard.type(digits[i%2]); await p.waitForTimeout(100); }
const { profile } = await cdp.send('Profiler.stop');
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
const incl = new Map();
const dt = profile.timeDeltas;
profile.samples.forEach((id, i) => {
  const seen = new Set();
  for (let at = id; at !== undefined; at = parent.get(at)) {
    const n = byId.get(at);
    const k = `${n.callFrame.functionName || '(anon)'}:${n.callFrame.lineNumber}`;
    if (seen.has(k)) continue;
    seen.add(k);
    incl.set(k, (incl.get(k) ?? 0) + (dt[i] ?? 0) / 1000);
  }
});
const want = /^(showAssembled|showRun|toRun|assembleHere|showSummary|showAssembly|showListing|showEngines|showRunText|setShownRun|runForPage|assembleForPage|setRun|draw|drawLanes|drawAxis|drawEvents|seek|dispatch|update|setDownloads|change|changed|updateListener|measure|readMeasured|editorDiagnostics|takeParts|run|assemble|sameDiagnostics|sameCells|settled):/;
for (const [k, v] of [...incl.entries()].filter(([k]) => want.test(k)).sort((a, b) => b[1] - a[1])) console.log((v / N).toFixed(2).padStart(8), 'ms/edit', k);
await b.close();
