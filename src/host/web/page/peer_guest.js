// The guest's side: this page runs nothing of its own while joined. It puts
// the host's rows into its video memory and presents them with the same
// scaler, plays the host's speaker log through the program's own tone
// generator, and sends its key presses back as the keyboard events they were,
// which the host types through its own key translator into its one keyboard
// buffer. What the host sends is checked as the host checks the guest's: a
// message of known shape and within bounds, or it is dropped and counted.
import {unpackFrame} from './peer_frames.js';
import {hooks, link, refused, send} from './peer_link.js';

const handle = window.glimtok;
const page = Module.glimtokPage;
const audio = Module.glimtokAudio;

// Far more than any screen change says or sounds; the log kept for the whole visit.
const kLongestMessage = 16384;
const kLinesPerMessage = 256;
const kLongestLog = 1 << 16;
const kLogLine = /^(\d{1,10}) (tone|stop|delay)(?: (\d{1,6}))?$/;
const kSound = {tone: 0, stop: 1, delay: 2};
const kKeyWait = 3;
const kSilence = 4;
const kStates = ['starting', 'waiting', 'busy', 'ended'];

let hostState = 'starting';
let log = [];
let inbox = Promise.resolve();

const sound = (kind, ms = 0, value = 0) => Module._glimtok_log_sound(kind, ms, value);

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
  sound(kSilence);
  show();
}

async function applyFrame(buffer) {
  if (!(await unpackFrame(buffer))) return false;
  show();
  return true;
}

// Lines of the host's speaker log: kept, and played unless they sounded before
// this page came (`past`). False when any is malformed or beyond the bounds.
function applyLog(lines, past) {
  if (lines.length > kLinesPerMessage || log.length + lines.length > kLongestLog) return false;
  const parsed = lines.map((line) => typeof line === 'string' && line.match(kLogLine));
  if (!parsed.every((match) => match && (match[2] === 'stop') === (match[3] === undefined))) {
    return false;
  }
  let played = true;
  for (const [line, ms, kind, value] of parsed) {
    log.push(line);
    if (!past) played = sound(kSound[kind], +ms, +(value || 0)) === 1 && played;
  }
  return played;
}

function applyState(state, exitCode) {
  hostState = handle.state = state;
  handle.exitCode = Number.isInteger(exitCode) && exitCode >= 0 && exitCode < 256
      ? exitCode : null;
  if (hostState === 'waiting') sound(kKeyWait);
  if (hostState === 'ended') {
    hooks.say(`Connected: your friend's game has ended (exit code ${handle.exitCode}).`);
    show();
  }
  return true;
}

function applyMessage(text) {
  if (text.length > kLongestMessage) return false;
  let message;
  try {
    message = JSON.parse(text);
  } catch (error) {
    return false;
  }
  if (!message || typeof message !== 'object') return false;
  if (message.reset === true) {
    log = [];
    sound(kSilence);
    return true;
  }
  if (Array.isArray(message.log)) return applyLog(message.log, message.past === true);
  if (kStates.includes(message.state)) return applyState(message.state, message.exitCode);
  return false;
}

export function fromHost(data) {
  inbox = inbox.then(() => (typeof data === 'string' ? applyMessage(data) : applyFrame(data)))
      .catch(() => false).then((taken) => taken || refused('not the game\'s, or too much at once'));
}

// A key on this page: the guest's go to the host, as the events they were.
export function key(name, code, modifiers, outcome) {
  if (link.role !== 'guest' || handle.peer !== 'connected' || !(outcome & 2)) return;
  send(JSON.stringify(['k', name, code, modifiers]));
}
