// The screen over the link: the rows of video memory that changed since the
// last frame (graphics at four pixels a byte, text as its cells), with the
// mode and the text cursor, deflated where that is smaller. The host packs
// them; the guest puts them into its own video memory.

const kGraphicsRows = 200;
const kGraphicsRowBytes = 320;
const kTextRows = 25;
const kTextRowBytes = 160;
// A frame deflates to at most this much; anything larger is hostile.
const kLargestFrame = 1 << 16;
const kDeflated = 2;
const kGraphics = 1;

// Video memory: the mode, the pixels, the text cells, the cursor, the generation.
function layout() {
  const at = Module._glimtok_video();
  return {mode: at, pixels: at + 1, cells: at + 64001, cursor: at + 68004,
          generation: at + 68016};
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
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

// The host's frames: each compared with the one sent before.
export class FramePacker {
  constructor() {
    this.sent = null;
  }

  // The next guest starts from nothing.
  reset() {
    this.sent = null;
  }

  // The frame for what changed, as bytes or a promise of them; null when nothing did.
  next() {
    const video = layout();
    const graphics = HEAPU8[video.mode] === 1;
    const row = HEAP32[video.cursor >> 2];
    const column = HEAP32[(video.cursor >> 2) + 1];
    const generation = HEAPU32[video.generation >> 2];
    const sent = this.sent;
    if (sent && sent.generation === generation && sent.graphics === graphics) return null;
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
    this.sent = {generation, graphics, memory, row, column};
    if (!body.length && !changedCursor) return null;
    const head = (compressed) => [(graphics ? kGraphics : 0) | (compressed ? kDeflated : 0), row,
                                  column];
    const bytes = Uint8Array.from(body);
    const large = bytes.length > 2048 && typeof CompressionStream === 'function';
    return large
        ? deflate(bytes).then((packed) => new Uint8Array([...head(true), ...packed]).buffer)
        : new Uint8Array([...head(false), ...bytes]).buffer;
  }
}

// A frame from the host into this page's video memory: false when it is malformed.
export async function unpackFrame(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes.length < 3 || bytes[0] > (kGraphics | kDeflated)) return false;
  const graphics = (bytes[0] & kGraphics) !== 0;
  const [row, column] = [bytes[1], bytes[2]];
  let body = bytes.subarray(3);
  if (bytes[0] & kDeflated) body = await inflate(body);
  const rows = graphics ? kGraphicsRows : kTextRows;
  const rowBytes = graphics ? kGraphicsRowBytes / 4 : kTextRowBytes;
  if (!body || body.length % (rowBytes + 1) || row >= kTextRows || column >= 80) return false;
  for (let i = 0; i < body.length; i += rowBytes + 1) if (body[i] >= rows) return false;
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
  return true;
}
