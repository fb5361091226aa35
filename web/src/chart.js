// The brightness of each output over the run: a lane per output that ever lit, drawn
// column by column from the lowest and highest level in each pixel's slice of time, so a
// run of a million changes costs one pass over its rows. The cursor lives on a canvas of
// its own above, so moving it redraws nothing else.
import { ticksPerSecond } from './dom.js';

export const outputNames = ['LED 1', 'LED 2', 'LED 3', 'LED 4', 'LED 5', 'LED 6', 'LED 7',
  'LED 8', 'LED 9', 'aux'];
// The simulator's picture gives the outputs these colours too.
export const outputColours = ['#d62728', '#2ca02c', '#1f77b4', '#ff7f0e', '#9467bd',
  '#8c564b', '#e377c2', '#7f7f7f', '#17becf', '#bcbd22'];

const margin = { left: 56, right: 14, top: 8, bottom: 24 };
const laneHeight = 34;
const laneGap = 6;

// Round times 1, 2 or 5 times a power of ten apart, at most `most` of them.
function axisStep(spanSeconds, most) {
  for (let e = -4; e <= 9; e++) {
    for (const m of [1, 2, 5]) {
      const step = m * 10 ** e;
      if (Math.floor(spanSeconds / step) + 1 <= most) return step;
    }
  }
  return 10 ** 9;
}

export class Chart {
  constructor(base, overlay, onSeek) {
    this.base = base;
    this.overlay = overlay;
    this.run = null;
    this.lanes = [];
    this.cursor = 0;
    const seek = (event) => {
      if (!this.run) return;
      const rect = overlay.getBoundingClientRect();
      const plot = rect.width - margin.left - margin.right;
      const f = Math.min(Math.max((event.clientX - rect.left - margin.left) / plot, 0), 1);
      onSeek(Math.round(f * this.endTick));
    };
    overlay.addEventListener('pointerdown', (event) => {
      overlay.setPointerCapture(event.pointerId);
      seek(event);
    });
    overlay.addEventListener('pointermove', (event) => {
      if (overlay.hasPointerCapture(event.pointerId)) seek(event);
    });
    // The width comes from the observer: reading it from the layout while drawing would
    // make the browser lay out the page again in the middle of an update.
    this.width = base.parentElement.clientWidth;
    new ResizeObserver(([entry]) => {
      const width = Math.floor(entry.contentRect.width);
      if (width === this.width) return;
      this.width = width;
      this.draw();
    }).observe(base.parentElement);
  }

  // `run`: rows and summary; the chart shows ticks 0 to `endTick`.
  setRun(run, endTick) {
    this.run = run;
    this.endTick = endTick;
    this.lanes = [];
    for (let output = 0; output < outputNames.length; output++) {
      for (let i = output; i < run.levels.length; i += 10) {
        if (run.levels[i] > 0) {
          this.lanes.push(output);
          break;
        }
      }
    }
    this.draw();
  }

  clear() {
    this.run = null;
    this.lanes = [];
    this.draw();
  }

  draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = this.width;
    const height = margin.top + margin.bottom + Math.max(this.lanes.length, 1) * (laneHeight + laneGap);
    for (const canvas of [this.base, this.overlay]) {
      if (canvas.width === Math.round(width * ratio) && canvas.height === Math.round(height * ratio)) continue;
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    }
    const g = this.base.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, width, height);
    g.font = '12px system-ui, sans-serif';
    g.fillStyle = '#333';
    if (!this.run || this.lanes.length === 0) {
      g.fillText(this.run ? 'No output lights in this run.' : 'No run.', margin.left, margin.top + 22);
      this.base.setAttribute('aria-label', 'Brightness over time: nothing lit');
      this.drawCursor();
      return;
    }
    const plot = width - margin.left - margin.right;
    this.lanes.forEach((output, lane) => this.drawLane(g, output, margin.top + lane * (laneHeight + laneGap), plot, ratio));
    this.drawAxis(g, plot, height);
    this.drawEvents(g, plot, height);
    const names = this.lanes.map((o) => outputNames[o]).join(', ');
    this.base.setAttribute('aria-label', `Brightness over ${(this.endTick / ticksPerSecond).toFixed(1)} s of ${names}`);
    this.drawCursor();
  }

  drawLane(g, output, top, plot, ratio) {
    const { ticks, levels } = this.run;
    const columns = Math.max(1, Math.round(plot * ratio));
    const span = this.endTick + 1;
    const low = new Int16Array(columns).fill(-1);
    const high = new Int16Array(columns).fill(-1);
    const last = new Int16Array(columns).fill(-1);
    for (let i = 0; i < ticks.length && ticks[i] <= this.endTick; i++) {
      const level = levels[i * 10 + output];
      const to = i + 1 < ticks.length ? Math.min(ticks[i + 1], span) : span;
      const first = Math.floor((ticks[i] * columns) / span);
      const end = Math.min(Math.ceil((to * columns) / span), columns);
      for (let c = first; c < Math.max(end, first + 1) && c < columns; c++) {
        if (low[c] < 0 || level < low[c]) low[c] = level;
        if (level > high[c]) high[c] = level;
        last[c] = level;
      }
    }
    const colour = outputColours[output];
    const y = (level) => top + laneHeight - (level / 255) * laneHeight;
    g.fillStyle = '#f4f4f4';
    g.fillRect(margin.left, top, plot, laneHeight);
    g.fillStyle = '#222';
    g.fillText(outputNames[output], 6, top + laneHeight / 2 + 4);
    const w = 1 / ratio;
    g.globalAlpha = 0.25;
    g.fillStyle = colour;
    for (let c = 0; c < columns; c++) {
      if (high[c] > 0) g.fillRect(margin.left + c * w, y(high[c]), w, top + laneHeight - y(high[c]));
    }
    g.globalAlpha = 1;
    let before = -1;
    for (let c = 0; c < columns; c++) {
      if (low[c] < 0) continue;
      const a = before < 0 ? low[c] : Math.min(low[c], before);
      const b = before < 0 ? high[c] : Math.max(high[c], before);
      g.fillRect(margin.left + c * w, y(b) - w, w, y(a) - y(b) + 2 * w);
      before = last[c];
    }
  }

  drawAxis(g, plot, height) {
    const seconds = (this.endTick + 1) / ticksPerSecond;
    const step = axisStep(seconds, Math.max(2, Math.floor(plot / 80)));
    g.fillStyle = '#333';
    g.strokeStyle = '#999';
    const decimals = step >= 1 ? 0 : Math.ceil(-Math.log10(step) - 1e-9);
    for (let i = 0; i * step <= seconds * (1 + 1e-12); i++) {
      const x = margin.left + ((i * step) / seconds) * plot;
      g.fillRect(x, height - margin.bottom, 1, 4);
      g.fillText(`${(i * step).toFixed(decimals)}${i === 0 ? ' s' : ''}`, x - 3, height - 6);
    }
  }

  drawEvents(g, plot, height) {
    const span = this.endTick + 1;
    for (const e of this.run.summary.events) {
      if (e.tick > this.endTick) break;
      g.fillStyle = e.error ? '#c00000' : '#555';
      g.fillRect(margin.left + (e.tick / span) * plot, height - margin.bottom - 6, 1.5, 6);
    }
  }

  setCursor(tick) {
    this.cursor = tick;
    this.drawCursor();
  }

  drawCursor() {
    const ratio = window.devicePixelRatio || 1;
    const g = this.overlay.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, this.overlay.width, this.overlay.height);
    if (!this.run || this.lanes.length === 0) return;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    const plot = this.overlay.width / ratio - margin.left - margin.right;
    const x = margin.left + (this.cursor / (this.endTick + 1)) * plot;
    g.fillStyle = '#111';
    g.fillRect(x - 1, 0, 2, this.overlay.height / ratio - margin.bottom + 4);
  }
}
