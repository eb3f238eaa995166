// Finishes the site at build time: the service worker with the version of the
// site's files (a hash of their contents) and their list, and the maskable
// icon, the title icon in the middle 80 % of a square of the page's black.
// Usage: node finish_site.mjs SITE SW_TEMPLATE SMALL_ICON.png SIZE FILE...
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, template, smallIcon, size, ...files] = process.argv.slice(2);

// The PNGs that the icon tool writes: 8-bit RGB or palette, rows unfiltered.
function readPixels(bytes) {
  let at = 8;
  let header = null;
  let palette = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = {width: body.readUInt32BE(0), height: body.readUInt32BE(4),
                                   colour: body[9]};
    if (type === 'PLTE') palette = body;
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = header.colour === 3 ? 1 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgb = Buffer.alloc(header.width * header.height * 3);
  for (let y = 0; y < header.height; ++y) {
    const line = (header.width * channels + 1) * y;
    if (raw[line] !== 0) throw new Error('finish_site: a filtered PNG row');
    for (let x = 0; x < header.width; ++x) {
      const from = channels === 1 ? palette.subarray(raw[line + 1 + x] * 3)
                                  : raw.subarray(line + 1 + x * 3);
      from.copy(rgb, (y * header.width + x) * 3, 0, 3);
    }
  }
  return {...header, rgb};
}

const kCrcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}
function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}
function writePng(file, width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
                                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
                                        chunk('IEND', Buffer.alloc(0))]));
}

const icon = readPixels(fs.readFileSync(smallIcon));
const side = Number(size);
const square = Buffer.alloc(side * side * 3);
const left = (side - icon.width) >> 1;
const top = (side - icon.height) >> 1;
for (let y = 0; y < icon.height; ++y) {
  icon.rgb.copy(square, ((top + y) * side + left) * 3, y * icon.width * 3, (y + 1) * icon.width * 3);
}
writePng(path.join(site, `icon-maskable-${side}.png`), side, side, square);

const hash = crypto.createHash('sha256');
for (const file of [...files, `icon-maskable-${side}.png`]) {
  hash.update(file + '\0');
  hash.update(fs.readFileSync(path.join(site, file)));
}
const list = ['./', ...files, `icon-maskable-${side}.png`].map((file) => `'${file}'`).join(', ');
fs.writeFileSync(path.join(site, 'sw.js'), fs.readFileSync(template, 'utf8')
    .replace('@VERSION@', hash.digest('hex').slice(0, 16)).replace('@FILES@', list));
