// What the person sees of playing with someone elsewhere: a panel under the
// picture, built from text only, with its status line (a polite live region,
// so that what it shows is said too).
import {accept, goodbye, invite, join, kSeats, link, store, stored} from './peer_link.js';

const handle = window.glimtok;

let panel = null;
let status = null;
let message = '';

const kHolders = ['both of you play', 'you play', 'the computer plays', 'your friend plays'];
const kSeatNames = ['Player One', 'Player Two'];
// Which seat each page holds, in words: for this page, or for the friend's.
export function seatsSaid(held, forFriend) {
  const who = forFriend ? [0, 3, 2, 1].map((holder) => kHolders[holder]) : kHolders;
  if (held[0] === 0 && held[1] === 0) return 'you both play both seats, as at one keyboard.';
  return held.map((holder, i) => `${who[holder]} ${kSeatNames[i]}`).join(', ') + '.';
}

// The choices of the friend's seat, as kSeats names them.
const kSeatChoices = ['Player Two', 'Player One', 'both seats, with you'];

export function say(text) {
  message = text;
  if (status) status.textContent = text;
}

function element(tag, properties, ...children) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function copyable(label, value) {
  const box = element('textarea', {readOnly: true, rows: 2, value});
  const copy = element('button', {textContent: 'Copy'});
  copy.addEventListener('click', () => {
    box.select();
    if (navigator.clipboard) navigator.clipboard.writeText(value).catch(() => {});
  });
  return element('label', {}, label, box, copy);
}

function pasteBox(label, action, run) {
  const box = element('textarea', {rows: 2, placeholder: 'Paste it here'});
  const go = element('button', {textContent: action});
  go.addEventListener('click', () => run(box.value).catch((error) => say(error.message)));
  return element('label', {}, label, box, go);
}

export function render() {
  if (!panel) return;
  const steps = [];
  const state = handle.peer;
  const address = link.invitation &&
                  `${location.origin}${location.pathname}#join=${link.invitation}`;
  if (state === 'inviting' && link.invitation) {
    steps.push(copyable('Link for your friend', address),
               copyable('Or the invitation code', link.invitation),
               pasteBox('Their answer', 'Connect', accept));
  } else if (state === 'joining' && link.answer) {
    steps.push(copyable('Your answer, for your friend', link.answer));
  } else if (state === 'connected') {
    const stop = element('button', {textContent: 'Leave'});
    stop.addEventListener('click', () => goodbye('you left.'));
    steps.push(stop);
  } else if (state !== 'joining' && state !== 'inviting') {
    const seat = element('select', {});
    kSeats.forEach((value, i) => seat.add(new Option(kSeatChoices[i], value)));
    seat.value = link.seat;
    const start = element('button', {textContent: 'Invite someone'});
    start.addEventListener('click', () => invited({seat: seat.value})
        .catch((error) => say(error.message)));
    steps.push(element('label', {}, 'Your friend plays ', seat), start,
               pasteBox('Or join with their invitation', 'Join', joined));
    if (link.role === 'guest') {
      const here = element('button', {textContent: 'Play here instead'});
      here.addEventListener('click', () => location.assign(location.pathname));
      steps.push(here);
    }
    const server = element('input', {value: stored('glimtok.ice') || '',
                                     placeholder: 'stun:HOST:PORT or turn:USER:PASSWORD@HOST:PORT',
                                     size: 40});
    server.addEventListener('change', () => store('glimtok.ice', server.value));
    steps.push(element('details', {}, element('summary', {textContent: 'Across networks'}),
                       element('label', {}, 'STUN or TURN server ', server)));
  }
  panel.querySelector('.steps').replaceChildren(...steps);
  status.textContent = message;
}

function showPanel() {
  if (!panel) {
    status = element('p', {role: 'status'});
    panel = element('section', {id: 'peer', ariaLabel: 'Play with someone elsewhere'}, status,
                    element('div', {className: 'steps'}));
    // Typing a code is not playing.
    panel.addEventListener('keydown', (event) => event.stopPropagation());
    document.getElementById('bar').append(panel);
  }
  panel.hidden = false;
  document.getElementById('elsewhere').ariaExpanded = 'true';
  render();
}

export function invited(...args) {
  showPanel();
  return invite(...args);
}

export function joined(code) {
  showPanel();
  return join(code);
}

// The control opens and closes the panel; a link to join opens it with the code.
export function open(code) {
  if (panel && !panel.hidden && typeof code !== 'string') {
    panel.hidden = true;
    document.getElementById('elsewhere').ariaExpanded = 'false';
  } else {
    showPanel();
  }
  if (typeof code === 'string') {
    return joined(code).catch((error) => {
      say(error.message);
      if (handle.peer === 'none') Module.glimtokPage.call('glimtok_run');
    });
  }
  return undefined;
}
