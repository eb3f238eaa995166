// Raw deflate (RFC 1951) at once, for the link's frames. The browser's
// CompressionStream takes a few thread hops each way, a millisecond or two
// before a frame may leave and again before it is shown; a frame is a few
// kilobytes, which this does in well under a millisecond. The deflater finds
// repeats and codes them with codes made for them, or the fixed codes where
// those are as short; the inflater reads every kind of block, and stops at a
// bound it is given.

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

  finish() {
    if (this.count) this.bytes[this.at++] = this.bits & 255;
    return this.bytes.subarray(0, this.at);
  }
}

const distanceCode = (distance) => {
  let d = kDistanceBase.length - 1;
  while (kDistanceBase[d] > distance) --d;
  return d;
};

// A code as it is written: each symbol's length and its code bit-reversed.
function written(lengths) {
  const counts = new Uint16Array(16);
  for (const length of lengths) ++counts[length];
  counts[0] = 0;
  const next = new Uint16Array(16);
  for (let length = 1, code = 0; length < 16; ++length) {
    code = code + counts[length - 1] << 1;
    next[length] = code;
  }
  const codes = Uint16Array.from(lengths, (length) => (length ? reversed(next[length]++, length)
                                                              : 0));
  return {lengths, codes};
}
const kFixed = [written(kFixedLengths), written(new Uint8Array(30).fill(5))];

// Huffman code lengths for these counts, none longer than `limit`: where the best code is
// longer, the counts are evened out until it is not.
export function codeLengths(counts, limit) {
  const lengths = new Uint8Array(counts.length);
  let weights = Array.from(counts);
  for (;;) {
    const leaves = [];
    weights.forEach((weight, symbol) => weight && leaves.push(symbol));
    if (leaves.length < 2) {
      for (const symbol of leaves) lengths[symbol] = 1;
      return lengths;
    }
    leaves.sort((a, b) => weights[a] - weights[b] || a - b);
    // The leaves in order, then each node made, lightest two first: nodes come out in order.
    const n = leaves.length;
    const weight = new Float64Array(2 * n - 1);
    const parent = new Int32Array(2 * n - 1);
    leaves.forEach((symbol, i) => (weight[i] = weights[symbol]));
    let leaf = 0;
    let node = n;
    const lightest = () => (leaf < n && (node >= made || weight[leaf] <= weight[node]) ? leaf++
                                                                                      : node++);
    let made = n;
    for (; made < 2 * n - 1; ++made) {
      const a = lightest();
      const b = lightest();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
    }
    const depth = new Uint8Array(2 * n - 1);
    for (let i = 2 * n - 3; i >= 0; --i) depth[i] = depth[parent[i]] + 1;
    if (depth.subarray(0, n).every((length) => length <= limit)) {
      leaves.forEach((symbol, i) => (lengths[symbol] = depth[i]));
      return lengths;
    }
    weights = weights.map((weight) => (weight ? (weight >> 1) + 1 : 0));
  }
}

// The code lengths in runs: [symbol, extra bits' value, their count].
function lengthRuns(lengths) {
  const runs = [];
  for (let i = 0; i < lengths.length;) {
    const length = lengths[i];
    let run = 1;
    while (i + run < lengths.length && lengths[i + run] === length) ++run;
    if (length === 0 && run >= 3) {
      const taken = Math.min(run, 138);
      runs.push(taken >= 11 ? [18, taken - 11, 7] : [17, taken - 3, 3]);
      i += taken;
    } else if (length !== 0 && run >= 4) {
      runs.push([length, 0, 0]);
      const taken = Math.min(run - 1, 6);
      runs.push([16, taken - 3, 2]);
      i += 1 + taken;
    } else {
      runs.push([length, 0, 0]);
      ++i;
    }
  }
  return runs;
}

const sum = (counts, lengths) => counts.reduce((total, count, i) => total + count * lengths[i], 0);

// Codes made for these counts, and the bits that describing them takes; null where the fixed
// codes are as short.
function madeCodes(literalCounts, distanceCounts) {
  const literal = codeLengths(literalCounts, 15);
  const distance = codeLengths(distanceCounts, 15);
  let literals = 286;
  while (literals > 257 && !literal[literals - 1]) --literals;
  let distances = 30;
  while (distances > 1 && !distance[distances - 1]) --distances;
  const runs = lengthRuns([...literal.subarray(0, literals), ...distance.subarray(0, distances)]);
  const runCounts = new Uint32Array(19);
  for (const [symbol] of runs) ++runCounts[symbol];
  const lengthCode = written(codeLengths(runCounts, 7));
  let lengthCodes = 19;
  while (lengthCodes > 4 && !lengthCode.lengths[kCodeLengthOrder[lengthCodes - 1]]) --lengthCodes;
  const header = 14 + 3 * lengthCodes + runs.reduce(
      (total, [symbol, , extra]) => total + lengthCode.lengths[symbol] + extra, 0);
  const bits = header + sum(literalCounts, literal) + sum(distanceCounts, distance);
  if (bits >= sum(literalCounts, kFixedLengths) + sum(distanceCounts, kFixed[1].lengths)) {
    return null;
  }
  return {literal: written(literal), distance: written(distance), literals, distances,
          lengthCode, lengthCodes, runs};
}

// Where each hash of three bytes was last seen, and where before that; kept from frame to
// frame.
const head = new Int32Array(1 << kHashBits);
let previous = new Int32Array(1 << 16);

// The input as literals (a byte) and repeats (length << 16 | distance), and how often each
// literal/length code and each distance code comes.
function repeats(input) {
  const n = input.length;
  const tokens = new Uint32Array(n);
  let count = 0;
  const literalCounts = new Uint32Array(286);
  const distanceCounts = new Uint32Array(30);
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
      tokens[count++] = best << 16 | distance;
      ++literalCounts[257 + kLengthCode[best]];
      ++distanceCounts[distanceCode(distance)];
      for (let j = i + 1; j < i + best && j + kShortest <= n; ++j) insert(j);
      i += best;
    } else {
      ++literalCounts[input[i]];
      tokens[count++] = input[i++];
    }
  }
  ++literalCounts[kEndOfBlock];
  return {tokens: tokens.subarray(0, count), literalCounts, distanceCounts};
}

// One final block, with codes made for these bytes where that is shorter (a whole screen),
// else with the fixed codes.
export function deflate(input) {
  const {tokens, literalCounts, distanceCounts} = repeats(input);
  const made = madeCodes(literalCounts, distanceCounts);
  // A literal takes at most 15 bits, a code length's description less than a byte each.
  const out = new BitWriter(2 * input.length + 320);
  let [literal, distance] = kFixed;
  if (made) {
    out.put(0b101, 3);
    out.put(made.literals - 257, 5);
    out.put(made.distances - 1, 5);
    out.put(made.lengthCodes - 4, 4);
    for (let i = 0; i < made.lengthCodes; ++i) {
      out.put(made.lengthCode.lengths[kCodeLengthOrder[i]], 3);
    }
    for (const [symbol, value, extra] of made.runs) {
      out.put(made.lengthCode.codes[symbol], made.lengthCode.lengths[symbol]);
      out.put(value, extra);
    }
    ({literal, distance} = made);
  } else {
    out.put(0b011, 3);
  }
  for (const token of tokens) {
    if (token < 256) {
      out.put(literal.codes[token], literal.lengths[token]);
      continue;
    }
    const length = token >>> 16;
    const code = kLengthCode[length];
    out.put(literal.codes[257 + code], literal.lengths[257 + code]);
    out.put(length - kLengthBase[code], kLengthExtra[code]);
    const far = token & 0xFFFF;
    const d = distanceCode(far);
    out.put(distance.codes[d], distance.lengths[d]);
    out.put(far - kDistanceBase[d], kDistanceExtra[d]);
  }
  out.put(literal.codes[kEndOfBlock], literal.lengths[kEndOfBlock]);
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
