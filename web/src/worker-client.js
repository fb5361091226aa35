// The page's side of the worker: one request in flight and at most the latest one
// waiting, so a slow source never queues work. A request that takes too long ends the
// worker, and a new one takes the next request.
const timeoutMs = 4000;

export class WorkerClient {
  // `onReply(data, request)`, `onFailure(message, request)`; a request is
  // { message, ...what the caller keeps with it }, and only `message` goes to the worker.
  // `tooLong` is the message of a request stopped after `limitMs`.
  constructor(code, onReply, onFailure, { limitMs = timeoutMs, tooLong } = {}) {
    this.limitMs = limitMs;
    this.tooLong = tooLong ?? `Stopped after ${limitMs / 1000} s: assembling and running this program takes too long. ` +
      'Shorten the run or the source; the next change starts again.';
    this.url = URL.createObjectURL(new Blob(code, { type: 'text/javascript' }));
    this.onReply = onReply;
    this.onFailure = onFailure;
    this.ids = 0;
    this.current = null;
    this.waiting = null;
    this.start();
  }

  start() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = ({ data }) => {
      if (!this.current || data.id !== this.current.id) return;
      const request = this.current;
      request.received = performance.now();
      if (data.failure) this.fail(`The assembler stopped: ${data.failure}`);
      else this.finish(() => this.onReply(data, request));
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(`The assembler stopped: ${event.message || 'an error in the worker'}`);
    };
  }

  // Requests sent or waiting, the one in flight first.
  get pending() {
    return [this.current, this.waiting].filter((r) => r !== null);
  }

  request(request) {
    if (this.current) this.waiting = request;
    else this.send(request);
  }

  send(request) {
    request.id = ++this.ids;
    request.sent = performance.now();
    this.current = request;
    this.timer = setTimeout(() => this.fail(this.tooLong), this.limitMs);
    this.worker.postMessage({ id: request.id, ...request.message });
  }

  finish(apply) {
    clearTimeout(this.timer);
    this.current = null;
    apply();
    if (this.waiting) {
      const next = this.waiting;
      this.waiting = null;
      this.send(next);
    }
  }

  fail(message) {
    this.worker.terminate();
    this.start();
    const request = this.current;
    this.finish(() => this.onFailure(message, request));
  }
}
