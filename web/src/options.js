// The run options as the simulator's command line reads them (--seconds, --rd,
// --trigger-at), from the text of the page's fields. A field that does not read keeps the
// last good value for the run, and says in words what is wrong and what the run uses. The
// bounds are the simulator's (the module's facts).

// A time as the language writes one, without a sign; the field's "s" may be typed too.
const timePattern = /^(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*s?$/;

// The fields, each with what it gives for a text: { value } or { error }.
export function runFields(facts) {
  const { longestSeconds, largestRd } = facts.run;
  const notATime = (text) => `"${text}" is not a time from 0 to ${longestSeconds} seconds`;
  const readTime = (text) => {
    const t = text.trim();
    if (!timePattern.test(t)) return null;
    const seconds = Number.parseFloat(t);
    return seconds <= longestSeconds ? seconds : null;
  };

  const readSeconds = (text) => {
    if (text.trim() === '') return { error: `give a time from 0 to ${longestSeconds} seconds` };
    const seconds = readTime(text);
    return seconds === null ? { error: notATime(text) } : { value: seconds };
  };

  const readRd = (text) => {
    const t = text.trim();
    const range = `a whole number from 0 to ${largestRd}`;
    if (t === '') return { error: `give ${range}` };
    if (!/^\d{1,9}$/.test(t) || Number(t) > largestRd) return { error: `"${text}" is not ${range}` };
    return { value: Number(t) };
  };

  // Times apart by commas or spaces; an empty field is no trigger.
  const readTriggers = (text) => {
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
  };

  return [
    { id: 'seconds', label: 'Run for', read: readSeconds, shown: (v) => `${v} s` },
    { id: 'rd', label: 'rd at start', read: readRd, shown: (v) => String(v) },
    {
      id: 'triggers', label: 'External trigger at', read: readTriggers,
      shown: (v) => (v.length === 0 ? 'no trigger' : `${v.join(', ')} s`),
    },
  ];
}
