// The replay tool's record of a key script, as the browser tests compare pages with it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';

export function replay(tool, script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-web-'));
  const run = spawnSync(tool, ['--out', folder, script], {encoding: 'utf8'});
  const result = {
    exitCode: run.status,
    output: run.stdout,
    error: run.stderr.replace('glimtok-replay: key script ended\n', ''),
    picture: readPng(fs.readFileSync(path.join(folder, 'final.png'))),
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
