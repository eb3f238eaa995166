import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// How the tests and the measurements start Debian's Chromium: headless, no GPU,
// nothing fetched from the network, and without its sandbox only where it
// cannot have one (as root).
export function chromiumArguments() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Playwright's Chromium for the site's tests, or why there is none: 77 (no
// Chromium here, skipped) or 1 (the site or the driver missing).
export async function chromiumForSite(options, siteFile) {
  if (!fs.existsSync(options.chromium)) {
    console.log(`SKIP: no Chromium at ${options.chromium} (Debian's chromium package)`);
    return {status: 77};
  }
  if (!options.site || !fs.existsSync(path.join(options.site, siteFile))) {
    console.log(`not ok: the site ${options.site} is not built (cmake --build --preset web)`);
    return {status: 1};
  }
  try {
    const {chromium} = await import('playwright-core');
    return {chromium};
  } catch (error) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    console.log(`not ok: playwright-core is missing: run npm ci in ${here}`);
    return {status: 1};
  }
}
