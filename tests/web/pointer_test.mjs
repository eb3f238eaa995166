#!/usr/bin/env node
// Pointing at the picture on the page, with the mouse on a desktop and with
// touch on a phone (390x844 at 3 device pixels a CSS pixel): a click or a tap
// on a circle types its letter, on a line that names a key types the key, on
// a shaded circle nothing; the pointer is a hand over a target. And the seats:
// with the computer at Player Two, a letter typed in its pause is refused, said
// in the status line and the live region, and the computer moves.
//
// Usage: pointer_test.mjs --site DIR --replay PATH [--chromium PATH]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import { replay, waitForPicture } from './replay.mjs';
import { checkSite, commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();
const kRefusal = "It is the computer's turn: the computer plays Player Two.";

// The replay tool's record of a script (with its options before it).
function replayed(script, extra = []) {
  return replay(options.replay, script, extra);
}

// The page's point over a point of the 320x200 picture.
async function pagePoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return [box.x + x / 320 * box.width, box.y + y / 200 * box.height];
}

// The middle of the points of the picture where the page says that a click types `key`,
// asked at every other pixel.
async function targetCentre(page, key, faults) {
  const found = await page.evaluate((code) => {
    let [count, x, y] = [0, 0, 0];
    for (let py = 0.5; py < 200; py += 2) {
      for (let px = 0.5; px < 320; px += 2) {
        if (Module._glimtok_point(px, py, 0) === code) [count, x, y] = [count + 1, x + px, y + py];
      }
    }
    return count ? [x / count, y / count] : null;
  }, key.charCodeAt(0));
  if (!found) faults.push(`no point of the picture types ${key}`);
  return found || [0, 0];
}

async function pointAt(page, touch, x, y) {
  const [px, py] = await pagePoint(page, x, y);
  if (touch) {
    await page.touchscreen.tap(px, py);
  } else {
    await page.mouse.click(px, py);
  }
}

async function checkPointing(browser, url, faults, how) {
  const touch = how === 'touch';
  const context = await browser.newContext(
      touch ? {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
               hasTouch: true}
            : {viewport: {width: 1280, height: 1000}, deviceScaleFactor: 1});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.glimtok && glimtok.state === 'waiting');
  const step = async (x, y, script, what) => {
    await pointAt(page, touch, x, y);
    await waitForPicture(page, replayed(script).picture, `${how}: ${what}`, faults);
  };
  await step(...await targetCentre(page, '1', faults), '1', 'the match, by <1>');
  // Circle E's centre is (50, 100), F's (85, 100).
  await step(50.5, 100.5, '1e', 'E to H shaded, by E');
  await pointAt(page, touch, 85.5, 100.5);
  await pointAt(page, touch, 300.5, 120.5);
  await page.waitForTimeout(400);
  const shaded = replayed('1e');
  await waitForPicture(page, shaded.picture, `${how}: a shaded circle and the corner type nothing`,
                       faults, 100);
  const log = await page.evaluate(() => glimtok.speakerLog());
  if (JSON.stringify(log) !== JSON.stringify(shaded.speakerLog)) {
    faults.push(`${how}: speaker log [${log}], the replay's of 1e [${shaded.speakerLog}]`);
  }
  if (!touch) {
    const cursor = async (x, y) => {
      const [px, py] = await pagePoint(page, x, y);
      await page.mouse.move(px, py);
      return page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor);
    };
    for (const [x, y, wanted, what] of [[15.5, 60.5, 'pointer', 'free circle A'],
                                        [50.5, 100.5, 'auto', 'shaded circle E'],
                                        [300.5, 120.5, 'auto', 'the corner']]) {
      const shown = await cursor(x, y);
      if (shown !== wanted) faults.push(`the pointer over ${what} is "${shown}", not ${wanted}`);
    }
    // A circle shaded under a still pointer is no target any more.
    await cursor(15.5, 140.5);
    await page.keyboard.press('i');
    await page.waitForFunction(
        () => getComputedStyle(document.getElementById('screen')).cursor === 'auto', null,
        {timeout: 3000}).catch(() => faults.push('still a hand over I once it was shaded'));
  }
  const played = touch ? '1e' : '1ei';
  await step(...await targetCentre(page, 'x', faults), played + 'x', 'the title, by <x>');
  await step(...await targetCentre(page, '3', faults), played + 'x3', 'practice, by <3>');
  if (errors.length) faults.push(`${how}: page errors: ${errors.join('; ')}`);
  await context.close();
}

async function checkSeats(browser, url, faults) {
  const context = await browser.newContext({viewport: {width: 1280, height: 1000}});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.glimtok && glimtok.state === 'waiting');
  await page.selectOption('#opponent-level', 'perfect');
  await page.selectOption('#opponent-seat', 'two');
  await page.keyboard.press('1');
  await page.keyboard.press('c');
  await page.waitForTimeout(75);
  await page.keyboard.press('o');
  await page.waitForFunction((text) => document.getElementById('status').textContent === text,
                             kRefusal, {timeout: 3000})
      .catch(() => faults.push('the status line never said why o was refused'));
  const announced = await page.textContent('#announced');
  if (announced.trim() !== kRefusal) faults.push(`the live region said "${announced}"`);
  // The computer's reply to C, and nothing of o's.
  const reply = replayed('1c', ['--opponent', 'two:perfect']);
  await waitForPicture(page, reply.picture, 'the computer\'s reply to C', faults);
  const log = await page.evaluate(() => glimtok.speakerLog());
  if (JSON.stringify(log) !== JSON.stringify(reply.speakerLog)) {
    faults.push(`speaker log [${log}], the replay's [${reply.speakerLog}]`);
  }
  // Player One's turn again: the status line is clear.
  await page.waitForFunction(() => document.getElementById('status').textContent === '', null,
                             {timeout: 3000})
      .catch(() => faults.push('the refusal stayed after the computer moved'));
  if (errors.length) faults.push(`page errors: ${errors.join('; ')}`);
  await context.close();
}

process.exit(await checkSite(options, 'pointing at the picture, and the seats', async (...args) => {
  await checkPointing(...args, 'mouse');
  await checkPointing(...args, 'touch');
  await checkSeats(...args);
}));
