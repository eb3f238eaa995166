// The codes that two pages pass by hand (or in a link) to meet: the few fields
// of each side's session description that a data channel needs, packed into
// bytes with a sum, and the description made again from them.

// How long a code stays good.
export const kCodeLifetimeS = 30 * 60;
// A page of another version frames its screen otherwise: their codes do not meet.
const kVersion = 2;
export const kOffer = 0;
export const kAnswer = 1;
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

export function encode(kind, id, sdp) {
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
export function decode(given, kind) {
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
export function description(fields) {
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
