// The guest's side: this page runs nothing of its own while joined. It puts
// the host's rows into its video memory and presents them with the same
// scaler, plays the host's speaker log, and sends its key presses back as the
// keyboard events they were, which the host types through its own key
// translator into its one keyboard buffer.
import {unpackFrame} from './peer_frames.js';
import {hooks, link, send} from './peer_link.js';

const handle = window.glimtok;
const page = Module.glimtokPage;
const audio = Module.glimtokAudio;

let hostState = 'starting';
let log = [];
let inbox = Promise.resolve();

export function becomeGuest() {
  // This page's own program, if it runs, stays where it is for good.
  page.sleep = () => new Promise(() => {});
  page.wake = () => show();
  audio.stop();
  document.getElementById('ended').hidden = true;
  handle.state = hostState = 'starting';
  handle.exitCode = null;
  handle.speakerLog = () => log.slice();
  log = [];
}

function show() {
  Module._glimtok_show(handle.peer === 'connected' && hostState !== 'ended' ? 1 : 0);
}

// The host has gone: its tone ends with it, and its last picture stays.
export function hostGone() {
  speaker.reset();
  audio.stop();
  show();
}

async function applyFrame(buffer) {
  if (await unpackFrame(buffer)) show();
}

const kLogLine = /^\d{1,10} (tone \d{1,6}|stop|delay \d{1,6})$/;
const kStates = ['starting', 'waiting', 'busy', 'ended'];

function applyMessage(text) {
  let message;
  try {
    message = JSON.parse(text);
  } catch (error) {
    return;
  }
  if (!message || typeof message !== 'object') return;
  if (message.reset === true) {
    log = [];
    speaker.reset();
  } else if (Array.isArray(message.log)) {
    for (const line of message.log) {
      if (typeof line !== 'string' || !kLogLine.test(line)) return;
      log.push(line);
      speaker.line(line, message.past === true);
    }
  } else if (kStates.includes(message.state)) {
    const exitCode = message.exitCode;
    hostState = handle.state = message.state;
    handle.exitCode = Number.isInteger(exitCode) && exitCode >= 0 && exitCode < 256
        ? exitCode : null;
    if (hostState === 'waiting') speaker.keyWait();
    if (hostState === 'ended') {
      hooks.say(`Connected: your friend's game has ended (exit code ${handle.exitCode}).`);
      show();
    }
  }
}

export function fromHost(data) {
  inbox = inbox.then(() => (typeof data === 'string' ? applyMessage(data) : applyFrame(data)))
      .catch(() => {});
}

// The host's cues on this page's audio clock: each program moment a fixed
// distance ahead of the moment the cue reached here, so that the cue keeps
// its lengths exactly.
const kAmplitude = 3000;
const kAheadMs = 60;
const kLongestWaveMs = 1000;
const speaker = {
  hz: 0,
  ms: 0,
  anchorMs: 0,
  anchorSample: -1,
  looping: false,
  reset() {
    if (this.looping) audio.stop();
    this.hz = this.ms = 0;
    this.anchorSample = -1;
    this.looping = false;
  },
  sample(ms) {
    return this.anchorSample + Math.round((ms - this.anchorMs) * audio.rate() / 1000);
  },
  cut(ms) {
    if (this.looping && this.anchorSample >= 0) audio.cut(this.sample(ms));
    this.looping = false;
  },
  // A line that sounded before this page came (`past`) only moves the clock on.
  line(text, past) {
    const [ms, kind, value] = text.split(' ');
    this.ms = +ms;
    if (kind === 'delay') {
      // A long tone loops a second of its wave until its end, rather than
      // being written out whole.
      if (this.hz && !this.looping && !past) {
        this.looping = +value > kLongestWaveMs;
        this.play(this.looping ? 1000 : +value, this.looping);
      }
      this.ms += +value;
      return;
    }
    this.cut(this.ms);
    const hz = kind === 'tone' ? +value : 0;
    if (hz && (!this.hz || this.anchorSample < 0) && !past) this.anchor();
    this.hz = hz;
  },
  keyWait() {
    if (this.hz && !this.looping) this.play(1000, true);
    this.looping = this.hz !== 0;
  },
  // Out of silence, the cue is laid out afresh where it would otherwise come too late.
  anchor() {
    const now = audio.now();
    if (now < 0) {
      this.anchorSample = -1;
      return;
    }
    const ahead = now + kAheadMs * audio.rate() / 1000;
    if (this.anchorSample < 0 || this.sample(this.ms) < ahead - audio.rate() / 100) {
      this.anchorMs = this.ms;
      this.anchorSample = Math.round(ahead);
    }
  },
  play(lengthMs, loop) {
    if (this.anchorSample < 0 || audio.now() < 0) return;
    const rate = audio.rate();
    const samples = new Int16Array(Math.round(lengthMs * rate / 1000));
    for (let i = 0; i < samples.length; ++i) {
      samples[i] = Math.floor(2 * this.hz * i / rate) & 1 ? -kAmplitude : kAmplitude;
    }
    audio.play(samples, this.sample(this.ms), loop);
  },
};

// A key on this page: the guest's go to the host, as the events they were.
export function key(name, code, modifiers, outcome) {
  if (link.role !== 'guest' || handle.peer !== 'connected' || !(outcome & 2)) return;
  send(JSON.stringify(['k', name, code, modifiers]));
}
