#!/usr/bin/env node
// The page under its own Content-Security-Policy, in Debian's Chromium: the site
// server sends the policy that the page declares, and a whole session (the title, a
// match, the poem, the remote-play codes, an offline reload) breaks none of it. With
// JavaScript off the page says what to do and shows nothing dead; asked for reduced
// motion, the cursor stands still.
//
// Usage: policy_test.mjs --site DIR [--chromium PATH]
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import { checkSite, commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();
const settled = () => ['waiting', 'ended'].includes(window.glimtok && window.glimtok.state);
const saysSoon = (page, text) => page.waitForFunction(
    (wanted) => glimtok.said().some((line) => line.includes(wanted)), text, {timeout: 10000});

async function underThePolicy(browser, url, server, faults) {
  const response = await fetch(url);
  const page = await response.text();
  const declared = page.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  if (!declared) {
    faults.push('the page declares no Content-Security-Policy');
    return;
  }
  if (response.headers.get('content-security-policy') !== declared[1]) {
    faults.push(`the server's policy is ${response.headers.get('content-security-policy')}`);
  }
  if (/\son[a-z]+=|<style/.test(page)) faults.push('the page has an inline handler or style');

  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const violations = [];
  await context.exposeFunction('glimtokViolated', (what) => violations.push(what));
  await context.addInitScript(() => document.addEventListener('securitypolicyviolation',
      (event) => glimtokViolated(`${event.violatedDirective} ${event.blockedURI}`)));
  const tab = await context.newPage();
  tab.on('console', (message) => {
    if (/Content Security Policy/.test(message.text())) violations.push(message.text());
  });
  try {
    await tab.goto(url);
    await tab.waitForFunction(settled, null, {timeout: 10000});
    // A match to its end, the poem, and back to the title.
    await tab.evaluate(() => glimtok.type('1abdeg'));
    await saysSoon(tab, 'Player');
    await tab.evaluate(() => glimtok.type('x2p'));
    await tab.waitForFunction(() => glimtok.said().join(' ').length > 0 &&
                              !glimtok.said().some((line) => line.includes('<P>')), null,
                              {timeout: 10000});
    await tab.evaluate(() => glimtok.type('x'));
    await saysSoon(tab, '<1> Two Player Mode');
    // Remote play: its module loads and makes an invitation's code.
    await tab.click('#elsewhere');
    const code = await tab.evaluate(() => glimtok.invite());
    if (typeof code !== 'string' || code.length < 20) faults.push(`the invitation is ${code}`);
    // Offline: the worker controls the page, the server goes, and a reload plays.
    await tab.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 15000});
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await tab.reload();
    await tab.waitForFunction(settled, null, {timeout: 10000});
    await saysSoon(tab, '<1> Two Player Mode');
  } finally {
    await context.close();
  }
  for (const violation of violations) faults.push(`policy violated: ${violation}`);
}

async function withoutJavaScript(browser, url, faults) {
  const context = await browser.newContext({javaScriptEnabled: false});
  try {
    const page = await context.newPage();
    await page.goto(url);
    const said = (await page.textContent('#noscript')) || '';
    if (!(await page.isVisible('#noscript')) || !/turn on JavaScript/.test(said)) {
      faults.push(`without JavaScript the page says "${said}"`);
    }
    for (const dead of ['#bar', '#frame', '#elsewhere', '#read']) {
      if (await page.isVisible(dead)) faults.push(`without JavaScript ${dead} is shown`);
    }
  } finally {
    await context.close();
  }
}

async function withReducedMotion(browser, url, faults) {
  const context = await browser.newContext({viewport: {width: 1280, height: 900},
                                            reducedMotion: 'reduce'});
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    await page.evaluate(() => glimtok.type('2p'));
    await page.waitForFunction(() => !document.getElementById('cursor').hidden, null,
                               {timeout: 10000});
    const box = await page.locator('#cursor').boundingBox();
    // Over more than two of the blink's 266 ms periods: the same cell, lit, every time.
    const shots = [];
    for (let i = 0; i < 6; ++i) {
      shots.push((await page.screenshot({clip: box})).toString('base64'));
      await page.waitForTimeout(110);
    }
    if (new Set(shots).size !== 1) faults.push('with reduced motion the cursor still blinks');
    const mask = await page.evaluate(() => getComputedStyle(document.getElementById('cursor'))
        .getPropertyValue('mask-image'));
    if (mask !== 'none') faults.push(`with reduced motion the cursor's mask is ${mask}`);
  } finally {
    await context.close();
  }
}

process.exit(await checkSite(options, 'the page under its policy, without JavaScript, still',
                             async (browser, url, faults, server) => {
  await withoutJavaScript(browser, url, faults);
  await withReducedMotion(browser, url, faults);
  // Last: it closes the server.
  await underThePolicy(browser, url, server, faults);
}));
