#!/usr/bin/env node
// The web page in Debian's Chromium against the replay tool: for each key
// script, the page's picture equals the replay's final.png pixel for pixel,
// the canvas as shown has the same colour at the centre of every source
// pixel, and the exit code and the speaker log are the replay's. At the title
// the page wakes for nothing.
//
// Usage: browser_test.mjs --site DIR --replay PATH [--chromium PATH] [--only NAME]
//                         [--shots DIR]   (keeps each case's screenshot there)
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import fs from 'node:fs';
import path from 'node:path';
import { serveSite } from '../../scripts/serve-site.mjs';
import { readPng } from './png.mjs';
import { replay } from './replay.mjs';
import { chromiumArguments, chromiumForSite } from './chromium.mjs';
import { withinLimit } from './time_limit.mjs';

const options = {chromium: '/usr/bin/chromium'};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}

const kGraphicsPalette = [0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA];
const kTextPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                      0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                      0xFFFF55, 0xFFFFFF];
// A desktop window whose canvas has 1280x960 device pixels: every source
// pixel is at least two device pixels wide and tall, so its centre is its own colour.
const kDesktop = {viewport: {width: 1280, height: 1000}, deviceScaleFactor: 1};

// Each case: a key script (or keys pressed, or on-screen keys tapped, that type it).
const kCases = [
  {name: 'title', script: '', quietTitle: true},
  {name: 'whole_match_to_its_end', script: '1CcHObGNaFMEdLKJi'},
  {name: 'match_in_play', script: '1CcHOb'},
  {name: 'practice_with_clears', script: '3ABCqHIOqJ'},
  {name: 'credits', script: '2'},
  {name: 'poem', script: '2p', blinks: true},
  {name: 'credits_poem_and_back', script: '2px'},
  {name: 'extended_keys', script: '1{Up}{Down}{Left}b'},
  {name: 'more_keys_than_the_buffer_holds', script: '3' + 'ABCDEFGHIJKLMNOq'.repeat(2) + 'Ax'},
  {name: 'ctrl_break', script: '1A{CtrlBreak}'},
  {name: 'farewell', script: 'x'},
  // A malformed script types nothing and says where it is wrong.
  {name: 'malformed_script_refused', script: '', typed: '1{Nope}', refused: /character 2:/},
  // The longest script taken, whose keys after the farewell are never read: typed in two
  // runs, the second needs no more memory than the first, and neither much.
  {name: 'farewell_before_the_longest_script', script: 'x', typed: 'x' + 'a'.repeat((1 << 20) - 1),
   typedAgain: true},
  // What type() cannot type is refused with an error that says why, and nothing is typed.
  {name: 'type_takes_only_a_script_it_can_type', script: '', typeCalls: [
    ['glimtok.type()', 'TypeError', /a string, not undefined/],
    ['glimtok.type(undefined)', 'TypeError', /a string, not undefined/],
    ['glimtok.type(null)', 'TypeError', /a string, not null/],
    ['glimtok.type(1)', 'TypeError', /a string, not number/],
    ['glimtok.type(["1"])', 'TypeError', /a string, not object/],
    ['glimtok.type({toString: () => "1"})', 'TypeError', /a string, not object/],
    ['glimtok.type("1\\0C")', 'SyntaxError', /^key script, character 2: U\+0000 /],
    ['glimtok.type("3AB\\u00e9")', 'SyntaxError', /^key script, character 4: "\u00e9" \(U\+00E9\) /],
    ['glimtok.type("\\u{1F600}3\\u00e9")', 'SyntaxError', /^key script, character 1: "\u{1F600}" \(U\+1F600\) /u],
    ['glimtok.type("3\\tA")', 'SyntaxError', /^key script, character 2: U\+0009 /],
    ['glimtok.type("3\\rA")', 'SyntaxError', /^key script, character 2: U\+000D /],
    ['glimtok.type("3{Nope}")', 'SyntaxError', /^key script, character 2: unknown key name/],
    ['glimtok.type("3".repeat((1 << 20) + 1))', 'RangeError', /at most 1048576 characters; this one has 1048577/],
    ['glimtok.type("")', true],
  ], whileStarting: true},
  // Once ended, type() types nothing and says so.
  {name: 'type_after_the_end', script: 'x', afterEnd: '1'},
  {name: 'played_again_after_the_farewell', script: '', before: 'x', again: true},
  {name: 'muted', script: '1CcHOb', press: ['1'], thenType: 'CcHOb', sound: true, mute: true},
  // Which keys the browser keeps and which reach the program, in practice mode.
  {name: 'keys_for_the_browser_and_for_the_program', script: '3{Ctrl+A}{Alt+X}{F1}{Shift+F12}{Esc}{Enter}{Ctrl+Z} Ab',
   press: ['3'], keyPolicy: [
     ...['Tab', 'Shift+Tab', 'Alt+ArrowLeft', 'Alt+ArrowRight', 'Control+f', 'Control+g', 'F3',
         'Control+p', 'Control+s', 'Control+h', 'Control+j', 'Control+d', 'Control+u',
         'Control+k', 'F12', 'Control+Shift+I', 'Control+Shift+J', 'Control+l', 'Alt+d', 'F6',
         'Control+t', 'Control+n', 'Control+w', 'Control+Tab', 'Control+PageDown', 'Control+q',
         'F5', 'Shift+F5', 'Control+r', 'Control+Equal', 'Control+Minus', 'Control+0']
         .map((key) => [key, 'browser']),
     ...['Control+a', 'Alt+x', 'F1', 'Shift+F12', 'Escape', 'Enter', 'Control+z', 'Space', 'A',
         'b'].map((key) => [key, 'program']),
   ]},
  // Tab reaches "Play again" after the end, and Enter on it starts a new game.
  {name: 'tab_to_play_again_and_enter', script: '', before: 'x', tabTo: '#again', thenPress: 'Enter'},
  // Space on the Mute switch ticks it, and types nothing.
  {name: 'space_ticks_mute', script: '1C', press: ['1'], thenType: 'C', tabTo: '#muted',
   thenPress: 'Space', checked: '#muted'},
  {name: 'keys_pressed', script: '1{Up}c{Down}', press: ['1', 'ArrowUp', 'c', 'ArrowDown']},
  {name: 'ctrl_pause', script: '3A{CtrlBreak}', press: ['3', 'Shift+A', 'Control+Pause']},
  // A shaded circle's key goes, so each tap is on a key still on show.
  {name: 'keys_tapped_on_a_phone', script: '3cbqa', tap: ['3', 'c', 'b', 'q', 'a'],
   context: {viewport: {width: 400, height: 800}, deviceScaleFactor: 3.5, isMobile: true,
             hasTouch: true}},
  // On a phone upright and on its side: the keys the screen names, each big enough for a
  // thumb, clear of the picture and of each other; on its side the picture has the height.
  ...[['upright', {width: 390, height: 844}], ['on_its_side', {width: 844, height: 390}]]
      .map(([how, viewport]) => ({
        name: `touch_keys_${how}`, script: '1Cc',
        context: {viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
        namedSteps: [['', '123x'], ['1', 'abcdefghijklmnox'], ['C', 'abdefghijklmnox'],
                     ['c', 'abdefghijklmnox']]})),
  {name: 'touch_keys_on_each_screen', script: '3Mqx2pxx',
   context: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
             hasTouch: true},
   namedSteps: [['', '123x'], ['3', 'abcdefghijklmnoqx'], ['Mq', 'abcdefghijklmnoqx'],
                ['x2', 'px'], ['p', 'x'], ['xx', '']]},
  {name: 'sound_of_a_whole_match', script: '1CcHObGNaFMEdLKJi', press: ['1'],
   thenType: 'CcHObGNaFMEdLKJi', sound: true, quietAfter: true},
  {name: 'window_resized_in_the_match', script: '1CcH', resizeTo: {width: 1700, height: 1340}},
  {name: 'device_pixel_ratio_1_5', script: '1CcH',
   context: {viewport: {width: 854, height: 680}, deviceScaleFactor: 1.5}},
  // The browser enlarges the picture at every ratio, with each source pixel's centre its own.
  ...[[1.25, 1024, 820], [2, 800, 640], [3, 700, 560]].map(([ratio, width, height]) => ({
    name: `device_pixel_ratio_${String(ratio).replace('.', '_')}`, script: '1CcH',
    context: {viewport: {width, height}, deviceScaleFactor: ratio}})),
];

// Counts every timer and animation-frame callback that the page runs.
function countWakeUps() {
  window.wakeUps = 0;
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function(callback, ...rest) {
      const counted = typeof callback === 'function'
          ? function(...args) {
            ++window.wakeUps;
            return callback.apply(this, args);
          }
          : callback;
      return original.call(window, counted, ...rest);
    };
  }
}

// Calls type() as soon as the page's handle exists, before the program runs.
function typeWhileStarting() {
  let handle;
  Object.defineProperty(window, 'glimtok', {
    configurable: true,
    get: () => handle,
    set(value) {
      handle = value;
      try {
        window.typedWhileStarting = `returned ${value.type('1')}`;
      } catch (error) {
        window.typedWhileStarting = `${error.name}: ${error.message}`;
      }
    },
  });
}

// Records every piece of sound that the page hands to Web Audio.
function recordSound() {
  window.sounds = [];
  // Audio contexts open now: made and not yet closed.
  window.openContexts = 0;
  const Context = window.AudioContext;
  window.AudioContext = function(...args) {
    const context = new Context(...args);
    ++window.openContexts;
    const close = context.close;
    context.close = function() {
      --window.openContexts;
      return close.call(this);
    };
    return context;
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when, ...rest) {
    const wave = this.buffer.getChannelData(0);
    let changes = 0;
    let peak = 0;
    for (let i = 0; i < wave.length; ++i) {
      peak = Math.max(peak, Math.abs(wave[i]));
      if (i && (wave[i] > 0) !== (wave[i - 1] > 0)) ++changes;
    }
    window.sounds.push({at: Math.round(when * this.context.sampleRate), length: wave.length,
                        rate: this.context.sampleRate, changes, peak, loop: this.loop});
    return start.call(this, when, ...rest);
  };
}

// Each sounding delay of the speaker log is one piece of square wave, as long
// to within one render quantum; a change of pitch leaves no gap, and a silence
// lasts at least its delay.
const kQuantum = 128;
function checkSound(log, sounds, faults) {
  const expected = [];
  let frequency = 0;
  let afterStop = true;
  for (const line of log) {
    const [ms, kind, value] = line.split(' ');
    if (kind === 'tone') {
      frequency = +value;
    } else if (kind === 'stop') {
      frequency = 0;
      afterStop = true;
    } else if (frequency) {
      expected.push({ms: +ms, frequency, length: +value, abuts: !afterStop});
      afterStop = false;
    }
  }
  if (sounds.length !== expected.length) {
    faults.push(`${sounds.length} pieces of sound for the log's ${expected.length} tones`);
    return;
  }
  sounds.forEach((sound, i) => {
    const want = expected[i];
    const samples = want.length * sound.rate / 1000;
    const cycles = 2 * want.frequency * sound.length / sound.rate;
    if (Math.abs(sound.length - samples) > kQuantum || sound.loop) {
      faults.push(`tone ${i} (${want.frequency} Hz at ${want.ms} ms) is ${sound.length} samples, ` +
                  `its delay ${samples}`);
    }
    if (Math.abs(sound.changes - cycles) > 2 || Math.abs(sound.peak - 3000 / 32768) > 1e-6) {
      faults.push(`tone ${i} has ${sound.changes} half cycles of peak ${sound.peak}, ` +
                  `not ${cycles} of ${3000 / 32768}`);
    }
    if (i === 0) return;
    const previous = sounds[i - 1];
    const gap = sound.at - (previous.at + previous.length);
    const silence = (want.ms - expected[i - 1].ms - expected[i - 1].length) * sound.rate / 1000;
    if (want.abuts ? gap !== 0 : gap < silence - kQuantum) {
      faults.push(`tone ${i} starts ${gap} samples after the one before, not ` +
                  `${want.abuts ? 0 : 'at least ' + silence}`);
    }
  });
}

// The on-screen keys as laid out: which are on show, and what is wrong with their boxes.
async function touchLayout(page) {
  return page.evaluate(() => {
    const faults = [];
    const box = (element) => element.getBoundingClientRect();
    const shown = [...document.querySelectorAll('#keys button')].filter(
        (button) => button.checkVisibility({visibilityProperty: true}));
    const picture = box(document.getElementById('screen'));
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom &&
                               b.top < a.bottom;
    const all = [...shown, ...document.querySelectorAll('#controls button, #mute')].filter(
        (element) => element.checkVisibility({visibilityProperty: true}));
    for (const [i, element] of all.entries()) {
      const r = box(element);
      const name = element.dataset.key || element.id;
      if (r.width < 44 || r.height < 44) faults.push(`${name} is ${r.width}x${r.height} px`);
      if (overlaps(r, picture)) faults.push(`${name} covers the picture`);
      if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) {
        faults.push(`${name} leaves the screen: ${JSON.stringify(r)}`);
      }
      for (const other of all.slice(i + 1)) {
        if (overlaps(r, box(other))) {
          faults.push(`${name} overlaps ${other.dataset.key || other.id}`);
        }
      }
    }
    if (picture.width * 3 < picture.height * 4 - 4 && picture.height < 0.8 * innerHeight) {
      faults.push(`the picture is ${picture.height} px of the screen's ${innerHeight}`);
    }
    if (innerWidth > innerHeight && picture.height < 0.8 * innerHeight) {
      faults.push(`on its side the picture is ${picture.height} px of ${innerHeight}`);
    }
    const rows = [...document.querySelectorAll('#keys .row, #commands')].map(
        (row) => [box(row).left, box(row).top]);
    return {named: shown.map((button) => button.dataset.key).sort().join(''), faults,
            ended: glimtok.state === 'ended',
            fixed: {picture: [picture.left, picture.top, picture.width, picture.height], rows}};
  });
}

// Presses Tab until the element has the focus (a few times at most).
async function tabTo(page, selector, faults) {
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement === document.querySelector(s),
                            selector)) {
      return;
    }
  }
  faults.push(`Tab never reached ${selector}`);
}

// Each key pressed with the game in focus: the browser's keys are left to it (the page does
// not cancel them), the program's are taken.
async function checkKeyPolicy(page, table, faults) {
  await page.evaluate(() => {
    window.keyPolicy = [];
    addEventListener('keydown', (event) => window.keyPolicy.push(event.defaultPrevented));
  });
  for (const [key, owner] of table) {
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.keyboard.press(key);
    const prevented = await page.evaluate(() => window.keyPolicy.pop());
    if (prevented !== (owner === 'program')) {
      faults.push(`${key} ${prevented ? 'was taken from the browser' : 'never reached the program'}`);
    }
  }
}

const settled = () => ['waiting', 'ended'].includes(window.glimtok && window.glimtok.state);

// The 4:3 rectangle of the canvas, as the scaler lays it out.
function letterbox(width, height) {
  const area = width * 3 >= height * 4 ? {width: Math.floor(height * 4 / 3), height}
                                        : {width, height: Math.floor(width * 3 / 4)};
  return {...area, x: Math.floor((width - area.width) / 2),
          y: Math.floor((height - area.height) / 2)};
}

async function check(browser, url, testCase, faults) {
  const expected = replay(options.replay, testCase.script);
  const context = await browser.newContext(testCase.context || kDesktop);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The program's standard output and error, as the page passes them to the console.
  const streams = {log: '', error: ''};
  page.on('console', (message) => {
    if (message.type() in streams) streams[message.type()] += message.text() + '\n';
  });
  await page.addInitScript(countWakeUps);
  if (testCase.whileStarting) await page.addInitScript(typeWhileStarting);
  if (testCase.sound) await page.addInitScript(recordSound);
  await page.goto(url);
  await page.waitForFunction(settled, null, {timeout: 10000});

  if (testCase.quietTitle) {
    const before = await page.evaluate(() => window.wakeUps);
    await page.waitForTimeout(2000);
    const after = await page.evaluate(() => [window.wakeUps, glimtok.state]);
    if (after[0] !== before || after[1] !== 'waiting') {
      faults.push(`the title woke the page ${after[0] - before} times in 2 s`);
    }
  }
  if (testCase.whileStarting) {
    const said = await page.evaluate(() => window.typedWhileStarting);
    if (!/^Error: .*still starting/.test(said)) faults.push(`type() while starting: ${said}`);
  }
  for (const [call, name, message] of testCase.typeCalls || []) {
    const said = await page.evaluate((code) => {
      try {
        return {returned: new Function(`return ${code};`)()};
      } catch (error) {
        return {name: error.name, message: error.message, isError: error instanceof Error};
      }
    }, call);
    const good = name === true ? said.returned === true
                               : said.isError && said.name === name && message.test(said.message);
    if (!good) faults.push(`${call} gave ${JSON.stringify(said)}`);
  }
  if (testCase.mute) {
    await page.click('#muted');
    await page.reload();
    await page.waitForFunction(settled, null, {timeout: 10000});
    if (!await page.isChecked('#muted')) faults.push('the mute switch was not remembered');
  }
  if (testCase.before) {
    await page.evaluate((script) => glimtok.type(script), testCase.before);
    await page.waitForFunction(() => glimtok.state === 'ended', null, {timeout: 10000});
    streams.log = streams.error = '';
    if (testCase.tabTo) {
      await tabTo(page, testCase.tabTo, faults);
      await page.keyboard.press(testCase.thenPress);
    } else {
      await page.click('#again');
    }
    await page.waitForFunction(settled, null, {timeout: 10000});
    if (await page.isVisible('#ended')) faults.push('the end line stayed after playing again');
  }
  if (testCase.press) {
    for (const key of testCase.press) await page.keyboard.press(key);
    if (testCase.thenType) await page.evaluate((script) => glimtok.type(script), testCase.thenType);
    if (testCase.keyPolicy) await checkKeyPolicy(page, testCase.keyPolicy, faults);
    if (testCase.checked) {
      await page.waitForFunction(settled, null, {timeout: 10000});
      await tabTo(page, testCase.tabTo, faults);
      await page.keyboard.press(testCase.thenPress);
      if (!await page.isChecked(testCase.checked)) faults.push(`${testCase.checked} not ticked`);
    }
  } else if (testCase.namedSteps) {
    let before = null;
    for (const [script, keys] of testCase.namedSteps) {
      await page.evaluate((typed) => glimtok.type(typed), script);
      await page.waitForFunction(settled, null, {timeout: 10000});
      const layout = await touchLayout(page);
      if (layout.named !== keys) {
        faults.push(`after "${script}" the keys on show are "${layout.named}", not "${keys}"`);
      }
      faults.push(...layout.faults.map((fault) => `after "${script}": ${fault}`));
      // The end moves nothing: the picture and the keys' rows stay where they were.
      if (before && layout.ended && JSON.stringify(layout.fixed) !== JSON.stringify(before)) {
        faults.push(`at the end the layout moved: ${JSON.stringify(before)} to ` +
                    `${JSON.stringify(layout.fixed)}`);
      }
      before = layout.fixed;
    }
  } else if (testCase.tap) {
    for (const key of testCase.tap) await page.tap(`#keys button[data-key="${key}"]`);
  } else if (testCase.refused) {
    const refusal = await page.evaluate((script) => {
      try {
        glimtok.type(script);
        return 'typed';
      } catch (error) {
        return `${error.name}: ${error.message}`;
      }
    }, testCase.typed);
    if (!refusal.startsWith('SyntaxError') || !testCase.refused.test(refusal)) {
      faults.push(`the malformed script gave "${refusal}"`);
    }
  } else {
    await page.evaluate((script) => glimtok.type(script), testCase.typed || testCase.script);
  }
  await page.waitForFunction(settled, null, {timeout: 15000});
  if (testCase.typedAgain) {
    const memory = () => page.evaluate(() => Module.HEAPU8.length);
    const first = await memory();
    await page.click('#again');
    await page.waitForFunction(settled, null, {timeout: 10000});
    streams.log = streams.error = '';
    await page.evaluate((script) => glimtok.type(script), testCase.typed);
    await page.waitForFunction(settled, null, {timeout: 15000});
    const second = await memory();
    if (second !== first || second > 32 << 20) {
      faults.push(`WebAssembly memory ${first} B after the first longest script, ${second} B ` +
                  'after the second');
    }
  }
  if (testCase.quietAfter || testCase.mute) {
    // No audio context stays open a second and a half after the last sound, nor while muted.
    await page.waitForTimeout(testCase.mute ? 0 : 1500);
    const open = await page.evaluate(() => window.openContexts);
    if (open) faults.push(`${open} audio contexts open after the sound`);
  }
  if (testCase.afterEnd) {
    const said = await page.evaluate((script) => glimtok.type(script), testCase.afterEnd);
    if (said !== false) faults.push(`type() after the end returned ${said}`);
  }
  if (testCase.resizeTo) {
    await page.setViewportSize(testCase.resizeTo);
    await page.waitForFunction((width) => {
      const box = document.getElementById('screen').getBoundingClientRect();
      const frame = document.getElementById('frame').getBoundingClientRect();
      return innerWidth === width &&
             Math.abs(box.width - Math.min(frame.width, frame.height * 4 / 3)) < 1;
    }, testCase.resizeTo.width, {timeout: 10000});
    await page.waitForFunction(settled, null, {timeout: 10000});
  }
  if (testCase.blinks) {
    // The cursor blinks on the page while the program sleeps: the middle of its lines is
    // its colour in some of a few shots and the cell's background in others.
    const before = await page.evaluate(() => window.wakeUps);
    const seen = new Set();
    for (let i = 0; i < 8; ++i) {
      const at = await page.evaluate(() => {
        const {cursor: {row, column}} = glimtok.picture();
        const box = document.getElementById('screen').getBoundingClientRect();
        return [Math.floor((box.left + (column * 8 + 4) / 640 * box.width) * devicePixelRatio),
                Math.floor((box.top + (row * 8 + 7) / 200 * box.height) * devicePixelRatio)];
      });
      seen.add(readPng(await page.screenshot()).rgb(...at));
      await page.waitForTimeout(70);
    }
    if (seen.size !== 2) faults.push(`the text cursor showed ${seen.size} colours in 8 shots`);
    const wakeUps = await page.evaluate(() => window.wakeUps) - before;
    if (wakeUps) faults.push(`the blinking cursor woke the page ${wakeUps} times`);
  }
  const shown = await page.evaluate(() => {
    const p = glimtok.picture();
    const canvas = document.getElementById('screen');
    return {state: glimtok.state, exitCode: glimtok.exitCode, speakerLog: glimtok.speakerLog(),
            mode: p.mode, width: p.width, height: p.height, cursor: p.cursor,
            pixels: Array.from(p.pixels), canvas: [canvas.width, canvas.height],
            box: [canvas.getBoundingClientRect().left, canvas.getBoundingClientRect().top,
                  canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height],
            frame: ((r) => [r.left, r.top, r.width, r.height])(
                document.getElementById('frame').getBoundingClientRect()),
            ratio: devicePixelRatio, sounds: window.sounds};
  });
  if (testCase.mute) {
    if (shown.sounds.length) faults.push(`${shown.sounds.length} pieces of sound while muted`);
  } else if (testCase.sound) {
    checkSound(shown.speakerLog, shown.sounds, faults);
  }
  if (streams.log !== expected.output || streams.error !== expected.error) {
    faults.push(`console ${JSON.stringify(streams)}, the replay's standard output ` +
                `${JSON.stringify(expected.output)} and error ${JSON.stringify(expected.error)}`);
  }
  // The whole page in device pixels; the canvas is the part its box covers.
  const shot = await page.screenshot();
  if (options.shots) fs.writeFileSync(path.join(options.shots, `${testCase.name}.png`), shot);
  const screenshot = readPng(shot);
  await context.close();

  if (errors.length) faults.push(`page errors: ${errors.join('; ')}`);
  const replayEnded = expected.exitCode !== 3;
  if (replayEnded !== (shown.state === 'ended')) {
    faults.push(`state ${shown.state}, while the replay exited with ${expected.exitCode}`);
  } else if (replayEnded && shown.exitCode !== expected.exitCode) {
    faults.push(`exit code ${shown.exitCode}, the replay's ${expected.exitCode}`);
  }
  if (JSON.stringify(shown.speakerLog) !== JSON.stringify(expected.speakerLog)) {
    faults.push(`speaker log [${shown.speakerLog}], the replay's [${expected.speakerLog}]`);
  }
  if (shown.width !== expected.picture.width || shown.height !== expected.picture.height) {
    faults.push(`picture ${shown.width}x${shown.height}, the replay's ` +
                `${expected.picture.width}x${expected.picture.height}`);
    return;
  }
  const palette = shown.mode === 'graphics' ? kGraphicsPalette : kTextPalette;
  let differing = 0;
  for (let y = 0; y < shown.height; ++y) {
    for (let x = 0; x < shown.width; ++x) {
      if (palette[shown.pixels[y * shown.width + x]] !== expected.picture.rgb(x, y)) ++differing;
    }
  }
  if (differing) faults.push(`${differing} pixels of the picture differ from final.png`);

  // The canvas holds the picture at its own size, its box the largest 4:3 box in the frame
  // (to the few device pixels that layout's grid of 1/64 CSS pixels needs), centred; the
  // letterbox is the page's.
  if (shown.canvas[0] !== shown.width || shown.canvas[1] !== shown.height) {
    faults.push(`the canvas has ${shown.canvas.join('x')} pixels for a picture of ` +
                `${shown.width}x${shown.height}`);
  }
  const device = (value) => Math.round(value * shown.ratio);
  const area = {x: device(shown.box[0]), y: device(shown.box[1]), width: device(shown.box[2]),
                height: device(shown.box[3])};
  const room = letterbox(device(shown.frame[2]), device(shown.frame[3]));
  const kGrid = 5;
  if (Math.abs(area.width - room.width) > kGrid || Math.abs(area.height - room.height) > kGrid ||
      Math.abs(area.width * 3 - area.height * 4) > 4 * kGrid ||
      Math.abs(area.x - device(shown.frame[0]) - room.x) > kGrid ||
      Math.abs(area.y - device(shown.frame[1]) - room.y) > kGrid) {
    faults.push(`the picture's box ${JSON.stringify(area)} in a frame of ` +
                `${shown.frame.map(device).join(',')} is not its largest 4:3 box`);
    return;
  }
  const cursor = shown.mode === 'text' && shown.state !== 'ended' ? shown.cursor : null;
  let unlike = 0;
  let example = '';
  for (let y = 0; y < shown.height; ++y) {
    for (let x = 0; x < shown.width; ++x) {
      // The blinking cursor is the two bottom lines of its cell.
      if (cursor && y >> 3 === cursor.row && x >> 3 === cursor.column && (y & 7) >= 6) continue;
      const sx = area.x + Math.floor((2 * x + 1) * area.width / (2 * shown.width));
      const sy = area.y + Math.floor((2 * y + 1) * area.height / (2 * shown.height));
      const want = palette[shown.pixels[y * shown.width + x]];
      const got = screenshot.rgb(sx, sy);
      if (got !== want) {
        if (!unlike++) example = ` (first at ${x},${y}: #${got.toString(16)} for #${want.toString(16)})`;
      }
    }
  }
  if (unlike) faults.push(`${unlike} source pixels look different on the canvas${example}`);
}

async function main() {
  const {chromium, status} = await chromiumForSite(options, 'index.html');
  if (!chromium) return status;
  const {server, url} = await serveSite(options.site);
  // Each launch has a fresh profile of its own, removed when it closes.
  const browser = await chromium.launch({executablePath: options.chromium,
                                         args: chromiumArguments(), headless: true});
  let failed = 0;
  try {
    for (const testCase of kCases) {
      if (options.only && options.only !== testCase.name) continue;
      const faults = [];
      try {
        await withinLimit(testCase.name, faults, () => check(browser, url, testCase, faults));
      } catch (error) {
        faults.push(error.message.split('\n')[0]);
      }
      console.log(`${faults.length ? 'not ok' : 'ok'} - ${testCase.name}` +
                  faults.map((fault) => `\n    ${fault}`).join(''));
      if (faults.length) ++failed;
    }
  } finally {
    await browser.close();
    server.close();
  }
  return failed ? 1 : 0;
}

process.exit(await main());
