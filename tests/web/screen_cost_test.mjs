#!/usr/bin/env node
// The page's first picture costs the same on every screen: navigation to the
// title within 1.2x of the same page in a 320x240 window (medians of runs taken
// in turn, so that the machine's load falls on all alike), and the same
// WebAssembly memory on all of them.
// Usage: screen_cost_test.mjs --site DIR [--chromium PATH] [--runs N]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import fs from 'node:fs';
import path from 'node:path';
import { serveSite } from '../../scripts/serve-site.mjs';
import { chromiumArguments } from './chromium.mjs';
import { median, navigateToTitle } from './page_probe.mjs';
import { withinLimit } from './time_limit.mjs';

const options = {chromium: '/usr/bin/chromium', runs: '9'};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}

const kScreens = [
  {name: '320x240', viewport: {width: 320, height: 240}, deviceScaleFactor: 1},
  {name: '1280x800', viewport: {width: 1280, height: 800}, deviceScaleFactor: 1},
  {name: 'a phone, 390x844 at 3', viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
   isMobile: true, hasTouch: true},
  {name: 'a laptop, 1440x900 at 2', viewport: {width: 1440, height: 900}, deviceScaleFactor: 2},
];
const kRatio = 1.2;

async function measure(browser, url) {
  const faults = [];
  const times = kScreens.map(() => []);
  const memories = kScreens.map(() => new Set());
  // One run first to warm the browser's caches of its own code.
  await navigateToTitle(browser, url, kScreens[0]);
  for (let run = 0; run < +options.runs; ++run) {
    for (const [i, screen] of kScreens.entries()) {
      const {ms, memory} = await navigateToTitle(browser, url, screen);
      times[i].push(ms);
      memories[i].add(memory);
    }
  }
  const base = median(times[0]);
  console.log(kScreens.map((screen, i) =>
      `${screen.name}: median ${median(times[i]).toFixed(1)} ms ` +
      `(${(median(times[i]) / base).toFixed(2)}x), memory ${[...memories[i]].join('/')} B`)
      .join('\n'));
  for (const [i, screen] of kScreens.entries()) {
    if (median(times[i]) > kRatio * base) {
      faults.push(`${screen.name}: navigation to the title ${median(times[i]).toFixed(1)} ms, ` +
                  `more than ${kRatio}x the ${base.toFixed(1)} ms at 320x240`);
    }
    const memory = [...memories[i]].join('/');
    if (memory !== [...memories[0]].join('/')) {
      faults.push(`${screen.name}: WebAssembly memory ${memory} B, at 320x240 ` +
                  `${[...memories[0]].join('/')} B`);
    }
  }
  return faults;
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
  const {server, url} = await serveSite(options.site);
  const browser = await chromium.launch({executablePath: options.chromium,
                                         args: chromiumArguments(), headless: true});
  let faults = [];
  try {
    // Another machine's load can fall on one screen's runs: a failing measurement is taken
    // once more before it counts.
    for (let attempt = 0; attempt < 2; ++attempt) {
      faults = [];
      await withinLimit(`measurement ${attempt + 1}`, faults,
                        async () => faults.push(...await measure(browser, url)));
      if (!faults.length) break;
    }
  } finally {
    await browser.close();
    server.close();
  }
  for (const fault of faults) console.log(`not ok - ${fault}`);
  if (!faults.length) console.log('ok - the same cost on every screen');
  return faults.length ? 1 : 0;
}

process.exit(await main());
