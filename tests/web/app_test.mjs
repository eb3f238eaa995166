#!/usr/bin/env node
// The page as an installed app: its manifest and icons, no installability
// error in Chromium, the title played offline after one visit with the server
// gone; a page that cannot start (from disk, a failed download, no
// WebAssembly) says so on the page; and one whose browser refuses the site its
// data plays all the same and says once that its settings are not kept.
// Usage: app_test.mjs --site DIR [--chromium PATH]
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../../scripts/serve-site.mjs';
import { chromiumArguments } from './chromium.mjs';

const options = {chromium: '/usr/bin/chromium'};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
const settled = () => ['waiting', 'ended'].includes(window.glimtok && window.glimtok.state);
const kLaunch = {executablePath: options.chromium, args: chromiumArguments(), headless: true};

// The width and height of a PNG, from its header.
const pngSize = (bytes) => (bytes.toString('latin1', 1, 4) === 'PNG'
    ? `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : 'not a PNG');

async function installedAndOffline(chromium, faults) {
  const {server, url} = await serveSite(options.site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-app-'));
  // A profile of its own, not incognito: only there can a page be installed.
  const context = await chromium.launchPersistentContext(profile, {
    ...kLaunch, viewport: {width: 1280, height: 800}});
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    if (await page.isVisible('#unkept')) faults.push('with site data, the page says it keeps none');
    // The worker has cached the site and controls the page.
    const cached = () => page.evaluate(async () => {
      if (!navigator.serviceWorker.controller) return 0;
      const names = await caches.keys();
      return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
    });
    const worker = await fetch(new URL('sw.js', url));
    const listed = (await worker.text()).match(/const kFiles = \[(.*)\];/);
    if (!worker.ok || !listed) {
      faults.push(`no service worker: sw.js is ${worker.status}`);
      return;
    }
    const files = listed[1].split(',').length;
    for (let i = 0; i < 150 && await cached() < files; ++i) await page.waitForTimeout(100);
    if (await cached() < files) faults.push(`the worker cached ${await cached()} of ${files} files`);

    const session = await context.newCDPSession(page);
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length) {
      faults.push(`installability errors: ${JSON.stringify(installabilityErrors)}`);
    }
    const manifest = await (await fetch(new URL('manifest.webmanifest', url))).json();
    for (const field of ['name', 'short_name', 'description', 'start_url', 'theme_color',
                         'background_color']) {
      if (!manifest[field]) faults.push(`the manifest has no ${field}`);
    }
    if (!['fullscreen', 'standalone'].includes(manifest.display)) {
      faults.push(`the manifest's display is ${manifest.display}`);
    }
    const icons = [];
    for (const icon of manifest.icons) {
      const bytes = Buffer.from(await (await fetch(new URL(icon.src, url))).arrayBuffer());
      if (pngSize(bytes) !== icon.sizes) faults.push(`${icon.src} is ${pngSize(bytes)}, not ${icon.sizes}`);
      icons.push(`${icon.sizes} ${icon.purpose}`);
    }
    for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) {
      if (!icons.includes(want)) faults.push(`no ${want} icon among ${icons.join(', ')}`);
    }
    const scheme = await page.evaluate(() => getComputedStyle(document.body).colorScheme);
    if (scheme !== 'dark') faults.push(`the page's colour scheme is ${scheme}`);

    // The server gone, a reload plays the title, and the game goes on to the credits.
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.reload();
    await page.waitForFunction(settled, null, {timeout: 10000});
    const title = await page.evaluate(() => glimtok.said());
    if (!title.includes('<1> Two Player Mode')) faults.push(`offline, the title says ${title}`);
    await page.evaluate(() => glimtok.type('2'));
    await page.waitForFunction(() => glimtok.said().some((line) => line.includes('<P>')),
                               null, {timeout: 10000});
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// A page that cannot start: what it says, and that it says it on the page.
async function cannotStart(browser, url, setUp, expected, faults) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    if (setUp) await setUp(context);
    await page.goto(url);
    await page.waitForSelector('#failed', {state: 'visible', timeout: 10000});
    const said = await page.textContent('#failed');
    if (!expected.test(said)) faults.push(`${url}: the page says "${said}"`);
    if (await page.isVisible('#screen')) faults.push(`${url}: the black picture still shows`);
  } catch (error) {
    faults.push(`${url} ${expected}: ${error.message.split('\n')[0]}`);
  } finally {
    await context.close();
  }
}

// A page that starts all the same: the title is on show.
async function starts(browser, url, setUp, what, faults) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await setUp(context);
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    const title = await page.evaluate(() => glimtok.said());
    if (!title.includes('<1> Two Player Mode')) faults.push(`${what}: the title says ${title}`);
  } catch (error) {
    faults.push(`${what}: ${error.message.split('\n')[0]}`);
  } finally {
    await context.close();
  }
}

// A profile that blocks every site's cookies, as a person can choose in the browser's
// settings: the page's localStorage then throws SecurityError at any use.
async function siteDataRefused(chromium, faults) {
  const {server, url} = await serveSite(options.site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-nodata-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(
      {profile: {default_content_setting_values: {cookies: 2}}}));
  const context = await chromium.launchPersistentContext(profile, {
    ...kLaunch, viewport: {width: 1280, height: 800}});
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url);
    const storage = await page.evaluate(() => {
      try {
        return typeof localStorage.getItem('x');
      } catch (error) {
        return error.name;
      }
    });
    if (storage !== 'SecurityError') {
      faults.push(`without site data, localStorage gave ${storage}, not a SecurityError`);
    }
    await page.waitForFunction(settled, null, {timeout: 10000});
    const title = await page.evaluate(() => glimtok.said());
    if (!title.includes('<1> Two Player Mode')) faults.push(`without site data the title says ${title}`);
    const note = /keeps no data for this site.*this visit only/;
    if (!await page.isVisible('#unkept') || !note.test(await page.textContent('#unkept'))) {
      faults.push('without site data the page does not say that its settings are not kept');
    }
    // The settings hold for the visit: Mute, the opponent; and the game plays on.
    await page.click('#mute');
    await page.selectOption('#opponent-level', 'perfect');
    const held = await page.evaluate(() => [document.getElementById('muted').checked,
                                            document.getElementById('opponent-level').value]);
    if (held[0] !== true || held[1] !== 'perfect') {
      faults.push(`without site data Mute and the opponent are ${held.join(', ')}`);
    }
    await page.evaluate(() => glimtok.type('3'));
    await page.waitForFunction(() => glimtok.said().some((line) => line.includes('Dumb Mode')),
                               null, {timeout: 10000});
    const notes = await page.evaluate(() => document.querySelectorAll('#unkept').length);
    if (notes !== 1) faults.push(`the note that settings are not kept shows ${notes} times`);
    if (errors.length) faults.push(`without site data the page threw: ${errors.join('; ')}`);
  } catch (error) {
    faults.push(`without site data: ${error.message.split('\n')[0]}`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function main() {
  if (!fs.existsSync(options.chromium)) {
    console.log(`SKIP: no Chromium at ${options.chromium}`);
    return 77;
  }
  if (!options.site || !fs.existsSync(path.join(options.site, 'index.html'))) {
    console.log(`not ok: the site ${options.site} is not built (cmake --build --preset web)`);
    return 1;
  }
  const {chromium} = await import('playwright-core');
  const faults = [];
  await installedAndOffline(chromium, faults);
  await siteDataRefused(chromium, faults);

  const {server, url} = await serveSite(options.site);
  const site = path.resolve(options.site);
  const browser = await chromium.launch(kLaunch);
  try {
    await cannotStart(browser, `file://${site}/index.html`, null, /from a file on disk/, faults);
    await cannotStart(browser, url, (context) => context.route('**/glimtok.wasm',
                                                               (route) => route.abort()),
                      /could not download/, faults);
    await cannotStart(browser, url, (context) => context.route('**/glimtok.wasm',
                                                               (route) => route.fulfill({status: 404})),
                      /could not download/, faults);
    // A server that does not know the WebAssembly's type.
    await starts(browser, url, (context) => context.route('**/glimtok.wasm', async (route) => {
      const response = await route.fetch();
      await route.fulfill({response, headers: {...response.headers(),
                                               'content-type': 'application/octet-stream'}});
    }), 'the WebAssembly served as application/octet-stream', faults);
    await cannotStart(browser, url, (context) => context.route('**/glimtok.js',
                                                               (route) => route.abort()),
                      /could not download/, faults);
    // A browser without WebAssembly, as one with it turned off is.
    await cannotStart(browser, url, (context) => context.addInitScript(() => {
      delete globalThis.WebAssembly;
    }), /needs WebAssembly/, faults);
  } finally {
    await browser.close();
    server.close();
  }
  for (const fault of faults) console.log(`not ok - ${fault}`);
  if (!faults.length) console.log('ok - installable, offline, and says why it cannot start');
  return faults.length ? 1 : 0;
}

process.exit(await main());
