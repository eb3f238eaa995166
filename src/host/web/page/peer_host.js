// The host's side: the program runs here as ever, and what it shows and
// sounds goes out as it changes (the frames, the speaker log, the run's
// state), each time the program blocks. What comes back is checked: a key
// event of known shape, at most so many a second, that the key translator
// turns into a BIOS key; anything else is dropped and counted. Nothing of it
// is ever shown or run.
import {FramePacker} from './peer_frames.js';
import {counts, link, refused, send} from './peer_link.js';

const handle = window.glimtok;
const page = Module.glimtokPage;

// At most this many keys a second from the other page, with a burst as large.
const kKeysPerSecond = 30;
const kLargestGuestMessage = 96;
const kLongestKeyName = 24;
// The most lines of the speaker log in one message, as a guest takes them.
const kLinesPerMessage = 256;

const frames = new FramePacker();
let logSent = 0;
let logPast = false;
let stateSent = null;
let outbox = Promise.resolve();

// Sends in order, also while a large frame is being deflated.
function post(message) {
  if (message instanceof Promise) {
    outbox = outbox.then(() => message).then(send, () => {});
  } else {
    outbox = outbox.then(() => send(message));
  }
}

// The log grows a whole line at a time; only its new lines go.
function sendLog() {
  const at = Module._glimtok_speaker_log();
  const length = HEAPU8.indexOf(0, at) - at;
  if (length < logSent) {
    // A new run on this page: its log begins again.
    logSent = 0;
    post(JSON.stringify({reset: true}));
  }
  if (length === logSent) return;
  const lines = UTF8ToString(at + logSent, length - logSent).split('\n').filter(Boolean);
  logSent = length;
  // A long history goes in pieces that a guest takes.
  for (let i = 0; i < lines.length; i += kLinesPerMessage) {
    const some = lines.slice(i, i + kLinesPerMessage);
    post(JSON.stringify(logPast ? {log: some, past: true} : {log: some}));
  }
}

function sendState() {
  const state = `${handle.state} ${handle.exitCode}`;
  if (state === stateSent) return;
  stateSent = state;
  post(JSON.stringify({state: handle.state, exitCode: handle.exitCode}));
}

function sync() {
  if (link.role !== 'host' || handle.peer !== 'connected') return;
  const frame = frames.next();
  if (frame) post(frame);
  sendLog();
  sendState();
}

// A guest has come: it is sent everything afresh.
export function greet() {
  frames.reset();
  logSent = 0;
  stateSent = null;
  // What sounded before the guest came is its log, not its sound.
  logPast = true;
  sync();
  logPast = false;
}

const pageSleep = page.sleep;
page.sleep = (timeoutMs) => {
  sync();
  return pageSleep(timeoutMs);
};
const pageSetState = page.setState;
page.setState = (state, exitCode) => {
  if (link.role === 'guest') return;
  pageSetState(state, exitCode);
  sync();
};

let tokens = kKeysPerSecond;
let filled = performance.now();
function rateAllows() {
  const now = performance.now();
  tokens = Math.min(kKeysPerSecond, tokens + (now - filled) * kKeysPerSecond / 1000);
  filled = now;
  if (tokens < 1) return false;
  --tokens;
  return true;
}

function keyEvent(data) {
  if (typeof data !== 'string' || data.length > kLargestGuestMessage) return null;
  let event;
  try {
    event = JSON.parse(data);
  } catch (error) {
    return null;
  }
  if (!Array.isArray(event) || event.length !== 4 || event[0] !== 'k') return null;
  const [, key, code, modifiers] = event;
  const name = (value) => typeof value === 'string' && value.length > 0 &&
                          value.length <= kLongestKeyName;
  if (!name(key) || !(name(code) || code === '') || !Number.isInteger(modifiers) ||
      modifiers < 0 || modifiers > 31) {
    return null;
  }
  return {key, code, modifiers};
}

export function fromGuest(data) {
  const event = keyEvent(data);
  if (event && rateAllows() && page.call('glimtok_peer_key', event.key, event.code,
                                           event.modifiers)) {
    ++counts.typed;
  } else {
    refused('not a key, or too many keys at once');
  }
}
