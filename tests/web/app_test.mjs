#!/usr/bin/env node
// The page as an installed app: its manifest and icons, no installability
// error in Chromium, the title played offline after one visit with the server
// gone; a page that cannot start (from disk, a failed download, no
// WebAssembly) says so on the page; one whose browser refuses the site its
// data plays all the same and says once that its settings are not kept; and a
// deploy half done (the new service worker beside old files) never fills the
// new version's offline cache with an old file, nor runs a page of two versions.
// Usage: app_test.mjs --site DIR [--chromium PATH]
// Exit status: 0 all passed, 1 a failure, 77 no Chromium here (skipped).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../../scripts/serve-site.mjs';
import { fileURLToPath } from 'node:url';
import { chromiumArguments } from './chromium.mjs';
import { withinLimit } from './time_limit.mjs';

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
  await withinLimit(`${url} ${expected}`, faults, async () => {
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
  });
}

// A page that starts all the same: the title is on show.
async function starts(browser, url, setUp, what, faults) {
  await withinLimit(what, faults, async () => {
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
  });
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

const here = path.dirname(fileURLToPath(import.meta.url));
const kPageSources = path.join(here, '../../src/host/web');

// The built site and a next version of it, whose script and WebAssembly differ (a
// comment, a custom section: the same program in other bytes), finished as the build does.
function twoVersions(top) {
  const old = path.join(top, 'old');
  const next = path.join(top, 'next');
  fs.cpSync(options.site, old, {recursive: true});
  fs.cpSync(options.site, next, {recursive: true});
  fs.appendFileSync(path.join(next, 'glimtok.js'), '\n// the next version\n');
  fs.appendFileSync(path.join(next, 'glimtok.wasm'),
                    Buffer.from([0, 8, 7, ...Buffer.from('version')]));
  const worker = fs.readFileSync(path.join(old, 'sw.js'), 'utf8');
  const files = worker.match(/const kFiles = \[(.*)\];/)[1].split(', ')
      .map((name) => name.slice(1, -1)).filter((name) => name !== './');
  // The tab's icon as the built page carries it.
  const tabIcon = path.join(top, 'tab-icon.png');
  const icon = fs.readFileSync(path.join(old, 'index.html'), 'utf8')
      .match(/rel="icon" href="data:image\/png;base64,([^"]*)"/)[1];
  fs.writeFileSync(tabIcon, Buffer.from(icon, 'base64'));
  execFileSync(process.execPath, [path.join(kPageSources, 'finish_site.mjs'), next,
                                  path.join(kPageSources, 'page/sw.js'),
                                  path.join(kPageSources, 'page/index.html'), tabIcon, ...files]);
  const version = (folder) => fs.readFileSync(path.join(folder, 'sw.js'), 'utf8')
      .match(/const kVersion = '(.*)';/)[1];
  return {old, next, files, oldVersion: version(old), nextVersion: version(next)};
}

// What the page's origin holds offline: each cache by name, with its glimtok.js.
const offline = (page) => page.evaluate(async () => {
  const held = {};
  for (const name of await caches.keys()) {
    const script = await (await caches.open(name)).match('glimtok.js');
    held[name] = script ? await script.text() : null;
  }
  return held;
});
// Asks the browser to look for a new worker, and waits until it has installed or failed.
const updated = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update().catch(() => {});
  for (let i = 0; i < 200 && registration.installing; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return !registration.installing;
});

async function halfDeployed(browser, faults) {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-deploy-'));
  const {old, next, files, oldVersion, nextVersion} = twoVersions(top);
  const live = path.join(top, 'live');
  fs.cpSync(old, live, {recursive: true});
  const {server, url} = await serveSite(live);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    await page.waitForFunction(async () => navigator.serviceWorker.controller &&
        (await caches.keys()).length === 1, null, {timeout: 15000});
    const oldScript = fs.readFileSync(path.join(old, 'glimtok.js'), 'utf8');
    const nextScript = fs.readFileSync(path.join(next, 'glimtok.js'), 'utf8');

    // Half the deploy: the next worker, beside the old files.
    fs.copyFileSync(path.join(next, 'sw.js'), path.join(live, 'sw.js'));
    if (!await updated(page)) faults.push('the next worker never finished installing');
    const half = await offline(page);
    const nextCache = `glimtok-${nextVersion}`;
    if (half[nextCache] === oldScript) {
      faults.push('half deployed, the next version\'s cache took the old glimtok.js');
    } else if (nextCache in half) {
      faults.push('half deployed, the next version has a cache');
    }
    if (half[`glimtok-${oldVersion}`] !== oldScript) {
      faults.push('half deployed, the old version\'s cache is gone or changed');
    }

    // The rest of the deploy: now the next version is cached whole, and its own.
    for (const file of files) fs.copyFileSync(path.join(next, file), path.join(live, file));
    if (!await updated(page)) faults.push('the whole next version never finished installing');
    const whole = await offline(page);
    if (whole[nextCache] !== nextScript) {
      faults.push(`deployed whole, the next version's cache holds ${
        whole[nextCache] === oldScript ? 'the old glimtok.js' : 'no glimtok.js of its own'}`);
    }
  } catch (error) {
    faults.push(`half deployed: ${error.message.split('\n')[0]}`);
  } finally {
    await context.close();
  }
  // No worker between: the next page and script with the old WebAssembly never run.
  const oldWasm = fs.readFileSync(path.join(old, 'glimtok.wasm'));
  await cannotStart(browser, url, (context) => context.route('**/glimtok.wasm',
      (route) => route.fulfill({body: oldWasm, contentType: 'application/wasm'})),
                    /could not download/, faults);
  server.close();
  fs.rmSync(top, {recursive: true, force: true});
}

// What a first visit costs before any service worker: every file the page asks
// for (and the browser's own favicon request), as the server sent it, until
// the title has been on screen a while: at most 70 KB, and no install icon,
// which only an install fetches.
const kNavigationBudget = 70000;
async function firstVisitBytes(chromium, faults) {
  const {server, url} = await serveSite(options.site);
  const sent = [];
  // Ahead of the server's own answer, to see the length that it writes with its head.
  server.prependListener('request', (request, response) => {
    const writeHead = response.writeHead;
    response.writeHead = (status, headers = {}) => {
      sent.push({file: request.url, bytes: Number(headers['content-length'] || 0)});
      return writeHead.call(response, status, headers);
    };
  });
  const browser = await chromium.launch(kLaunch);
  try {
    const context = await browser.newContext({serviceWorkers: 'block',
                                              viewport: {width: 1280, height: 800}});
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(settled, null, {timeout: 10000});
    // The favicon is asked for after the page's load.
    await page.waitForTimeout(1500);
    const total = sent.reduce((sum, {bytes}) => sum + bytes, 0);
    const listed = sent.map(({file, bytes}) => `${file} ${bytes} B`).join(', ');
    if (total > kNavigationBudget) {
      faults.push(`a first visit took ${total} B, over ${kNavigationBudget} B: ${listed}`);
    }
    const icons = sent.filter(({file}) => /icon.*\.png/.test(file));
    if (icons.length) faults.push(`a visit fetched install icons: ${listed}`);
    console.log(`a first visit: ${total} B (${listed})`);
  } finally {
    await browser.close();
    server.close();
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
  await withinLimit('installed and offline', faults, () => installedAndOffline(chromium, faults));
  await withinLimit('the first visit', faults, () => firstVisitBytes(chromium, faults));
  await withinLimit('site data refused', faults, () => siteDataRefused(chromium, faults));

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
      // A request still on its way when the context closes goes with it (the page has
      // started by then, or the check has failed on its own).
      try {
        const response = await route.fetch();
        await route.fulfill({response, headers: {...response.headers(),
                                                 'content-type': 'application/octet-stream'}});
      } catch (error) {
        if (!/disposed|closed/.test(error.message)) throw error;
      }
    }), 'the WebAssembly served as application/octet-stream', faults);
    await cannotStart(browser, url, (context) => context.route('**/glimtok.js',
                                                               (route) => route.abort()),
                      /could not download/, faults);
    await withinLimit('half deployed', faults, () => halfDeployed(browser, faults));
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
