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
  fs.rmSync(folder, {recursive: true, force: true});
  return result;
}
