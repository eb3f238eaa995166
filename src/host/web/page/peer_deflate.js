// Raw deflate (RFC 1951) at once, for the link's frames. The browser's
// CompressionStream takes a few thread hops each way, a millisecond or two
// before a frame may leave and again before it is shown; a frame is a few
// hundred bytes to a few kilobytes, which this does in microseconds. The
// deflater finds repeats and codes them with the fixed Huffman codes; the
// inflater reads every kind of block, and stops at a bound it is given.

const kLengthBase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67,
                     83, 99, 115, 131, 163, 195, 227, 258];
const kLengthExtra = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5,
                      5, 5, 0];
const kDistanceBase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
                       769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const kDistanceExtra = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
                        11, 11, 12, 12, 13, 13];
const kCodeLengthOrder = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const kEndOfBlock = 256;
const kShortest = 3;
const kLongest = 258;
const kWindow = 32768;
const kHashBits = 12;
// Candidates tried for each repeat: enough for a screen's rows, few enough to stay quick.
const kChain = 16;

// The fixed literal/length code: its lengths, and each code bit-reversed, as it is written.
const kFixedLengths = Uint8Array.from({length: 288},
                                      (_, v) => (v < 144 ? 8 : v < 256 ? 9 : v < 280 ? 7 : 8));
function reversed(code, length) {
  let result = 0;
  for (let i = 0; i < length; ++i, code >>= 1) result = result << 1 | code & 1;
  return result;
}
const kFirstCode = [[0, 0x30], [144, 0x190], [256, 0], [280, 0xC0]];
const kFixedCodes = Uint16Array.from({length: 288}, (_, v) => {
  const [first, code] = kFirstCode.findLast(([from]) => v >= from);
  return reversed(code + v - first, kFixedLengths[v]);
});
// The length code of each repeat's length.
const kLengthCode = Uint8Array.from(
    {length: kLongest + 1}, (_, n) => Math.max(0, kLengthBase.findLastIndex((base) => base <= n)));

class BitWriter {
  constructor(capacity) {
    this.bytes = new Uint8Array(capacity);
    this.at = 0;
    this.bits = 0;
    this.count = 0;
  }

  // At most 16 bits, the first of them lowest.
  put(value, length) {
    this.bits |= value << this.count;
    this.count += length;
    while (this.count >= 8) {
      this.bytes[this.at++] = this.bits & 255;
      this.bits >>>= 8;
      this.count -= 8;
    }
  }

  symbol(value) {
    this.put(kFixedCodes[value], kFixedLengths[value]);
  }

  finish() {
    if (this.count) this.bytes[this.at++] = this.bits & 255;
    return this.bytes.subarray(0, this.at);
  }
}

function putRepeat(out, length, distance) {
  const code = kLengthCode[length];
  out.symbol(257 + code);
  out.put(length - kLengthBase[code], kLengthExtra[code]);
  let d = kDistanceBase.length - 1;
  while (kDistanceBase[d] > distance) --d;
  out.put(reversed(d, 5), 5);
  out.put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// Where each hash of three bytes was last seen, and where before that; kept from frame to
// frame.
const head = new Int32Array(1 << kHashBits);
let previous = new Int32Array(1 << 16);

// One final block with the fixed codes.
export function deflate(input) {
  const n = input.length;
  // A literal takes at most 9 bits.
  const out = new BitWriter(n + (n >> 3) + 8);
  out.put(0b011, 3);
  head.fill(-1);
  if (previous.length < n) previous = new Int32Array(n);
  const hash = (i) => (input[i] << 8 ^ input[i + 1] << 4 ^ input[i + 2]) & (1 << kHashBits) - 1;
  const insert = (i) => {
    const h = hash(i);
    previous[i] = head[h];
    head[h] = i;
  };
  let i = 0;
  while (i < n) {
    let best = 0;
    let distance = 0;
    if (i + kShortest <= n) {
      const longest = Math.min(kLongest, n - i);
      let chain = kChain;
      for (let from = head[hash(i)]; from >= 0 && i - from <= kWindow && chain-- > 0;
           from = previous[from]) {
        if (input[from + best] !== input[i + best]) continue;
        let length = 0;
        while (length < longest && input[from + length] === input[i + length]) ++length;
        if (length > best) {
          best = length;
          distance = i - from;
          if (length === longest) break;
        }
      }
      insert(i);
    }
    if (best >= kShortest) {
      putRepeat(out, best, distance);
      for (let j = i + 1; j < i + best && j + kShortest <= n; ++j) insert(j);
      i += best;
    } else {
      out.symbol(input[i++]);
    }
  }
  out.symbol(kEndOfBlock);
  return out.finish();
}

// A canonical Huffman code as counts of each length and its symbols in order; null for
// lengths that no code has (more codes of a length than there is room for).
function huffman(lengths) {
  const counts = new Uint16Array(16);
  for (const length of lengths) ++counts[length];
  counts[0] = 0;
  let left = 1;
  for (let length = 1; length < 16; ++length) {
    left = 2 * left - counts[length];
    if (left < 0) return null;
  }
  const offsets = new Uint16Array(16);
  for (let length = 1; length < 15; ++length) {
    offsets[length + 1] = offsets[length] + counts[length];
  }
  const symbols = new Uint16Array(lengths.length);
  lengths.forEach((length, symbol) => {
    if (length) symbols[offsets[length]++] = symbol;
  });
  return {counts, symbols};
}

let fixedCodes = null;

// Thrown inside inflate() for input that is no deflate stream or inflates beyond its bound.
const kBad = Symbol('bad');

class BitReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 0;
    this.bits = 0;
    this.count = 0;
  }

  take(length) {
    while (this.count < length) {
      if (this.at >= this.bytes.length) throw kBad;
      this.bits |= this.bytes[this.at++] << this.count;
      this.count += 8;
    }
    const value = this.bits & (1 << length) - 1;
    this.bits >>>= length;
    this.count -= length;
    return value;
  }

  decode({counts, symbols}) {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; ++length) {
      code |= this.take(1);
      const count = counts[length];
      if (code - first < count) return symbols[index + code - first];
      index += count;
      first = first + count << 1;
      code <<= 1;
    }
    throw kBad;
  }

  // To the next whole byte: what is left of this one is dropped.
  align() {
    this.bits = 0;
    this.count = 0;
  }
}

class ByteOutput {
  constructor(largest, guess) {
    this.largest = largest;
    this.bytes = new Uint8Array(Math.min(largest, guess));
    this.length = 0;
  }

  room(count) {
    const wanted = this.length + count;
    if (wanted <= this.bytes.length) return;
    if (wanted > this.largest) throw kBad;
    const larger = new Uint8Array(Math.min(this.largest, Math.max(wanted, 2 * this.bytes.length)));
    larger.set(this.bytes.subarray(0, this.length));
    this.bytes = larger;
  }

  push(byte) {
    this.room(1);
    this.bytes[this.length++] = byte;
  }

  repeat(length, distance) {
    if (distance > this.length) throw kBad;
    this.room(length);
    const bytes = this.bytes;
    // Byte by byte: a repeat may overlap what it makes.
    for (let end = this.length + length; this.length < end; ++this.length) {
      bytes[this.length] = bytes[this.length - distance];
    }
  }
}

function stored(input, out) {
  input.align();
  const length = input.take(16);
  if ((length ^ input.take(16)) !== 0xFFFF || input.at + length > input.bytes.length) throw kBad;
  out.room(length);
  out.bytes.set(input.bytes.subarray(input.at, input.at + length), out.length);
  out.length += length;
  input.at += length;
}

function dynamicCodes(input) {
  const literals = input.take(5) + 257;
  const distances = input.take(5) + 1;
  const lengthCodes = input.take(4) + 4;
  if (literals > 286 || distances > 30) throw kBad;
  const codeLengths = new Uint8Array(19);
  for (let i = 0; i < lengthCodes; ++i) codeLengths[kCodeLengthOrder[i]] = input.take(3);
  const lengthCode = huffman(codeLengths);
  if (!lengthCode) throw kBad;
  const lengths = new Uint8Array(literals + distances);
  for (let i = 0; i < lengths.length;) {
    const symbol = input.decode(lengthCode);
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    if (symbol === 16 && i === 0) throw kBad;
    const [value, count] = symbol === 16 ? [lengths[i - 1], 3 + input.take(2)]
        : symbol === 17 ? [0, 3 + input.take(3)] : [0, 11 + input.take(7)];
    if (i + count > lengths.length) throw kBad;
    lengths.fill(value, i, i + count);
    i += count;
  }
  const literal = huffman(lengths.subarray(0, literals));
  const distance = huffman(lengths.subarray(literals));
  if (!literal || !distance) throw kBad;
  return [literal, distance];
}

function coded(input, out, literal, distance) {
  for (;;) {
    const symbol = input.decode(literal);
    if (symbol < 256) {
      out.push(symbol);
    } else if (symbol === kEndOfBlock) {
      return;
    } else {
      const code = symbol - 257;
      if (code >= kLengthBase.length) throw kBad;
      const length = kLengthBase[code] + input.take(kLengthExtra[code]);
      // At most 30 distance codes have a length, so d is one of the table's.
      const d = input.decode(distance);
      out.repeat(length, kDistanceBase[d] + input.take(kDistanceExtra[d]));
    }
  }
}

// The bytes that `bytes` inflates to, or null when they are no deflate stream or would
// inflate to more than `largest` bytes.
export function inflate(bytes, largest) {
  const input = new BitReader(bytes);
  const out = new ByteOutput(largest, 4 * bytes.length + 256);
  try {
    for (let last = 0; !last;) {
      last = input.take(1);
      const type = input.take(2);
      if (type === 0) {
        stored(input, out);
      } else if (type === 1) {
        fixedCodes = fixedCodes || [huffman(kFixedLengths), huffman(new Uint8Array(30).fill(5))];
        coded(input, out, ...fixedCodes);
      } else if (type === 2) {
        coded(input, out, ...dynamicCodes(input));
      } else {
        return null;
      }
    }
  } catch (error) {
    if (error === kBad) return null;
    throw error;
  }
  return out.bytes.subarray(0, out.length);
}
