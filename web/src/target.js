// The light's target over the chart's lanes: a thin dashed line per output the light names, drawn
// column by column from the level in force as each column's slice of time starts and those
// of the rows that start within it, as the lanes are. What was drawn is kept on the canvas
// (`drawnTarget`), the levels of each column, for whoever checks the picture.

// The last row at or before `tick`.
function rowAt(ticks, tick) {
  let lo = 0;
  let hi = ticks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (ticks[mid] <= tick) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// `target`: { outputs, ticks, levels } (`at.stride` levels a row); `at`: the chart's geometry, the
// span shown (`from`, `to`, ticks), the last tick of the run (`end`), the plot's left
// edge and width, the device pixel ratio, and `lane(output)`: { top, height }, or null
// when the output has no lane.
export function drawTarget(g, target, at) {
  const { ticks, levels } = target;
  const { stride } = at;
  const columns = Math.max(1, Math.round(at.plot * at.ratio));
  const slice = (at.to - at.from) / columns;
  const end = Math.min(at.to, at.end + 1);
  const w = 1 / at.ratio;
  const drawn = [];
  g.save();
  g.lineJoin = 'round';
  for (const output of target.outputs) {
    const lane = at.lane(output);
    if (!lane) continue;
    const y = (level) => lane.top + lane.height - (level / 255) * lane.height;
    const kept = [];
    g.beginPath();
    let row = rowAt(ticks, at.from);
    for (let c = 0; c < columns; c++) {
      const start = at.from + c * slice;
      const stop = Math.min(start + slice, end);
      while (row + 1 < ticks.length && ticks[row + 1] <= start) row++;
      const first = levels[row * stride + output];
      let lo = first;
      let hi = first;
      let next = row + 1;
      for (; next < ticks.length && ticks[next] < stop; next++) {
        const level = levels[next * stride + output];
        if (level < lo) lo = level;
        if (level > hi) hi = level;
      }
      const last = levels[(next - 1) * stride + output];
      const x = at.left + (c + 0.5) * w;
      if (c === 0) g.moveTo(at.left, y(first));
      g.lineTo(x, y(first));
      if (lo !== hi) {
        g.lineTo(x, y(hi));
        g.lineTo(x, y(lo));
      }
      g.lineTo(x, y(last));
      kept.push({ from: start, to: stop, first, lo, hi, last });
      if (stop >= end) break;
    }
    // Dashed, so that where a program draws the light the lane's own line shows between.
    g.setLineDash([5, 3]);
    g.strokeStyle = '#111';
    g.lineWidth = 1.25;
    g.stroke();
    drawn.push({ output, columns: kept });
  }
  g.restore();
  return drawn;
}
