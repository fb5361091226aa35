// The light in real time: the levels of the run's rows at the current chip time, on the
// LEDs, the slider and the chart's cursor. Time only moves while playing, by the frame's
// real time times the speed; the levels at a tick are those of the last row at or before
// it, as the outputs file gives them.
import { el, secondsText, setAttributeIfChanged, setIfChanged } from './dom.js';

export class Player {
  // `facts`: the module's, which name the outputs and give the tick rate.
  constructor({ leds, play, restart, speed, slider, time }, chart, facts) {
    this.chart = chart;
    this.ticksPerSecond = facts.ticksPerSecond;
    this.outputCount = facts.outputs.length;
    this.controls = { play, restart, speed, slider, time };
    this.run = null;
    this.tick = 0;
    this.endTick = 0;
    this.playing = false;
    this.lastFrame = 0;
    this.shown = [];
    this.lamps = facts.outputs.map(({ lane: name, colour }, i) => {
      const lamp = el('span', { class: 'lamp' });
      lamp.style.setProperty('--colour', colour);
      const value = el('span', { class: 'value' }, '0');
      const led = el('div', { class: 'led', role: 'img', 'aria-label': `${name}: 0 of 255`, 'data-output': String(i) },
        lamp, el('span', { class: 'name' }, name), value);
      leds.append(led);
      return { led, lamp, value, name };
    });
    play.addEventListener('click', () => (this.playing ? this.pause() : this.play()));
    restart.addEventListener('click', () => {
      this.seek(0);
      this.play();
    });
    slider.addEventListener('input', () => this.seek(Number(slider.value)));
    this.frame = this.frame.bind(this);
  }

  get speed() {
    return Number(this.controls.speed.value);
  }

  // A new run keeps the time where it was, so an edit does not throw the viewer back.
  setRun(run) {
    this.run = run;
    const { lastTick, cutAt } = run.summary;
    this.endTick = cutAt === null ? lastTick : Math.min(lastTick, cutAt - 1);
    this.chart.setRun(run, this.endTick);
    setIfChanged(this.controls.slider, 'max', String(this.endTick));
    this.controls.slider.disabled = false;
    this.controls.play.disabled = false;
    this.controls.restart.disabled = false;
    this.seek(Math.min(this.tick, this.endTick));
  }

  clear() {
    this.pause();
    this.run = null;
    this.controls.slider.disabled = true;
    this.controls.play.disabled = true;
    this.controls.restart.disabled = true;
    this.chart.clear();
    this.show(new Uint8Array(this.outputCount));
    this.controls.time.textContent = '—';
  }

  play() {
    if (!this.run) return;
    if (this.tick >= this.endTick) this.tick = 0;
    this.playing = true;
    this.controls.play.textContent = 'Pause';
    this.controls.play.setAttribute('aria-pressed', 'true');
    this.lastFrame = performance.now();
    requestAnimationFrame(this.frame);
  }

  pause() {
    this.playing = false;
    this.controls.play.textContent = 'Play';
    this.controls.play.setAttribute('aria-pressed', 'false');
  }

  frame(now) {
    if (!this.playing) return;
    const next = this.tick + ((now - this.lastFrame) / 1000) * this.ticksPerSecond * this.speed;
    this.lastFrame = now;
    if (next >= this.endTick) {
      this.seek(this.endTick);
      this.pause();
      return;
    }
    this.seek(next);
    requestAnimationFrame(this.frame);
  }

  seek(tick) {
    if (!this.run) return;
    this.tick = Math.min(Math.max(tick, 0), this.endTick);
    const whole = Math.floor(this.tick);
    const { slider, time } = this.controls;
    setIfChanged(slider, 'value', String(whole));
    const text = `${secondsText(whole, this.ticksPerSecond)} s`;
    setIfChanged(time, 'textContent', text);
    setAttributeIfChanged(slider, 'aria-valuetext', text);
    this.chart.follow(this.tick);
    this.chart.setCursor(this.tick);
    this.show(this.levelsAt(whole));
  }

  // The outputs' levels from the last row at or before `tick`.
  levelsAt(tick) {
    const { ticks, levels } = this.run;
    let lo = 0;
    let hi = ticks.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (ticks[mid] <= tick) lo = mid;
      else hi = mid - 1;
    }
    return levels.subarray(lo * this.outputCount, (lo + 1) * this.outputCount);
  }

  show(levels) {
    this.lamps.forEach((l, i) => {
      if (this.shown[i] === levels[i]) return;
      this.shown[i] = levels[i];
      l.lamp.style.setProperty('--level', String(levels[i] / 255));
      l.value.textContent = String(levels[i]);
      l.led.setAttribute('aria-label', `${l.name}: ${levels[i]} of 255`);
    });
  }
}
