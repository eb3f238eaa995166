#!/usr/bin/env node
// The link's deflate against Node's zlib, both ways: what the page deflates
// zlib inflates to the same bytes, within a seventh of zlib's best size, and
// what zlib deflates (stored, fixed and dynamic blocks) the page inflates to
// the same bytes. Streams that are no deflate, cut short, or that inflate
// beyond their bound give null, and never throw.
// Usage: peer_deflate_test.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, '../../src/host/web/page/peer_deflate.js'));
// The page's module as it is (its folder is no package of Node's modules).
const {codeLengths, deflate, inflate} = await import(`data:text/javascript;base64,${source.toString('base64')}`);

// Bytes that never repeat in a way deflate could use.
function noise(count, seed) {
  const bytes = new Uint8Array(count);
  for (let i = 0; i < count; ++i) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    bytes[i] = seed >>> 24;
  }
  return bytes;
}
const concat = (...parts) => Uint8Array.from(parts.flatMap((part) => Array.from(part)));
// A frame of a whole screen: each row's number and its bytes in runs, as peer_frames.js
// writes them.
const screenRows = Uint8Array.from(Array.from({length: 200}, (_, r) =>
  [r, 126 + 40, r % 3 ? 0x00 : 0x55, 126 + 40, 0xAA]).flat());
const far = noise(33000, 7);
// A few byte values far apart, each gap between them a run of unused codes of another length.
const spread = [0, 4, 15, 26, 40, 80, 150, 250];

const inputs = [
  ['nothing', new Uint8Array(0)],
  ['one byte', Uint8Array.of(7)],
  ['a run longer than the longest repeat', new Uint8Array(5000).fill(0x55)],
  ['a whole screen of rows', screenRows],
  ['bytes that do not repeat', noise(3000, 1)],
  ['a repeat further back than the window', concat(far, far.subarray(0, 3000))],
  ['words', new TextEncoder().encode('{"words":"Player One, your move"}'.repeat(40))],
  ['a few byte values far apart', noise(2000, 5).map((byte) => spread[byte & 7])],
];

const same = (a, b) => a !== null && Buffer.from(a).equals(Buffer.from(b));
const faults = [];

const {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE} = zlib.constants;
for (const [what, input] of inputs) {
  const deflated = deflate(input);
  let theirs = null;
  try {
    theirs = zlib.inflateRawSync(deflated);
  } catch (error) {
    faults.push(`${what}: zlib refuses it: ${error.message}`);
  }
  if (theirs && !same(theirs, input)) faults.push(`${what}: zlib inflates otherwise`);
  if (!same(inflate(deflated, 1 << 20), input)) faults.push(`${what}: inflates otherwise`);
  // Within a seventh of zlib's best, which looks further for repeats (where that deflates
  // at all: else the frame goes as it is).
  const zlibs = zlib.deflateRawSync(input, {level: 9}).length;
  if (zlibs < input.length && deflated.length > zlibs * 8 / 7 + 2) {
    faults.push(`${what}: ${input.length} B deflate to ${deflated.length} B, zlib's ${zlibs} B`);
  }
}

const zlibOptions = [['stored', {level: 0}], ['fast', {level: 1}], ['best', {level: 9}],
                     ['fixed codes', {strategy: Z_FIXED}],
                     ['Huffman only', {strategy: Z_HUFFMAN_ONLY}], ['runs', {strategy: Z_RLE}]];
for (const [what, input] of inputs) {
  for (const [how, options] of zlibOptions) {
    if (!same(inflate(zlib.deflateRawSync(input, options), 1 << 20), input)) {
      faults.push(`${what}, zlib's ${how}: inflates otherwise`);
    }
  }
}

// Counts as the Fibonacci numbers, whose best code is as long as there are symbols: cut to
// deflate's longest, and still a code (no more codes of a length than there is room for).
const fibonacci = [1, 1];
while (fibonacci.length < 30) fibonacci.push(fibonacci.at(-1) + fibonacci.at(-2));
for (const [counts, limit] of [[fibonacci, 15], [fibonacci.slice(0, 19), 7]]) {
  const lengths = codeLengths(Uint32Array.from(counts), limit);
  const room = lengths.reduce((sum, length) => sum + 2 ** -length, 0);
  if (Math.max(...lengths) > limit || Math.min(...lengths) < 1 || room > 1) {
    faults.push(`${counts.length} Fibonacci counts within ${limit} bits: lengths ${lengths}`);
  }
}

// Hand-made streams: bits in the order deflate reads them, Huffman codes highest bit first.
function bits(...fields) {
  const bytes = [];
  let value = 0;
  let count = 0;
  for (const [field, length, code] of fields) {
    for (let i = 0; i < length; ++i) {
      value |= (code ? field >> (length - 1 - i) : field >> i) & 1 ? 1 << count : 0;
      if (++count === 8) {
        bytes.push(value);
        value = count = 0;
      }
    }
  }
  if (count) bytes.push(value);
  return Uint8Array.from(bytes);
}
const fixedBlock = [1, 1];
const fixedType = [1, 2];
const end = [0, 7, true];
const letterA = [0x30 + 0x41, 8, true];
const words = new TextEncoder().encode('one two three '.repeat(30));
const bomb = zlib.deflateRawSync(new Uint8Array(100000));
const bad = [
  ['more than the bound', bomb, 65536],
  ['cut short', deflate(words).subarray(0, 12), 1 << 20],
  ['no final block', zlib.deflateRawSync(words, {finishFlush: zlib.constants.Z_SYNC_FLUSH}),
   1 << 20],
  ['a block of the reserved type', bits(fixedBlock, [3, 2]), 1 << 20],
  ['a stored block whose length is not checked', Uint8Array.of(1, 5, 0, 5, 0, 1, 2, 3, 4, 5),
   1 << 20],
  ['a stored block longer than the stream', Uint8Array.of(1, 9, 0, 0xF6, 0xFF, 1, 2), 1 << 20],
  ['a repeat from before the start',
   bits(fixedBlock, fixedType, [1, 7, true], [0, 5, true], end), 1 << 20],
  ['a length code past the table', bits(fixedBlock, fixedType, [0xC6, 8, true], end), 1 << 20],
  ['a distance code past the table',
   bits(fixedBlock, fixedType, letterA, [1, 7, true], [30, 5, true], end), 1 << 20],
  // Three codes of one bit, for the code lengths: 0, 1 and 18; then lengths that would
  // make a good code of 'A' and the end.
  ['more codes of a length than there is room for',
   bits(fixedBlock, [2, 2], [0, 5], [0, 5], [14, 4], [0, 3], [0, 3], [1, 3], [1, 3],
        ...Array(13).fill([0, 3]), [1, 3],
        ...Array.from({length: 258}, (_, i) => [i === 65 || i === 256 ? 1 : 0, 1]), [0, 1],
        [1, 1]), 1 << 20],
];
for (const [what, stream, largest] of bad) {
  const got = inflate(stream, largest);
  if (got !== null) faults.push(`${what}: inflated to ${got.length} bytes, not refused`);
}
if (!same(inflate(zlib.deflateRawSync(new Uint8Array(65536)), 65536), new Uint8Array(65536))) {
  faults.push('a stream of exactly the bound is refused');
}
// Anything at all: null or bytes within the bound, never an exception.
for (let i = 0; i < 3000; ++i) {
  const stream = noise(i % 97, i + 1);
  try {
    const got = inflate(stream, 4096);
    if (got !== null && got.length > 4096) faults.push(`noise ${i}: ${got.length} bytes`);
  } catch (error) {
    faults.push(`noise ${i}: ${error.message}`);
    break;
  }
}

console.log(`${faults.length ? 'not ok' : 'ok'} - the link's deflate` +
            faults.map((fault) => `\n    ${fault}`).join(''));
process.exit(faults.length ? 1 : 0);
