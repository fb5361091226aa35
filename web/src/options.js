// The run options as the simulator's command line reads them (--seconds, --rd,
// --trigger-at), from the text of the page's fields. A field that does not read keeps the
// last good value for the run, and says in words what is wrong and what the run uses.
const longestRun = 1_000_000;
// A time as the language writes one, without a sign; the field's "s" may be typed too.
const timePattern = /^(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*s?$/;

function readTime(text) {
  const t = text.trim();
  if (!timePattern.test(t)) return null;
  const seconds = Number.parseFloat(t);
  return seconds <= longestRun ? seconds : null;
}

const notATime = (text) => `"${text}" is not a time from 0 to ${longestRun} seconds`;

// What each field gives: { value } or { error }.
export function readSeconds(text) {
  if (text.trim() === '') return { error: `give a time from 0 to ${longestRun} seconds` };
  const seconds = readTime(text);
  return seconds === null ? { error: notATime(text) } : { value: seconds };
}

export function readRd(text) {
  const t = text.trim();
  if (t === '') return { error: 'give a whole number from 0 to 255' };
  if (!/^\d{1,3}$/.test(t) || Number(t) > 255) return { error: `"${text}" is not a whole number from 0 to 255` };
  return { value: Number(t) };
}

// Times apart by commas or spaces; an empty field is no trigger.
export function readTriggers(text) {
  const t = text.trim();
  if (t === '') return { value: [] };
  const problems = [];
  const times = [];
  let missing = false;
  for (const part of t.split(/\s*,\s*|\s+/)) {
    if (part === '') {
      missing = true;
      continue;
    }
    const seconds = readTime(part);
    if (seconds === null) problems.push(notATime(part));
    else times.push(seconds);
  }
  if (missing) problems.unshift('a time is missing between two commas');
  return problems.length > 0 ? { error: problems.join('; ') } : { value: times };
}

export const fields = [
  { id: 'seconds', label: 'Run for', read: readSeconds, shown: (v) => `${v} s` },
  { id: 'rd', label: 'rd at start', read: readRd, shown: (v) => String(v) },
  {
    id: 'triggers', label: 'External trigger at', read: readTriggers,
    shown: (v) => (v.length === 0 ? 'no trigger' : `${v.join(', ')} s`),
  },
];
