// The frame of a browser test of the site: its command line, and one check run
// in Debian's Chromium against the site served, its faults on one TAP line.
import { serveSite } from '../../scripts/serve-site.mjs';
import { chromiumArguments, chromiumForSite } from './chromium.mjs';
import { withinLimit } from './time_limit.mjs';

// The test's --name value pairs over the defaults; Chromium at Debian's place.
export function commandLineOptions(defaults = {}) {
  const options = {chromium: '/usr/bin/chromium', ...defaults};
  for (let i = 2; i + 1 < process.argv.length; i += 2) {
    options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
  }
  return options;
}

// Runs check(browser, url, faults, server) once, within a case's time limit, and reports
// it as `what`; the exit status: 0 passed, 1 a fault (a throw or the limit counts as
// one), 77 no Chromium here.
export async function checkSite(options, what, check) {
  const {chromium, status} = await chromiumForSite(options, 'index.html');
  if (!chromium) return status;
  const {server, url} = await serveSite(options.site);
  const browser = await chromium.launch({executablePath: options.chromium,
                                         args: chromiumArguments(), headless: true});
  const faults = [];
  try {
    await withinLimit(what, faults, () => check(browser, url, faults, server));
  } catch (error) {
    faults.push(error.message.split('\n')[0]);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${faults.length ? 'not ok' : 'ok'} - ${what}` +
              faults.map((fault) => `\n    ${fault}`).join(''));
  return faults.length ? 1 : 0;
}
