#!/usr/bin/env node
// The page for a player with a screen reader, in Debian's Chromium through the
// DevTools protocol's Accessibility domain: the tree holds what the screen says
// and the live region announces what changed after each key (a move: who moved,
// which circles, whose turn; every move in order when keys come faster than
// pictures, or the whole screen when too many came); the canvas is
// labelled and has the focus at load, and every control has a name.
//
// Usage: reader_test.mjs --site DIR [--chromium PATH]
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import { checkSite, commandLineOptions } from './site_check.mjs';

const options = commandLineOptions();

const kTitle = ['Glim-Tok', 'Version 2.0', 'A Game of Nim for Two', '<x> Exit to DOS',
                '<1> Two Player Mode', '<2> Kwedits `n` Tanks', '<3> Dumb Mode (Practice)'];

// The accessibility tree as Chromium gives it to a screen reader.
async function tree(session) {
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const value = (field) => (field && field.value !== undefined ? String(field.value) : '');
  const text = (node) => (node.role && value(node.role) === 'StaticText' ? value(node.name) :
    (node.childIds || []).map((id) => byId.get(id)).filter(Boolean).map(text).join(''));
  const property = (node, name) =>
    value(((node.properties || []).find((p) => p.name === name) || {}).value);
  return {
    nodes: nodes.filter((node) => !node.ignored),
    role: (node) => value(node.role),
    name: (node) => value(node.name),
    text,
    property,
  };
}

const settled = () => ['waiting', 'ended'].includes(window.glimtok && window.glimtok.state);

async function check(browser, url, faults) {
  // Narrow, as a phone is, so that the on-screen keys are shown too.
  const context = await browser.newContext({viewport: {width: 600, height: 900}});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(settled, null, {timeout: 10000});
  const session = await context.newCDPSession(page);
  await session.send('Accessibility.enable');

  const said = async () => {
    const ax = await tree(session);
    const list = ax.nodes.find((node) => ax.role(node) === 'list');
    const items = ax.nodes.filter((node) => ax.role(node) === 'listitem').map(ax.text);
    const live = ax.nodes.find((node) => ax.property(node, 'live') === 'polite' &&
                                         ax.property(node, 'atomic') !== 'true' &&
                                         ax.role(node) !== 'StaticText');
    return {ax, list, items, announced: live ? ax.text(live).trim() : null};
  };

  // At the title: its seven lines, and all of them announced.
  let now = await said();
  if (JSON.stringify(now.items) !== JSON.stringify(kTitle)) {
    faults.push(`at the title the tree says [${now.items.join(' | ')}]`);
  }
  if (now.announced !== kTitle.join(' ')) faults.push(`the title announced "${now.announced}"`);

  // The canvas: the game's screen, with the focus, so that a key works at once.
  const canvas = now.ax.nodes.find((node) => ax_is(now.ax, node, 'image', "The game's screen"));
  if (!canvas) faults.push('no image named "The game\'s screen" in the tree');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (focused !== 'screen') faults.push(`the focus at load is on "${focused}", not the screen`);

  // Every control has a name.
  for (const node of now.ax.nodes) {
    const role = now.ax.role(node);
    if (['button', 'checkbox', 'textbox', 'link'].includes(role) && !now.ax.name(node).trim()) {
      faults.push(`a ${role} without a name`);
    }
  }
  const names = now.ax.nodes.map((node) => now.ax.name(node));
  for (const name of ['Mute', 'Read the screen', 'Play with someone elsewhere']) {
    if (!names.includes(name)) faults.push(`no control named "${name}"`);
  }
  // The on-screen keys that the title names, each with its key in its name.
  if (!names.some((name) => /^1\b/.test(name))) faults.push('no on-screen key 1 at the title');

  // 1ab, typed at the keyboard: a match; A takes the top row; B is taken already.
  for (const key of ['1', 'a', 'b']) {
    await page.keyboard.press(key === '1' ? 'Digit1' : 'Key' + key.toUpperCase());
    await page.waitForFunction(settled, null, {timeout: 10000});
  }
  await page.waitForFunction(() => document.getElementById('said').textContent.includes('Two'),
                             null, {timeout: 5000}).catch(() => {});
  now = await said();
  const expected = ['Two Player Mode', 'Player Two', 'D E F G H', 'I J K L M N O',
                    'Press <x> to Exit Two Player Mode'];
  if (JSON.stringify(now.items) !== JSON.stringify(expected)) {
    faults.push(`after 1ab the tree says [${now.items.join(' | ')}]`);
  }
  if (now.announced !== 'Player One shades A to C. Player Two.') {
    faults.push(`after 1ab the page announced "${now.announced}"`);
  }
  const keys = now.ax.nodes.filter((node) => now.ax.role(node) === 'button')
                   .map((node) => now.ax.name(node));
  if (!keys.includes('D') || keys.includes('A')) {
    faults.push(`after 1ab the on-screen letter keys are [${keys.filter((k) => k.length === 1)}]`);
  }

  // Read the screen: all of it announced again, and the program sees no key.
  const log = await page.evaluate(() => glimtok.speakerLog().length);
  await page.click('#read');
  now = await said();
  if (now.announced !== expected.join(' ')) {
    faults.push(`"Read the screen" announced "${now.announced}"`);
  }
  await page.keyboard.press('KeyD');
  await page.waitForFunction(settled, null, {timeout: 10000});
  now = await said();
  if (now.announced !== 'Player Two shades D to H. Player One.') {
    faults.push(`after D the page announced "${now.announced}"`);
  }
  if (await page.evaluate(() => glimtok.speakerLog().length) <= log) {
    faults.push('the key D after "Read the screen" made no move');
  }

  // The end: the last move with the end texts; then, the title.
  await page.evaluate(() => glimtok.type('i'));
  await page.waitForFunction(() => document.getElementById('announced').textContent
                                       .includes('Wins'), null, {timeout: 5000})
      .catch(() => faults.push('the end texts were never announced'));
  now = await said();
  if (now.announced && now.announced.includes('Wins') &&
      now.announced !== 'Player One shades I to O. You Lose !!! Player Two Wins !!!') {
    faults.push(`the end announced "${now.announced}"`);
  }
  await page.waitForFunction(() => document.getElementById('announced').textContent
                                       .startsWith('Glim-Tok'), null, {timeout: 10000})
      .catch(() => faults.push('the title was not announced after the match'));

  // The poem on the text screen, a row each.
  await page.evaluate(() => glimtok.type('2p'));
  await page.waitForFunction(() => document.getElementById('said').textContent.includes('wynd'),
                             null, {timeout: 5000}).catch(() => {});
  now = await said();
  if (now.items[0] !== '-wynd-' || now.items.at(-1) !== 'Press "X" to return....' ||
      now.items.length !== 19) {
    faults.push(`the poem's tree: [${now.items.join(' | ')}]`);
  }

  // Back at the title, a match and D: Player One's row of five, and whose turn.
  for (const key of ['KeyX', 'Digit1', 'KeyD']) {
    await page.keyboard.press(key);
    await page.waitForFunction(settled, null, {timeout: 10000});
  }
  await page.waitForFunction(() => document.getElementById('announced').textContent
                                       .includes('shades'), null, {timeout: 5000}).catch(() => {});
  now = await said();
  if (now.announced !== 'Player One shades D to H. Player Two.') {
    faults.push(`after 1d the page announced "${now.announced}"`);
  }
  // Keys typed faster than the pictures are shown (a script's, read one after the other):
  // every change told in order, each announcement heard, the move whole at the end.
  await page.evaluate(() => {
    const live = document.getElementById('announced');
    window.heard = [];
    new MutationObserver(() => heard.push(live.textContent.trim()))
        .observe(live, {childList: true, characterData: true, subtree: true});
    glimtok.type('x1d');
  });
  await page.waitForFunction(() => heard.join(' ').includes('Player Two.'), null,
                             {timeout: 5000}).catch(() => {});
  await page.waitForFunction(settled, null, {timeout: 10000});
  const heard = (await page.evaluate(() => heard)).join(' ');
  if (!heard.startsWith('Glim-Tok') || !heard.includes(' Two Player Mode ') ||
      !heard.endsWith(' Player One shades D to H. Player Two.')) {
    faults.push(`after x1d typed at once the page announced "${heard}"`);
  }
  // So many screens between two pictures that telling each would outlast any listener (it
  // was 65 KB for these): the screen as it is then is announced instead.
  await page.evaluate(() => {
    heard.length = 0;
    glimtok.type('x' + '1x'.repeat(300));
  });
  await page.waitForFunction(() => heard.length > 0 && glimtok.state === 'waiting', null,
                             {timeout: 20000}).catch(() => {});
  const many = await page.evaluate(() => heard);
  if (many.length !== 1 || many[0] !== kTitle.join(' ')) {
    faults.push(`after 601 keys typed at once the page announced ${many.length} times, ` +
                `last ${(many.at(-1) || '').length} characters: "${(many.at(-1) || '').slice(0, 80)}"`);
  }
  for (const error of errors) faults.push(`page error: ${error}`);
  await context.close();
}

function ax_is(ax, node, role, name) {
  return ax.role(node) === role && ax.name(node) === name;
}

process.exit(await checkSite(options, 'the page for a screen reader', check));
