// Playing with someone elsewhere: two pages joined by a WebRTC data channel,
// loaded only when asked for. The host's page runs the program and streams
// what it shows and sounds (peer_host.js); the guest's page shows and sounds
// it and sends its keys back (peer_guest.js); the two meet by codes passed by
// hand or in a link (peer_codes.js) over one connection (peer_link.js), which
// the panel (peer_panel.js) offers and explains.
import {becomeGuest, fromHost, hostGone, key, pointed, pointerKey} from './peer_guest.js';
import {farewell, fromGuest, greet, refusedForFriend} from './peer_host.js';
import {accept, hooks, link} from './peer_link.js';
import {invited, joined, open, render, say} from './peer_panel.js';

Object.assign(hooks, {
  say,
  render,
  opened() {
    if (link.role === 'host') greet();
  },
  message(data) {
    (link.role === 'host' ? fromGuest : fromHost)(data);
  },
  ended() {
    (link.role === 'guest' ? hostGone : farewell)();
  },
  answered: becomeGuest,
});

Module.glimtokPeer = {invite: invited, join: joined, accept, open, key, pointed, pointerKey,
                      refused: refusedForFriend};
