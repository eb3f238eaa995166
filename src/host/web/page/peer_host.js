// The host's side: the program runs here as ever, and what it shows, says
// and sounds goes out as it changes (the frames, the screen's words and its
// pointer targets, the speaker log, the run's state), each time the program
// blocks. What comes back is checked: a key event of known shape, at most so
// many a second, that the key translator turns into a BIOS key; anything else
// is dropped and counted. Nothing of it is ever shown or run. The friend holds
// the seat of the invitation, which the program's seats judge its keys by.
import {FramePacker} from './peer_frames.js';
import {counts, hooks, link, refused, send} from './peer_link.js';
import {seatsSaid} from './peer_panel.js';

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

// The log grows a whole line at a time; only its new lines go.
function sendLog() {
  const at = Module._glimtok_speaker_log();
  const length = HEAPU8.indexOf(0, at) - at;
  if (length < logSent) {
    // A new run on this page: its log begins again.
    logSent = 0;
    send(JSON.stringify({reset: true}));
  }
  if (length === logSent) return;
  const lines = UTF8ToString(at + logSent, length - logSent).split('\n').filter(Boolean);
  logSent = length;
  // A long history goes in pieces that a guest takes.
  for (let i = 0; i < lines.length; i += kLinesPerMessage) {
    const some = lines.slice(i, i + kLinesPerMessage);
    send(JSON.stringify(logPast ? {log: some, past: true} : {log: some}));
  }
}

// A busy spell not yet told, and the exit code it had.
let busyUntold = false;
let busyExitCode = null;

function tellState(state, exitCode) {
  const now = `${state} ${exitCode}`;
  if (now === stateSent) return;
  stateSent = now;
  send(JSON.stringify({state, exitCode}));
}

function sendState() {
  if (busyUntold) tellState('busy', busyExitCode);
  busyUntold = false;
  tellState(handle.state, handle.exitCode);
}

// What the screen says, as the program tells this page: sent with the picture.
const words = Module.glimtokWords;
let told = {all: '', appeared: '', count: 0};
let toldSent = -1;
const pageSaid = words.said;
words.said = (all, appeared) => {
  pageSaid(all, appeared);
  told = {all, appeared, count: told.count + 1};
};

// Where a click or a tap types a key: the key, left, top, width, height, round.
function pointerTargets() {
  if (!Module._glimtok_pointer_targets) return [];
  const at = Module._glimtok_pointer_targets() >> 2;
  return Array.from({length: HEAP32[at]}, (_, i) => Array.from(HEAP32.subarray(at + 1 + 6 * i,
                                                                               at + 7 + 6 * i)));
}

function sendWords() {
  if (told.count === toldSent) return;
  toldSent = told.count;
  send(JSON.stringify({words: told.all, appeared: told.appeared, targets: pointerTargets()}));
}

// Who holds each seat, Player One's and Player Two's: 0 both of the people, 1 the person
// here, 2 the computer, 3 the friend.
const kSeatOf = {one: 1, two: 2, any: 0};
function holders() {
  if (Module._glimtok_seats) {
    const both = Module._glimtok_seats(-2);
    return [both & 3, both >> 2 & 3];
  }
  return {one: [3, 1], two: [1, 3], any: [0, 0]}[link.seat];
}
let seatsSent = null;
function sendSeats() {
  const held = holders();
  const now = held.join();
  if (now === seatsSent) return;
  seatsSent = now;
  send(JSON.stringify({seats: held}));
  // The invitation's seat and the computer's cannot both hold: the page says which does.
  const friendSeat = kSeatOf[link.seat] - 1;
  const lost = friendSeat >= 0 && held[friendSeat] === 2
      ? ' The computer keeps its seat: choose a person under Opponent to give it to your ' +
        'friend.'
      : '';
  hooks.say(`Connected: ${seatsSaid(held, false)}${lost}`);
}

function sync() {
  if (link.role !== 'host' || handle.peer !== 'connected') return;
  const frame = frames.next();
  if (frame) send(frame);
  sendWords();
  sendLog();
  sendState();
  sendSeats();
}

// A guest has come: it has the seat of the invitation and is sent everything afresh.
export function greet() {
  if (Module._glimtok_seats) Module._glimtok_seats(kSeatOf[link.seat]);
  frames.reset();
  logSent = 0;
  stateSent = null;
  busyUntold = false;
  seatsSent = null;
  const lines = words.lines();
  told = {all: lines.map((line) => line + '\n').join(''), appeared: '', count: told.count + 1};
  // What sounded before the guest came is its log, not its sound.
  logPast = true;
  sync();
  logPast = false;
}

// The guest has gone: its seat is this page's again.
export function farewell() {
  if (Module._glimtok_seats) Module._glimtok_seats(0);
}

// A key of the friend's that its seat does not allow: said on the friend's page.
export function refusedForFriend(sentence) {
  if (link.role === 'host') send(JSON.stringify({refused: String(sentence)}));
}

// A choice of the computer's seat changes who holds what, said at once.
for (const id of ['opponent-level', 'opponent-seat']) {
  const choice = document.getElementById(id);
  if (choice) choice.addEventListener('change', () => setTimeout(sync));
}

// A new picture leaves before this page paints it: the friend's copy has the channel still
// to cross. The rest of what changed goes when the program next blocks.
const pagePresent = page.present;
page.present = (...args) => {
  if (link.role === 'host' && handle.peer === 'connected') {
    const frame = frames.next();
    if (frame) send(frame);
  }
  pagePresent(...args);
};
const pageSleep = page.sleep;
page.sleep = (timeoutMs) => {
  sync();
  return pageSleep(timeoutMs);
};
// A key sets the program busy before it runs: that state waits for the program's next
// block, behind the key's frame, and nothing else is looked at for it.
const kBusy = 2;
const pageSetState = page.setState;
page.setState = (state, exitCode) => {
  if (link.role === 'guest') return;
  pageSetState(state, exitCode);
  if (state === kBusy) {
    busyUntold = true;
    busyExitCode = handle.exitCode;
  } else {
    sync();
  }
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
