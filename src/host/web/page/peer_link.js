// The connection between two pages: a WebRTC data channel, made from an
// invitation and its answer, kept alive by a heartbeat, and said when it ends.
// What goes over it is the host's and the guest's business (peer_host.js,
// peer_guest.js); who sees what is the panel's (peer_panel.js).
import {kAnswer, kCodeLifetimeS, kOffer, decode, description, encode} from './peer_codes.js';

const handle = window.glimtok;

// How long a silent channel is believed, and how long a connection may take.
const kAliveEveryMs = 250;
const kSilenceMs = 1500;
const kConnectWithinMs = 20000;

// The seats that an invitation can give the friend: Player One, Player Two, or
// both, shared as at one keyboard.
export const kSeats = ['two', 'one', 'any'];

// The side this page plays ('host' or 'guest'), the open channel, the codes on
// show, and the friend's seat.
export const link = {role: null, channel: null, invitation: null, answer: null, seat: 'two'};
// What the other modules do as the connection changes.
export const hooks = {
  say() {},
  render() {},
  // The channel is open.
  opened() {},
  // A message other than the heartbeat and the goodbye.
  message() {},
  // The connection is over (this page's side already closed).
  ended() {},
  // This page answered an invitation: from now on it shows the other's screen.
  answered() {},
};

// What the other page sent: taken, and dropped (not of known shape, or beyond the bounds).
export const counts = {typed: 0, dropped: 0};
handle.peerMessages = counts;

let connection = null;
let invitationId = null;
// The answer to the invitation has been given (one only), and when this page's code was made.
let answered = false;
let madeAt = 0;
let lapseTimer = 0;
let heartbeat = 0;
let lastHeard = 0;

export function setPeer(state, status) {
  handle.peer = state;
  if (status !== undefined) hooks.say(status);
  hooks.render();
}

// A message from the other page dropped: counted, and said.
export function refused(why) {
  ++counts.dropped;
  hooks.say(`Connected. ${counts.dropped} message${counts.dropped === 1 ? '' : 's'} from the ` +
            `other page refused (${why}).`);
}

export function send(data) {
  if (link.channel && link.channel.readyState === 'open') link.channel.send(data);
}

// The page's settings, kept for the visit only where storage is refused.
export const stored = (key) => Module.glimtokKept.get(key);
export const store = (key, value) => Module.glimtokKept.set(key, value);

// A STUN or TURN server from the page's address (?ice=...) or its setting:
// stun:HOST:PORT, or turn:USER:PASSWORD@HOST:PORT (turns: too).
function iceServers() {
  const named = new URLSearchParams(location.search).get('ice') || stored('glimtok.ice') || '';
  const server = named.trim().match(/^(stuns?|turns?):(?:([^:@]*):([^@]*)@)?([^@\s]+)$/);
  if (!server) return [];
  const [, scheme, username, credential, rest] = server;
  return [username ? {urls: `${scheme}:${rest}`, username, credential}
                   : {urls: `${scheme}:${rest}`}];
}

function gathered(peer) {
  return new Promise((resolve) => {
    if (peer.iceGatheringState === 'complete') return resolve();
    const done = () => {
      if (peer.iceGatheringState !== 'complete') return;
      peer.removeEventListener('icegatheringstatechange', done);
      resolve();
    };
    peer.addEventListener('icegatheringstatechange', done);
    // A server that does not answer would hold the code back for good.
    setTimeout(resolve, 3000);
  });
}

// A code lasts so long: an invitation or an answer that nobody took by then is said to
// have lapsed, rather than waited for for good.
function watchLapse() {
  madeAt = Date.now();
  clearInterval(lapseTimer);
  lapseTimer = setInterval(() => {
    if (handle.peer !== 'inviting' && handle.peer !== 'joining') {
      clearInterval(lapseTimer);
    } else if (Date.now() - madeAt > kCodeLifetimeS * 1000) {
      const what = handle.peer === 'inviting' ? 'invitation' : 'answer';
      clearInterval(lapseTimer);
      leave();
      setPeer('closed', `Your ${what} has lapsed: a code lasts ${kCodeLifetimeS / 60} ` +
                        (what === 'answer' ? 'minutes. Ask your friend for a new invitation.'
                                           : 'minutes. Make a new one.'));
      hooks.ended();
    }
  }, 1000);
}

function leave() {
  clearInterval(heartbeat);
  heartbeat = 0;
  const channel = link.channel;
  if (channel) {
    channel.onclose = channel.onmessage = channel.onopen = null;
    channel.close();
  }
  if (connection) {
    connection.onconnectionstatechange = null;
    connection.close();
  }
  link.channel = connection = null;
}

export function closed(why) {
  if (handle.peer !== 'connected' && handle.peer !== 'joining' && handle.peer !== 'inviting') {
    return;
  }
  leave();
  setPeer('closed', link.role === 'guest'
      ? `Disconnected: ${why} The last picture stays.`
      : `Disconnected: ${why} The game goes on here.`);
  hooks.ended();
}

// This page leaves of its own accord, and says so to the other.
export function goodbye(why) {
  send('x');
  closed(why);
}

function connect(peer) {
  connection = peer;
  peer.onconnectionstatechange = () => {
    if (['failed', 'closed'].includes(peer.connectionState)) closed('the connection failed.');
  };
}

function wire(channel) {
  link.channel = channel;
  channel.binaryType = 'arraybuffer';
  channel.onopen = () => {
    lastHeard = performance.now();
    heartbeat = setInterval(() => {
      if (performance.now() - lastHeard > kSilenceMs) return closed('the other page is silent.');
      send('.');
    }, kAliveEveryMs);
    setPeer('connected', link.role === 'host'
        ? 'Connected: your friend plays at this keyboard too.'
        : 'Connected: this is your friend\'s game; your keys go to it.');
    hooks.opened();
  };
  channel.onclose = () => closed('the other page has closed.');
  channel.onmessage = (event) => {
    lastHeard = performance.now();
    if (event.data === '.') return;
    if (event.data === 'x') return closed('the other page has left.');
    hooks.message(event.data);
  };
}

// Options: {seat: 'two' (the default), 'one' or 'any'}, the friend's seat.
export async function invite(options) {
  const seat = options == null || options.seat === undefined ? 'two' : options.seat;
  if (!kSeats.includes(seat)) {
    const given = typeof seat === 'string' ? JSON.stringify(seat) : typeof seat;
    throw new TypeError(`glimtok.invite takes a seat "two", "one" or "any", not ${given}`);
  }
  leave();
  link.role = 'host';
  link.seat = seat;
  answered = false;
  invitationId = crypto.getRandomValues(new Uint32Array(1))[0];
  setPeer('inviting', 'Making an invitation...');
  const peer = new RTCPeerConnection({iceServers: iceServers()});
  connect(peer);
  wire(peer.createDataChannel('glimtok', {ordered: true}));
  await peer.setLocalDescription(await peer.createOffer());
  await gathered(peer);
  const code = encode(kOffer, invitationId, peer.localDescription.sdp);
  link.invitation = code;
  watchLapse();
  hooks.say('Send the link or the code to your friend, then paste their answer here.');
  hooks.render();
  return code;
}

export async function accept(text) {
  const none = new Error('There is no invitation waiting for an answer: make one first.');
  if (link.role !== 'host' || !connection) throw none;
  const fields = decode(text, kAnswer);
  // A second friend's answer to one invitation: one invitation is for one friend.
  if (fields.id === invitationId && (answered || handle.peer === 'connected')) {
    throw new Error('This invitation is answered already: make a new invitation for ' +
                    'another friend.');
  }
  if (handle.peer !== 'inviting') throw none;
  if (fields.id !== invitationId) {
    throw new Error('This answer is for an earlier invitation: send your friend the ' +
                    'latest one and paste its answer.');
  }
  const peer = connection;
  answered = true;
  try {
    await peer.setRemoteDescription({type: 'answer', sdp: description(fields)});
  } catch (error) {
    answered = false;
    throw error;
  }
  hooks.say('Connecting...');
  const given = performance.now();
  await new Promise((resolve, reject) => {
    const check = () => {
      if (handle.peer === 'connected') return resolve(true);
      if (performance.now() - given > kConnectWithinMs) closed('no connection could be made.');
      if (handle.peer !== 'inviting' || connection !== peer) {
        return reject(new Error('The connection could not be made: make a new invitation ' +
                                '(one can be joined only once, not again after a reload).'));
      }
      setTimeout(check, 20);
    };
    check();
  });
  return true;
}

// An invitation joined a second time (a reload, the link opened twice) cannot
// connect: the first attempt's handshake reaches the host first. This page
// remembers the invitations it has answered, for as long as a code lasts.
const kJoined = 'glimtok.joined';
function joinOnce(id) {
  let joined = {};
  try {
    joined = JSON.parse(stored(kJoined)) || {};
  } catch (error) {
    // Nothing kept.
  }
  const now = Date.now() / 1000;
  for (const [known, at] of Object.entries(joined)) {
    if (!(Math.abs(now - at) <= 2 * kCodeLifetimeS)) delete joined[known];
  }
  if (joined[id] !== undefined) {
    throw new Error('This invitation has been joined already, and one can be joined only ' +
                    'once: ask your friend for a new one.');
  }
  joined[id] = now;
  store(kJoined, JSON.stringify(joined));
}

export async function join(text) {
  const fields = decode(text, kOffer);
  joinOnce(fields.id);
  leave();
  const before = link.role;
  setPeer('joining', 'Making your answer...');
  const peer = new RTCPeerConnection({iceServers: iceServers()});
  connect(peer);
  peer.ondatachannel = (event) => {
    if (!link.channel) wire(event.channel);
  };
  let code;
  try {
    await peer.setRemoteDescription({type: 'offer', sdp: description(fields)});
    await peer.setLocalDescription(await peer.createAnswer());
    await gathered(peer);
    code = encode(kAnswer, fields.id, peer.localDescription.sdp);
  } catch (error) {
    // No answer: this page's own game goes on as it was.
    if (connection === peer) leave();
    setPeer(before === 'guest' ? 'closed' : 'none', error.message);
    throw error;
  }
  // Only now is this page the other's screen: nothing can come before the answer.
  link.role = 'guest';
  hooks.answered();
  link.answer = code;
  watchLapse();
  hooks.say('Send this answer back to your friend; the game shows here once they paste it.');
  hooks.render();
  return code;
}

addEventListener('pagehide', () => {
  send('x');
  leave();
});
