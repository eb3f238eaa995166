// The replay tool's record of a key script, as the browser tests compare pages with it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';

// The graphics palette's colours, as the page's picture() numbers them.
export const kGraphicsPalette = [0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA];

export function replay(tool, script, extra = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-web-'));
  const run = spawnSync(tool, [...extra, '--out', folder, script], {encoding: 'utf8'});
  const delays = fs.readdirSync(folder).filter((name) => name.endsWith('-delay.png')).sort();
  const result = {
    exitCode: run.status,
    output: run.stdout,
    error: run.stderr.replace('glimtok-replay: key script ended\n', ''),
    picture: readPng(fs.readFileSync(path.join(folder, 'final.png'))),
    // The screen at the start of the last delay.
    lastDelay: delays.length ? readPng(fs.readFileSync(path.join(folder, delays.at(-1)))) : null,
    speakerLog: fs.readFileSync(path.join(folder, 'speaker.log'), 'utf8').split('\n')
                    .filter(Boolean),
  };
  // The speaker's samples (16-bit mono) from the data chunk of speaker.wav.
  const wave = fs.readFileSync(path.join(folder, 'speaker.wav'));
  for (let at = 12; at + 8 <= wave.length; at += 8 + wave.readUInt32LE(at + 4)) {
    if (wave.toString('latin1', at, at + 4) !== 'data') continue;
    const data = wave.subarray(at + 8, at + 8 + wave.readUInt32LE(at + 4));
    result.speakerSamples = Int16Array.from({length: data.length / 2},
                                            (_, i) => data.readInt16LE(2 * i));
  }
  result.speakerRate = wave.readUInt32LE(24);
  fs.rmSync(folder, {recursive: true, force: true});
  return result;
}

// How many pixels of a graphics picture (palette numbers) differ from a PNG's.
export function differing(shown, png) {
  let count = 0;
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      if (kGraphicsPalette[shown[y * png.width + x]] !== png.rgb(x, y)) ++count;
    }
  }
  return count;
}

// Waits until the page's picture is the PNG's; the milliseconds that took, or null (and a
// fault) when it never was.
export async function waitForPicture(page, png, what, faults, timeoutMs = 6000) {
  const start = Date.now();
  let off = -1;
  while (Date.now() - start < timeoutMs) {
    const pixels = await page.evaluate(() => {
      const p = glimtok.picture();
      return p && p.mode === 'graphics' ? Array.from(p.pixels) : null;
    });
    if (pixels) {
      off = differing(pixels, png);
      if (!off) return Date.now() - start;
    }
    await page.waitForTimeout(20);
  }
  faults.push(`${what}: ${off} pixels differ from the replay's`);
  return null;
}
