// The screen over the link: the rows of video memory that changed since the
// last frame (graphics at four pixels a byte, text as its cells), with the
// mode and the text cursor. A changed row goes as what changed in it (its
// bytes XOR the row sent before) in runs, which a move's few shaded circles
// make a few bytes each; a whole screen goes as its rows themselves; and a
// large frame goes deflated where that is smaller. The host packs them; the guest
// puts them into its own video memory, each as it comes.
//
// A frame: flags (graphics, deflated, changes), the cursor's row and column,
// then for each row its number and its bytes in runs: a byte n < 128 and n + 1
// bytes as they are, or a byte n >= 128 and one byte repeated n - 126 times.
import {deflate, inflate} from './peer_deflate.js';

const kGraphicsRows = 200;
const kGraphicsRowBytes = 320;
const kTextRows = 25;
const kTextRowBytes = 160;
// A frame inflates to at most this much; anything larger is hostile.
const kLargestFrame = 1 << 16;
// Smaller than this (a move's frame, the board cleared), a frame goes as it is: deflating and
// inflating it took 0.1-0.3 ms of a key's way to the guest's picture here, for a few hundred
// bytes; a new screen's deflates to a fifth.
const kDeflateFrom = 1536;
const kGraphics = 1;
const kDeflated = 2;
const kChanges = 4;
const kLongestLiteral = 128;
const kLongestRun = 129;

// Video memory: the mode, the pixels, the text cells, the cursor, the generation.
function layout() {
  const at = Module._glimtok_video();
  return {mode: at, pixels: at + 1, cells: at + 64001, cursor: at + 68004,
          generation: at + 68016};
}

// A growing byte buffer.
class Bytes {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.length = 0;
  }

  push(byte) {
    if (this.length === this.bytes.length) {
      const larger = new Uint8Array(2 * this.length);
      larger.set(this.bytes);
      this.bytes = larger;
    }
    this.bytes[this.length++] = byte;
  }

  get view() {
    return this.bytes.subarray(0, this.length);
  }

  clear() {
    this.length = 0;
    return this;
  }
}

// A row's bytes in runs.
function putRuns(row, out) {
  let i = 0;
  while (i < row.length) {
    let run = 1;
    while (i + run < row.length && run < kLongestRun && row[i + run] === row[i]) ++run;
    if (run >= 3) {
      out.push(126 + run);
      out.push(row[i]);
      i += run;
      continue;
    }
    // Bytes as they are, up to the next run of three.
    let end = i + 1;
    while (end < row.length && end - i < kLongestLiteral &&
           !(end + 2 < row.length && row[end] === row[end + 1] && row[end] === row[end + 2])) {
      ++end;
    }
    out.push(end - i - 1);
    for (let j = i; j < end; ++j) out.push(row[j]);
    i = end;
  }
}

// A row's runs from `bytes` at `at` into `row`: where they end, or -1 when they do not fill it
// exactly.
function takeRuns(bytes, at, row) {
  let filled = 0;
  while (filled < row.length) {
    if (at >= bytes.length) return -1;
    const head = bytes[at++];
    if (head < 128) {
      const count = head + 1;
      if (filled + count > row.length || at + count > bytes.length) return -1;
      row.set(bytes.subarray(at, at + count), filled);
      at += count;
      filled += count;
    } else {
      const count = head - 126;
      if (filled + count > row.length || at >= bytes.length) return -1;
      row.fill(bytes[at++], filled, filled + count);
      filled += count;
    }
  }
  return at;
}

// Graphics rows go at four pixels a byte.
function packPixels(memory, start, into) {
  for (let i = 0; i < into.length; ++i) {
    const at = start + 4 * i;
    into[i] = (memory[at] & 3) << 6 | (memory[at + 1] & 3) << 4 | (memory[at + 2] & 3) << 2 |
              (memory[at + 3] & 3);
  }
}

// The host's frames: each compared with the one sent before.
export class FramePacker {
  constructor() {
    this.sent = null;
    // Video memory as it was sent and as it is now, in two buffers that take turns: a frame
    // a key waits for allocates next to nothing.
    this.copies = [new Uint8Array(kGraphicsRows * kGraphicsRowBytes),
                   new Uint8Array(kGraphicsRows * kGraphicsRowBytes)];
    this.rowsAsThey = new Bytes();
    this.rowsChanged = new Bytes();
  }

  // The next guest starts from nothing.
  reset() {
    this.sent = null;
  }

  // The frame for what changed; null when nothing did.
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
    const memory = this.copies[0].subarray(0, rows * rowBytes);
    memory.set(HEAPU8.subarray(start, start + rows * rowBytes));
    this.copies.reverse();
    const full = !sent || sent.graphics !== graphics;
    // Whole words compared: the copy is aligned where video memory is not.
    const words = new Uint32Array(memory.buffer);
    const before = full ? null : new Uint32Array(sent.memory.buffer);
    const wordsPerRow = rowBytes / 4;
    const packedBytes = graphics ? rowBytes / 4 : rowBytes;
    const packed = new Uint8Array(packedBytes);
    const packedBefore = new Uint8Array(packedBytes);
    // The changed rows as they are, and as what changed in them: whichever is smaller goes
    // (a move changes a few pixels of a row; a new screen is smaller as itself).
    const rowsAsThey = this.rowsAsThey.clear();
    const rowsChanged = this.rowsChanged.clear();
    for (let r = 0; r < rows; ++r) {
      if (!full) {
        let same = true;
        for (let w = r * wordsPerRow; w < (r + 1) * wordsPerRow && same; ++w) {
          same = words[w] === before[w];
        }
        if (same) continue;
      }
      if (graphics) {
        packPixels(memory, r * rowBytes, packed);
      } else {
        packed.set(memory.subarray(r * rowBytes, (r + 1) * rowBytes));
      }
      rowsAsThey.push(r);
      putRuns(packed, rowsAsThey);
      if (!full) {
        if (graphics) {
          packPixels(sent.memory, r * rowBytes, packedBefore);
        } else {
          packedBefore.set(sent.memory.subarray(r * rowBytes, (r + 1) * rowBytes));
        }
        for (let i = 0; i < packedBytes; ++i) packed[i] ^= packedBefore[i];
        rowsChanged.push(r);
        putRuns(packed, rowsChanged);
      }
    }
    const changedCursor = !sent || sent.row !== row || sent.column !== column;
    this.sent = {generation, graphics, memory, row, column};
    if (!rowsAsThey.length && !changedCursor) return null;
    const changes = !full && rowsChanged.length < rowsAsThey.length;
    const body = changes ? rowsChanged : rowsAsThey;
    const flags = (graphics ? kGraphics : 0) | (changes ? kChanges : 0);
    const frame = (head, bytes) => {
      const whole = new Uint8Array(3 + bytes.length);
      whole.set([head, row, column]);
      whole.set(bytes, 3);
      return whole.buffer;
    };
    if (body.length < kDeflateFrom) return frame(flags, body.view);
    const deflated = deflate(body.view);
    return deflated.length < body.length ? frame(flags | kDeflated, deflated)
                                         : frame(flags, body.view);
  }
}

// Room for a frame's rows as they are decoded.
const scratch = new Uint8Array(2 * kGraphicsRows * (kGraphicsRowBytes / 4 + 1));

// A frame from the host into this page's video memory: false when it is malformed.
export function unpackFrame(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes.length < 3 || bytes[0] > (kGraphics | kDeflated | kChanges)) return false;
  const body = bytes[0] & kDeflated ? inflate(bytes.subarray(3), kLargestFrame)
                                    : bytes.subarray(3);
  return body !== null && putRows(bytes[0], bytes[1], bytes[2], body);
}

function putRows(flags, row, column, body) {
  const graphics = (flags & kGraphics) !== 0;
  const changes = (flags & kChanges) !== 0;
  if (row >= kTextRows || column >= 80) return false;
  const video = layout();
  // Changes apply only to the mode they were made in.
  if (changes && (HEAPU8[video.mode] === 1) !== graphics) return false;
  const rows = graphics ? kGraphicsRows : kTextRows;
  const rowBytes = graphics ? kGraphicsRowBytes : kTextRowBytes;
  const packedBytes = graphics ? rowBytes / 4 : rowBytes;
  // Every row decoded before any is written: a malformed frame changes nothing. A row
  // may come more than once (it changes as it would), up to twice the screen's.
  const lines = scratch.subarray(0, 2 * rows * (packedBytes + 1));
  let decoded = 0;
  for (let at = 0; at < body.length; decoded += packedBytes + 1) {
    const r = body[at];
    if (r >= rows || decoded + packedBytes + 1 > lines.length) return false;
    lines[decoded] = r;
    at = takeRuns(body, at + 1, lines.subarray(decoded + 1, decoded + 1 + packedBytes));
    if (at < 0) return false;
  }
  const heap = HEAPU8;
  heap[video.mode] = graphics ? 1 : 0;
  HEAP32[video.cursor >> 2] = row;
  HEAP32[(video.cursor >> 2) + 1] = column;
  for (let at = 0; at < decoded; at += packedBytes + 1) {
    const given = lines.subarray(at + 1, at + 1 + packedBytes);
    const out = heap.subarray((graphics ? video.pixels : video.cells) + lines[at] * rowBytes,
                              (graphics ? video.pixels : video.cells) + (lines[at] + 1) * rowBytes);
    if (graphics) {
      for (let j = 0; j < packedBytes; ++j) {
        const byte = given[j];
        const k = 4 * j;
        if (changes) {
          out[k] ^= byte >> 6;
          out[k + 1] ^= byte >> 4 & 3;
          out[k + 2] ^= byte >> 2 & 3;
          out[k + 3] ^= byte & 3;
        } else {
          out[k] = byte >> 6;
          out[k + 1] = byte >> 4 & 3;
          out[k + 2] = byte >> 2 & 3;
          out[k + 3] = byte & 3;
        }
      }
    } else if (changes) {
      for (let j = 0; j < packedBytes; ++j) out[j] ^= given[j];
    } else {
      out.set(given);
    }
  }
  return true;
}
