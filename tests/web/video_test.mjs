#!/usr/bin/env node
// The replay tool's WebM and MP4 in Chromium, as a player opens them: each plays
// to its end without an error, 960x720, as long as ffprobe says, and its last
// frame is the final screen (the farewell's text, sharp).
//
// Usage: video_test.mjs --replay PATH [--chromium PATH]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';
import { chromiumArguments } from './chromium.mjs';
import { commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();
if (!fs.existsSync(options.chromium)) {
  console.log(`SKIP: no Chromium at ${options.chromium} (Debian's chromium package)`);
  process.exit(77);
}
const {chromium} = await import('playwright-core');

// Each format as its file's extension names it, and the type a page gives it.
const kFormats = [{extension: 'webm', type: 'video/webm'}, {extension: 'mp4', type: 'video/mp4'}];

async function check({extension, type}, faults) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-video-'));
  try {
    // A short match at its pace, to its end and the farewell.
    const keys = path.join(folder, 'match.keys');
    fs.writeFileSync(keys, '{Wait 600}1\n{Wait 500}a\n{Wait 500}d\n{Wait 500}i\n{Wait 4500}x\n');
    const video = path.join(folder, `m.${extension}`);
    const out = path.join(folder, 'record');
    const made = spawnSync(options.replay, ['--pace', '--video', video, '--out', out, '@' + keys],
                           {encoding: 'utf8'});
    if (made.status !== 0) throw new Error(`glimtok-replay ended with ${made.status}: ${made.stderr}`);
    const probed = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of',
                                         'default=nw=1:nk=1', video], {encoding: 'utf8'});
    const duration = Number(probed.stdout.trim());
    const final = readPng(fs.readFileSync(path.join(out, 'final.png')));

    const browser = await chromium.launch({executablePath: options.chromium,
                                           args: chromiumArguments(), headless: true});
    try {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.setContent('<video></video><canvas width="960" height="720"></canvas>');
      const played = await page.evaluate(async ([base64, type]) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const element = document.querySelector('video');
        element.muted = true;
        element.src = URL.createObjectURL(new Blob([bytes], {type}));
        await new Promise((resolve, reject) => {
          element.onloadedmetadata = resolve;
          element.onerror = () => reject(new Error(`cannot load: ${element.error.message}`));
        });
        element.playbackRate = 8;
        const ended = new Promise((resolve, reject) => {
          element.onended = resolve;
          element.onerror = () => reject(new Error(`while playing: ${element.error.message}`));
        });
        await element.play();
        await ended;
        const canvas = document.querySelector('canvas');
        const context = canvas.getContext('2d');
        context.drawImage(element, 0, 0);
        return {width: element.videoWidth, height: element.videoHeight,
                duration: element.duration, currentTime: element.currentTime,
                pixels: Array.from(context.getImageData(0, 0, 960, 720).data)};
      }, [fs.readFileSync(video).toString('base64'), type]);
      if (played.width !== 960 || played.height !== 720) {
        faults.push(`the video is ${played.width}x${played.height}`);
      }
      if (Math.abs(played.duration - duration) > 0.05) {
        faults.push(`Chromium's duration ${played.duration} s, ffprobe's ${duration} s`);
      }
      if (Math.abs(played.currentTime - duration) > 0.05) {
        faults.push(`it ended at ${played.currentTime} s of ${duration} s`);
      }
      // The final screen's pixels, each source pixel 1.5 video pixels wide and 3.6 tall: the
      // centres of its blocks away from the seams, within the compression's error.
      let off = 0;
      let looked = 0;
      for (let y = 0; y < final.height; y += 3) {
        for (let x = 0; x < final.width; x += 2) {
          const vx = Math.floor((x + 0.5) * 960 / final.width);
          const vy = Math.floor((y + 0.5) * 720 / final.height);
          const at = (vy * 960 + vx) * 4;
          const rgb = final.rgb(x, y);
          const error = Math.abs(played.pixels[at] - (rgb >> 16)) +
                        Math.abs(played.pixels[at + 1] - (rgb >> 8 & 255)) +
                        Math.abs(played.pixels[at + 2] - (rgb & 255));
          if (error > 120) ++off;
          ++looked;
        }
      }
      if (off > looked / 50) faults.push(`${off} of ${looked} pixels of the last frame are off`);
      if (errors.length) faults.push(`page errors: ${errors.join('; ')}`);
    } finally {
      await browser.close();
    }
  } catch (error) {
    faults.push(error.message.split('\n')[0]);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

let failed = 0;
for (const format of kFormats) {
  const faults = [];
  await check(format, faults);
  console.log(`${faults.length ? 'not ok' : 'ok'} - a ${format.extension} video from the ` +
              'replay tool in Chromium' + faults.map((fault) => `\n    ${fault}`).join(''));
  if (faults.length) ++failed;
}
process.exit(failed ? 1 : 0);
