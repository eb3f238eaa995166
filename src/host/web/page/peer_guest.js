// The guest's side: this page runs nothing of its own while joined. It puts
// the host's rows into its video memory and presents them with the same
// scaler, plays the host's speaker log through the program's own tone
// generator, says what the host's screen says (its copy of the words, the live
// region, the touch keys, the pointer's targets), and sends its key presses and
// taps back as the keyboard events they were, which the host types through its
// own key translator into its one keyboard buffer. What the host sends is
// checked as the host checks the guest's: a message of known shape and within
// bounds, or it is dropped and counted.
import {unpackFrame} from './peer_frames.js';
import {hooks, link, refused, send} from './peer_link.js';
import {seatsSaid} from './peer_panel.js';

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
const kMostTargets = 64;

let hostState = 'starting';
let log = [];
// The host's screen in words, and where a tap on it types a key.
let hostLines = [];
let targets = [];
const words = Module.glimtokWords;
const pageSaid = words.said;

const sound = (kind, ms = 0, value = 0) => Module._glimtok_log_sound(kind, ms, value);

export function becomeGuest() {
  // This page's own program, if it runs, stays where it is for good, and a key typed here
  // wakes nothing (it redrew the whole picture, in the key's way to the host).
  page.sleep = () => new Promise(() => {});
  page.wake = () => {};
  audio.stop();
  document.getElementById('ended').hidden = true;
  handle.state = hostState = 'starting';
  handle.exitCode = null;
  handle.speakerLog = () => log.slice();
  log = [];
  // What this page's own program says is no longer this page's, and no computer of its own
  // judges this page's keys.
  Module._glimtok_choose_opponent(0, 0, 0);
  handle.said = () => hostLines.slice();
  words.said = () => {};
  hostLines = [];
  targets = [];
  pageSaid('', '');
  Module.glimtokKeys.show([]);
}

function show() {
  Module._glimtok_show(handle.peer === 'connected' && hostState !== 'ended' ? 1 : 0);
}

// The host has gone: its tone ends with it, and its last picture stays.
export function hostGone() {
  sound(kSilence);
  show();
}

function applyFrame(buffer) {
  const ok = unpackFrame(buffer);
  if (ok) show();
  return ok;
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
  if (hostState === 'waiting' || hostState === 'ended') {
    // The keys that the host's screen names, as the host shows them once its program waits.
    Module.glimtokKeys.show(hostState === 'ended' ? [] : hostLines);
  }
  if (hostState === 'ended') {
    targets = [];
    hooks.say(`Connected: your friend's game has ended (exit code ${handle.exitCode}).`);
    show();
  }
  return true;
}

const isTarget = (target) => Array.isArray(target) && target.length === 6 &&
                             target.every(Number.isInteger) && target[0] > 32 && target[0] < 127;

// The host's screen in words: every line, what appeared, and the pointer's targets.
function applyWords(all, appeared, given) {
  if (typeof all !== 'string' || typeof appeared !== 'string' || !Array.isArray(given) ||
      given.length > kMostTargets || !given.every(isTarget)) {
    return false;
  }
  hostLines = all.split('\n').filter(Boolean);
  targets = given;
  pageSaid(all, appeared);
  return true;
}

function applySeats(held) {
  if (!Array.isArray(held) || held.length !== 2 ||
      !held.every((holder) => Number.isInteger(holder) && holder >= 0 && holder < 4)) {
    return false;
  }
  hooks.say(`Connected to your friend's game: ${seatsSaid(held, true)}`);
  return true;
}

// A key of this page's that its seat does not allow, as the host's seats said it.
function applyRefused(sentence) {
  if (typeof sentence !== 'string' || sentence.length > 200) return false;
  if (words.refused) {
    words.refused(sentence);
  } else {
    hooks.say(sentence);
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
  if ('words' in message) return applyWords(message.words, message.appeared, message.targets);
  if ('seats' in message) return applySeats(message.seats);
  if ('refused' in message) return applyRefused(message.refused);
  return false;
}

const taken = (ok) => ok || refused('not the game\'s, or too much at once');

// Each message as it comes, in order.
export function fromHost(data) {
  let ok = false;
  try {
    ok = typeof data === 'string' ? applyMessage(data) : applyFrame(data);
  } finally {
    taken(ok);
  }
}

// A key on this page: the guest's go to the host, as the events they were.
export function key(name, code, modifiers, outcome) {
  if (link.role !== 'guest' || handle.peer !== 'connected' || !(outcome & 2)) return;
  send(JSON.stringify(['k', name, code, modifiers]));
}

// The key of the host's target at a point of the picture (in its pixels), as the host's
// seats find it: the first whose box (or the ellipse inside, for a circle) holds the point.
function targetKey(x, y) {
  for (const [key, left, top, width, height, round] of targets) {
    if (x < left || y < top || x >= left + width || y >= top + height) continue;
    const dx = (x - left - width / 2) / (width / 2);
    const dy = (y - top - height / 2) / (height / 2);
    if (!round || dx * dx + dy * dy <= 1) return key;
  }
  return 0;
}

const joined = () => link.role === 'guest';

// The pointer over the picture: on this page while it shows the host's screen, the host's
// targets (0: none); otherwise the page's own program's.
export function pointerKey(x, y) {
  return joined() ? targetKey(x, y) : Module._glimtok_point(x, y, 0);
}

// A click or a tap on the picture: on this page while joined, the host's target's key goes
// to the host (true: nothing more to do here).
export function pointed(x, y) {
  if (!joined()) return false;
  const letter = String.fromCharCode(targetKey(x, y));
  if (letter !== '\0' && handle.peer === 'connected') {
    send(JSON.stringify(['k', letter, letter >= 'a' ? 'Key' + letter.toUpperCase()
                                                     : 'Digit' + letter, 0]));
  }
  return true;
}
