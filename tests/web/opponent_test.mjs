#!/usr/bin/env node
// The computer at a seat of the match on the page, chosen with the control
// beside Mute: a whole match against Player Two, perfect, with keys pressed
// for Player One, each screen as the replay tool shows the same keys typed by
// two people; the computer's pause; its move announced as a person's is; the
// choice remembered, and a change made
// during a match left for the next one.
//
// Usage: opponent_test.mjs --site DIR --replay PATH [--chromium PATH]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import { replay, waitForPicture } from './replay.mjs';
import { checkSite, commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();

// The replay tool's record of a script (with its options before it).
function replayed(script, extra = []) {
  return replay(options.replay, script, extra);
}

async function check(browser, url, faults) {
  const context = await browser.newContext({viewport: {width: 1280, height: 1000}});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.glimtok && glimtok.state === 'waiting');

  // A person plays both seats until the control says otherwise; a choice made
  // at the title holds for the match that it starts.
  if (await page.inputValue('#opponent-level') !== '') faults.push('the computer played at first');
  const label = await page.textContent('#opponent');
  if (!label.startsWith('Opponent:')) faults.push(`the control reads "${label}"`);
  await page.selectOption('#opponent-level', 'perfect');
  await page.selectOption('#opponent-seat', 'two');

  // Player One takes row 1; Player Two answers with N after its pause.
  await page.keyboard.press('1');
  await page.keyboard.press('a');
  const paused = await waitForPicture(page, replayed('1an').picture, 'the reply N', faults);
  if (paused !== null && (paused < 500 || paused > 2500)) {
    faults.push(`the computer answered after ${paused} ms, not after 0.6 to 1 s`);
  }
  await page.waitForFunction(() => document.getElementById('announced').textContent
                                       .startsWith('Player Two shades'), null, {timeout: 5000})
      .catch(() => {});
  const announced = (await page.textContent('#announced')).trim();
  if (announced !== 'Player Two shades N and O. Player One.') {
    faults.push(`after the computer's N the page announced "${announced}"`);
  }
  // Chosen during the match: a person from the next match on, not in this one.
  await page.selectOption('#opponent-level', '');
  await page.keyboard.press('d');
  await waitForPicture(page, replayed('1andj').picture, 'the reply J', faults);
  // I is Player One's last circle: the end texts during the pause, then the title.
  await page.keyboard.press('i');
  const whole = replayed('1andji');
  await waitForPicture(page, whole.lastDelay, 'the end of the match', faults);
  await waitForPicture(page, whole.picture, 'the title after the match', faults);
  const log = await page.evaluate(() => glimtok.speakerLog());
  if (JSON.stringify(log) !== JSON.stringify(whole.speakerLog)) {
    faults.push(`speaker log [${log}], the replay's [${whole.speakerLog}]`);
  }

  // The next match is for two people: A waits for Player Two's key.
  await page.keyboard.press('1');
  await page.keyboard.press('a');
  await waitForPicture(page, replayed('1andji1a').picture, 'a match for two', faults);
  await page.waitForTimeout(1500);
  await waitForPicture(page, replayed('1andji1a').picture, 'no reply in a match for two', faults, 100);
  if (await page.evaluate(() => localStorage.getItem('glimtok.opponent')) !== '') {
    faults.push('"a person" was not remembered');
  }
  // The choice is remembered for the next visit.
  await page.selectOption('#opponent-level', 'casual');
  await page.selectOption('#opponent-seat', 'one');
  await page.reload();
  await page.waitForFunction(() => window.glimtok && glimtok.state === 'waiting');
  const kept = [await page.inputValue('#opponent-level'), await page.inputValue('#opponent-seat')];
  if (kept.join(':') !== 'casual:one') faults.push(`the control came back as ${kept}`);
  // Player One, the computer, opens the match that 1 starts.
  await page.keyboard.press('1');
  await page.waitForFunction(() => glimtok.speakerLog().length >= 3, null, {timeout: 5000})
      .catch(() => faults.push('the casual computer did not open the match'));
  if (errors.length) faults.push(`page errors: ${errors.join('; ')}`);
  await context.close();
}

process.exit(await checkSite(options, 'a match against the computer', check));
