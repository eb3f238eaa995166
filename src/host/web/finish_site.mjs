// Finishes the site at build time: the service worker with the version of the
// site's files (a hash of their contents) and their list.
// Usage: node finish_site.mjs SITE SW_TEMPLATE FILE...
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [site, template, ...files] = process.argv.slice(2);

const hash = crypto.createHash('sha256');
for (const file of files) {
  hash.update(file + '\0');
  hash.update(fs.readFileSync(path.join(site, file)));
}
const list = ['./', ...files].map((file) => `'${file}'`).join(', ');
fs.writeFileSync(path.join(site, 'sw.js'), fs.readFileSync(template, 'utf8')
    .replace('@VERSION@', hash.digest('hex').slice(0, 16)).replace('@FILES@', list));
