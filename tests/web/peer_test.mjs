#!/usr/bin/env node
// Two pages in Debian's Chromium, joined by their codes over loopback only:
// the guest's and the host's keys play one match, and at every step both
// pages' pictures and speaker logs are the replay tool's for the keys so far.
// Damaged, stale and misplaced codes are refused; whatever a guest sends that
// is not a key, and a flood of keys, is dropped and counted; a page closing is
// said on the other within two seconds. The guest's key-to-picture time is
// measured against the host's own. Then a hostile side: made-up codes, an
// invitation joined twice, a host's history and an endless tone on the
// guest's speaker, the host gone mid-tone.
//
// It runs in a network namespace of its own where it can (only loopback
// there); elsewhere every address but 127.0.0.1 is left out of the codes.
//
// Usage: peer_test.mjs --site DIR --replay PATH [--chromium PATH]
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../../scripts/serve-site.mjs';
import { chromiumArguments, chromiumForSite } from './chromium.mjs';
import { replay } from './replay.mjs';
import { withinLimit } from './time_limit.mjs';

const options = {chromium: '/usr/bin/chromium'};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}

// Only loopback: in a namespace of our own, where the system lets us make one.
const onlyLoopback = () => Object.values(os.networkInterfaces()).flat()
    .every((address) => address.internal);
if (!onlyLoopback() && !process.env.GLIMTOK_PEER_NAMESPACE) {
  const inside = spawnSync('unshare', ['--user', '--map-root-user', '--net', 'sh', '-c',
                                       'ip link set lo up && exec "$@"', 'sh',
                                       process.execPath, ...process.argv.slice(1)],
                           {stdio: 'inherit', env: {...process.env, GLIMTOK_PEER_NAMESPACE: '1'}});
  if (inside.status !== null && !inside.error && inside.status !== 125) {
    process.exit(inside.status);
  }
  console.log('# no network namespace here: the codes keep only 127.0.0.1');
}

const kGraphicsPalette = [0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA];
const kTextPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                      0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                      0xFFFF55, 0xFFFFFF];
const kDesktop = {viewport: {width: 1280, height: 1000}, deviceScaleFactor: 1};
// The guest's key to its picture within the host's own and this much; where the data
// channel's own two hops take more, what the pages do (all but those hops) within the host's
// own and the second.
const kGuestOverHostMs = 1;
const kPagesOverHostMs = 0.5;
// Keys timed on each page: the medians of this many.
const kTimedKeys = 28;

// Inside each page: the peer connections and the channel a guest is given,
// each key press, each picture put on the canvas and each message of the
// game's channel as it is sent and as it arrives; and only 127.0.0.1 in the
// session descriptions.
function instrument() {
  const Original = RTCPeerConnection;
  const described = Object.getOwnPropertyDescriptor(Original.prototype, 'localDescription').get;
  Object.defineProperty(Original.prototype, 'localDescription', {
    get() {
      const given = described.call(this);
      if (!given) return given;
      const sdp = given.sdp.split('\r\n')
          .filter((line) => !line.startsWith('a=candidate:') || / 127\.0\.0\.1 /.test(line))
          .join('\r\n');
      return {type: given.type, sdp};
    },
  });
  window.peers = [];
  window.measured = {keys: [], puts: [], sent: [], arrived: []};
  // The heartbeat left out: [when, binary].
  const game = (channel) => channel.label === 'glimtok';
  const entry = (data) => (data === '.' ? null : [performance.now(), typeof data !== 'string']);
  const heard = (channel) => channel.addEventListener('message', (event) => {
    const arrived = entry(event.data);
    if (arrived && game(channel)) window.measured.arrived.push(arrived);
  });
  const send = RTCDataChannel.prototype.send;
  RTCDataChannel.prototype.send = function(data) {
    const sent = entry(data);
    if (sent && game(this)) window.measured.sent.push(sent);
    return send.call(this, data);
  };
  const create = Original.prototype.createDataChannel;
  Original.prototype.createDataChannel = function(...args) {
    const made = create.apply(this, args);
    heard(made);
    if (game(made)) window.made = made;
    return made;
  };
  window.RTCPeerConnection = function(...args) {
    const made = new Original(...args);
    window.peers.push(made);
    made.addEventListener('datachannel', (event) => {
      window.given = event.channel;
      heard(event.channel);
    });
    return made;
  };
  window.RTCPeerConnection.prototype = Original.prototype;
  // How many of each so far; and since then, the first of each, as performance.timeOrigin +
  // now: the key pressed, its picture put, a message (text or binary) sent and arrived.
  window.measuredSoFar = () => Object.fromEntries(Object.entries(window.measured)
                                                    .map(([name, times]) => [name, times.length]));
  window.measuredSince = (from) => {
    const time = (moment) => (moment === undefined ? NaN : moment + performance.timeOrigin);
    const first = (list, binary) => time((window.measured[list].slice(from[list])
                                            .find(([, isBinary]) => isBinary === binary) || [])[0]);
    const message = (list) => ({text: first(list, false), binary: first(list, true)});
    return {pressed: time(window.measured.keys.at(-1)), put: time(window.measured.puts[from.puts]),
            sent: message('sent'), arrived: message('arrived')};
  };
  addEventListener('keydown', (event) => window.measured.keys.push(performance.now()), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    const result = put.apply(this, args);
    window.measured.puts.push(performance.now());
    return result;
  };
}

// A page's clock two hours on: every code it is given is stale.
function twoHoursLater() {
  const now = Date.now;
  Date.now = () => now() + 2 * 3600 * 1000;
}

const settled = () => ['waiting', 'ended'].includes(window.glimtok && window.glimtok.state);

async function openPage(browser, url, extra, screen = kDesktop) {
  const context = await browser.newContext(screen);
  // Chromium offers a page only its default route's address, unless the page
  // may use a microphone or camera: then every interface, loopback too (with
  // the switch below). Nothing is captured.
  await context.grantPermissions(['microphone', 'camera']);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('dialog', (dialog) => {
    page.errors.push(`a dialog: ${dialog.message()}`);
    dialog.dismiss();
  });
  await page.addInitScript(instrument);
  if (extra) await page.addInitScript(extra);
  await page.goto(url);
  page.context = context;
  return page;
}

async function refusal(page, call, argument) {
  return page.evaluate(async ([name, value]) => {
    try {
      await glimtok[name](value);
      return 'accepted';
    } catch (error) {
      return error.message;
    }
  }, [call, argument]);
}

// The replay's final picture as palette indices, and its speaker log.
const expectations = new Map();
function expected(script) {
  if (!expectations.has(script)) {
    const record = replay(options.replay, script);
    const picture = record.picture;
    const palette = picture.width === 320 ? kGraphicsPalette : kTextPalette;
    const pixels = [];
    for (let y = 0; y < picture.height; ++y) {
      for (let x = 0; x < picture.width; ++x) pixels.push(palette.indexOf(picture.rgb(x, y)));
    }
    expectations.set(script, {width: picture.width, height: picture.height, pixels,
                              speakerLog: record.speakerLog});
  }
  return expectations.get(script);
}

// Waits until the page shows the replay's picture and log for `script`; the faults when not.
async function shows(page, name, script, faults) {
  const want = expected(script);
  const matches = ([w, log]) => {
    const p = glimtok.picture();
    if (!p || !['waiting', 'ended'].includes(glimtok.state)) return false;
    if (p.width !== w.width || p.height !== w.height) return false;
    for (let i = 0; i < w.pixels.length; ++i) if (p.pixels[i] !== w.pixels[i]) return false;
    return JSON.stringify(glimtok.speakerLog()) === JSON.stringify(log);
  };
  try {
    await page.waitForFunction(matches, [want, want.speakerLog], {timeout: 8000, polling: 10});
  } catch (error) {
    const seen = await page.evaluate((w) => {
      const p = glimtok.picture();
      let differing = 0;
      if (p && p.width === w.width) w.pixels.forEach((v, i) => (differing += p.pixels[i] !== v));
      return {state: glimtok.state, size: p && `${p.width}x${p.height}`, differing,
              log: glimtok.speakerLog()};
    }, want);
    faults.push(`${name} after "${script}": state ${seen.state}, picture ${seen.size} with ` +
                `${seen.differing} pixels unlike the replay's ${want.width}x${want.height}; ` +
                `log [${seen.log}], the replay's [${want.speakerLog}]`);
  }
}

// Both pages show the same thing, cursor and all.
async function sameScreens(host, guest, faults, when) {
  const [a, b] = await Promise.all([host, guest].map((page) => page.evaluate(() => {
    const p = glimtok.picture();
    return JSON.stringify({...p, pixels: Array.from(p.pixels)});
  })));
  if (a !== b) faults.push(`${when}: the guest's picture is not the host's`);
}

// What a page says: its lines, and what its live region announced last.
const saying = (page) => page.evaluate(() => JSON.stringify({
  said: glimtok.said(), announced: document.getElementById('announced').textContent.trim()}));

// The guest says what the host's screen says, and announces what appeared on it.
async function sameWords(host, guest, faults, when) {
  const want = await host.evaluate(() => glimtok.said().join('\n'));
  await guest.waitForFunction((lines) => glimtok.said().join('\n') === lines, want,
                              {timeout: 2000}).catch(() => {});
  const [here, there] = [await saying(host), await saying(guest)];
  if (here !== there || !JSON.parse(there).announced) {
    faults.push(`${when}: the host says ${here}, the guest ${there}`);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A key pressed on `presser` until its picture is put on `viewer`'s canvas: the time, and
// when `host` is given (the presser a guest), the part of it spent on the data channel: the
// key sent until it arrived at the host, and the picture's frame sent until it arrived here
// (each page's clock cancels out of the sum).
async function keyToPicture(presser, viewer, key, host = null) {
  const before = await viewer.evaluate(() => measuredSoFar());
  const hostBefore = host && await host.evaluate(() => measuredSoFar());
  await presser.keyboard.press(key);
  await viewer.waitForFunction((count) => window.measured.puts.length > count, before.puts,
                               {timeout: 5000, polling: 5});
  const here = await viewer.evaluate((from) => measuredSince(from), before);
  const ms = here.put - here.pressed;
  if (!host) return {ms};
  const there = await host.evaluate((from) => measuredSince(from), hostBefore);
  return {ms, channelMs: there.arrived.text - here.sent.text + here.arrived.binary -
                         there.sent.binary};
}

// A second channel beside the game's, which the host's page echoes on: the link's own round
// trip, with no page's work in it.
async function echoChannel(host, guest) {
  await host.evaluate(() => {
    const channel = window.peers.at(-1).createDataChannel('echo', {negotiated: true, id: 9});
    channel.onmessage = (event) => channel.send(event.data);
  });
  await guest.evaluate(() => new Promise((resolve) => {
    window.echo = window.peers.at(-1).createDataChannel('echo', {negotiated: true, id: 9});
    window.echo.onopen = resolve;
  }));
}

const roundTrip = (guest) => guest.evaluate(() => new Promise((resolve) => {
  const sent = performance.now();
  window.echo.onmessage = () => resolve(performance.now() - sent);
  window.echo.send('k');
}));

const figuresOf = (times) => ({median: median(times), max: Math.max(...times),
                               count: times.length});

// Key to picture over many keys, the guest's, the host's own and the channel's round trip
// taken in turn, so that whatever else the machine does falls on all three alike: each page
// shades a circle and clears the board in its turn. `after` checks each key's picture.
async function keysToPictures(host, guest, after) {
  await echoChannel(host, guest);
  const keys = ['a', 'q', 'd', 'q', 'i', 'q', 'b', 'q', 'e', 'q', 'j', 'q', 'f', 'q'];
  const times = {guest: [], host: [], channel: [], pages: [], roundTrip: []};
  while (times.host.length < kTimedKeys) {
    for (const [page, name] of [[guest, 'guest'], [host, 'host']]) {
      for (let turn = 0; turn < 2; ++turn) {
        const key = keys[times[name].length % keys.length];
        const {ms, channelMs} = await keyToPicture(page, page, key, page === guest ? host : null);
        times[name].push(ms);
        if (page === guest) {
          if (!Number.isFinite(channelMs)) throw new Error(`the guest's ${key}: no key or frame`);
          times.channel.push(channelMs);
          times.pages.push(ms - channelMs);
        }
        await after(key);
      }
    }
    times.roundTrip.push(await roundTrip(guest));
  }
  return Object.fromEntries(Object.entries(times).map(([name, ms]) => [name, figuresOf(ms)]));
}

async function run(browser, url, faults, figures) {
  const host = await openPage(browser, url);
  const guest = await openPage(browser, url);
  await host.waitForFunction(settled, null, {timeout: 10000});
  await guest.waitForFunction(settled, null, {timeout: 10000});

  // Codes: compact, and refused when damaged, stale or given to the wrong page.
  const first = await host.evaluate(() => glimtok.invite());
  if (await host.evaluate(() => glimtok.peer) !== 'inviting') faults.push('the host is not inviting');
  if (!/^[A-Za-z0-9_-]+$/.test(first) || first.length > 400) {
    faults.push(`the invitation is ${first.length} characters: ${first}`);
  }
  figures.codeLength = first.length;
  const middle = Math.floor(first.length / 2);
  const changed = first.slice(0, middle) + (first[middle] === 'A' ? 'B' : 'A') +
                  first.slice(middle + 1);
  const damaged = [
    ['a changed character', changed, /damaged/],
    ['a missing end', first.slice(0, -3), /damaged/],
    ['no code at all', 'hello there', /damaged/],
  ];
  for (const [what, code, message] of damaged) {
    const said = await refusal(guest, 'join', code);
    if (!message.test(said)) faults.push(`an invitation with ${what} gave "${said}"`);
  }
  const said = await refusal(host, 'accept', first);
  if (!/invitation code/.test(said)) faults.push(`an invitation given as an answer gave "${said}"`);
  const late = await openPage(browser, url, twoHoursLater);
  await late.waitForFunction(settled, null, {timeout: 10000});
  const old = await refusal(late, 'join', first);
  if (!/minutes old/.test(old)) faults.push(`a code two hours old gave "${old}"`);
  await late.context.close();
  if (await guest.evaluate(() => [glimtok.peer, glimtok.state].join()) !== 'none,waiting') {
    faults.push('refused codes changed the guest\'s own game');
  }
  const stale = await guest.evaluate((code) => glimtok.join(code), first);
  if (await guest.evaluate(() => glimtok.peer) !== 'joining') faults.push('the guest is not joining');
  // Both seats shared: the match below is played as at one keyboard.
  const second = await host.evaluate(() => glimtok.invite({seat: 'any'}));
  const earlier = await refusal(host, 'accept', stale);
  if (!/earlier invitation/.test(earlier)) {
    faults.push(`the answer to an earlier invitation gave "${earlier}"`);
  }
  const wrong = await refusal(guest, 'join', stale);
  if (!/answer code/.test(wrong)) faults.push(`an answer given as an invitation gave "${wrong}"`);
  const answer = await guest.evaluate((code) => glimtok.join(code), second);
  const accepted = await host.evaluate((code) => glimtok.accept(code), answer);
  await guest.waitForFunction(() => glimtok.peer === 'connected', null, {timeout: 5000});
  if (accepted !== true || await host.evaluate(() => glimtok.peer) !== 'connected') {
    faults.push(`accept gave ${accepted}, the host is ${await host.evaluate(() => glimtok.peer)}`);
    return;
  }

  // One match at one keyboard: the guest types 1a, the host d, the guest i.
  let typed = '';
  await shows(guest, 'the guest at the start', typed, faults);
  for (const [page, key] of [[guest, '1'], [guest, 'a'], [host, 'd'], [guest, 'i']]) {
    await page.keyboard.press(key);
    typed += key;
    await shows(host, 'the host', typed, faults);
    await shows(guest, 'the guest', typed, faults);
    await sameScreens(host, guest, faults, `after "${typed}"`);
    await sameWords(host, guest, faults, `after "${typed}"`);
  }

  // Key to picture: the guest's keys onto its own canvas, the host's onto its own.
  // The guest's x ends the host's program; the host plays again, and the guest sees it all.
  await guest.keyboard.press('x');
  typed += 'x';
  await shows(host, 'the host', typed, faults);
  await shows(guest, 'the guest', typed, faults);
  await host.click('#again');
  typed = '';
  await shows(guest, 'the guest after playing again', typed, faults);
  await guest.keyboard.press('3');
  typed += '3';
  await shows(guest, 'the guest', typed, faults);
  Object.assign(figures, await keysToPictures(host, guest, (key) => {
    typed += key;
    return shows(guest, 'the guest', typed, faults);
  }));
  // Within the host's own and a millisecond; or else, what the pages do (all of it but the
  // channel's two hops) within the host's own and half of that.
  const {guest: there, host: here, channel, pages} = figures;
  if (there.median > here.median + kGuestOverHostMs &&
      pages.median > here.median + kPagesOverHostMs) {
    faults.push(`the guest's key to picture, median ${there.median.toFixed(2)} ms, is more ` +
                `than ${kGuestOverHostMs} ms over the host's own ${here.median.toFixed(2)} ms, ` +
                `and without the channel's hops (${channel.median.toFixed(2)} ms) ` +
                `${pages.median.toFixed(2)} ms, more than ${kPagesOverHostMs} ms over it`);
  }
  await shows(host, 'the host', typed, faults);

  // What a guest sends that is not a key is dropped and counted, and never shown or run.
  const notKeys = ['hello', '{"k":1}', '["k","a","KeyA"]', '["k","a","KeyA",0,1]',
                   '["k","a","KeyA",99]', '["k","a","KeyA",1.5]', '["k","","KeyA",0]',
                   '["k","a",7,0]', 'x'.repeat(200), '["k","é","KeyE",0]',
                   '["k","Shift","ShiftLeft",1]', '["k","F11","F11",0]',
                   '["k","<img src=x onerror=ran=1>","KeyA",0]', '"<b>bold</b>"'];
  const before = await host.evaluate(() => ({...glimtok.peerMessages}));
  await guest.evaluate((messages) => {
    for (const message of messages) window.given.send(message);
    window.given.send(new Uint8Array([1, 97, 30]));
  }, notKeys);
  const sent = notKeys.length + 1;
  await host.waitForFunction((count) => glimtok.peerMessages.dropped >= count,
                             before.dropped + sent, {timeout: 5000}).catch(() => {});
  const after = await host.evaluate(() => ({...glimtok.peerMessages, ran: window.ran,
                                            images: document.images.length,
                                            bold: document.querySelectorAll('b').length,
                                            fullscreen: !!document.fullscreenElement}));
  if (after.dropped !== before.dropped + sent || after.typed !== before.typed) {
    faults.push(`of ${sent} messages that are not keys ${after.dropped - before.dropped} were ` +
                `dropped and ${after.typed - before.typed} typed`);
  }
  if (after.ran !== undefined || after.images || after.bold || after.fullscreen) {
    faults.push(`a message from the guest acted on the host's page: ${JSON.stringify(after)}`);
  }
  await shows(host, 'the host after messages that are not keys', typed, faults);

  // A flood of 1,000 keys in well under a second: a few dozen typed, the rest dropped.
  const flood = await guest.evaluate(() => {
    const start = performance.now();
    for (let i = 0; i < 1000; ++i) window.given.send('["k","z","KeyZ",0]');
    return performance.now() - start;
  });
  await host.waitForFunction((count) => glimtok.peerMessages.typed +
                                        glimtok.peerMessages.dropped >= count,
                             after.typed + after.dropped + 1000, {timeout: 10000}).catch(() => {});
  const flooded = await host.evaluate(() => ({...glimtok.peerMessages}));
  const floodTyped = flooded.typed - after.typed;
  figures.flood = {sentInMs: flood, typed: floodTyped, dropped: flooded.dropped - after.dropped};
  if (floodTyped < 1 || floodTyped > 60 || floodTyped + figures.flood.dropped !== 1000) {
    faults.push(`a flood of 1000 keys: ${floodTyped} typed, ${figures.flood.dropped} dropped`);
  }
  if (!/refused/.test(await host.textContent('#peer [role=status]'))) {
    faults.push('the host does not say that messages were refused');
  }
  // The keys of the flood were typed as z, which practice passes by.
  await shows(host, 'the host after the flood', typed, faults);
  await host.waitForTimeout(1100);
  await guest.keyboard.press('c');
  typed += 'c';
  await shows(host, 'the host after the flood', typed, faults);
  await shows(guest, 'the guest after the flood', typed, faults);

  // The guest's page closing is said on the host within two seconds; its game goes on.
  const closing = Date.now();
  await guest.context.close();
  try {
    await host.waitForFunction(() => glimtok.peer === 'closed', null, {timeout: 2000});
    figures.hostSawCloseMs = Date.now() - closing;
  } catch (error) {
    faults.push('the host did not say within 2 s that the guest had gone');
  }
  const hostSays = await host.textContent('#peer [role=status]');
  if (!/Disconnected/.test(hostSays)) faults.push(`the host says "${hostSays}"`);
  await host.keyboard.press('q');
  typed += 'q';
  await shows(host, 'the host alone', typed, faults);

  // A second guest, by the link, whose host then closes: its last picture stays.
  const link = await host.evaluate(async () => {
    const code = await glimtok.invite();
    return `${location.origin}${location.pathname}#join=${code}`;
  });
  const linked = await openPage(browser, link);
  await linked.waitForFunction(() => glimtok.peer === 'joining' &&
                                     document.querySelector('#peer textarea'), null,
                               {timeout: 10000});
  const linkedAnswer = await linked.inputValue('#peer textarea');
  await host.evaluate((code) => glimtok.accept(code), linkedAnswer);
  await shows(linked, 'the guest by the link', typed, faults);
  await linked.keyboard.press('k');
  typed += 'k';
  await shows(host, 'the host', typed, faults);
  await shows(linked, 'the guest by the link', typed, faults);
  await sameScreens(host, linked, faults, 'by the link');
  const hostClosing = Date.now();
  await host.context.close();
  try {
    await linked.waitForFunction(() => glimtok.peer === 'closed', null, {timeout: 2000});
    figures.guestSawCloseMs = Date.now() - hostClosing;
  } catch (error) {
    faults.push('the guest did not say within 2 s that the host had gone');
  }
  const guestSays = await linked.textContent('#peer [role=status]');
  if (!/Disconnected/.test(guestSays)) faults.push(`the guest says "${guestSays}"`);
  await linked.keyboard.press('q');
  await shows(linked, 'the guest\'s last picture', typed, faults);

  for (const page of [host, guest, linked]) {
    if (page.errors.length) faults.push(`page errors: ${page.errors.join('; ')}`);
  }
  await linked.context.close();
}

// A code's bytes and back, for codes made up here; the last four bytes are
// the FNV-1a sum of the rest.
const codeBytes = (code) => Buffer.from(code.replace(/-/g, '+').replace(/_/g, '/'), 'base64');
function codeOf(body) {
  let hash = 0x811c9dc5;
  for (const byte of body) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(hash);
  return Buffer.concat([body, sum]).toString('base64url');
}
// A real invitation whose ICE user name is `ufrag`, summed anew.
function withUfrag(code, ufrag) {
  const bytes = codeBytes(code);
  const body = bytes.subarray(0, bytes.length - 4);
  const length = body[9];
  return codeOf(Buffer.concat([body.subarray(0, 9), Buffer.from([ufrag.length]),
                               Buffer.from(ufrag, 'latin1'), body.subarray(10 + length)]));
}

// The guest's speaker on a clock of our own: every wave it is given, and each stop.
function recordSound() {
  const audio = Module.glimtokAudio;
  window.sound = [];
  audio.now = () => Math.round(performance.now() * 48);
  audio.rate = () => 48000;
  audio.play = (samples, start, loop) => {
    let flips = 0;
    for (let i = 1; i < samples.length; ++i) flips += (samples[i] > 0) !== (samples[i - 1] > 0);
    window.sound.push({samples: samples.length, loop, flips});
  };
  audio.stop = () => window.sound.push('stop');
}

// What a guest or its host may do wrong on purpose, each handled on the other page.
async function hostile(browser, url, faults) {
  const host = await openPage(browser, url);
  const guest = await openPage(browser, url);
  await host.waitForFunction(settled, null, {timeout: 10000});
  await guest.waitForFunction(settled, null, {timeout: 10000});

  // Codes whose sum is right but whose content would write lines of its own
  // into the session description, a huge one, and a link of markup.
  const code = await host.evaluate(() => glimtok.invite());
  const made = [
    ['an ICE name with lines of its own', withUfrag(code, 'ab\r\nm=audio 9 RTP/AVP 0\r\na=x')],
    ['an ICE name with a space', withUfrag(code, 'abcd efgh')],
    ['two megabytes', 'A'.repeat(2 << 20)],
  ];
  for (const [what, given] of made) {
    const said = await refusal(guest, 'join', given);
    if (!/damaged/.test(said)) faults.push(`an invitation with ${what} gave "${said}"`);
  }
  if (await guest.evaluate(() => [glimtok.peer, glimtok.state].join()) !== 'none,waiting') {
    faults.push('made-up codes changed the guest\'s own game');
  }
  const marked = await openPage(browser, `${url}#join=<img src=x onerror=ran=1>`);
  await marked.waitForFunction(settled, null, {timeout: 10000}).catch(() => {});
  const markup = await marked.evaluate(() => ({
    peer: glimtok.peer, state: glimtok.state, ran: window.ran, images: document.images.length,
    says: document.querySelector('#peer [role=status]').textContent}));
  if (markup.peer !== 'none' || markup.state !== 'waiting' || markup.ran !== undefined ||
      markup.images || !/damaged/.test(markup.says)) {
    faults.push(`a link of markup: ${JSON.stringify(markup)}`);
  }
  await marked.context.close();

  // A join that fails after the code was read (here the browser refuses the
  // description): said, and the page's own game goes on.
  const refusing = await openPage(browser, url, () => {
    RTCPeerConnection.prototype.setRemoteDescription = () => Promise.reject(new Error('no offer'));
  });
  await refusing.waitForFunction(settled, null, {timeout: 10000});
  const failed = await refusal(refusing, 'join', code);
  const after = await refusing.evaluate(() => [glimtok.peer,
      document.querySelector('#peer [role=status]').textContent].join(': '));
  if (failed !== 'no offer' || after !== 'none: no offer') {
    faults.push(`a join that failed gave "${failed}", the page then "${after}"`);
  }
  await refusing.keyboard.press('1');
  await shows(refusing, 'the page whose join failed', '1', faults);
  await refusing.context.close();

  // The same invitation joined again on the same browser, as after a reload: it is said at once.
  await guest.evaluate((given) => glimtok.join(given), code);
  const reloaded = await guest.context.newPage();
  await reloaded.goto(`${url}#join=${code}`);
  const again = Date.now();
  try {
    await reloaded.waitForFunction(() => /joined already/.test(
        document.querySelector('#peer [role=status]')?.textContent), null, {timeout: 2000});
  } catch (error) {
    const says = await reloaded.evaluate(() => [glimtok.peer,
        document.querySelector('#peer [role=status]')?.textContent].join(': '));
    faults.push(`an invitation joined again, after ${Date.now() - again} ms: ${says}`);
  }
  await reloaded.waitForFunction(settled, null, {timeout: 10000}).catch(() => {});
  const twice = await refusal(reloaded, 'join', code);
  if (!/joined already/.test(twice)) faults.push(`an invitation joined twice gave "${twice}"`);
  await reloaded.close();

  // The host has sounded before the guest comes: the guest keeps that log but does not
  // play it; what sounds after is played, as its log says.
  await host.keyboard.press('1');
  await host.keyboard.press('a');
  await shows(host, 'the host before the guest', '1a', faults);
  await guest.evaluate(recordSound);
  const answer = await guest.evaluate((given) => glimtok.join(given),
                                      await host.evaluate(() => glimtok.invite()));
  await host.evaluate((given) => glimtok.accept(given), answer);
  await shows(guest, 'the guest that came late', '1a', faults);
  const played = () => window.sound.filter((entry) => entry !== 'stop');
  let heard = await guest.evaluate(played);
  if (heard.length) {
    faults.push(`the guest played what sounded before it came: ${JSON.stringify(heard)}`);
  }
  await guest.keyboard.press('d');
  await shows(guest, 'the guest', '1ad', faults);
  heard = await guest.evaluate(played);
  // 50 Hz for 50 ms: 2,400 samples, the wave's sign flipping every 480.
  if (JSON.stringify(heard) !== JSON.stringify([{samples: 2400, loop: false, flips: 4}])) {
    faults.push(`the guest played ${JSON.stringify(heard)} for 50 Hz for 50 ms`);
  }

  // A host that would load its guest: a message of 10,000 lines (190 KB), cues sent far
  // faster than they play, a log without end. Each is dropped and counted beyond its bound.
  const lines = (count, from) => Array.from({length: count}, (_, i) => `${from + i} stop`);
  const flooded = [
    ['a message of 10,000 lines', [JSON.stringify({log: lines(10000, 1e6)})], 1, 0],
    ['a second of tone sent 50 times at once',
     Array.from({length: 50}, (_, i) => JSON.stringify({log: [`${2e6 + 1000 * i} tone 440`,
                                                             `${2e6 + 1000 * i} delay 1000`]})),
     40, 4 * 48000],
    ['300 messages of 256 lines', Array.from({length: 300}, (_, i) =>
      JSON.stringify({log: lines(256, 3e6 + 256 * i), past: true})), 40, 0],
  ];
  for (const [what, messages, dropped, samples] of flooded) {
    await guest.evaluate(() => (window.sound = []));
    const before = await guest.evaluate(() => [glimtok.peerMessages.dropped,
                                               glimtok.speakerLog().length]);
    await host.evaluate((sent) => sent.forEach((message) => window.made.send(message)), messages);
    await guest.waitForFunction((count) => glimtok.peerMessages.dropped >= count,
                                before[0] + dropped, {timeout: 5000}).catch(() => {});
    await guest.waitForTimeout(200);
    const after = await guest.evaluate(() => ({
      dropped: glimtok.peerMessages.dropped, log: glimtok.speakerLog().length,
      samples: window.sound.reduce((sum, piece) => sum + (piece.samples || 0), 0),
      says: document.querySelector('#peer [role=status]').textContent}));
    if (after.dropped - before[0] < dropped || after.log > 1 << 16 ||
        after.samples > samples || !/refused/.test(after.says)) {
      faults.push(`${what}: ${after.dropped - before[0]} dropped, the log ${before[1]} lines ` +
                  `then ${after.log}, ${after.samples} samples scheduled, "${after.says}"`);
    }
  }

  // Frames that are not the screen's: each dropped and counted, the picture as it was. A
  // frame is its flags (1 graphics, 2 deflated, 4 changes), the cursor's row and column,
  // then rows: a row's number and its 80 bytes in runs (n < 128: n + 1 bytes; n >= 128: one
  // byte n - 126 times).
  const run = (count) => [126 + count, 0];
  const row = (number) => [number, ...run(80)];
  const badFrames = [
    ['flags unknown', [8, 0, 0]],
    ['a row past the screen', [1, 0, 0, ...row(200)]],
    ['a row that runs over', [1, 0, 0, 0, ...run(79), ...run(3)]],
    ['a row cut short', [1, 0, 0, 0, ...run(40)]],
    ['the cursor off the text screen', [0, 25, 0, ...row(0)]],
    ['deflated garbage', [3, 0, 0, 1, 2, 3, 4, 5]],
    ['changes to the text screen while graphics show', [4, 0, 0, 0, 0]],
    ['the same row five hundred times', [1, 0, 0, ...Array(500).fill(row(5)).flat()]],
  ];
  const pictureBefore = await guest.evaluate(() => Array.from(glimtok.picture().pixels).join(''));
  const droppedBefore = await guest.evaluate(() => glimtok.peerMessages.dropped);
  await host.evaluate((frames) => frames.forEach(([, bytes]) =>
    window.made.send(new Uint8Array(bytes))), badFrames);
  await guest.waitForFunction((count) => glimtok.peerMessages.dropped >= count,
                              droppedBefore + badFrames.length, {timeout: 3000}).catch(() => {});
  const framesDropped = await guest.evaluate(() => glimtok.peerMessages.dropped) - droppedBefore;
  if (framesDropped !== badFrames.length ||
      pictureBefore !== await guest.evaluate(() => Array.from(glimtok.picture().pixels).join(''))) {
    faults.push(`of ${badFrames.length} frames that are not the screen's ${framesDropped} were ` +
                'dropped, or the picture changed');
  }

  // A host that asks for a tone of a quarter of an hour: no such wave is written out.
  await guest.evaluate(() => (window.sound = []));
  await host.evaluate(() => window.made.send(JSON.stringify({log: ['60 tone 440',
                                                                   '60 delay 999999']})));
  await guest.waitForFunction(() => window.sound.length > 0, null, {timeout: 2000})
      .catch(() => {});
  heard = await guest.evaluate(played);
  if (heard.length !== 1 || heard[0].samples > 48000 || !heard[0].loop) {
    faults.push(`for a tone of 999999 ms the guest played ${JSON.stringify(heard)}`);
  }
  // The host gone in the middle of that tone: the guest's sound stops with it.
  await host.context.close();
  await guest.waitForFunction(() => glimtok.peer === 'closed', null, {timeout: 2000})
      .catch(() => faults.push('the guest did not see the host go'));
  heard = await guest.evaluate(() => window.sound);
  if (heard.at(-1) !== 'stop') {
    faults.push(`the host gone mid-tone, the guest: ${JSON.stringify(heard)}`);
  }
  for (const page of [host, guest]) {
    if (page.errors.length) faults.push(`page errors: ${page.errors.join('; ')}`);
  }
  await guest.context.close();
}

// Two friends answer one invitation: the first connects, the second answer is refused in
// the page's own words, and the second friend's page, its answer never taken, says that it
// has lapsed once a code's half hour is over, rather than "joining" for good.
async function twoGuests(browser, url, faults) {
  const host = await openPage(browser, url);
  const first = await openPage(browser, url);
  const second = await openPage(browser, url);
  for (const page of [host, first, second]) {
    await page.waitForFunction(settled, null, {timeout: 10000});
  }
  for (const seat of ['three', 2, null]) {
    const said = await refusal(host, 'invite', {seat});
    if (!/^glimtok.invite takes a seat "two", "one" or "any", not /.test(said)) {
      faults.push(`an invitation for the seat ${JSON.stringify(seat)} gave "${said}"`);
    }
  }
  const code = await host.evaluate(() => glimtok.invite());
  await host.evaluate((given) => glimtok.accept(given),
                      await first.evaluate((given) => glimtok.join(given), code));
  await first.waitForFunction(() => glimtok.peer === 'connected', null, {timeout: 5000})
      .catch(() => faults.push('the first friend did not connect'));
  const late = await second.evaluate((given) => glimtok.join(given), code);
  const again = await refusal(host, 'accept', late);
  if (!/^This invitation is answered already/.test(again)) {
    faults.push(`a second answer to one invitation gave "${again}"`);
  }
  if (await first.evaluate(() => glimtok.peer) !== 'connected') {
    faults.push('a second answer to one invitation broke the first friend\'s connection');
  }
  await second.evaluate(() => {
    const now = Date.now;
    Date.now = () => now() + 31 * 60 * 1000;
  });
  try {
    await second.waitForFunction(() => glimtok.peer === 'closed' && /lapsed/.test(
        document.querySelector('#peer [role=status]').textContent), null, {timeout: 3000});
  } catch (error) {
    faults.push(`the second friend's answer after half an hour: ${await second.evaluate(() =>
        [glimtok.peer, document.querySelector('#peer [role=status]').textContent].join(': '))}`);
  }
  for (const page of [host, first, second]) {
    if (page.errors.length) faults.push(`page errors: ${page.errors.join('; ')}`);
    await page.context.close();
  }
}

// The link's cost of a whole match: the bytes of every frame the host sends, and of all it
// sends, per screen change (a frame), from the first key of the match to its end.
async function matchOnTheLink(browser, url, faults, figures) {
  const host = await openPage(browser, url);
  const guest = await openPage(browser, url);
  for (const page of [host, guest]) await page.waitForFunction(settled, null, {timeout: 10000});
  // Both seats shared: the host plays the whole match.
  const answer = await guest.evaluate((given) => glimtok.join(given),
                                      await host.evaluate(() => glimtok.invite({seat: 'any'})));
  await host.evaluate((given) => glimtok.accept(given), answer);
  await guest.waitForFunction(() => glimtok.peer === 'connected', null, {timeout: 5000});
  await shows(guest, 'the guest', '', faults);
  await host.evaluate(() => {
    // What goes, in order: 'frame', a state, or the name of what else a message holds.
    window.link = {frames: 0, frameBytes: 0, bytes: 0, order: []};
    const send = window.made.send;
    window.made.send = function(data) {
      const size = typeof data === 'string' ? new Blob([data]).size : data.byteLength;
      if (typeof data !== 'string') {
        ++window.link.frames;
        window.link.frameBytes += size;
        window.link.order.push('frame');
      } else if (data !== '.') {
        const message = JSON.parse(data);
        window.link.order.push(message.state || Object.keys(message)[0]);
      }
      if (data !== '.') window.link.bytes += size;
      return send.call(this, data);
    };
  });
  let typed = '';
  const sentSoFar = () => host.evaluate(() => window.link.order.length);
  for (const key of '1onmlkjihgfedcba') {
    const from = await sentSoFar();
    await host.keyboard.press(key);
    typed += key;
    await shows(guest, 'the guest', typed, faults);
    // A key's picture goes first; the guest is still told of the busy spell before the wait.
    await host.waitForFunction((at) => window.link.order.indexOf('waiting', at) >= 0, from,
                               {timeout: 2000}).catch(() => {});
    const order = (await host.evaluate((at) => window.link.order.slice(at), from)).join(' ');
    if (!/^frame .*\bbusy\b.*\bwaiting\b/.test(order)) {
      faults.push(`after the host's "${key}" the link sent: ${order}`);
    }
  }
  const link = await host.evaluate(() => window.link);
  figures.link = {frames: link.frames, framePerChange: Math.round(link.frameBytes / link.frames),
                  allPerChange: Math.round(link.bytes / link.frames)};
  if (!link.frames || link.frameBytes / link.frames > 400) {
    faults.push(`a whole match sent ${link.frames} frames of ${link.frameBytes} bytes: more ` +
                'than 400 bytes a screen change');
  }
  for (const page of [host, guest]) await page.context.close();
}

const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true,
                isMobile: true};

// Two pages joined, the guest's on a phone when `phone`; the guest at `seat`.
async function joinedPair(browser, url, seat, phone) {
  const host = await openPage(browser, url);
  const guest = await openPage(browser, url, undefined, phone ? kPhone : kDesktop);
  for (const page of [host, guest]) await page.waitForFunction(settled, null, {timeout: 10000});
  const code = await host.evaluate((given) => glimtok.invite({seat: given}), seat);
  const answer = await guest.evaluate((given) => glimtok.join(given), code);
  await host.evaluate((given) => glimtok.accept(given), answer);
  await guest.waitForFunction(() => glimtok.peer === 'connected', null, {timeout: 5000});
  return [host, guest];
}

// The centre of circle `letter` on `page`'s screen in CSS pixels, from the host's targets.
async function circleCentre(host, page, letter) {
  const target = await host.evaluate((key) => {
    const at = Module._glimtok_pointer_targets() >> 2;
    for (let i = 0; i < HEAP32[at]; ++i) {
      const [code, left, top, width, height] = HEAP32.subarray(at + 1 + 6 * i, at + 6 + 6 * i);
      if (code === key.charCodeAt(0)) return [left + width / 2, top + height / 2];
    }
    return null;
  }, letter);
  if (!target) return null;
  return page.evaluate(([x, y]) => {
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    return [box.left + x / screen.width * box.width, box.top + y / screen.height * box.height];
  }, target);
}

// A friend on a phone plays a whole match, Player Two, by taps on its touch keys and on
// the circles; the host plays Player One with its keys. At every step the guest's screen,
// its words and what its live region announced are the host's.
async function phoneGuest(browser, url, faults) {
  const [host, guest] = await joinedPair(browser, url, 'two', true);
  await guest.tap('#commands button[data-key="1"]');
  let typed = '1';
  await shows(host, 'the host', typed, faults);
  const moves = [...'onmlkjihgfedcba'];
  let shaded = null;
  for (const [i, letter] of moves.entries()) {
    if (i % 2 === 0) {
      await host.keyboard.press(letter);
    } else if (i % 4 === 1) {
      await guest.tap(`#keys button[data-key="${letter}"]`);
    } else {
      const centre = await circleCentre(host, guest, letter);
      if (!centre) {
        faults.push(`no target for circle ${letter} on the guest`);
        break;
      }
      await guest.touchscreen.tap(centre[0], centre[1]);
      shaded = centre;
    }
    typed += letter;
    await shows(host, 'the host', typed, faults);
    await shows(guest, 'the phone guest', typed, faults);
    if (i === 3) {
      // A tap on the circle just shaded, on the host's turn or its own, types nothing.
      const before = await host.evaluate(() => Array.from(glimtok.picture().pixels).join(''));
      await guest.touchscreen.tap(shaded[0], shaded[1]);
      await host.waitForTimeout(300);
      if (before !== await host.evaluate(() => Array.from(glimtok.picture().pixels).join(''))) {
        faults.push('a tap on a shaded circle on the phone guest typed a key');
      }
    }
    await guest.waitForFunction((want) => glimtok.said().join('\n') === want,
                                (await host.evaluate(() => glimtok.said())).join('\n'),
                                {timeout: 2000}).catch(() => {});
    const [here, there] = [await saying(host), await saying(guest)];
    if (here !== there || !JSON.parse(there).announced) {
      faults.push(`after "${typed}" the host says ${here}, the phone guest ${there}`);
      break;
    }
  }
  for (const page of [host, guest]) {
    if (page.errors.length) faults.push(`page errors: ${page.errors.join('; ')}`);
    await page.context.close();
  }
}

// Seats between pages. The guest at Player Two: its letter on Player One's turn changes
// neither picture and is refused in words on the guest's page; the host's letter on Player
// Two's turn likewise on the host's. With the seat "any" both move for either seat.
async function seatsBetweenPages(browser, url, faults) {
  const pictureOf = (page) => page.evaluate(() => Array.from(glimtok.picture().pixels).join(''));
  const statusOf = (page) => page.evaluate(() => ['#status', '#peer [role=status]']
      .map((where) => document.querySelector(where)?.textContent || '').join(' '));
  let [host, guest] = await joinedPair(browser, url, 'two', false);
  if (!/you play Player Two/.test(await statusOf(guest)) ||
      !/you play Player One, your friend plays Player Two/.test(await statusOf(host))) {
    faults.push(`the seats said: host "${await statusOf(host)}", guest "${await statusOf(guest)}"`);
  }
  await host.keyboard.press('1');
  await shows(guest, 'the guest', '1', faults);
  for (const [page, other, key, seat, typed] of [[guest, host, 'e', 'One', '1'],
                                                  [host, guest, 'd', 'Two', '1a']]) {
    if (typed === '1a') {
      await host.keyboard.press('a');
      await shows(guest, 'the guest', typed, faults);
    }
    const before = [await pictureOf(page), await pictureOf(other)];
    await page.keyboard.press(key);
    try {
      await page.waitForFunction((sentence) => ['#status', '#peer [role=status]'].some(
          (where) => document.querySelector(where)?.textContent.includes(sentence)),
                                 `It is your friend's turn: your friend plays Player ${seat}.`, {timeout: 2000});
    } catch (error) {
      faults.push(`a letter on Player ${seat}'s turn is not refused there: ` +
                  `"${await statusOf(page)}"`);
    }
    await page.waitForTimeout(300);
    if (before[0] !== await pictureOf(page) || before[1] !== await pictureOf(other)) {
      faults.push(`a letter on Player ${seat}'s turn from the page that does not hold it moved`);
    }
  }
  // The computer chosen for the friend's seat: the computer's seat holds, and both pages
  // say so.
  for (const page of [host, guest]) await page.context.close();
  [host, guest] = await joinedPair(browser, url, 'two', false);
  await host.selectOption('#opponent-level', 'casual');
  await host.selectOption('#opponent-seat', 'two');
  try {
    await host.waitForFunction(() => /the computer plays Player Two.*The computer keeps its seat/
        .test(document.querySelector('#peer [role=status]').textContent), null, {timeout: 3000});
    await guest.waitForFunction(() => /the computer plays Player Two/
        .test(document.querySelector('#peer [role=status]').textContent), null, {timeout: 3000});
  } catch (error) {
    faults.push(`the computer at the friend's seat: host "${await statusOf(host)}", guest ` +
                `"${await statusOf(guest)}"`);
  }
  for (const page of [host, guest]) await page.context.close();
  [host, guest] = await joinedPair(browser, url, 'any', false);
  if (!/both play both seats/.test(await statusOf(guest))) {
    faults.push(`seat "any": the guest says "${await statusOf(guest)}"`);
  }
  let typed = '';
  for (const [page, key] of [[host, '1'], [host, 'o'], [host, 'n'], [guest, 'm'], [guest, 'l']]) {
    await page.keyboard.press(key);
    typed += key;
    await shows(host, 'the host, both seats shared', typed, faults);
  }
  await shows(guest, 'the guest, both seats shared', typed, faults);
  for (const page of [host, guest]) {
    if (page.errors.length) faults.push(`page errors: ${page.errors.join('; ')}`);
    await page.context.close();
  }
}

// Every piece of sound that a page hands to Web Audio, on a clock of our own at `rate`:
// whether it loops, and its samples.
function recordSamples(rate) {
  const audio = Module.glimtokAudio;
  window.pieces = [];
  audio.now = () => Math.round(performance.now() * rate / 1000);
  audio.rate = () => rate;
  audio.play = (samples, start, loop) => window.pieces.push({loop, wave: Array.from(samples)});
}

// One speaker log, two pages: a whole match, its clicks and its fanfare, gives the guest
// the very samples that the host's own program gave its page, and both are the replay
// tool's speaker.wav, a sounding delay at a time.
async function sameSound(browser, url, faults) {
  const host = await openPage(browser, url);
  const guest = await openPage(browser, url);
  await host.waitForFunction(settled, null, {timeout: 10000});
  await guest.waitForFunction(settled, null, {timeout: 10000});
  const script = '1CcHObGNaFMEdLKJi';
  const record = replay(options.replay, script);
  for (const page of [host, guest]) await page.evaluate(recordSamples, record.speakerRate);
  // Both seats shared: the host's script plays both.
  const answer = await guest.evaluate((given) => glimtok.join(given),
                                      await host.evaluate(() => glimtok.invite({seat: 'any'})));
  await host.evaluate((given) => glimtok.accept(given), answer);
  await guest.waitForFunction(() => glimtok.peer === 'connected', null, {timeout: 5000});
  await host.evaluate((keys) => glimtok.type(keys), script);
  await shows(host, 'the host', script, faults);
  await shows(guest, 'the guest', script, faults);
  const [played, heard] = await Promise.all([host, guest].map((page) =>
    page.evaluate(() => window.pieces)));
  const wanted = [];
  let sounding = false;
  for (const [ms, kind, value] of record.speakerLog.map((line) => line.split(' '))) {
    if (kind !== 'delay') {
      sounding = kind === 'tone';
    } else if (sounding) {
      const at = (ms * record.speakerRate) / 1000;
      // The file's wave is louder than the page's: only its shape is compared.
      const wave = Array.from(record.speakerSamples.subarray(
          at, at + (value * record.speakerRate) / 1000), Math.sign);
      wanted.push(JSON.stringify({loop: false, wave}));
    }
  }
  const shape = (piece) => JSON.stringify({loop: piece.loop, wave: piece.wave.map(Math.sign)});
  if (JSON.stringify(played) !== JSON.stringify(heard)) {
    faults.push('the guest\'s samples are not the host\'s');
  }
  const seen = [played, heard].map((pieces) => pieces.map(shape));
  for (const [who, pieces] of [['host', seen[0]], ['guest', seen[1]]]) {
    const differs = wanted.findIndex((piece, i) => piece !== pieces[i]);
    if (differs >= 0 || pieces.length !== wanted.length) {
      faults.push(`the ${who} played ${pieces.length} pieces of sound for the replay's ` +
                  `${wanted.length} sounding delays; piece ${differs} differs`);
    }
  }
  await host.context.close();
  await guest.context.close();
}

// The panel on the narrowest phones, in each of its states: nothing beyond either side, and
// no style of its own put into the page (the stylesheet holds them all).
async function narrowPanel(browser, url, faults) {
  for (const [width, height, scale] of [[320, 568, 2], [390, 844, 3]]) {
    const context = await browser.newContext({viewport: {width, height},
                                              deviceScaleFactor: scale, hasTouch: true,
                                              isMobile: true});
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    const outside = () => [...document.querySelectorAll('#bar, #bar *')].filter((shown) => {
      const box = shown.getBoundingClientRect();
      return box.width && (box.left < 0 || box.right > innerWidth);
    }).map((shown) => `${shown.tagName} "${shown.textContent.slice(0, 20)}"`);
    for (const [state, act] of [['idle', () => page.tap('#elsewhere')],
                                ['inviting', () => page.evaluate(() => glimtok.invite())]]) {
      await act();
      await page.waitForSelector('#peer button');
      const seen = await page.evaluate(outside);
      if (seen.length) faults.push(`${width} px, ${state}: beyond the screen: ${seen.join(', ')}`);
    }
    if (await page.evaluate(() => document.querySelectorAll('style, #peer [style]').length)) {
      faults.push(`${width} px: the panel put a style of its own into the page`);
    }
    await context.close();
  }
}

async function main() {
  const {chromium, status} = await chromiumForSite(options, 'peer.js');
  if (!chromium) return status;
  const {server, url} = await serveSite(options.site);
  // Host candidates as they are (not hidden behind mDNS names, which would
  // need multicast to resolve), loopback among them.
  const browser = await chromium.launch({
    executablePath: options.chromium, headless: true,
    args: [...chromiumArguments(), '--allow-loopback-in-peer-connection',
           '--disable-features=WebRtcHideLocalIpsWithMdns'],
  });
  const faults = [];
  const figures = {};
  try {
    await withinLimit('one match', faults, () => run(browser, url, faults, figures));
    await withinLimit('hostile frames', faults, () => hostile(browser, url, faults));
    await withinLimit('the narrow panel', faults, () => narrowPanel(browser, url, faults));
    await withinLimit('two guests', faults, () => twoGuests(browser, url, faults));
    await withinLimit('a match on the link', faults,
                      () => matchOnTheLink(browser, url, faults, figures));
    await withinLimit('the same sound', faults, () => sameSound(browser, url, faults));
    await withinLimit('seats between pages', faults,
                      () => seatsBetweenPages(browser, url, faults));
    await withinLimit('a phone guest', faults, () => phoneGuest(browser, url, faults));
  } catch (error) {
    faults.push(error.message.split('\n')[0]);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`# ${JSON.stringify(figures)}`);
  if (figures.guest) {
    const ms = ({median, max}) => `median ${median.toFixed(2)} ms, max ${max.toFixed(2)} ms`;
    console.log(`# key to picture over ${figures.guest.count} keys each: the guest's ` +
                `${ms(figures.guest)} (its two hops on the channel ${ms(figures.channel)}, the ` +
                `rest ${ms(figures.pages)}); the host's own ${ms(figures.host)}; the channel's ` +
                `round trip alone ${ms(figures.roundTrip)}; load ${os.loadavg()[0].toFixed(1)}`);
  }
  console.log(`${faults.length ? 'not ok' : 'ok'} - two pages, one match` +
              faults.map((fault) => `\n    ${fault}`).join(''));
  return faults.length ? 1 : 0;
}

process.exit(await main());
