#!/usr/bin/env node
// Sharing a match from the page: the page keeps its session as a recording
// that the replay tool plays to the same screens; "Share" gives a link that,
// opened in a fresh browser, plays the recording at its pace to the same
// final picture and speaker log, whatever the viewer's page seats (the computer
// at Player Two), while the viewer's keys reach nothing until it is all typed; a damaged or foreign link is refused in one sentence and
// the title plays; a session too long for a link says so.
//
// Usage: share_test.mjs --site DIR --replay PATH [--chromium PATH]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';
import { checkSite, commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();
const kGraphicsPalette = [0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA];
const kTextPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                      0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                      0xFFFF55, 0xFFFFFF];
const kDesktop = {viewport: {width: 1280, height: 1000}, acceptDownloads: true};

// The replay tool's final screen and speaker log for a script (a recording's text too).
function replay(script) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-share-'));
  const file = path.join(folder, 'keys');
  fs.writeFileSync(file, script);
  const out = path.join(folder, 'record');
  const run = spawnSync(options.replay, ['--out', out, '@' + file], {encoding: 'utf8'});
  const result = {
    exitCode: run.status,
    final: readPng(fs.readFileSync(path.join(out, 'final.png'))),
    speakerLog: fs.readFileSync(path.join(out, 'speaker.log'), 'utf8').split('\n')
                    .filter(Boolean),
  };
  fs.rmSync(folder, {recursive: true, force: true});
  return result;
}

// How many pixels of the page's picture differ from the replay's PNG.
async function differing(page, png) {
  const shown = await page.evaluate(() => {
    const p = glimtok.picture();
    return p && {mode: p.mode, width: p.width, pixels: Array.from(p.pixels)};
  });
  if (!shown || shown.width !== png.width) return png.width * png.height;
  const palette = shown.mode === 'graphics' ? kGraphicsPalette : kTextPalette;
  let count = 0;
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      if (palette[shown.pixels[y * png.width + x]] !== png.rgb(x, y)) ++count;
    }
  }
  return count;
}

async function waitForPicture(page, png, what, faults, timeoutMs = 8000) {
  const start = Date.now();
  let off = -1;
  while (Date.now() - start < timeoutMs) {
    off = await differing(page, png);
    if (!off) return true;
    await page.waitForTimeout(25);
  }
  faults.push(`${what}: ${off} pixels differ from the replay's`);
  return false;
}

function sameLog(page, log, expected, what, faults) {
  if (JSON.stringify(log) !== JSON.stringify(expected)) {
    faults.push(`${what}: speaker log [${log.join(', ')}], the replay's ` +
                `[${expected.join(', ')}]`);
  }
}

// A code as the page packs one: the bytes, then their FNV-1a, in base64url.
function codeOf(bytes) {
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return Buffer.from([...bytes, hash >>> 24, hash >>> 16 & 255, hash >>> 8 & 255, hash & 255])
      .toString('base64url');
}

async function open(browser, url, permissions = []) {
  const context = await browser.newContext(kDesktop);
  if (permissions.length) await context.grantPermissions(permissions);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.glimtok && glimtok.state !== 'starting');
  return {context, page};
}

// Keys pressed one by one with a pause between, as a person plays.
async function play(page, keys, pauseMs) {
  for (const key of keys) {
    await page.waitForTimeout(pauseMs);
    await page.keyboard.press(key);
  }
}

// A recording: its lines of "{Wait N}" and a key, and the sum of its waits.
function readRecording(text, faults, what) {
  const lines = text.split('\n').filter(Boolean);
  let waits = 0;
  const keys = [];
  for (const line of lines) {
    const parts = line.match(/^\{Wait (\d+)\}(.+)$/);
    if (!parts) {
      faults.push(`${what}: the line "${line}" is no "{Wait N}key"`);
      continue;
    }
    waits += Number(parts[1]);
    keys.push(parts[2]);
  }
  return {keys, waits};
}

async function check(browser, url, faults) {
  // A match played with pauses, then X at the title: the game ends on the farewell.
  const {context, page} = await open(browser, url, ['clipboard-read', 'clipboard-write']);
  await play(page, ['1', 'a', 'd', 'i'], 300);
  const played = replay('1adi');
  await waitForPicture(page, played.final, 'the match after I', faults);
  await play(page, ['x'], 300);
  await page.waitForFunction(() => glimtok.state === 'ended', null, {timeout: 8000});
  const recording = await page.evaluate(() => glimtok.recording());
  const {keys, waits} = readRecording(recording, faults, 'the recording');
  if (keys.join('') !== '1adix') faults.push(`the recording holds the keys "${keys.join('')}"`);
  if (waits < 5 * 300 - 50) faults.push(`the recording's waits add up to ${waits} ms`);
  // The replay tool plays the recording to the page's screen and sound.
  const replayed = replay(recording);
  if (replayed.exitCode !== 0) faults.push(`the replay of the recording ended with ${replayed.exitCode}`);
  await waitForPicture(page, replayed.final, 'the page against the replay of its recording', faults,
                       200);
  const pageLog = await page.evaluate(() => glimtok.speakerLog());
  sameLog(page, pageLog, replayed.speakerLog, 'the page against its recording', faults);
  sameLog(page, replayed.speakerLog, replay('1adix').speakerLog, 'the recording against 1adix',
          faults);

  // "Share" copies the link where the browser lets it, and shows it.
  await page.click('#share');
  await page.waitForSelector('#shared-said:not(:empty)');
  const link = await page.evaluate(() => glimtok.shareLink());
  const said = await page.textContent('#shared-said');
  if (!/copied/.test(said)) faults.push(`after Share the page says "${said}"`);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  if (copied !== link) faults.push(`the clipboard holds "${copied}", not the link`);
  if (await page.inputValue('#shared-link') !== link) faults.push('the link is not shown');
  if (!link.startsWith(url) || !link.includes('#watch=')) faults.push(`the link is ${link}`);

  // "Save a video" plays the session again into a WebM that the page downloads: 960x720, its
  // sound beside it, as long as the recording's waits and the held last screen.
  const [download] = await Promise.all([page.waitForEvent('download', {timeout: 30000}),
                                        page.click('#save-video')]);
  const saved = path.join(os.tmpdir(), `glimtok-share-${process.pid}.webm`);
  await download.saveAs(saved);
  const probed = spawnSync('ffprobe', ['-v', 'error', '-show_entries',
                                       'stream=codec_type,width,height:format=duration', '-of',
                                       'json', saved], {encoding: 'utf8'});
  fs.rmSync(saved, {force: true});
  const video = JSON.parse(probed.stdout || '{}');
  const kinds = (video.streams || []).map((stream) => stream.codec_type).sort().join(',');
  const picture = (video.streams || []).find((stream) => stream.codec_type === 'video') || {};
  const seconds = Number((video.format || {}).duration);
  if (kinds !== 'audio,video' || picture.width !== 960 || picture.height !== 720 ||
      !(seconds >= waits / 1000 + 1.5)) {
    faults.push(`the saved video: ${probed.stdout || probed.stderr}`);
  }
  await page.waitForFunction(() => glimtok.state === 'ended');
  await waitForPicture(page, replayed.final, 'the page after saving its video', faults, 200);
  await context.close();

  // Opened in a fresh browser, the link plays the recording at its pace; the
  // viewer's keys on the way (X would leave the match) reach nothing.
  const viewer = await open(browser, link);
  const opened = Date.now();
  await viewer.page.waitForTimeout(400);
  await viewer.page.keyboard.press('x');
  await viewer.page.keyboard.press('3');
  await viewer.page.click('#screen', {position: {x: 300, y: 300}});
  await viewer.page.waitForFunction(() => glimtok.state === 'ended', null, {timeout: 15000})
      .catch(() => faults.push('the link did not play to the end of the recording'));
  const took = Date.now() - opened;
  if (took < waits - 100) faults.push(`the link played ${waits} ms of waits in ${took} ms`);
  await waitForPicture(viewer.page, replayed.final, 'the link against the replay', faults, 200);
  sameLog(viewer.page, await viewer.page.evaluate(() => glimtok.speakerLog()),
          replayed.speakerLog, 'the link against the replay', faults);
  if (viewer.page.errors.length) faults.push(`page errors: ${viewer.page.errors.join('; ')}`);
  await viewer.context.close();

  // On a page where the computer was chosen for Player Two before the link was opened, the
  // link still plays as recorded: the recording's D for Player Two is typed, not refused,
  // and the computer makes no move of its own.
  const seated = await browser.newContext(kDesktop);
  const chooser = await seated.newPage();
  await chooser.goto(url);
  await chooser.waitForFunction(() => window.glimtok && glimtok.state !== 'starting');
  await chooser.selectOption('#opponent-level', 'perfect');
  await chooser.selectOption('#opponent-seat', 'two');
  await chooser.close();
  const watcher = await seated.newPage();
  watcher.errors = [];
  watcher.on('pageerror', (error) => watcher.errors.push(error.message));
  await watcher.goto(link);
  await watcher.waitForFunction(() => glimtok.state === 'ended', null, {timeout: 15000})
      .catch(() => faults.push('with the computer seated, the link did not play to its end'));
  await waitForPicture(watcher, replayed.final, 'the link with the computer seated', faults, 200);
  sameLog(watcher, await watcher.evaluate(() => glimtok.speakerLog()), replayed.speakerLog,
          'the link with the computer seated', faults);
  const status = await watcher.textContent('#status');
  if (/computer's turn/.test(status)) faults.push(`the link's keys were refused: "${status}"`);
  if (watcher.errors.length) faults.push(`page errors: ${watcher.errors.join('; ')}`);
  await seated.close();

  // Once all typed, the keyboard is the viewer's: a link of a match in play.
  const starter = await open(browser, url);
  await play(starter.page, ['1', 'a'], 200);
  await waitForPicture(starter.page, replay('1a').final, 'the match after A', faults);
  const shortLink = await starter.page.evaluate(() => glimtok.shareLink());
  await starter.context.close();
  const taker = await open(browser, shortLink);
  await waitForPicture(taker.page, replay('1a').final, 'the short link played', faults);
  await taker.page.keyboard.press('d');
  await waitForPicture(taker.page, replay('1ad').final, 'the viewer\'s key after the link', faults);
  await taker.context.close();

  // A link whose code is damaged, or made for something else, is refused in one
  // sentence, and the title plays.
  const code = link.slice(link.indexOf('#watch=') + 7);
  const flipped = code.slice(0, 5) + (code[5] === 'A' ? 'B' : 'A') + code.slice(6);
  const title = replay('');
  const refusals = [
    [flipped, /damaged/],
    [code.slice(0, -3), /damaged/],
    ['!!not-a-code', /damaged/],
    ['', /damaged/],
    // Whole by its check, but of a later version, or a remote-play invitation's kind.
    [codeOf([0x22, 0x03, 0x00]), /holds no match/],
    [codeOf([0x10, 0x03, 0x00]), /holds no match/],
  ];
  for (const [given, sentence] of refusals) {
    const refused = await open(browser, url + '#watch=' + given);
    await refused.page.waitForSelector('#shared-said:not(:empty)', {timeout: 5000})
        .catch(() => {});
    const line = await refused.page.textContent('#shared-said');
    if (!sentence.test(line) || line.split(/[.!?](\s|$)/).filter((s) => s.trim()).length !== 1) {
      faults.push(`the link #watch=${given} is answered "${line}"`);
    }
    await waitForPicture(refused.page, title.final, `the title after #watch=${given}`, faults);
    await refused.page.keyboard.press('1');
    await waitForPicture(refused.page, replay('1').final, `a key after #watch=${given}`, faults);
    await refused.context.close();
  }

  // A whole match's link is short enough for any chat program; a session far longer is not.
  const whole = await open(browser, url);
  await whole.page.evaluate(() => glimtok.type('1CcHObGNaFMEdLKJi'));
  await waitForPicture(whole.page, replay('1CcHObGNaFMEdLKJi').final, 'the whole match', faults);
  const wholeLink = await whole.page.evaluate(() => glimtok.shareLink());
  if (wholeLink.length >= 2000) faults.push(`a whole match's link has ${wholeLink.length} characters`);
  // Letters in no order at the title, which reads and ignores them: a session that no
  // deflating makes short.
  let seed = 1;
  let ignored = '';
  for (let i = 0; i < 6000; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    ignored += 'abcdefghijklmnop'[seed >> 16 & 15];
  }
  await whole.page.evaluate((keys) => glimtok.type(keys), ignored);
  await whole.page.waitForFunction(() => glimtok.state === 'waiting' &&
                                         glimtok.said().length > 0, null, {timeout: 30000});
  await waitForPicture(whole.page, replay('1CcHObGNaFMEdLKJi' + ignored).final,
                       'the title after many keys', faults, 30000);
  const tooLong = await whole.page.evaluate(() => glimtok.shareLink().then(() => 'made',
                                                                            (e) => e.message));
  if (!/too long for a link/.test(tooLong)) faults.push(`a long session's link: ${tooLong}`);
  await whole.page.click('#share');
  await whole.page.waitForFunction(() => /too long/.test(
      document.getElementById('shared-said').textContent), null, {timeout: 5000})
      .catch(() => faults.push('Share did not say that the session is too long'));
  await whole.context.close();
}

process.exit(await checkSite(options, 'a match shared by its recording', check));
