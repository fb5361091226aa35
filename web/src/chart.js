// The brightness of each output over the run: a lane per output that ever lit, drawn
// column by column from the lowest and highest level in each pixel's slice of time, so a
// run of a million changes costs one pass over its rows. The chart shows a span of the
// run (the whole run at first); the cursor and a span being chosen live on a canvas of
// their own above, so moving them redraws nothing else. The outputs' names and colours
// are those of the simulator's own picture (the module's facts). A light's target, when
// one is given, is drawn over the lanes (target.js), and its outputs have lanes too.
// The lanes are written pixel by pixel and put on the canvas at once, and the names and
// times are text on the page above it: drawn as shapes and canvas text, a run edit's
// thousands of rectangles and its texts (which make the browser bring the page's styles
// up to date there and then) cost milliseconds in the frame that shows it.
import { fillList, setAttributeIfChanged, setIfChanged } from './dom.js';
import { drawTarget } from './target.js';

const margin = { left: 56, right: 14, top: 8, bottom: 24 };
const laneHeight = 34;
const laneGap = 6;
// The narrowest span shown: a few ticks a pixel would only repeat the same levels.
const shortestSpan = 16;
// A drag shorter than this is a click, which moves the time.
const dragPixels = 5;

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

// The top of the k-th lane, in CSS pixels.
const laneTop = (k) => margin.top + k * (laneHeight + laneGap);

// '#rrggbb' as [r, g, b].
const rgbOf = (colour) => [1, 3, 5].map((i) => Number.parseInt(colour.slice(i, i + 2), 16));
const laneBackground = 244;
// From the top of a label's 12 px text to its baseline, where canvas text would stand.
const labelAscent = 10;
const areaAlpha = 0.25;

// A lane's pixels from `at` on, row by row: each column's line, else its area, else the
// background. Its own function, so that the browser compiles the loop once for all lanes.
function paintLane(pixels, at, rows, { areaFrom, lineFrom, lineTo }, { colour, area, background }) {
  const columns = areaFrom.length;
  for (let row = 0; row < rows; row++) {
    const start = at + row * columns;
    for (let c = 0; c < columns; c++) {
      pixels[start + c] = row >= lineFrom[c] && row < lineTo[c] ? colour : row >= areaFrom[c] ? area : background;
    }
  }
}

// Each lane's lowest, highest and last level in the columns' rows (-1 in columns past the
// run). Lane by lane, one index stepping by the stride: a third faster than working the
// index out for each row and lane.
function laneColumns(levels, stride, lanes, { firsts, stops, used }) {
  const columns = firsts.length;
  const column = () => new Int16Array(columns).fill(-1);
  const low = lanes.map(column);
  const high = lanes.map(column);
  const last = lanes.map(column);
  lanes.forEach((output, k) => {
    const [lowK, highK, lastK] = [low[k], high[k], last[k]];
    for (let c = 0; c < used; c++) {
      let lo = 255;
      let hi = 0;
      const stop = stops[c] * stride + output;
      for (let at = firsts[c] * stride + output; at < stop; at += stride) {
        const level = levels[at];
        if (level < lo) lo = level;
        if (level > hi) hi = level;
      }
      lowK[c] = lo;
      highK[c] = hi;
      lastK[c] = levels[stop - stride];
    }
  });
  return { low, high, last };
}

// The first row at or after `tick` (rows are in tick order), `lo` or after. A search rather
// than a walk: a busy run has a hundred rows and more to a column.
function firstRowFrom(ticks, tick, lo = 0) {
  let hi = ticks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (ticks[mid] < tick) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export class Chart {
  // `onSeek(tick)` moves the time; `onView(view)` hears of each new span shown.
  constructor(base, overlay, facts, { onSeek, onView }) {
    this.base = base;
    this.overlay = overlay;
    this.outputs = facts.outputs;
    this.ticksPerSecond = facts.ticksPerSecond;
    this.onView = onView;
    this.run = null;
    this.lanes = [];
    this.target = null;
    this.targetSource = null;
    this.cursor = 0;
    this.endTick = 0;
    // Ticks `from` to `to` (exclusive) are shown; `whole` while it is the whole run.
    this.view = { from: 0, to: 1, whole: true };
    this.selection = null;
    // The names and times, laid over the canvas; what a screen reader hears is its label.
    this.labels = document.createElement('div');
    this.labels.className = 'chart-labels';
    this.labels.setAttribute('aria-hidden', 'true');
    base.after(this.labels);
    overlay.addEventListener('pointerdown', (event) => {
      if (!this.run || event.button !== 0) return;
      overlay.setPointerCapture(event.pointerId);
      this.selection = { startX: this.pointerX(event), endX: this.pointerX(event) };
    });
    overlay.addEventListener('pointermove', (event) => {
      if (!this.selection || !overlay.hasPointerCapture(event.pointerId)) return;
      this.selection.endX = this.pointerX(event);
      this.drawCursor();
    });
    overlay.addEventListener('pointerup', (event) => {
      const s = this.selection;
      if (!s) return;
      this.selection = null;
      const x = this.pointerX(event);
      if (Math.abs(x - s.startX) < dragPixels) {
        this.drawCursor();
        onSeek(Math.round(this.tickAt(x)));
      } else {
        this.setView(this.tickAt(Math.min(s.startX, x)), this.tickAt(Math.max(s.startX, x)));
      }
    });
    overlay.addEventListener('pointercancel', () => {
      this.selection = null;
      this.drawCursor();
    });
    // Ctrl (or a pinch, which the browser sends as one) with the wheel zooms about the
    // pointer; Shift with the wheel, or a sideways wheel, moves the span. A plain wheel
    // scrolls the page as anywhere else.
    overlay.addEventListener('wheel', (event) => {
      if (!this.run) return;
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        this.zoom(Math.exp(event.deltaY * 0.002), this.tickAt(this.pointerX(event)));
      } else if ((event.shiftKey || Math.abs(event.deltaX) > Math.abs(event.deltaY)) && !this.view.whole) {
        event.preventDefault();
        const delta = event.shiftKey ? event.deltaY || event.deltaX : event.deltaX;
        this.pan((delta / this.plotWidth) * (this.view.to - this.view.from));
      }
    }, { passive: false });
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

  get plotWidth() {
    return Math.max(1, this.width - margin.left - margin.right);
  }

  pointerX(event) {
    return event.clientX - this.overlay.getBoundingClientRect().left;
  }

  // The tick at x pixels from the chart's left edge, within the span shown.
  tickAt(x) {
    const f = Math.min(Math.max((x - margin.left) / this.plotWidth, 0), 1);
    return this.view.from + f * (this.view.to - this.view.from);
  }

  xAt(tick) {
    return margin.left + ((tick - this.view.from) / (this.view.to - this.view.from)) * this.plotWidth;
  }

  // `run`: rows, summary and the outputs that ever lit; the chart shows ticks 0 to
  // `endTick`. A span chosen before stays while the new run still holds it.
  setRun(run, endTick) {
    this.run = run;
    this.endTick = endTick;
    this.target = this.targetSource?.(endTick) ?? null;
    this.lanes = this.lanesOf(run);
    if (this.view.whole || this.view.to > endTick + 1) this.view = this.wholeView();
    this.draw();
    this.onView(this.view);
  }

  // `source(endTick)` gives the target over ticks 0 to endTick ({ outputs, ticks, levels },
  // rows as a run's) or null; it is asked again for each run. null: no target.
  setTargetSource(source) {
    this.targetSource = source;
    if (!this.run) return;
    this.target = source?.(this.endTick) ?? null;
    this.lanes = this.lanesOf(this.run);
    this.draw();
  }

  // The outputs that lit and those the target names, in the outputs' order.
  lanesOf(run) {
    if (!this.target) return run.lit;
    return [...new Set([...run.lit, ...this.target.outputs])].sort((a, b) => a - b);
  }

  clear() {
    this.run = null;
    this.lanes = [];
    this.view = { from: 0, to: 1, whole: true };
    this.draw();
    this.onView(this.view);
  }

  wholeView() {
    return { from: 0, to: this.endTick + 1, whole: true };
  }

  setView(from, to) {
    if (!this.run) return;
    const end = this.endTick + 1;
    const span = Math.min(Math.max(to - from, shortestSpan), end);
    const start = Math.min(Math.max(from, 0), end - span);
    this.view = span >= end ? this.wholeView() : { from: start, to: start + span, whole: false };
    this.draw();
    this.onView(this.view);
  }

  // Scales the span by `factor` (below 1 zooms in), keeping `at` where it is.
  zoom(factor, at = this.centre()) {
    const { from, to } = this.view;
    this.setView(at - (at - from) * factor, at + (to - at) * factor);
  }

  pan(ticks) {
    this.setView(this.view.from + ticks, this.view.to + ticks);
  }

  wholeRun() {
    if (this.run) this.setView(0, this.endTick + 1);
  }

  // Where zooming with the buttons keeps still: the time shown, when it is in the span.
  centre() {
    const { from, to } = this.view;
    return this.cursor >= from && this.cursor <= to ? this.cursor : (from + to) / 2;
  }

  draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = this.width;
    const height = margin.top + margin.bottom + Math.max(this.lanes.length, 1) * (laneHeight + laneGap);
    for (const canvas of [this.base, this.overlay]) {
      if (canvas.width === Math.round(width * ratio) && canvas.height === Math.round(height * ratio)) continue;
      // A canvas given a size is cleared.
      if (canvas === this.overlay) this.overlayKey = null;
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    }
    this.height = height;
    const g = this.base.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, width, height);
    const labels = [];
    if (!this.run || this.lanes.length === 0) {
      labels.push({ text: this.run ? 'No output lights in this run.' : 'No run.', x: margin.left, y: margin.top + 22 });
      this.showLabels(labels);
      this.base.setAttribute('aria-label', 'Brightness over time: nothing lit');
      this.base.drawnTarget = null;
      this.drawCursor();
      return;
    }
    this.drawLanes(g, ratio);
    this.lanes.forEach((output, k) => labels.push({
      text: this.outputs[output].lane, x: 6, y: laneTop(k) + laneHeight / 2 + 4, lane: true,
    }));
    this.base.drawnTarget = this.target ? drawTarget(g, this.target, {
      ...this.view, end: this.endTick, left: margin.left, plot: this.plotWidth, ratio, stride: this.outputs.length,
      lane: (output) => {
        const k = this.lanes.indexOf(output);
        return k < 0 ? null : { top: laneTop(k), height: laneHeight };
      },
    }) : null;
    this.drawAxis(g, height, labels);
    this.drawEvents(g, height);
    this.showLabels(labels);
    const names = this.lanes.map((o) => this.outputs[o].lane).join(', ');
    const seconds = (tick) => (tick / this.ticksPerSecond).toFixed(3);
    const over = this.target ? `, with the light's target over ${this.target.outputs.map((o) => this.outputs[o].lane).join(', ')}` : '';
    const label = (this.view.whole
      ? `Brightness over ${seconds(this.endTick)} s of ${names}`
      : `Brightness from ${seconds(this.view.from)} s to ${seconds(this.view.to)} s of ${names}`) + over;
    setAttributeIfChanged(this.base, 'aria-label', label);
    this.drawCursor();
  }

  // The rows of each column of device pixels: from the row in force as the column's slice
  // of time starts to the last that starts within it. Then the lowest, highest and last
  // level of each lane in each column.
  drawLanes(g, ratio) {
    const { ticks, levels } = this.run;
    const plot = this.plotWidth;
    const columns = Math.max(1, Math.round(plot * ratio));
    const { from, to } = this.view;
    const lanes = this.lanes;
    const stride = this.outputs.length;
    const end = Math.min(to, this.endTick + 1);
    const slice = (to - from) / columns;
    const firsts = new Int32Array(columns);
    const stops = new Int32Array(columns);
    let used = columns;
    // Rows before `next` start at or before the current column's start.
    let next = firstRowFrom(ticks, from + 1e-9);
    for (let c = 0; c < columns; c++) {
      const sliceEnd = Math.min(from + (c + 1) * slice, end);
      const stop = firstRowFrom(ticks, sliceEnd, next);
      // A row that starts just as the slice does replaces the one before it.
      firsts[c] = next < ticks.length && ticks[next] <= from + c * slice ? next : Math.max(next - 1, 0);
      stops[c] = stop;
      next = stop;
      if (sliceEnd >= end) {
        used = c + 1;
        break;
      }
    }
    const { low, high, last } = laneColumns(levels, stride, lanes, { firsts, stops, used });
    const left = Math.round(margin.left * ratio);
    const top = Math.round(margin.top * ratio);
    const rows = Math.round(laneHeight * ratio);
    const laneRow = (k) => Math.round(laneTop(k) * ratio) - top;
    // The same image from draw to draw while its size holds: a new one's memory is mapped
    // as it is first written, which cost more than painting it.
    const height = laneRow(lanes.length - 1) + rows;
    if (this.image?.width !== columns || this.image?.height !== height) this.image = g.createImageData(columns, height);
    const image = this.image;
    // A pixel as one number, its bytes in the order the image holds them on this machine.
    const pixel = (rgb) => new Uint32Array(Uint8ClampedArray.from([...rgb, 255]).buffer)[0];
    const pixels = new Uint32Array(image.data.buffer);
    // The row of a level: 255 at the lane's top, 0 just below its bottom.
    const rowOf = (level) => Math.round(rows - (level / 255) * rows);
    // Each column's area from its row down, and its line's rows; then the lane row by row.
    const areaFrom = new Int16Array(columns);
    const lineFrom = new Int16Array(columns);
    const lineTo = new Int16Array(columns);
    const background = pixel([laneBackground, laneBackground, laneBackground]);
    lanes.forEach((output, k) => {
      let before = -1;
      for (let c = 0; c < columns; c++) {
        // The area under the highest level, then the line through the column's range,
        // two pixels thick where the level holds.
        const h = high[k][c];
        areaFrom[c] = h > 0 ? rowOf(h) : rows;
        lineFrom[c] = lineTo[c] = 0;
        if (low[k][c] < 0) continue;
        const a = before < 0 ? low[k][c] : Math.min(low[k][c], before);
        const b = before < 0 ? h : Math.max(h, before);
        lineFrom[c] = rowOf(b) - 1;
        lineTo[c] = rowOf(a) + 1;
        before = last[k][c];
      }
      const rgb = rgbOf(this.outputs[output].colour);
      const colour = pixel(rgb);
      const area = pixel(rgb.map((v) => Math.round(v * areaAlpha + laneBackground * (1 - areaAlpha))));
      paintLane(pixels, laneRow(k) * columns, rows, { areaFrom, lineFrom, lineTo }, { colour, area, background });
    });
    g.putImageData(image, left, top);
  }

  // Text over the canvas. Each label keeps its element, and only what changed is set:
  // most edits keep the lanes, and many the times.
  showLabels(labels) {
    fillList(this.labels, labels, () => document.createElement('span'), (label, { text, x, y, lane }) => {
      setIfChanged(label, 'textContent', text);
      setIfChanged(label, 'className', lane ? 'lane' : '');
      setIfChanged(label.style, 'left', `${x}px`);
      setIfChanged(label.style, 'top', `${y - labelAscent}px`);
    });
  }

  drawAxis(g, height, labels) {
    const { from, to } = this.view;
    const ticksPerSecond = this.ticksPerSecond;
    const seconds = (to - from) / ticksPerSecond;
    const step = axisStep(seconds, Math.max(2, Math.floor(this.plotWidth / 80)));
    g.fillStyle = '#333';
    const decimals = step >= 1 ? 0 : Math.ceil(-Math.log10(step) - 1e-9);
    const first = Math.ceil(from / ticksPerSecond / step - 1e-9);
    for (let i = first; i * step <= (to / ticksPerSecond) * (1 + 1e-12); i++) {
      const x = this.xAt(i * step * ticksPerSecond);
      g.fillRect(x, height - margin.bottom, 1, 4);
      labels.push({ text: `${(i * step).toFixed(decimals)}${i === first ? ' s' : ''}`, x: x - 3, y: height - 6 });
    }
  }

  drawEvents(g, height) {
    const { from, to } = this.view;
    for (const e of this.run.summary.events) {
      if (e.tick > this.endTick || e.tick >= to) break;
      if (e.tick < from) continue;
      g.fillStyle = e.error ? '#c00000' : '#555';
      g.fillRect(this.xAt(e.tick), height - margin.bottom - 6, 1.5, 6);
    }
  }

  setCursor(tick) {
    this.cursor = tick;
    this.drawCursor();
  }

  // The time shown while playing stays in the span: the span moves on a page at a time.
  follow(tick) {
    const { from, to, whole } = this.view;
    if (whole || (tick >= from && tick <= to)) return;
    const span = to - from;
    this.setView(tick < from ? tick - span * 0.9 : tick - span * 0.1, tick < from ? tick + span * 0.1 : tick + span * 0.9);
  }

  // What the overlay shows: the span being chosen and the cursor, as rectangles in CSS
  // pixels. It is drawn again only when they change: a canvas drawn on is painted anew by the
  // browser in the next frame, the same picture or not.
  overlayRects() {
    if (!this.run || this.lanes.length === 0) return [];
    const ratio = window.devicePixelRatio || 1;
    const bottom = this.overlay.height / ratio - margin.bottom + 4;
    const rects = [];
    if (this.selection) {
      const a = Math.min(Math.max(Math.min(this.selection.startX, this.selection.endX), margin.left), margin.left + this.plotWidth);
      const b = Math.min(Math.max(Math.max(this.selection.startX, this.selection.endX), margin.left), margin.left + this.plotWidth);
      rects.push(['rgba(11, 79, 156, 0.18)', a, 0, b - a, bottom], ['#0b4f9c', a, 0, 1, bottom], ['#0b4f9c', b - 1, 0, 1, bottom]);
    }
    const { from, to } = this.view;
    if (this.cursor >= from && this.cursor <= to) rects.push(['#111', this.xAt(this.cursor) - 1, 0, 2, bottom]);
    return rects;
  }

  drawCursor() {
    const ratio = window.devicePixelRatio || 1;
    const rects = this.overlayRects();
    const key = JSON.stringify([this.overlay.width, this.overlay.height, ratio, rects]);
    if (key === this.overlayKey) return;
    this.overlayKey = key;
    const g = this.overlay.getContext('2d');
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, this.overlay.width, this.overlay.height);
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    for (const [colour, x, y, w, h] of rects) {
      g.fillStyle = colour;
      g.fillRect(x, y, w, h);
    }
  }
}
