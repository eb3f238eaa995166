#!/usr/bin/env node
// A case's time limit against a page that spins: the case fails within its limit,
// named, the cases after it still run, and the browser still closes.
// Usage: time_limit_test.mjs --site DIR [--chromium PATH]
// Exit status: 0 passed, 1 a failure, 77 no Chromium here (skipped).
import { serveSite } from '../../scripts/serve-site.mjs';
import { chromiumArguments, chromiumForSite } from './chromium.mjs';
import { commandLineOptions } from './site_check.mjs';
import { withinLimit } from './time_limit.mjs';

const options = commandLineOptions();
const kLimitMs = 2000;

async function main() {
  const {chromium, status} = await chromiumForSite(options, 'index.html');
  if (!chromium) return status;
  const {server, url} = await serveSite(options.site);
  const browser = await chromium.launch({executablePath: options.chromium,
                                         args: chromiumArguments(), headless: true});
  const faults = [];
  const recorded = [];
  try {
    const page = await browser.newPage();
    await page.goto(url);
    const started = Date.now();
    await withinLimit('a page that spins', recorded, () => page.evaluate(() => { for (;;) {} }),
                      kLimitMs);
    const took = Date.now() - started;
    if (recorded.join() !== `a page that spins: still running after ${kLimitMs / 1000} s`) {
      faults.push(`the spinning case recorded ${JSON.stringify(recorded)}`);
    }
    if (took < kLimitMs || took > kLimitMs + 1000) faults.push(`it ended after ${took} ms`);
    // A case that ends in time records nothing, and one that throws reaches its caller.
    const other = await browser.newPage();
    await withinLimit('a case in time', recorded, () => other.goto(url), kLimitMs);
    if (recorded.length !== 1) faults.push(`a case in time recorded ${recorded.at(-1)}`);
    let thrown = '';
    await withinLimit('a case that throws', recorded, async () => { throw new Error('thrown'); })
        .catch((error) => { thrown = error.message; });
    if (thrown !== 'thrown' || recorded.length !== 1) faults.push('a throw was not handed on');
  } catch (error) {
    faults.push(error.message.split('\n')[0]);
  } finally {
    const closing = Date.now();
    await browser.close();
    server.close();
    if (Date.now() - closing > 10000) faults.push('the browser took over 10 s to close');
  }
  console.log(`${faults.length ? 'not ok' : 'ok'} - a case that spins fails within its limit` +
              faults.map((fault) => `\n    ${fault}`).join(''));
  return faults.length ? 1 : 0;
}

process.exit(await main());
