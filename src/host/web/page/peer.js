// Playing with someone elsewhere: two pages joined by a WebRTC data channel,
// loaded only when asked for. The host's page runs the program as ever and
// streams what it shows and sounds: the changed rows of video memory, the
// speaker log, the run's state. The guest's page runs nothing of its own: it
// puts the rows into its video memory and presents them with the same scaler,
// and plays the same cues on its own audio clock. The guest's key presses go
// back as keyboard events, which the host types through its own key translator
// into its one keyboard buffer. The two pages meet by two codes passed by hand
// (or a link): the few fields of each side's session description that a data
// channel needs, packed into bytes.
(() => {
  const handle = window.glimtok;
  const page = Module.glimtokPage;
  const audio = Module.glimtokAudio;

  // How long a code stays good, and how long a silent channel is believed.
  const kCodeLifetimeS = 30 * 60;
  const kAliveEveryMs = 250;
  const kSilenceMs = 1500;
  const kConnectWithinMs = 20000;
  // At most this many keys a second from the other page, with a burst as large.
  const kKeysPerSecond = 30;
  const kLargestGuestMessage = 96;
  const kLongestKeyName = 24;
  // Frames larger than this go deflated.
  const kDeflateFrom = 2048;
  const kLargestFrame = 1 << 16;

  let role = null;  // 'host' or 'guest'
  let connection = null;
  let channel = null;
  let invitationId = null;
  let heartbeat = 0;
  let lastHeard = 0;
  const counts = {typed: 0, dropped: 0};
  handle.peerMessages = counts;

  function setPeer(state, status) {
    handle.peer = state;
    if (status !== undefined) say(status);
    render();
  }

  // The session's codes.

  const kVersion = 1;
  const kOffer = 0;
  const kAnswer = 1;
  const kSetups = ['actpass', 'active', 'passive'];
  const kCandidateTypes = ['host', 'srflx', 'prflx', 'relay'];
  const kTypePreference = [126, 100, 110, 0];
  const kFamilies = {ipv4: 0, ipv6: 1, mdns: 2};

  function checksum(bytes) {
    let hash = 0x811c9dc5;
    for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    return hash;
  }

  function toBase64Url(bytes) {
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_')
        .replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
    try {
      return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')),
                             (c) => c.charCodeAt(0));
    } catch (error) {
      return null;
    }
  }

  function ipv6Bytes(text) {
    const halves = text.split('::');
    if (halves.length > 2) return null;
    const groups = halves.map((half) => (half ? half.split(':') : []));
    const missing = 8 - groups[0].length - (groups[1] ? groups[1].length : 0);
    if (missing < 0 || (halves.length === 1 && missing)) return null;
    const all = [...groups[0], ...Array(halves.length === 2 ? missing : 0).fill('0'),
                 ...(groups[1] || [])];
    const bytes = [];
    for (const group of all) {
      if (!/^[0-9a-fA-F]{1,4}$/.test(group)) return null;
      const value = parseInt(group, 16);
      bytes.push(value >> 8, value & 255);
    }
    return bytes;
  }

  // A candidate's address as bytes: IPv4, IPv6, or the name that hides a host's address.
  function addressBytes(address) {
    if (/^\d{1,3}(\.\d{1,3}){3}$/.test(address)) {
      const bytes = address.split('.').map(Number);
      return bytes.every((b) => b < 256) ? [kFamilies.ipv4, ...bytes] : null;
    }
    const name = address.match(/^([0-9a-f]{8})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{12})\.local$/i);
    if (name) {
      const hex = name.slice(1).join('');
      return [kFamilies.mdns, ...hex.match(/../g).map((pair) => parseInt(pair, 16))];
    }
    const ipv6 = address.includes(':') && ipv6Bytes(address);
    return ipv6 ? [kFamilies.ipv6, ...ipv6] : null;
  }

  function encode(kind, id, sdp) {
    const field = (name) => (sdp.match(new RegExp(`^a=${name}:(.*?)\\s*$`, 'm')) || [])[1];
    const ufrag = field('ice-ufrag');
    const password = field('ice-pwd');
    const fingerprint = (field('fingerprint') || '').match(/^sha-256 ((?:[0-9A-F]{2}:){31}[0-9A-F]{2})$/i);
    const setup = kSetups.indexOf(field('setup'));
    if (!ufrag || !password || !fingerprint || setup < 0 || ufrag.length > 255 ||
        password.length > 255) {
      throw new Error('this browser made a session description that cannot be packed');
    }
    const bytes = [kVersion << 4 | kind];
    const u32 = (value) => bytes.push(value >>> 24, value >>> 16 & 255, value >>> 8 & 255,
                                      value & 255);
    const text = (value) => bytes.push(value.length, ...Array.from(value, (c) => c.charCodeAt(0)));
    u32(Math.floor(Date.now() / 1000));
    u32(id);
    text(ufrag);
    text(password);
    bytes.push(...fingerprint[1].split(':').map((pair) => parseInt(pair, 16)));
    bytes.push(setup);
    const candidates = [];
    for (const line of sdp.matchAll(/^a=candidate:\S+ 1 udp \d+ (\S+) (\d+) typ (\S+)/gim)) {
      const address = addressBytes(line[1]);
      const type = kCandidateTypes.indexOf(line[3]);
      if (!address || type < 0 || candidates.length === 8) continue;
      const port = +line[2];
      candidates.push([type << 4 | address[0], ...address.slice(1), port >> 8, port & 255]);
    }
    bytes.push(candidates.length, ...candidates.flat());
    u32(checksum(bytes));
    return toBase64Url(bytes);
  }

  const kWrongKind = [
    'This is an answer code: it goes back to the page that made the invitation.',
    'This is an invitation code: paste it on the other page, under Join.',
  ];

  // The fields of a code, or an Error that says what is wrong with it.
  function decode(given, kind) {
    const code = String(given).trim().replace(/^.*#join=/s, '').replace(/\s+/g, '');
    const bytes = fromBase64Url(code);
    const damaged = new Error('This code is damaged (a character is wrong or missing): ' +
                              'copy the whole code again.');
    if (!bytes || bytes.length < 50) throw damaged;
    const body = bytes.subarray(0, bytes.length - 4);
    const sum = bytes.subarray(bytes.length - 4);
    if (checksum(body) !== ((sum[0] << 24 | sum[1] << 16 | sum[2] << 8 | sum[3]) >>> 0)) {
      throw damaged;
    }
    let at = 0;
    const need = (count) => {
      if (at + count > body.length) throw damaged;
      const part = body.subarray(at, at + count);
      at += count;
      return part;
    };
    const u8 = () => need(1)[0];
    const u32 = () => need(4).reduce((value, byte) => value * 256 + byte, 0);
    const text = () => String.fromCharCode(...need(u8()));
    const head = u8();
    if (head >> 4 !== kVersion) {
      throw new Error('This code comes from another version of the page: make a new one there.');
    }
    if ((head & 15) !== kind) throw new Error(kWrongKind[kind]);
    const age = Date.now() / 1000 - u32();
    if (Math.abs(age) > kCodeLifetimeS) {
      throw new Error(`This code is ${Math.round(Math.abs(age) / 60)} minutes old; a code ` +
                      `lasts ${kCodeLifetimeS / 60} minutes: ask for a new one.`);
    }
    const fields = {id: u32(), ufrag: text(), password: text()};
    // They go into a session description as they are: only the characters ICE allows.
    const iceText = (value, shortest) => new RegExp(`^[A-Za-z0-9+/]{${shortest},}$`).test(value);
    if (!iceText(fields.ufrag, 4) || !iceText(fields.password, 22)) throw damaged;
    fields.fingerprint = Array.from(need(32), (b) => b.toString(16).padStart(2, '0').toUpperCase())
        .join(':');
    fields.setup = kSetups[u8()];
    fields.candidates = [];
    for (let count = u8(); count > 0; --count) {
      const flags = u8();
      const family = flags & 15;
      const type = kCandidateTypes[flags >> 4];
      let address;
      if (family === kFamilies.ipv4) {
        address = Array.from(need(4)).join('.');
      } else if (family === kFamilies.ipv6) {
        const b = need(16);
        address = Array.from({length: 8}, (_, i) => (b[2 * i] << 8 | b[2 * i + 1]).toString(16))
            .join(':');
      } else if (family === kFamilies.mdns) {
        const hex = Array.from(need(16), (b) => b.toString(16).padStart(2, '0')).join('');
        address = `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-` +
                  `${hex.slice(16, 20)}-${hex.slice(20)}.local`;
      } else {
        throw damaged;
      }
      const port = u8() << 8 | u8();
      if (!type) throw damaged;
      fields.candidates.push({type, address, port});
    }
    if (!fields.setup || at !== body.length) throw damaged;
    return fields;
  }

  // The session description that a data channel needs, from a code's fields.
  function description(fields) {
    const candidates = fields.candidates.map(({type, address, port}, i) => {
      const priority = kTypePreference[kCandidateTypes.indexOf(type)] * 2 ** 24 +
                       (65535 - i) * 256 + 255;
      return `a=candidate:${i + 1} 1 udp ${priority} ${address} ${port} typ ${type}` +
             (type === 'host' ? '' : ' raddr 0.0.0.0 rport 0');
    });
    return ['v=0', `o=- ${fields.id} 2 IN IP4 127.0.0.1`, 's=-', 't=0 0', 'a=group:BUNDLE 0',
            'a=msid-semantic: WMS', 'm=application 9 UDP/DTLS/SCTP webrtc-datachannel',
            'c=IN IP4 0.0.0.0', ...candidates, 'a=end-of-candidates',
            `a=ice-ufrag:${fields.ufrag}`, `a=ice-pwd:${fields.password}`,
            `a=fingerprint:sha-256 ${fields.fingerprint}`, `a=setup:${fields.setup}`, 'a=mid:0',
            'a=sctp-port:5000', 'a=max-message-size:262144', ''].join('\r\n');
  }

  // The connection.

  // A STUN or TURN server from the page's address (?ice=...) or its setting:
  // stun:HOST:PORT, or turn:USER:PASSWORD@HOST:PORT (turns: too).
  function iceServers() {
    const named = new URLSearchParams(location.search).get('ice') ||
                  Module.glimtokKept.get('glimtok.ice') || '';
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

  function leave() {
    clearInterval(heartbeat);
    heartbeat = 0;
    if (channel) {
      channel.onclose = channel.onmessage = channel.onopen = null;
      channel.close();
    }
    if (connection) {
      connection.onconnectionstatechange = null;
      connection.close();
    }
    channel = connection = null;
  }

  function closed(why) {
    if (handle.peer !== 'connected' && handle.peer !== 'joining' &&
        handle.peer !== 'inviting') {
      return;
    }
    leave();
    setPeer('closed', role === 'guest'
        ? `Disconnected: ${why} The last picture stays.`
        : `Disconnected: ${why} The game goes on here.`);
    if (role === 'guest') {
      // The host's tone ends with the host.
      speaker.reset();
      audio.stop();
      show();
    }
  }

  function connect(peer) {
    connection = peer;
    peer.onconnectionstatechange = () => {
      if (['failed', 'closed'].includes(peer.connectionState)) closed('the connection failed.');
    };
  }

  function wire(opened) {
    channel = opened;
    channel.binaryType = 'arraybuffer';
    channel.onopen = () => {
      lastHeard = performance.now();
      heartbeat = setInterval(() => {
        if (performance.now() - lastHeard > kSilenceMs) return closed('the other page is silent.');
        if (channel.readyState === 'open') channel.send('.');
      }, kAliveEveryMs);
      setPeer('connected', role === 'host'
          ? 'Connected: your friend plays at this keyboard too.'
          : 'Connected: this is your friend\'s game; your keys go to it.');
      if (role === 'host') {
        sent = null;
        logSent = 0;
        stateSent = null;
        // What sounded before the guest came is its log, not its sound.
        logPast = true;
        sync();
        logPast = false;
      }
    };
    channel.onclose = () => closed('the other page has closed.');
    channel.onmessage = (event) => {
      lastHeard = performance.now();
      if (event.data === '.') return;
      if (event.data === 'x') return closed('the other page has left.');
      (role === 'host' ? fromGuest : fromHost)(event.data);
    };
  }

  async function invite() {
    showPanel();
    leave();
    role = 'host';
    invitationId = crypto.getRandomValues(new Uint32Array(1))[0];
    setPeer('inviting', 'Making an invitation...');
    const peer = new RTCPeerConnection({iceServers: iceServers()});
    connect(peer);
    wire(peer.createDataChannel('glimtok', {ordered: true}));
    await peer.setLocalDescription(await peer.createOffer());
    await gathered(peer);
    const code = encode(kOffer, invitationId, peer.localDescription.sdp);
    views.invitation = code;
    say('Send the link or the code to your friend, then paste their answer here.');
    render();
    return code;
  }

  async function accept(text) {
    if (role !== 'host' || handle.peer !== 'inviting' || !connection) {
      throw new Error('There is no invitation waiting for an answer: make one first.');
    }
    const fields = decode(text, kAnswer);
    if (fields.id !== invitationId) {
      throw new Error('This answer is for an earlier invitation: send your friend the ' +
                      'latest one and paste its answer.');
    }
    const peer = connection;
    await peer.setRemoteDescription({type: 'answer', sdp: description(fields)});
    say('Connecting...');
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
      joined = JSON.parse(Module.glimtokKept.get(kJoined)) || {};
    } catch (error) {
      // Nothing kept, or not as this page keeps it.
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
    Module.glimtokKept.set(kJoined, JSON.stringify(joined));
  }

  async function join(text) {
    showPanel();
    const fields = decode(text, kOffer);
    joinOnce(fields.id);
    leave();
    const before = role;
    setPeer('joining', 'Making your answer...');
    const peer = new RTCPeerConnection({iceServers: iceServers()});
    connect(peer);
    peer.ondatachannel = (event) => {
      if (!channel) wire(event.channel);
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
    role = 'guest';
    becomeGuest();
    views.answer = code;
    say('Send this answer back to your friend; the game shows here once they paste it.');
    render();
    return code;
  }

  addEventListener('pagehide', () => {
    if (channel && channel.readyState === 'open') channel.send('x');
    leave();
  });

  // The host's side: what the program shows and sounds goes out as it changes.

  const kGraphicsRows = 200;
  const kGraphicsRowBytes = 320;
  const kTextRows = 25;
  const kTextRowBytes = 160;
  let sent = null;
  let logSent = 0;
  let logPast = false;
  let stateSent = null;
  let outbox = Promise.resolve();

  // Video memory: the mode, the pixels, the text cells, the cursor, the generation.
  function layout() {
    const at = Module._glimtok_video();
    return {mode: at, pixels: at + 1, cells: at + 64001, cursor: at + 68004,
            generation: at + 68016};
  }

  // Sends in order, also while a large frame is being deflated.
  function post(message) {
    outbox = outbox.then(() => message).then((data) => {
      if (channel && channel.readyState === 'open') channel.send(data);
    }, () => {});
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function sendFrame() {
    const video = layout();
    const graphics = HEAPU8[video.mode] === 1;
    const row = HEAP32[video.cursor >> 2];
    const column = HEAP32[(video.cursor >> 2) + 1];
    const generation = HEAPU32[video.generation >> 2];
    if (sent && sent.generation === generation && sent.graphics === graphics) return;
    const rows = graphics ? kGraphicsRows : kTextRows;
    const rowBytes = graphics ? kGraphicsRowBytes : kTextRowBytes;
    const start = graphics ? video.pixels : video.cells;
    const memory = HEAPU8.slice(start, start + rows * rowBytes);
    const full = !sent || sent.graphics !== graphics;
    const body = [];
    for (let r = 0; r < rows; ++r) {
      const line = memory.subarray(r * rowBytes, (r + 1) * rowBytes);
      if (!full && line.every((value, i) => value === sent.memory[r * rowBytes + i])) continue;
      body.push(r);
      if (graphics) {
        for (let i = 0; i < rowBytes; i += 4) {
          body.push((line[i] & 3) << 6 | (line[i + 1] & 3) << 4 | (line[i + 2] & 3) << 2 |
                    (line[i + 3] & 3));
        }
      } else {
        body.push(...line);
      }
    }
    const changedCursor = !sent || sent.row !== row || sent.column !== column;
    sent = {generation, graphics, memory, row, column};
    if (!body.length && !changedCursor) return;
    const head = (compressed) => [(graphics ? 1 : 0) | (compressed ? 2 : 0), row, column];
    const bytes = Uint8Array.from(body);
    const large = bytes.length > kDeflateFrom && typeof CompressionStream === 'function';
    post(large ? deflate(bytes).then((packed) => new Uint8Array([...head(true), ...packed]).buffer)
               : new Uint8Array([...head(false), ...bytes]).buffer);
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
    post(JSON.stringify(logPast ? {log: lines, past: true} : {log: lines}));
  }

  function sendState() {
    const state = `${handle.state} ${handle.exitCode}`;
    if (state === stateSent) return;
    stateSent = state;
    post(JSON.stringify({state: handle.state, exitCode: handle.exitCode}));
  }

  function sync() {
    if (role !== 'host' || handle.peer !== 'connected') return;
    sendFrame();
    sendLog();
    sendState();
  }

  const pageSleep = page.sleep;
  page.sleep = (timeoutMs) => {
    sync();
    return pageSleep(timeoutMs);
  };
  const pageSetState = page.setState;
  page.setState = (state, exitCode) => {
    if (role === 'guest') return;
    pageSetState(state, exitCode);
    sync();
  };

  // Every message from a guest is checked: a key event of known shape, at most
  // so many a second, that the key translator turns into a BIOS key; anything
  // else is dropped and counted. Nothing of it is ever shown or run.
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

  function fromGuest(data) {
    const event = keyEvent(data);
    if (event && rateAllows() && page.call('glimtok_peer_key', event.key, event.code,
                                             event.modifiers)) {
      ++counts.typed;
    } else {
      ++counts.dropped;
      say(`Connected. ${counts.dropped} message${counts.dropped === 1 ? '' : 's'} from the ` +
          'other page refused (not a key, or too many keys at once).');
    }
  }

  // The guest's side.

  let hostState = 'starting';
  let log = [];
  let inbox = Promise.resolve();

  function becomeGuest() {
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

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kLargestFrame) {
        reader.cancel();
        return null;
      }
      parts.push(value);
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  async function applyFrame(buffer) {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < 3 || bytes[0] > 3) return;
    const graphics = (bytes[0] & 1) === 1;
    const [row, column] = [bytes[1], bytes[2]];
    let body = bytes.subarray(3);
    if (bytes[0] & 2) body = await inflate(body);
    const rows = graphics ? kGraphicsRows : kTextRows;
    const rowBytes = graphics ? kGraphicsRowBytes / 4 : kTextRowBytes;
    if (!body || body.length % (rowBytes + 1) || row >= kTextRows || column >= 80) return;
    for (let i = 0; i < body.length; i += rowBytes + 1) if (body[i] >= rows) return;
    const video = layout();
    HEAPU8[video.mode] = graphics ? 1 : 0;
    HEAP32[video.cursor >> 2] = row;
    HEAP32[(video.cursor >> 2) + 1] = column;
    for (let i = 0; i < body.length; i += rowBytes + 1) {
      const line = body.subarray(i + 1, i + 1 + rowBytes);
      if (graphics) {
        const out = video.pixels + body[i] * kGraphicsRowBytes;
        line.forEach((byte, j) => {
          for (let k = 0; k < 4; ++k) HEAPU8[out + 4 * j + k] = byte >> (6 - 2 * k) & 3;
        });
      } else {
        HEAPU8.set(line, video.cells + body[i] * kTextRowBytes);
      }
    }
    show();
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
        say(`Connected: your friend's game has ended (exit code ${handle.exitCode}).`);
        show();
      }
    }
  }

  function fromHost(data) {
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
  function key(name, code, modifiers, outcome) {
    if (role !== 'guest' || handle.peer !== 'connected' || !(outcome & 2) ||
        channel.readyState !== 'open') {
      return;
    }
    channel.send(JSON.stringify(['k', name, code, modifiers]));
  }

  // What the person sees: a panel under the picture, built from text only.

  const views = {invitation: null, answer: null};
  let panel = null;
  let status = null;
  let message = '';

  function say(text) {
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

  function render() {
    if (!panel) return;
    const steps = [];
    const state = handle.peer;
    const link = views.invitation &&
                 `${location.origin}${location.pathname}#join=${views.invitation}`;
    if (state === 'inviting' && views.invitation) {
      steps.push(copyable('Link for your friend', link),
                 copyable('Or the invitation code', views.invitation),
                 pasteBox('Their answer', 'Connect', accept));
    } else if (state === 'joining' && views.answer) {
      steps.push(copyable('Your answer, for your friend', views.answer));
    } else if (state === 'connected') {
      const stop = element('button', {textContent: 'Leave'});
      stop.addEventListener('click', () => {
        if (channel && channel.readyState === 'open') channel.send('x');
        closed('you left.');
      });
      steps.push(stop);
    } else if (state !== 'joining' && state !== 'inviting') {
      const start = element('button', {textContent: 'Invite someone'});
      start.addEventListener('click', () => invite().catch((error) => say(error.message)));
      steps.push(start, pasteBox('Or join with their invitation', 'Join', join));
      if (role === 'guest') {
        const here = element('button', {textContent: 'Play here instead'});
        here.addEventListener('click', () => location.assign(location.pathname));
        steps.push(here);
      }
      const server = element('input', {value: Module.glimtokKept.get('glimtok.ice') || '',
                                       placeholder: 'stun:HOST:PORT or turn:USER:PASSWORD@HOST:PORT',
                                       size: 40});
      server.addEventListener('change',
                              () => Module.glimtokKept.set('glimtok.ice', server.value));
      steps.push(element('details', {}, element('summary', {textContent: 'Across networks'}),
                         element('label', {}, 'STUN or TURN server ', server)));
    }
    panel.querySelector('.steps').replaceChildren(...steps);
    status.textContent = message;
  }

  function showPanel() {
    if (!panel) {
      document.head.append(element('style', {textContent:
          '#peer{flex-basis:100%;display:flex;flex-direction:column;gap:4px;padding:4px 0}' +
          '#peer .steps{display:flex;flex-wrap:wrap;gap:8px;align-items:center}' +
          '#peer label{display:flex;gap:4px;align-items:center}' +
          '#peer textarea{font:12px monospace;width:24em;background:#111;color:#aaa}' +
          '#peer p{margin:0}'}));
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

  // The control opens and closes the panel; a link to join opens it with the code.
  function open(code) {
    if (panel && !panel.hidden && typeof code !== 'string') {
      panel.hidden = true;
      document.getElementById('elsewhere').ariaExpanded = 'false';
    } else {
      showPanel();
    }
    if (typeof code === 'string') {
      return join(code).catch((error) => {
        say(error.message);
        if (handle.peer === 'none') page.call('glimtok_run');
      });
    }
    return undefined;
  }

  Module.glimtokPeer = {invite, join, accept, open, key};
})();
